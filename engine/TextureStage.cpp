#include "engine/TextureStage.h"

#include "engine/Engine3D.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/RenderDevice.h"
#include "game/MainINI.h"
#include "game/Root.h"

#include <algorithm>

TextureResource* TextureStage::s_environment = nullptr;

namespace
{
// The argument codes with the alpha replicated into the colour channels.
constexpr int kTextureAlpha = TA_TEXTURE | TA_ALPHAREPLICATE;
constexpr int kFactorAlpha = TA_TFACTOR | TA_ALPHAREPLICATE;
// Texture transform flags: off, or two transformed coordinates.
constexpr uint32_t kTransformOff = 0;
constexpr uint32_t kTransformCount2 = 2;

Engine3D* GetEngine()
{
    return Root::Find<Engine3D>();
}

// A texture taken with one reference by the stage that names it; none for an empty name,
// which would otherwise leave a fresh texture without an image in the cache for every call.
TextureResource* AcquireTexture(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    TextureManager* manager = Root::GetTextureManager();
    if (manager == nullptr)
        return nullptr;
    const MainINI* ini = Root::Find<MainINI>();
    const int32_t mipLevels = ini ? ini->m_textureMipLevels : 1;
    return manager->GetTexture(name, 1, -1, mipLevels);
}

void ReleaseTexture(TextureResource* texture)
{
    if (texture)
        texture->Release();
}

// A texture factor with the value (clamped to 0..1, times 255, rounded down) in the alpha byte.
uint32_t AlphaFactor(float value)
{
    return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f) << 24;
}

void ColorStage(RenderDevice& device, int stage, int op, int arg1, int arg2)
{
    device.SetColorOp(stage, op);
    device.SetColorArg1(stage, arg1);
    device.SetColorArg2(stage, arg2);
}

void ColorSelect(RenderDevice& device, int stage, int arg)
{
    device.SetColorOp(stage, TOP_SELECTARG1);
    device.SetColorArg1(stage, arg);
}

void AlphaSelect(RenderDevice& device, int stage, int arg)
{
    device.SetAlphaOp(stage, TOP_SELECTARG1);
    device.SetAlphaArg1(stage, arg);
}

// The engine's default stage 0: texture times lit colour.
void ModulateBase(RenderDevice& device)
{
    ColorStage(device, 0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
}

// Stage 0 colour for the effect stages: the bare texture when the lighting is not wanted.
void BaseColor(RenderDevice& device, bool noDiffuse)
{
    if (noDiffuse)
        ColorSelect(device, 0, TA_TEXTURE);
    else
        ModulateBase(device);
}

// Stage 0 alpha from the given argument, each step only after the previous one succeeded.
void ChainedAlphaSelect(RenderDevice& device, int arg1)
{
    device.SetAlphaStage(0, TOP_SELECTARG1, arg1, TA_CURRENT);
}

// Stage 1 off again, reading coordinate set 0 untransformed.
void DisableStage1(RenderDevice& device)
{
    device.SetColorOp(1, TOP_DISABLE);
    device.SetTexCoordIndex(1, 0, TCI_PASSTHRU);
}

// Stage 1 adds its texture scaled by the texture factor's alpha, which stage 0 passes on; the
// result keeps the lit alpha.
void AddStage1ByFactor(RenderDevice& device)
{
    AlphaSelect(device, 0, TA_TFACTOR);
    ColorStage(device, 1, TOP_MODULATEALPHA_ADDCOLOR, TA_CURRENT, TA_TEXTURE);
    AlphaSelect(device, 1, TA_DIFFUSE);
}
} // namespace

TextureStage::TextureStage(const char* textureName) : m_texture(AcquireTexture(textureName)) {}

TextureStage::~TextureStage()
{
    ReleaseTexture(m_texture);
}

void TextureStage::SetupSinglePass(RenderDevice& device)
{
    Bind(device, m_texture, 0);
}

void TextureStage::EndTwoStages(RenderDevice& device)
{
    Bind(device, nullptr, 0);
    Bind(device, nullptr, 1);
    ModulateBase(device);
    DisableStage1(device);
}

void TextureStage::Bind(RenderDevice& device, const TextureResource* texture, int32_t stage)
{
    Texture* deviceTexture = texture ? texture->GetDeviceTexture() : nullptr;
    Engine3D* engine = GetEngine();
    if (engine && engine->GetDevice() == &device)
        engine->BindDeviceTexture(deviceTexture, stage);
    else if (deviceTexture)
        device.SetTexture(stage, deviceTexture);
    else
        device.UnsetTexture(stage);
}

void TexturedStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
}

void TexturedStage::EndPasses(RenderDevice& device)
{
    Bind(device, nullptr, 0);
}

void UntexturedStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, nullptr, 0);
}

void UntexturedStage::SetupSinglePass(RenderDevice& device)
{
    Bind(device, nullptr, 0);
}

void UntexturedStage::EndPasses(RenderDevice& /*device*/) {}

TransparentTextureStage::TransparentTextureStage(const char* textureName) : TextureStage(textureName)
{
    SetBlendKind(1);
}

void TransparentTextureStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
}

void TransparentTextureStage::SetupSinglePass(RenderDevice& device)
{
    if (Engine3D* engine = GetEngine())
        engine->SetBlendMode(0);
    Bind(device, GetTexture(), 0);
}

void TransparentTextureStage::EndPasses(RenderDevice& device)
{
    Bind(device, nullptr, 0);
}

void ReflectionStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
    Bind(device, GetEnvironmentTexture(), 1);
    ModulateBase(device);
    AlphaSelect(device, 0, TA_TEXTURE);
    ColorStage(device, 1, TOP_MODULATEALPHA_ADDCOLOR, TA_CURRENT, TA_TEXTURE);
    // Stage 1 must pass the alpha on: a disabled alpha under an enabled colour is undefined.
    AlphaSelect(device, 1, TA_CURRENT);
    device.SetTexCoordIndex(1, 0, TCI_CAMERASPACEREFLECTIONVECTOR);
}

void ReflectionStage::EndPasses(RenderDevice& device)
{
    EndTwoStages(device);
    device.SetAlphaOp(1, TOP_DISABLE);
}

void SelfIllumStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
    Bind(device, GetTexture(), 1);
    ColorStage(device, 0, TOP_ADD, kTextureAlpha, TA_DIFFUSE);
    ColorStage(device, 1, TOP_MODULATE, TA_TEXTURE, TA_CURRENT);
    AlphaSelect(device, 1, TA_CURRENT);
    device.SetTexCoordIndex(1, 0, TCI_PASSTHRU);
}

void SelfIllumStage::EndPasses(RenderDevice& device)
{
    Bind(device, nullptr, 0);
    ModulateBase(device);
    device.SetColorOp(1, TOP_DISABLE);
    device.SetAlphaOp(1, TOP_DISABLE);
}

FadeStage::FadeStage(const char* textureName) : TextureStage(textureName)
{
    SetBlendKind(1);
}

void FadeStage::SetAlpha(float alpha)
{
    m_alpha = std::clamp(alpha, 0.0f, 1.0f);
}

void FadeStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
    device.SetTextureFactor(AlphaFactor(m_alpha));
    ChainedAlphaSelect(device, kFactorAlpha);
}

void FadeStage::EndPasses(RenderDevice& device)
{
    Bind(device, nullptr, 0);
    ChainedAlphaSelect(device, TA_TEXTURE);
}

void ReflectionAmountStage::SetAmount(float amount)
{
    m_amount = std::clamp(amount, 0.0f, 1.0f);
}

void ReflectionAmountStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    Bind(device, GetTexture(), 0);
    Bind(device, GetEnvironmentTexture(), 1);
    device.SetTextureFactor(AlphaFactor(m_amount));
    BaseColor(device, m_noDiffuse);
    if (m_additive)
        AddStage1ByFactor(device);
    else
    {
        AlphaSelect(device, 0, TA_TEXTURE);
        ColorStage(device, 1, TOP_BLENDFACTORALPHA, TA_TEXTURE, TA_CURRENT);
        AlphaSelect(device, 1, TA_CURRENT);
    }
    device.SetColorOp(2, TOP_DISABLE);
    device.SetTexCoordIndex(1, 0, TCI_CAMERASPACEREFLECTIONVECTOR);
}

void ReflectionAmountStage::EndPasses(RenderDevice& device)
{
    ChainedAlphaSelect(device, TA_TEXTURE);
    EndTwoStages(device);
}

OverlayStage::OverlayStage(const char* textureName, const char* overlayName)
    : TextureStage(textureName), m_overlay(AcquireTexture(overlayName))
{
}

OverlayStage::~OverlayStage()
{
    ReleaseTexture(m_overlay);
}

void OverlayStage::SetupPass(RenderDevice& device, int32_t /*pass*/)
{
    device.SetTextureTransformFlags(1, kTransformCount2);
    device.SetTextureMatrix(1, m_textureMatrix);
    Bind(device, GetTexture(), 0);
    Bind(device, m_overlay, 1);
    device.SetTextureFactor(AlphaFactor(m_factor));
    BaseColor(device, m_noDiffuse);
    AddStage1ByFactor(device);
    device.SetColorOp(2, TOP_DISABLE);
    // Stage 1 would otherwise read coordinate set 1, which the mesh vertices do not have.
    device.SetTexCoordIndex(1, 0, TCI_PASSTHRU);
}

void OverlayStage::EndPasses(RenderDevice& device)
{
    device.SetTextureTransformFlags(1, kTransformOff);
    EndTwoStages(device);
    ChainedAlphaSelect(device, TA_TEXTURE);
}
