/*
 * Puts the Direct3D 9 device calls on top of a DeviceGL object. Most methods check their
 * arguments, answer D3DERR_INVALIDCALL for bad ones and pass the rest to m_gl, which also answers
 * the matching getters. The device itself keeps the references to bound textures, stream, indices
 * and depth surface, the presentation parameters, the scene flag and the lost state. A lost device
 * goes through TestCooperativeLevel and Reset before Present swaps again. Bound objects stay
 * referenced until they are replaced or the device is destroyed.
 */
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DeviceGL.h"
#include "platform/d3d9/Window.h"

#include <SDL.h>

namespace
{
// Only the immediate interval turns waiting off. Every other value gives 1, even one that asks for
// several refreshes per frame.
int SwapIntervalOf(UINT presentationInterval)
{
    return presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
}

// Puts a counted object in a slot; null empties it. The new object gains its reference before the
// old one loses its own, because both may be the same object. With a count of 1, rebinding goes 1,
// 2, 1; in the other order it would reach 0 and delete the object still being bound.
template <class T> void Rebind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}
} // namespace

uint32_t D3D9Unknown::Release()
{
    // The count is copied to a local because the member no longer exists once the object has
    // deleted itself, yet the caller still gets the result.
    const uint32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return D3D_OK;
}

// Takes over the GL object and keeps its own copy of the parameters, so later changes to the
// caller's struct have no effect. The window is held as a plain pointer and the destructor does
// not release it.
IDirect3DDevice9::IDirect3DDevice9(HWND window, std::unique_ptr<DeviceGL> gl,
                                   const D3DPRESENT_PARAMETERS& params, D3DDEVTYPE type)
    : m_window(window), m_gl(std::move(gl)), m_params(params), m_type(type)
{
    // Goes through m_gl, since the gl argument is empty after the move.
    m_gl->SetSwapInterval(SwapIntervalOf(params.PresentationInterval));
}

IDirect3DDevice9::~IDirect3DDevice9()
{
    // Unbinding through the ordinary setters drops the references and clears the bindings in m_gl
    // together. This works here because members, m_gl among them, are destroyed only after the
    // destructor body has finished.
    for (DWORD stage = 0; stage < kD3DStageCount; ++stage)
        SetTexture(stage, nullptr);
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    // The depth surface was never handed to m_gl, so releasing the reference is enough.
    if (m_depthSurface)
        m_depthSurface->Release();
}

// m_lost has three values: 0 is a working device, 1 is lost and cannot be reset yet, 2 is lost but
// ready for Reset. A caller polls this until it sees D3DERR_DEVICENOTRESET, then calls Reset.
HRESULT IDirect3DDevice9::TestCooperativeLevel() const
{
    if (m_lost == 1)
        return D3DERR_DEVICELOST;
    if (m_lost == 2)
        return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

void IDirect3DDevice9::SimulateDeviceLost(bool mayReset)
{
    m_lost = mayReset ? 2 : 1;
}

// Applies new presentation parameters and ends the lost state. The steps run from the window
// inwards: window mode, measured size, stored parameters, GL sizes, viewport. A failure returns
// before m_params or m_lost change, so a device that was lost stays lost.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params || m_lost == 1)
        return D3DERR_INVALIDCALL;
    const bool fullscreen = !params->Windowed;
    if (!m_window->SetFullscreen(fullscreen, static_cast<int>(params->BackBufferWidth),
                                 static_cast<int>(params->BackBufferHeight)))
        return D3DERR_INVALIDCALL;
    int width = 0, height = 0;
    // The size is measured after the mode switch, since the window may not have the requested
    // size. The result is written back to the caller's struct, so a request for 1024 by 768 in a
    // client area of 1000 by 700 comes back as 1000 by 700.
    m_window->GetClientSize(width, height);
    params->BackBufferWidth = static_cast<UINT>(width);
    params->BackBufferHeight = static_cast<UINT>(height);
    if (params->BackBufferFormat == D3DFMT_UNKNOWN)
        params->BackBufferFormat = D3DFMT_X8R8G8B8;
    // Copied only after the size and format are filled in, because GetDisplayMode reports these
    // values in fullscreen.
    m_params = *params;
    m_gl->SetBackBufferSize(width, height);
    m_gl->SetSwapInterval(SwapIntervalOf(params->PresentationInterval));
    // A reset leaves the viewport on the whole new back buffer.
    D3DVIEWPORT9 viewport;
    viewport.Width = static_cast<DWORD>(width);
    viewport.Height = static_cast<DWORD>(height);
    m_gl->SetViewport(viewport);
    m_lost = 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const void*, const void*, HWND, const void*)
{
    // Both lost values end here with the same code; only TestCooperativeLevel tells them apart.
    if (m_lost)
        return D3DERR_DEVICELOST;
    m_gl->Swap();
    return D3D_OK;
}

// In fullscreen the mode is that of the back buffer. In a window it is the desktop's, always
// reported as X8R8G8B8 whatever the back buffer format. A refresh rate of 0 means that no
// particular rate is known.
HRESULT IDirect3DDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const
{
    if (!mode || swapChain != 0)
        return D3DERR_INVALIDCALL;
    if (!m_params.Windowed)
    {
        mode->Width = m_params.BackBufferWidth;
        mode->Height = m_params.BackBufferHeight;
        mode->Format = m_params.BackBufferFormat;
        mode->RefreshRate = 0;
        return D3D_OK;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    {
        mode->Width = static_cast<UINT>(desktop.w);
        mode->Height = static_cast<UINT>(desktop.h);
        mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
    }
    else
    {
        // A headless display has no desktop: the window is all there is.
        mode->Width = m_params.BackBufferWidth;
        mode->Height = m_params.BackBufferHeight;
        mode->RefreshRate = 0;
    }
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) const
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = D3DCAPS9{};
    caps->DeviceType = m_type;
    caps->TextureCaps = D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    caps->TextureFilterCaps = 0x03030300; // point and linear for min, mag and mip
    caps->SrcBlendCaps = 0x1FFF;
    caps->DestBlendCaps = 0x1FFF;
    caps->AlphaCmpCaps = 0xFF; // every comparison
    caps->MaxActiveLights = static_cast<DWORD>(m_gl->GetMaxLights());
    // Stages and simultaneous textures both follow the number of texture units m_gl reports, so
    // the two caps agree.
    caps->MaxSimultaneousTextures = static_cast<DWORD>(m_gl->GetTextureUnits());
    caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures;
    return D3D_OK;
}

// Checks the request and records it in a description; no GL storage is allocated here. The
// multisample, quality and discard arguments are ignored. The device keeps no pointer to the
// surface until SetDepthStencilSurface is called.
HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                    IDirect3DSurface9** surface, void*)
{
    if (!surface || width == 0 || height == 0 ||
        (format != D3DFMT_D16 && format != D3DFMT_D24X8 && format != D3DFMT_D24S8))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    desc.Format = format;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    desc.Width = width;
    desc.Height = height;
    *surface = new IDirect3DSurface9(desc);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    // The surface is only remembered for GetDepthStencilSurface; m_gl is not told about it. Null
    // clears the slot.
    Rebind(m_depthSurface, surface);
    return D3D_OK;
}

// With no surface bound, the caller's pointer is set to null and D3DERR_NOTAVAILABLE is returned.
// Otherwise the surface gains a reference that the caller must release.
HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = m_depthSurface;
    if (!m_depthSurface)
        return D3DERR_NOTAVAILABLE;
    m_depthSurface->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    // The rectangle may touch the far edge but not cross it. On a back buffer 800 wide, X 100 with
    // width 700 is accepted and width 701 is refused.
    if (!viewport || viewport->X + viewport->Width > static_cast<DWORD>(m_gl->GetBackBufferWidth()) ||
        viewport->Y + viewport->Height > static_cast<DWORD>(m_gl->GetBackBufferHeight()))
        return D3DERR_INVALIDCALL;
    m_gl->SetViewport(*viewport);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_gl->GetViewport();
    return D3D_OK;
}

// The flag only enforces pairing: a second BeginScene or an unmatched EndScene fails. The draw
// calls and Present do not look at it.
HRESULT IDirect3DDevice9::BeginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil)
{
    // Rectangles are not offered: the engine clears the whole viewport.
    if (rectCount != 0 || rects || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    m_gl->Clear(flags, color, z, stencil);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Only the index is checked, here and in the stage and sampler setters; the value goes to m_gl
    // as given.
    if (state >= kD3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    m_gl->SetRenderState(state, value);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (state >= kD3DRenderStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_gl->GetRenderState(state);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kD3DStageCount || type >= kD3DTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    m_gl->SetTextureStageState(stage, type, value);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const
{
    if (stage >= kD3DStageCount || type >= kD3DTextureStageStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_gl->GetTextureStageState(stage, type);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= kD3DStageCount || type >= kD3DSamplerStateCount)
        return D3DERR_INVALIDCALL;
    m_gl->SetSamplerState(sampler, type, value);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const
{
    if (sampler >= kD3DStageCount || type >= kD3DSamplerStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_gl->GetSamplerState(sampler, type);
    return D3D_OK;
}

// Null unbinds the stage. The new texture is referenced first, so setting the same texture again
// cannot free it, and the old one is released only after m_gl has been given its replacement.
HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage >= kD3DStageCount)
        return D3DERR_INVALIDCALL;
    if (texture)
        texture->AddRef();
    m_gl->SetTexture(stage, texture);
    if (m_boundTextures[stage])
        m_boundTextures[stage]->Release();
    m_boundTextures[stage] = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // GetTransform serves as the test for a known state: if m_gl cannot return a matrix for it,
    // the state is refused. The matrix read is thrown away.
    D3DMATRIX unused;
    if (!m_gl->GetTransform(state, unused))
        return D3DERR_INVALIDCALL;
    m_gl->SetTransform(state, *matrix);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const
{
    if (!matrix || !m_gl->GetTransform(state, *matrix))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // The type test relies on point, spot and directional being consecutive values, 1 to 3, so a
    // zeroed light with type 0 is refused.
    if (!light || index >= kD3DLightCount || light->Type < D3DLIGHT_POINT ||
        light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    m_gl->SetLight(index, *light);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) const
{
    if (!light || index >= kD3DLightCount)
        return D3DERR_INVALIDCALL;
    *light = m_gl->GetLight(index);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable)
{
    if (index >= kD3DLightCount)
        return D3DERR_INVALIDCALL;
    // Any nonzero value enables the light, and GetLightEnable reports it as exactly 1, so 5 reads
    // back as 1.
    m_gl->LightEnable(index, enable != 0);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable) const
{
    if (!enable || index >= kD3DLightCount)
        return D3DERR_INVALIDCALL;
    *enable = m_gl->GetLightEnable(index) ? 1 : 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_gl->SetMaterial(*material);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_gl->GetMaterial();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*)
{
    // The pools are ordered default, managed, system memory, scratch, so this comparison refuses
    // scratch. The index buffer check does the same.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    *buffer = new IDirect3DVertexBuffer9(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void*)
{
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new IDirect3DIndexBuffer9(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                          UINT stride)
{
    // Stream 0 is the only one there is. A null buffer unbinds it, which the destructor and the
    // draws from memory rely on.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    Rebind(m_stream, buffer);
    m_gl->SetStreamSource(buffer, offset, stride);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf)
{
    m_gl->SetFVF(fvf);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    Rebind(m_indices, buffer);
    m_gl->SetIndices(buffer);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    return m_gl->DrawPrimitive(type, startVertex, primitiveCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex,
                                               UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    return m_gl->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount)
               ? D3D_OK
               : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride)
{
    // Zero indices and a null pointer mark a draw without indices; the format argument is then
    // just a filler. The stream is unbound afterwards even if the draw fails.
    const bool ok = m_gl->DrawUP(type, primitiveCount, vertices, stride, 0, nullptr, D3DFMT_INDEX16);
    // Drawing from memory leaves no stream source, as on the platform.
    SetStreamSource(0, nullptr, 0, 0);
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                 UINT primitiveCount, const void* indices,
                                                 D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    if (!indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    // Indices count from the start of the vertex array, so the array must reach minIndex +
    // vertexCount. With minIndex 4 and 8 vertices the indices run from 4 to 11, which takes 12
    // vertices.
    const bool ok =
        m_gl->DrawUP(type, primitiveCount, vertices, stride, minIndex + vertexCount, indices, indexFormat);
    // Both bindings are dropped whether or not the draw worked, so a caller must set them again
    // before its next buffered draw. The early return above leaves them in place.
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

bool IDirect3DDevice9::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    return m_gl->ReadBackBuffer(rgba, width, height);
}

uint64_t IDirect3DDevice9::GetGLStateWrites() const
{
    return m_gl->GetGLStateWrites();
}
