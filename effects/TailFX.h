#pragma once
// The trail an engine leaves behind a moving ship: as the emitter moves it drops
// points ("segments") along its path, and every frame a ribbon through them is
// drawn facing the camera, fading along its length and widening with the
// distance from the camera. The ribbon goes through the engine's ribbon batch.

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "effects/TextureRef.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <cmath>
#include <cstdint>
#include <vector>

class Camera;
class INIFile;
class RibbonBatch;

// A trail description: section "TailFX" of "data/pfx/EngineFX/" + name (".tl" or an ".efx" file).
class TailParams
{
public:
    static constexpr const char* kFolder = "data/pfx/EngineFX/";
    static constexpr const char* kSection = "TailFX";
    static constexpr const char* kClassName = "TailParams";

    TailParams() = default;
    TailParams(const TailParams&) = default;
    TailParams& operator=(const TailParams&) = default;
    virtual ~TailParams() = default;

    // Fills the description from the cache or its file; false (values kept) when the file cannot be
    // opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    void Read(const INIFile& ini, const char* section);
    static DescriptionCache<TailParams>& Cache();

    // Empty: an untextured ribbon.
    String textureName;
    int32_t maxSegmentsCount = 100;
    // Packed 0xAARRGGBB.
    uint32_t segmentColor = 0xFFFFFFFF;
    // Below 0: minus this times the width the trail had before.
    float segmentWidth = 1.0f;
    // A segment is dropped when the squared distance from the last one exceeds this.
    float segmentLength = 0.3f;
    // Below 0: minus this times the trail's previous value.
    float segmentLiveTime = 1.0f;
    float sizeGrowSpeed = 0.0f;
};

// One point of the trail, as the trail hands it out.
struct TailSegment
{
    uint32_t color = 0;
    Vector3 position;
    float width = 0.0f;
    float life = 0.0f;
};

class TailFX : public SceneObject, public LayerItem
{
public:
    // A stopped trail without records, of kind 5, in "LAYER_PARTICLES".
    TailFX();

    // Takes the description (negative width and life relative to the values before); the records are
    // made when there are none yet or when rebuild is set. True when the trail has records.
    bool Init(const TailParams& description, bool rebuild);
    // Starts dropping segments from the current position.
    void Start();
    // Stops dropping; with forget the trail stops at once instead of shrinking away.
    void Stop(bool forget);
    // The colour (0xAARRGGBB) of new segments.
    void SetColor(uint32_t color) { m_params.segmentColor = color; }

    // The moved flag.
    void OnTransformChanged(int32_t flags) override;
    using SceneObject::Render;
    // Drops, ages and recycles segments; a trail left under the scene's root deletes itself when empty.
    void UpdatePass3(float dt) override;
    // A trail does nothing in the other passes.
    int32_t GetUpdatePasses() const final { return kUpdatePass3; }
    void UpdatePass1(float) final {}
    void UpdatePass2(float) final {}
    // Draws the ribbon through the engine's ribbon batch, with the trail's blend mode and texture.
    void Render(float t) override;
    // Adds the ribbon as the camera sees it at t to the batch, under the states set; nothing for fewer
    // than two live segments.
    void WriteRibbon(RibbonBatch& batch, const Camera& camera, float nearPlane, float t);
    // Drawn through the ribbon batch alone, so trails under the same states share its draws.
    bool DrawsInBatch() const override { return true; }

    bool IsRunning() const { return m_running != 0; }
    void SetSelfDelete(bool on) { m_selfDelete = on ? 1 : 0; }
    float GetNewSegmentLife() const { return m_newSegmentLife; }
    const TailParams& GetParams() const { return m_params; }
    int32_t GetLiveCount() const { return m_liveCount; }
    // Live segment i, counted from the newest (0) to the oldest (GetLiveCount() - 1).
    TailSegment GetLiveSegment(int32_t i) const;
    int32_t GetBlendMode() const { return m_blendMode; }

private:
    // The segment records, one array per field, so that a tick's ageing and a frame's projection
    // run over contiguous values. A segment's colour is no field: it follows from its life, and is
    // found where it is read rather than for every live segment each tick.
    struct Records
    {
        std::vector<float> x, y, z, width, life;

        int32_t Size() const { return static_cast<int32_t>(life.size()); }
        void Assign(int32_t n);
    };

    // The record i places older than the one at index, going round the ring.
    int32_t Back(int32_t index, int32_t i) const
    {
        index -= i;
        return index < 0 ? index + m_records.Size() : index;
    }
    // Calls run(begin, end) for each of the one or two index ranges that hold the live records.
    template <typename Run> void ForEachLiveRange(Run run) const;
    // The colours of the records [begin, end), by their index, as the last tick faded them.
    void FadeColors(int32_t begin, int32_t end, uint32_t* colors) const;

    int32_t m_running = 0;
    int32_t m_selfDelete = 1;
    int32_t m_blendMode = 3;
    // A ring: the live segments are the m_liveCount records from the newest back, the rest are free,
    // so the newest is always dropped into the record after it, which is the oldest when all live.
    Records m_records;
    int32_t m_newest = 0;
    int32_t m_liveCount = 0;
    TailParams m_params;
    // How the last tick faded the segments: their colours follow from their lives by the colour and
    // the life time of that tick until the next, whatever the description says in between.
    struct Fade
    {
        Color color;
        // A trail whose segments live no time shows them dark: their share of it is 0.
        float lifeTime = INFINITY;
        bool additive = true;

        // The colour (0xAARRGGBB) of a segment with that life: an additive trail fades to black, any
        // other to transparent.
        uint32_t Of(float life) const { return additive ? Of<true>(life) : Of<false>(life); }
        // The same for a trail known to be additive or not, for loops without the test.
        template <bool kAdditive> uint32_t Of(float life) const
        {
            if constexpr (kAdditive)
                return Color(0.0f, 0.0f, 0.0f, 1.0f).LerpToARGB(color, life / lifeTime);
            else
                return Color(color.r, color.g, color.b, color.a * (life / lifeTime)).ToARGB();
        }
    };
    Fade m_fade;
    float m_newSegmentLife = 0.0f;
    Vector3 m_lastDrop;
    int32_t m_moved = 0;
    // The texture's u of the ribbon's ends, drawn afresh at the first draw after a tick of game time.
    float m_textureU = 0.0f;
    int32_t m_newTextureU = 1;
    TextureRef m_texture;
};
