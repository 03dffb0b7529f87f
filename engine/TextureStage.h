#pragma once
// The texture stages a mesh part is drawn with: each binds the part's textures
// and programs the fixed-function texture stages of the render device before the
// part is drawn, and resets them afterwards. The factory's five classes come from
// a mesh material's texture slots; the fade, reflection-amount and overlay stages
// stand in for a part's own stage while a timed material effect runs.
//
// Drawing a part: blend mode = GetBlendKind(); far away SetupSinglePass and one
// draw; otherwise SetupPass and a draw for each of PassCount passes, then EndPasses.

#include "core/Matrix4.h"

#include <cstdint>

class RenderDevice;
class TextureResource;

class TextureStage
{
public:
    TextureStage(const TextureStage&) = delete;
    TextureStage& operator=(const TextureStage&) = delete;
    // Releases the stage's texture.
    virtual ~TextureStage();

    // The number of passes; 1 for every stage.
    virtual int32_t PassCount() const { return 1; }
    // Binds the textures and sets the stage states of the pass.
    virtual void SetupPass(RenderDevice& device, int32_t pass) = 0;
    // The cheap set-up for distant parts: the first texture on stage 0 (states are left alone).
    virtual void SetupSinglePass(RenderDevice& device);
    // Unbinds and puts the stage states back to the engine's defaults.
    virtual void EndPasses(RenderDevice& device) = 0;
    // True when parts with this stage must be drawn depth-sorted whatever the blend kind.
    virtual bool NeedsSorting() const { return false; }

    // The first texture, lent to no one; null without one.
    TextureResource* GetTexture() const { return m_texture; }
    // The mode given to the engine's SetBlendMode before the part is drawn.
    int32_t GetBlendKind() const { return m_blendKind; }
    // Sets that mode (0 unless a stage class chooses another).
    void SetBlendKind(int32_t kind) { m_blendKind = kind; }

    // The reflection map of the current world, bound to stage 1 by the reflecting stages;
    // null leaves stage 1 unbound. The world that sets it keeps it alive.
    static void SetEnvironmentTexture(TextureResource* texture) { s_environment = texture; }
    // That reflection map; null for none.
    static TextureResource* GetEnvironmentTexture() { return s_environment; }

protected:
    // Takes the named texture from the texture manager with one reference; no texture for
    // a null or empty name or without a manager.
    explicit TextureStage(const char* textureName);

    // Binds the texture's device texture to the stage (null unbinds), through the engine
    // when the device is the engine's so that its bind statistics stay right.
    static void Bind(RenderDevice& device, const TextureResource* texture, int32_t stage);
    // Unbinds stages 0 and 1, gives stage 0 the default colour operation and switches stage 1 off.
    static void EndTwoStages(RenderDevice& device);

private:
    TextureResource* m_texture = nullptr;
    int32_t m_blendKind = 0;

    static TextureResource* s_environment;
};

// The base texture on stage 0 with the device's default operations.
class TexturedStage final : public TextureStage
{
public:
    // Takes the named texture with one reference (none for an empty name).
    explicit TexturedStage(const char* textureName) : TextureStage(textureName) {}
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;
};

// No texture: stage 0 stays unbound so the part shows its lit diffuse colour.
class UntexturedStage final : public TextureStage
{
public:
    // A stage without a texture.
    UntexturedStage() : TextureStage(nullptr) {}
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void SetupSinglePass(RenderDevice& device) override;
    void EndPasses(RenderDevice& device) override;
};

// A textured part blended with blend kind 1 and drawn depth-sorted; opaque far away.
class TransparentTextureStage final : public TextureStage
{
public:
    // Takes the named texture with one reference (none for an empty name).
    explicit TransparentTextureStage(const char* textureName);
    void SetupPass(RenderDevice& device, int32_t pass) override;
    // Blend mode 0, then the texture on stage 0.
    void SetupSinglePass(RenderDevice& device) override;
    void EndPasses(RenderDevice& device) override;
    // Always true.
    bool NeedsSorting() const override { return true; }
};

// The environment map added on stage 1 in proportion to the base texture's alpha.
class ReflectionStage final : public TextureStage
{
public:
    // Takes the named texture with one reference (none for an empty name).
    explicit ReflectionStage(const char* textureName) : TextureStage(textureName) {}
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;
};

// The texture's alpha lights the texture whatever the lighting.
class SelfIllumStage final : public TextureStage
{
public:
    // Takes the named texture with one reference (none for an empty name).
    explicit SelfIllumStage(const char* textureName) : TextureStage(textureName) {}
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;
};

// The texture with its alpha replaced by a constant, for fading parts in and out.
class FadeStage final : public TextureStage
{
public:
    // Alpha 1, blend kind 1.
    explicit FadeStage(const char* textureName);
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;
    // True unless the alpha is exactly 1.
    bool NeedsSorting() const override { return m_alpha != 1.0f; }

    // Stores the alpha clamped to 0..1.
    void SetAlpha(float alpha);
    // The alpha the texture is drawn with.
    float GetAlpha() const { return m_alpha; }

private:
    float m_alpha = 1.0f;
};

// The environment map over the texture by an adjustable amount: blended in (replacing
// the base) or, with the additive flag, added.
class ReflectionAmountStage final : public TextureStage
{
public:
    // Takes the named texture with one reference (none for an empty name).
    explicit ReflectionAmountStage(const char* textureName) : TextureStage(textureName) {}
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;

    // Stores the amount clamped to 0..1.
    void SetAmount(float amount);
    // The share of the environment map.
    float GetAmount() const { return m_amount; }
    // Adds the map instead of blending it in.
    void SetAdditive(bool additive) { m_additive = additive; }
    // Draws the base texture unlit.
    void SetNoDiffuse(bool noDiffuse) { m_noDiffuse = noDiffuse; }

private:
    float m_amount = 0.0f;
    bool m_additive = false;
    bool m_noDiffuse = false;
};

// A second texture added over the first through a texture matrix that the effect
// animates, scaled by the factor.
class OverlayStage final : public TextureStage
{
public:
    // The base texture and the overlay; the overlay also taken with one reference.
    OverlayStage(const char* textureName, const char* overlayName);
    ~OverlayStage() override;
    void SetupPass(RenderDevice& device, int32_t pass) override;
    void EndPasses(RenderDevice& device) override;

    // The overlay's strength (its alpha byte is the factor clamped to 0..1).
    void SetFactor(float factor) { m_factor = factor; }
    float GetFactor() const { return m_factor; }
    // Draws the base texture unlit.
    void SetNoDiffuse(bool noDiffuse) { m_noDiffuse = noDiffuse; }
    // The overlay's coordinate transform, which the effect animates.
    Matrix4* GetTextureMatrix() { return &m_textureMatrix; }
    // The overlay texture; null for an empty name or without a texture manager.
    TextureResource* GetOverlayTexture() const { return m_overlay; }

private:
    Matrix4 m_textureMatrix = Matrix4::kIdentity;
    TextureResource* m_overlay = nullptr;
    float m_factor = 1.0f;
    bool m_noDiffuse = false;
};
