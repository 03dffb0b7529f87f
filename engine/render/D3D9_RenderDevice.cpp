/*
 * Carries out the engine's rendering calls on a Direct3D 9 device: engine values are translated,
 * passed through a few shared write helpers and answered with success or failure. Render states
 * are read back and skipped when already right, while sampler states, stage states and transforms
 * are written each time. Textures and the index buffer are skipped by comparison with g_bindings,
 * so code that destroys or replaces such a resource must call the matching Forget function. Render
 * draws from a geometry's buffers; the two UP calls draw from the caller's memory.
 */
#include "engine/render/D3D9_RenderDevice.h"

#include "core/Log.h"
#include "core/Matrix4.h"
#include "engine/render/D3D9_IndexBuffer.h"
#include "engine/render/D3D9_Texture.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/D3D9_VertexBuffer.h"
#include "engine/render/GeometryBuffer.h"

#include <cstring>

namespace
{
// What was last bound to each stage and as the index buffer.
struct BindingMemory
{
    // These pointers are only compared, never followed, and own nothing. Null matches a new
    // device, which has nothing bound.
    const Texture* textures[kD3DStageCount] = {};
    const IndexBuffer* indexBuffer = nullptr;
};
// Being outside the class instance, it lets the static Forget functions work without a device at
// hand; in return all D3D9_RenderDevice objects share it.
BindingMemory g_bindings;

// Direct3D takes float states as a DWORD holding the float's bits: 1.0f must arrive as 0x3F800000,
// not as 1. Copying the bytes avoids the undefined behaviour of a pointer cast.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

D3DCOLORVALUE ToD3D(const Color& color)
{
    return {color.r, color.g, color.b, color.a};
}
Color FromD3D(const D3DCOLORVALUE& color)
{
    return Color(color.r, color.g, color.b, color.a);
}

// Guards both the index into g_bindings.textures and the casts to DWORD, where a negative stage
// would become a huge number.
bool ValidStage(int stage)
{
    return stage >= 0 && stage < static_cast<int>(kD3DStageCount);
}
} // namespace

void D3D9_RenderDevice::ForgetTexture(const Texture* texture)
{
    // One texture may be bound to several stages, so the search does not stop at the first match.
    for (auto& bound : g_bindings.textures)
        if (bound == texture)
            bound = nullptr;
}

void D3D9_RenderDevice::ForgetIndexBuffer(const IndexBuffer* buffer)
{
    if (g_bindings.indexBuffer == buffer)
        g_bindings.indexBuffer = nullptr;
}

// Clears the memory without unbinding anything on the device, so it suits a moment when the device
// itself has nothing bound, as after a reset.
void D3D9_RenderDevice::ForgetBindings()
{
    g_bindings = BindingMemory{};
}

D3D9_RenderDevice::D3D9_RenderDevice(IDirect3DDevice9* device) : m_device(device) {}

// Fills m_caps, so it must succeed before GetMaxSimultaneousTextures gives a meaningful answer.
bool D3D9_RenderDevice::ReadCaps()
{
    return Succeeded(m_device->GetDeviceCaps(&m_caps));
}

// Asks the device for the current value and writes only a different one. When the read fails, as
// it can on a pure device, the value is written regardless.
bool D3D9_RenderDevice::WriteRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    DWORD current = 0;
    m_lastResult = m_device->GetRenderState(state, &current);
    if (!FAILED(m_lastResult) && current == value)
        return true;
    return Succeeded(m_device->SetRenderState(state, value));
}

// A stage out of range gives false without reaching the device.
bool D3D9_RenderDevice::WriteSamplerState(int stage, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return ValidStage(stage) && Succeeded(m_device->SetSamplerState(static_cast<DWORD>(stage), type, value));
}

bool D3D9_RenderDevice::WriteStageState(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return ValidStage(stage) &&
           Succeeded(m_device->SetTextureStageState(static_cast<DWORD>(stage), type, value));
}

bool D3D9_RenderDevice::WriteTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& matrix)
{
    D3DMATRIX d3d;
    // The elements are copied in order with no transposition, so Matrix4 must keep the row layout
    // of D3DMATRIX.
    std::memcpy(d3d.m, matrix.m, sizeof(d3d.m));
    return Succeeded(m_device->SetTransform(state, &d3d));
}

bool D3D9_RenderDevice::SetFillMode(int mode)
{
    return WriteRenderState(D3DRS_FILLMODE, FillModeToD3D(mode));
}
bool D3D9_RenderDevice::SetShadeMode(int mode)
{
    return WriteRenderState(D3DRS_SHADEMODE, ShadeModeToD3D(mode));
}
bool D3D9_RenderDevice::SetDitherEnable(bool enable)
{
    // The bool converts to 1 or 0, which are Direct3D's TRUE and FALSE; the other on/off states
    // rely on the same conversion.
    return WriteRenderState(D3DRS_DITHERENABLE, enable);
}
bool D3D9_RenderDevice::SetCullMode(int mode)
{
    return WriteRenderState(D3DRS_CULLMODE, CullModeToD3D(mode));
}
bool D3D9_RenderDevice::SetClipping(bool enable)
{
    return WriteRenderState(D3DRS_CLIPPING, enable);
}
// Bit n switches on clip plane n: a mask of 5 enables planes 0 and 2.
bool D3D9_RenderDevice::SetClipPlaneEnable(uint32_t mask)
{
    return WriteRenderState(D3DRS_CLIPPLANEENABLE, mask);
}
bool D3D9_RenderDevice::SetZEnable(int mode)
{
    return WriteRenderState(D3DRS_ZENABLE, ZBufferModeToD3D(mode));
}
bool D3D9_RenderDevice::SetZWriteEnable(bool enable)
{
    return WriteRenderState(D3DRS_ZWRITEENABLE, enable);
}
bool D3D9_RenderDevice::SetZFunc(int func)
{
    return WriteRenderState(D3DRS_ZFUNC, CompareFuncToD3D(func));
}
bool D3D9_RenderDevice::SetSlopeScaleDepthBias(float bias)
{
    // A plain cast to DWORD would turn a bias of 0.5 into 0.
    return WriteRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(bias));
}
bool D3D9_RenderDevice::SetDepthBias(float bias)
{
    return WriteRenderState(D3DRS_DEPTHBIAS, FloatBits(bias));
}
bool D3D9_RenderDevice::SetAlphaBlendEnable(bool enable)
{
    return WriteRenderState(D3DRS_ALPHABLENDENABLE, enable);
}
bool D3D9_RenderDevice::SetAlphaTestEnable(bool enable)
{
    return WriteRenderState(D3DRS_ALPHATESTENABLE, enable);
}
// Direct3D compares alpha with a reference from 0 to 255; the value is passed on without clamping.
bool D3D9_RenderDevice::SetAlphaRef(int ref)
{
    return WriteRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(ref));
}
bool D3D9_RenderDevice::SetAlphaFunc(int func)
{
    return WriteRenderState(D3DRS_ALPHAFUNC, CompareFuncToD3D(func));
}
bool D3D9_RenderDevice::SetSrcBlend(int factor)
{
    return WriteRenderState(D3DRS_SRCBLEND, BlendFactorToD3D(factor));
}
bool D3D9_RenderDevice::SetDestBlend(int factor)
{
    return WriteRenderState(D3DRS_DESTBLEND, BlendFactorToD3D(factor));
}
// The colour is packed as 0xAARRGGBB and matters only while a blend factor refers to this
// constant.
bool D3D9_RenderDevice::SetBlendFactor(uint32_t color)
{
    return WriteRenderState(D3DRS_BLENDFACTOR, color);
}
bool D3D9_RenderDevice::SetLighting(bool enable)
{
    return WriteRenderState(D3DRS_LIGHTING, enable);
}

// Defines the light only; EnableLight switches it on.
bool D3D9_RenderDevice::SetLight(int index, const LightDesc& light)
{
    if (index < 0)
        return false;
    // The structure starts uninitialised, so each of its fields has to be assigned before the
    // call.
    D3DLIGHT9 d3d;
    // Engine light types count from 0 and Direct3D's from 1: type 0 becomes D3DLIGHT_POINT and
    // type 2 D3DLIGHT_DIRECTIONAL. GetLight subtracts the 1 again.
    d3d.Type = static_cast<D3DLIGHTTYPE>(light.type + 1);
    d3d.Diffuse = ToD3D(light.diffuse);
    d3d.Specular = ToD3D(light.specular);
    d3d.Ambient = ToD3D(light.ambient);
    d3d.Position = {light.position[0], light.position[1], light.position[2]};
    d3d.Direction = {light.direction[0], light.direction[1], light.direction[2]};
    d3d.Range = light.range;
    d3d.Falloff = light.falloff;
    d3d.Attenuation0 = light.attenuation0;
    d3d.Attenuation1 = light.attenuation1;
    d3d.Attenuation2 = light.attenuation2;
    d3d.Theta = light.theta;
    d3d.Phi = light.phi;
    return Succeeded(m_device->SetLight(static_cast<DWORD>(index), &d3d));
}

bool D3D9_RenderDevice::EnableLight(int index, bool enable)
{
    return index >= 0 && Succeeded(m_device->LightEnable(static_cast<DWORD>(index), enable));
}

// Both device reads come before the first assignment, so on failure light and enabled keep the
// caller's values.
bool D3D9_RenderDevice::GetLight(int index, LightDesc& light, bool& enabled)
{
    D3DLIGHT9 d3d;
    BOOL on = 0;
    if (index < 0 || !Succeeded(m_device->GetLight(static_cast<DWORD>(index), &d3d)) ||
        !Succeeded(m_device->GetLightEnable(static_cast<DWORD>(index), &on)))
        return false;
    enabled = on != 0;
    light.type = static_cast<int32_t>(d3d.Type) - 1;
    light.diffuse = FromD3D(d3d.Diffuse);
    light.specular = FromD3D(d3d.Specular);
    light.ambient = FromD3D(d3d.Ambient);
    light.position[0] = d3d.Position.x;
    light.position[1] = d3d.Position.y;
    light.position[2] = d3d.Position.z;
    light.direction[0] = d3d.Direction.x;
    light.direction[1] = d3d.Direction.y;
    light.direction[2] = d3d.Direction.z;
    light.range = d3d.Range;
    light.falloff = d3d.Falloff;
    light.attenuation0 = d3d.Attenuation0;
    light.attenuation1 = d3d.Attenuation1;
    light.attenuation2 = d3d.Attenuation2;
    light.theta = d3d.Theta;
    light.phi = d3d.Phi;
    return true;
}

// Whether lighting uses these colours or those of the vertices depends on SetColorVertex and the
// material source setters.
bool D3D9_RenderDevice::SetMaterial(const MaterialRecord& material)
{
    D3DMATERIAL9 d3d;
    d3d.Diffuse = ToD3D(material.diffuse);
    d3d.Ambient = ToD3D(material.ambient);
    d3d.Specular = ToD3D(material.specular);
    d3d.Emissive = ToD3D(material.emissive);
    d3d.Power = material.power;
    return Succeeded(m_device->SetMaterial(&d3d));
}

bool D3D9_RenderDevice::SetAmbient(uint32_t color)
{
    return WriteRenderState(D3DRS_AMBIENT, color);
}
bool D3D9_RenderDevice::SetSpecularEnable(bool enable)
{
    return WriteRenderState(D3DRS_SPECULARENABLE, enable);
}
// While this is off, Direct3D ignores the four material source states and takes the colours from
// the material.
bool D3D9_RenderDevice::SetColorVertex(bool enable)
{
    return WriteRenderState(D3DRS_COLORVERTEX, enable);
}
bool D3D9_RenderDevice::SetLocalViewer(bool enable)
{
    return WriteRenderState(D3DRS_LOCALVIEWER, enable);
}
// Needed for correct lighting when the world matrix scales, because scaled normals would change
// the brightness.
bool D3D9_RenderDevice::SetNormalizeNormals(bool enable)
{
    return WriteRenderState(D3DRS_NORMALIZENORMALS, enable);
}
bool D3D9_RenderDevice::SetDiffuseMaterialSource(int source)
{
    return WriteRenderState(D3DRS_DIFFUSEMATERIALSOURCE, MaterialSourceToD3D(source));
}
bool D3D9_RenderDevice::SetSpecularMaterialSource(int source)
{
    return WriteRenderState(D3DRS_SPECULARMATERIALSOURCE, MaterialSourceToD3D(source));
}
bool D3D9_RenderDevice::SetAmbientMaterialSource(int source)
{
    return WriteRenderState(D3DRS_AMBIENTMATERIALSOURCE, MaterialSourceToD3D(source));
}
bool D3D9_RenderDevice::SetEmissiveMaterialSource(int source)
{
    return WriteRenderState(D3DRS_EMISSIVEMATERIALSOURCE, MaterialSourceToD3D(source));
}
// Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 leaves the target's alpha
// untouched.
bool D3D9_RenderDevice::SetColorWriteEnable(uint32_t mask)
{
    return WriteRenderState(D3DRS_COLORWRITEENABLE, mask);
}
bool D3D9_RenderDevice::SetFogEnable(bool enable)
{
    return WriteRenderState(D3DRS_FOGENABLE, enable);
}
bool D3D9_RenderDevice::SetFogVertexMode(int mode)
{
    return WriteRenderState(D3DRS_FOGVERTEXMODE, FogModeToD3D(mode));
}
bool D3D9_RenderDevice::SetFogTableMode(int mode)
{
    return WriteRenderState(D3DRS_FOGTABLEMODE, FogModeToD3D(mode));
}
bool D3D9_RenderDevice::SetFogColor(uint32_t color)
{
    return WriteRenderState(D3DRS_FOGCOLOR, color);
}
// Start and end shape linear fog only; the exponential modes use the density instead.
bool D3D9_RenderDevice::SetFogStart(float start)
{
    return WriteRenderState(D3DRS_FOGSTART, FloatBits(start));
}
bool D3D9_RenderDevice::SetFogEnd(float end)
{
    return WriteRenderState(D3DRS_FOGEND, FloatBits(end));
}
bool D3D9_RenderDevice::SetFogDensity(float density)
{
    return WriteRenderState(D3DRS_FOGDENSITY, FloatBits(density));
}
bool D3D9_RenderDevice::SetStencilEnable(bool enable)
{
    return WriteRenderState(D3DRS_STENCILENABLE, enable);
}
bool D3D9_RenderDevice::SetStencilFail(int op)
{
    return WriteRenderState(D3DRS_STENCILFAIL, StencilOpToD3D(op));
}
bool D3D9_RenderDevice::SetStencilZFail(int op)
{
    return WriteRenderState(D3DRS_STENCILZFAIL, StencilOpToD3D(op));
}
bool D3D9_RenderDevice::SetStencilPass(int op)
{
    return WriteRenderState(D3DRS_STENCILPASS, StencilOpToD3D(op));
}
bool D3D9_RenderDevice::SetStencilFunc(int func)
{
    return WriteRenderState(D3DRS_STENCILFUNC, CompareFuncToD3D(func));
}
bool D3D9_RenderDevice::SetStencilRef(int ref)
{
    return WriteRenderState(D3DRS_STENCILREF, static_cast<DWORD>(ref));
}
// Applied to both the reference and the stored value before they are compared; SetStencilWriteMask
// limits the bits that get written.
bool D3D9_RenderDevice::SetStencilMask(uint32_t mask)
{
    return WriteRenderState(D3DRS_STENCILMASK, mask);
}
bool D3D9_RenderDevice::SetStencilWriteMask(uint32_t mask)
{
    return WriteRenderState(D3DRS_STENCILWRITEMASK, mask);
}

// Judges by the depth surface currently set on the device; without one the answer is false.
bool D3D9_RenderDevice::HasStencilBuffer()
{
    IDirect3DSurface9* surface = nullptr;
    if (!Succeeded(m_device->GetDepthStencilSurface(&surface)))
        return false;
    D3DSURFACE_DESC desc;
    const bool described = Succeeded(surface->GetDesc(&desc));
    // GetDepthStencilSurface added a reference, which has to be given back whether or not GetDesc
    // succeeded.
    surface->Release();
    // Only D3DFMT_D24S8 counts; other formats with stencil bits, such as D3DFMT_D15S1, give false.
    return described && desc.Format == D3DFMT_D24S8;
}

int D3D9_RenderDevice::GetMaxSimultaneousTextures() const
{
    return static_cast<int>(m_caps.MaxSimultaneousTextures);
}
// Sets the 0xAARRGGBB constant that stage arguments can select as the texture factor; one value
// serves all stages.
bool D3D9_RenderDevice::SetTextureFactor(uint32_t color)
{
    return WriteRenderState(D3DRS_TEXTUREFACTOR, color);
}

bool D3D9_RenderDevice::SetWrap(int coordinateSet, uint32_t flags)
{
    // Only D3DRS_WRAP0 to D3DRS_WRAP7 are consecutive, so set 3 gives D3DRS_WRAP3, while adding 8
    // would land on D3DRS_CLIPPING.
    if (coordinateSet < 0 || coordinateSet > 7)
        return false;
    return WriteRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + coordinateSet), flags);
}

bool D3D9_RenderDevice::SetAddressU(int stage, int mode)
{
    return WriteSamplerState(stage, D3DSAMP_ADDRESSU, TextureAddressToD3D(mode));
}
bool D3D9_RenderDevice::SetAddressV(int stage, int mode)
{
    return WriteSamplerState(stage, D3DSAMP_ADDRESSV, TextureAddressToD3D(mode));
}
bool D3D9_RenderDevice::SetAddressW(int stage, int mode)
{
    return WriteSamplerState(stage, D3DSAMP_ADDRESSW, TextureAddressToD3D(mode));
}
bool D3D9_RenderDevice::SetBorderColor(int stage, uint32_t color)
{
    return WriteSamplerState(stage, D3DSAMP_BORDERCOLOR, color);
}
bool D3D9_RenderDevice::SetMagFilter(int stage, int filter)
{
    return WriteSamplerState(stage, D3DSAMP_MAGFILTER, TextureFilterToD3D(filter));
}
bool D3D9_RenderDevice::SetMinFilter(int stage, int filter)
{
    return WriteSamplerState(stage, D3DSAMP_MINFILTER, TextureFilterToD3D(filter));
}
bool D3D9_RenderDevice::SetMipFilter(int stage, int filter)
{
    return WriteSamplerState(stage, D3DSAMP_MIPFILTER, TextureFilterToD3D(filter));
}
// A negative bias selects more detailed mip levels, a positive one smaller levels.
bool D3D9_RenderDevice::SetMipMapLodBias(int stage, float bias)
{
    return WriteSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, FloatBits(bias));
}
// Level 0 is the largest image, so a value of 2 keeps the sampler from using the two most detailed
// levels.
bool D3D9_RenderDevice::SetMaxMipLevel(int stage, int level)
{
    return WriteSamplerState(stage, D3DSAMP_MAXMIPLEVEL, static_cast<DWORD>(level));
}
// Stages run in order from 0, and a disabled colour operation ends the chain, switching off the
// stages after it as well.
bool D3D9_RenderDevice::SetColorOp(int stage, int op)
{
    return WriteStageState(stage, D3DTSS_COLOROP, TextureOpToD3D(op));
}
bool D3D9_RenderDevice::SetColorArg1(int stage, int arg)
{
    return WriteStageState(stage, D3DTSS_COLORARG1, TextureArgToD3D(arg));
}
bool D3D9_RenderDevice::SetColorArg2(int stage, int arg)
{
    return WriteStageState(stage, D3DTSS_COLORARG2, TextureArgToD3D(arg));
}
bool D3D9_RenderDevice::SetAlphaOp(int stage, int op)
{
    return WriteStageState(stage, D3DTSS_ALPHAOP, TextureOpToD3D(op));
}
bool D3D9_RenderDevice::SetAlphaArg1(int stage, int arg)
{
    return WriteStageState(stage, D3DTSS_ALPHAARG1, TextureArgToD3D(arg));
}
bool D3D9_RenderDevice::SetAlphaArg2(int stage, int arg)
{
    return WriteStageState(stage, D3DTSS_ALPHAARG2, TextureArgToD3D(arg));
}
bool D3D9_RenderDevice::SetTexCoordIndex(int stage, int coordinateSet, int generation)
{
    // The set number occupies the low 16 bits and the generation mode the high ones: set 1 with
    // the camera-space reflection vector is 0x00030001.
    return WriteStageState(stage, D3DTSS_TEXCOORDINDEX,
                           static_cast<DWORD>(coordinateSet) | TexCoordGenToD3D(generation));
}
// Unlike the operations and arguments above, the flags are passed on untranslated and must already
// be Direct3D's own values.
bool D3D9_RenderDevice::SetTextureTransformFlags(int stage, uint32_t flags)
{
    return WriteStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
}

// Binds through the memory, so binding the same texture again costs no device call. Binding on the
// device directly would leave the memory out of date and could make a later call here skip a bind
// it needs.
bool D3D9_RenderDevice::SetTexture(int stage, Texture* texture)
{
    if (!ValidStage(stage))
        return false;
    if (g_bindings.textures[stage] == texture)
        return true;
    g_bindings.textures[stage] = texture;
    // The cast is unchecked: the texture must be a D3D9_Texture.
    IDirect3DTexture9* d3d = texture ? static_cast<D3D9_Texture*>(texture)->GetD3DTexture() : nullptr;
    return Succeeded(m_device->SetTexture(static_cast<DWORD>(stage), d3d));
}

bool D3D9_RenderDevice::SetWorldMatrix(const Matrix4& matrix)
{
    return WriteTransform(D3DTS_WORLD, matrix);
}
bool D3D9_RenderDevice::SetViewMatrix(const Matrix4& matrix)
{
    return WriteTransform(D3DTS_VIEW, matrix);
}
bool D3D9_RenderDevice::SetProjectionMatrix(const Matrix4& matrix)
{
    return WriteTransform(D3DTS_PROJECTION, matrix);
}
bool D3D9_RenderDevice::SetTextureMatrix(int stage, const Matrix4& matrix)
{
    // Direct3D has eight texture transforms in a row, from D3DTS_TEXTURE0 to D3DTS_TEXTURE7, so
    // stage 8 would name another transform.
    return stage >= 0 && stage < 8 &&
           WriteTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), matrix);
}

bool D3D9_RenderDevice::BeginScene()
{
    return Succeeded(m_device->BeginScene());
}
bool D3D9_RenderDevice::EndScene()
{
    // The hook runs before the device's EndScene, while drawing is still allowed.
    RunSceneEndHook();
    return Succeeded(m_device->EndScene());
}

bool D3D9_RenderDevice::SetIndexBuffer(IndexBuffer* buffer)
{
    // The engine object is compared, not its device buffer, which is why D3D9_IndexBuffer calls
    // ForgetIndexBuffer when it replaces that buffer.
    if (g_bindings.indexBuffer == buffer)
        return true;
    g_bindings.indexBuffer = buffer;
    IDirect3DIndexBuffer9* d3d = buffer ? static_cast<D3D9_IndexBuffer*>(buffer)->GetD3DBuffer() : nullptr;
    if (!Succeeded(m_device->SetIndices(d3d)))
    {
        LogError("D3D9_RenderDevice::SetIndexBuffer: SetIndices error - cant set index buffer.\n");
        return false;
    }
    return true;
}

// Draws the geometry's current range, indexed when it has an index buffer. Missing geometry or a
// missing vertex buffer gives false without a log entry. The stream and vertex format are set on
// each call because g_bindings does not remember them.
bool D3D9_RenderDevice::Render(GeometryBuffer* geometry)
{
    auto* vertexBuffer = geometry ? static_cast<D3D9_VertexBuffer*>(geometry->GetVertexBuffer()) : nullptr;
    if (!vertexBuffer)
        return false;
    if (!Succeeded(m_device->SetStreamSource(0, vertexBuffer->GetD3DBuffer(), 0,
                                             static_cast<UINT>(vertexBuffer->GetStride()))))
    {
        LogError("D3D9_RenderDevice::Render: SetStreamSource error - cant set stream source.\n");
        return false;
    }
    if (!Succeeded(m_device->SetFVF(vertexBuffer->GetFVF())))
    {
        LogError("D3D9_RenderDevice::Render: SetFVF error - cant set vertex format.\n");
        return false;
    }
    const DrawRange& range = geometry->Range();
    const auto type = static_cast<D3DPRIMITIVETYPE>(range.primitiveType);
    if (geometry->GetIndexBuffer())
    {
        if (!SetIndexBuffer(geometry->GetIndexBuffer()))
            return false;
        // The start vertex is added to each index: with a start of 100, index 3 reads vertex 103.
        // The primitive count comes ready from the range.
        if (!Succeeded(m_device->DrawIndexedPrimitive(
                type, range.startVertex, 0, static_cast<UINT>(range.vertexCount),
                static_cast<UINT>(range.startIndex), static_cast<UINT>(range.primitiveCount))))
        {
            LogError("D3D9_RenderDevice::Render: DrawIndexedPrimitive error.\n");
            return false;
        }
        return true;
    }
    if (!Succeeded(m_device->DrawPrimitive(type, static_cast<UINT>(range.startVertex),
                                           static_cast<UINT>(range.primitiveCount))))
    {
        LogError("D3D9_RenderDevice::Render: DrawPrimitive error.\n");
        return false;
    }
    return true;
}

bool D3D9_RenderDevice::Clear(uint32_t color)
{
    // Zero rectangles means the whole viewport. Depth is set to 1.0, the far end, and the stencil
    // is not cleared.
    return Succeeded(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0));
}

// Draws straight from the caller's memory, which Direct3D has finished with when the call returns.
// The stride is in bytes and must fit the vertex format. While m_suppressMemoryDraws is set
// nothing is drawn and the result is false.
bool D3D9_RenderDevice::DrawPrimitiveUP(int primitiveType, int vertexFormat, int stride, const void* vertices,
                                        int vertexCount)
{
    if (m_suppressMemoryDraws)
        return false;
    if (!Succeeded(m_device->SetFVF(VertexFormatToFVF(vertexFormat))))
        return false;
    // Drawing from memory unsets the stream source and the indices on the device.
    g_bindings.indexBuffer = nullptr;
    m_lastResult = m_device->DrawPrimitiveUP(
        static_cast<D3DPRIMITIVETYPE>(primitiveType),
        PrimitiveCountFromIndices(primitiveType, static_cast<uint32_t>(vertexCount)), vertices,
        static_cast<UINT>(stride));
    return m_lastResult == D3D_OK;
}

// Works like DrawPrimitiveUP but with 16-bit indices, which count from the start of the given
// vertices and can reach no further than vertex 65,535.
bool D3D9_RenderDevice::DrawIndexedPrimitiveUP(int primitiveType, int vertexFormat, int stride,
                                               const void* vertices, int vertexCount, const uint16_t* indices,
                                               int indexCount)
{
    if (m_suppressMemoryDraws)
        return false;
    if (!Succeeded(m_device->SetFVF(VertexFormatToFVF(vertexFormat))))
        return false;
    // The next indexed draw from a buffer has to call SetIndices again, even for the buffer that
    // was bound before.
    g_bindings.indexBuffer = nullptr;
    m_lastResult = m_device->DrawIndexedPrimitiveUP(
        static_cast<D3DPRIMITIVETYPE>(primitiveType), 0, static_cast<UINT>(vertexCount),
        PrimitiveCountFromIndices(primitiveType, static_cast<uint32_t>(indexCount)), indices, D3DFMT_INDEX16,
        vertices, static_cast<UINT>(stride));
    return m_lastResult == D3D_OK;
}
