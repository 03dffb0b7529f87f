#pragma once
// Full-screen flashes and fades: one untextured quad over the whole screen whose
// colour rises from a start colour to a middle colour, holds it and falls to an
// end colour, after an optional delay. Additive it is a white flash; alpha
// blended it fades the screen to black and back. Drawn in "LAYER_FLATSYM".

#include "core/Color.h"
#include "effects/DescriptionCache.h"
#include "effects/PlaneSymbol.h"

#include <cstdint>

class INIFile;

// A flash description: section "FLASHFX" of "data/pfx/FlashFX/" + name (".flsh").
class FlashFXProperties
{
public:
    static constexpr const char* kFolder = "data/pfx/FlashFX/";
    static constexpr const char* kSection = "FLASHFX";
    static constexpr const char* kClassName = "FlashFXProperties";

    FlashFXProperties() = default;
    FlashFXProperties(const FlashFXProperties&) = default;
    FlashFXProperties& operator=(const FlashFXProperties&) = default;
    virtual ~FlashFXProperties() = default;

    // Fills the description from the cache or its file; false (values kept) when the file cannot be
    // opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    // Reads every key of the section; a missing or unreadable key takes the default.
    void Read(const INIFile& ini, const char* section);
    // The descriptions read so far.
    static DescriptionCache<FlashFXProperties>& Cache();

    // Blend mode 3 (additive) when set, else 1.
    bool isAdditive = true;
    Color startColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color middleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{0.0f, 0.0f, 0.0f, 0.0f};
    // Seconds before the flash shows, of the rise, the hold and the fall.
    float startDelay = 0.0f;
    float startTime = 1.0f;
    float middleTime = 0.0f;
    float endTime = 1.0f;
    // The radius of the creator's view test (negative: none) and the distance beyond which the
    // creator dims the flash (0: never).
    float visibleRadius = 0.0f;
    float maxDistance = 0.0f;
};

class FlashFX : public PlaneSymbol
{
public:
    enum Stage : int32_t
    {
        kRise = 0,
        kHold = 1,
        kFall = 2,
        kWaiting = 3,
        kFinished = 4,
    };

    // One untextured quad over the virtual screen, waiting, in "LAYER_FLATSYM".
    explicit FlashFX(int32_t blendMode);

    // Stores the envelope (times in the order rise, fall, hold) and waits; returns true.
    bool Setup(const Color& start, const Color& middle, const Color& end, float riseTime, float fallTime,
               float holdTime, bool deleteWhenDone);
    // Starts the rise after the delay, hidden until then.
    void Start(float delay);
    // The envelope's step; a finished flash raises its delete flag when set up to.
    void Update(float dt);
    void UpdatePass2(float dt) override { Update(dt); }

    int32_t GetStage() const { return m_stage; }
    float GetStageTime() const { return m_stageTime; }

private:
    // The colour at t of a stage going from one colour to another over its length; once t is past
    // the length, the target colour, t back to 0 and the next stage.
    uint32_t Blend(float& t, float length, const Color& from, const Color& to, int32_t next);

    int32_t m_stage = kWaiting;
    float m_stageTime = 0.0f;
    int32_t m_deleteWhenDone = 0;
    Color m_startColor;
    Color m_middleColor;
    Color m_endColor;
    float m_delayLeft = 0.0f;
    float m_riseTime = 0.0f;
    float m_fallTime = 0.0f;
    float m_holdTime = 0.0f;
};
