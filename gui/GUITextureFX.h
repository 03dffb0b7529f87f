#pragma once
// The timed effects on a component's picture, described by a section of a ".scr"
// file ("class" picks the kind): a cross-fade to another picture, a window of
// light moving over the picture, a wipe that reveals or hides it, blinking, and a
// colour flash. The owner calls Update every GUI update and Draw when it draws.

#include "core/Color.h"
#include "core/INIFile.h"
#include "gui/GUIFX.h"

#include <cstdint>
#include <memory>

class GUITextureRect;
class GUIVisual;

// Effect kinds ("class").
inline constexpr int32_t kTextureFXNone = 0;
inline constexpr int32_t kTextureFXCrossFade = 1;
inline constexpr int32_t kTextureFXHilight = 2;
inline constexpr int32_t kTextureFXLinearShow = 3;
inline constexpr int32_t kTextureFXBlink = 4;
inline constexpr int32_t kTextureFXFlash = 5;

class GUITextureFX : public GUIFX
{
public:
    explicit GUITextureFX(GUIVisual* target) : m_target(target) {}

    // The timing keys, "FX_Delta", and the target named by "FX_ComponentWnd" and "FX_Component"
    // when that window holds it; false without a file or section name.
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    // Binds the effect to the component (the picture is always the target's current one).
    virtual void Attach(GUIVisual*) {}

    GUIVisual* GetTarget() const { return m_target; }
    float GetDelta() const { return m_delta; }

protected:
    // The target's picture, or null.
    GUITextureRect* TargetPicture() const;

    GUIVisual* m_target = nullptr; // not owned
    float m_delta = 0.1f;
};

// Fades a second picture in over the target's; at the end the target takes it.
class GUITextureFX_CF final : public GUITextureFX
{
public:
    using GUITextureFX::GUITextureFX;
    ~GUITextureFX_CF() override;
    // "FX_Texture" (logged when it loads nothing), then the common keys.
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    void Start() override;
    void Finish() override;
    bool Update(float step) override;
    void Draw(int32_t x, int32_t y) override;
    // The second picture by name (logged when it loads nothing), then Reset.
    void Init(const char* textureName);
    // The second picture itself, then Reset.
    void SetSecondTexture(std::unique_ptr<GUITextureRect> picture);
    GUITextureRect* GetSecondTexture() const { return m_second.get(); }

private:
    std::unique_ptr<GUITextureRect> m_second;
};

// A window moving over the target's picture: only what lies in it is drawn.
class GUITextureFX_Hilight final : public GUITextureFX
{
public:
    using GUITextureFX::GUITextureFX;
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    void Reset() override;
    void Start() override;
    void Finish() override;
    bool Update(float step) override;
    void Draw(int32_t x, int32_t y) override;
    void Attach(GUIVisual* component) override;
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetW() const { return m_w; }
    int32_t GetH() const { return m_h; }

private:
    IntPoint m_start;
    IntPoint m_end;
    IntPoint m_offset;
    int32_t m_randomPos = 0;
    int32_t m_randomSize = 0;
    IntRect m_sizeRange; // minimum w, minimum h, maximum w, maximum h
    IntRect m_posRange;  // minimum x, minimum y, maximum x, maximum y
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_w = 0;
    int32_t m_h = 0;
    bool m_xDone = false;
    bool m_yDone = false;
};

// A wipe that reveals the picture from "StartPos" towards "EndPos", or hides it when reversed.
class GUITextureFX_LinearShow final : public GUITextureFX
{
public:
    using GUITextureFX::GUITextureFX;
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    void Reset() override;
    void Start() override;
    void Finish() override;
    bool Update(float step) override;
    void Draw(int32_t x, int32_t y) override;
    void Attach(GUIVisual* component) override;
    void SetReverse(bool on) { m_reverse = on; }
    const IntPoint& GetCurrent() const { return m_current; }

private:
    IntPoint m_start;
    IntPoint m_end;
    IntPoint m_offset;
    bool m_reverse = false;
    IntPoint m_current;
    IntPoint m_runStart;
    IntPoint m_runEnd;
    IntPoint m_runStep;
    bool m_xDone = false;
    bool m_yDone = false;
};

// Flips the target's visibility once per cycle.
class GUITextureFX_Blink final : public GUITextureFX
{
public:
    using GUITextureFX::GUITextureFX;
    void Start() override;
    void Finish() override;
    void Stop() override;
    bool Update(float step) override;
    void Attach(GUIVisual*) override { Reset(); }
};

// The target picture's colour goes to "end_color" in a quarter of "play_time" and back.
class GUITextureFX_Flash final : public GUITextureFX
{
public:
    using GUITextureFX::GUITextureFX;
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    void Reset() override;
    void Start() override;
    void Finish() override;
    void Stop() override;
    bool Update(float step) override;

private:
    // Gives the target picture the colour saved at the start.
    void RestoreColor();

    Color m_saved{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_hasSaved = false;
    Color m_endColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_playTime = 0.0f;
    bool m_secondPhase = false;
};

// The effect kind of a "class" value: the first of "NONE", "CROSSFADE", "HILIGHT", "LINEARSHOW",
// "BLINK", "FLASH" the text holds, case-sensitive; 0 for an empty text or none.
int32_t ParseTextureFXKind(const char* text);
// A new effect of kind 1 to 5 with the owner as target (bound to it, but for the cross-fade);
// null for another kind.
std::unique_ptr<GUITextureFX> CreateTextureFX(int32_t kind, GUIVisual* owner);
// The effect a section describes, loaded; null without a loaded file, a section name or a known
// "class", or when its keys cannot be read.
std::unique_ptr<GUITextureFX> LoadTextureFX(const INIFile* ini, const char* section, GUIVisual* owner);
