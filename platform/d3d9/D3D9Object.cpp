/*
 * Answers the questions asked before a device exists, such as display modes and usable formats,
 * and then creates the device. Mode and desktop queries go to SDL's display 0, and adapters other
 * than the default are turned down. Direct3DCreate9 starts SDL's video subsystem and the
 * destructor of the object it returns stops it again. CreateDevice joins a window to a new
 * DeviceGL and hands both to the device.
 */
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DeviceGL.h"
#include "platform/d3d9/Window.h"

#include <SDL.h>

#include <vector>

namespace
{
D3DFORMAT FormatFromSDL(Uint32 format)
{
    switch (format)
    {
    // SDL's RGB888 is a 32-bit format with an unused byte, which is what X8R8G8B8 means. The alpha
    // of ARGB8888 has no meaning for a display mode, so it maps to the same format.
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
        return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

// The modes of one format: the display's own, or, where the display offers none (a
// headless one), the common sizes in 32 bits, so a fullscreen request can still be made.
std::vector<D3DDISPLAYMODE> ModesOf(D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    // Tracks whether the display has a mode in any recognised format, not just the requested one.
    // A display with only 32-bit modes therefore gives an empty list for R5G6B5.
    bool anyKnown = false;
    // SDL returns a negative count on error, so the loop is skipped and the fallback below
    // applies.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        const D3DFORMAT d3dFormat = FormatFromSDL(mode.format);
        if (d3dFormat == D3DFMT_UNKNOWN)
            continue;
        anyKnown = true;
        if (d3dFormat == format)
            modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                             static_cast<UINT>(mode.refresh_rate), d3dFormat});
    }
    // The fallback sizes are offered for X8R8G8B8 only, with refresh rate 0 as no real rate is
    // known.
    if (!anyKnown && format == D3DFMT_X8R8G8B8)
    {
        static constexpr UINT kSizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                             {1280, 720}, {1280, 1024}, {1920, 1080}};
        for (const auto& size : kSizes)
            modes.push_back({size[0], size[1], 0, D3DFMT_X8R8G8B8});
    }
    return modes;
}

bool IsColorFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return true;
    default:
        return false;
    }
}

// The same three formats that CreateDepthStencilSurface accepts; the two lists must stay in step.
bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}
} // namespace

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
    // The version is tested first, so a mismatch returns without starting SDL video and leaves
    // nothing to undo.
    if (sdkVersion != D3D_SDK_VERSION || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new IDirect3D9();
}

IDirect3D9::~IDirect3D9()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The list is built afresh here and in EnumAdapterModes, so a count holds only while the display's
// modes stay the same.
UINT IDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) const
{
    return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(ModesOf(format).size()) : 0;
}

HRESULT IDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                     D3DDISPLAYMODE* displayMode) const
{
    if (adapter != D3DADAPTER_DEFAULT || !displayMode)
        return D3DERR_INVALIDCALL;
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(format);
    // Valid indices stop one short of the count. With the six fallback sizes, 5 gives 1920 by 1080
    // and 6 fails, which ends a loop that runs until an error.
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const
{
    if (adapter != D3DADAPTER_DEFAULT || !mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        *mode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                 static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
    else
        *mode = {1024, 768, 0, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

// Depth formats are accepted only as surfaces and colour formats only as textures. The device type
// and the adapter format play no part in the answer.
HRESULT IDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const
{
    if (adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Depth usage is settled first, so a depth request never reaches the colour texture tests
    // below.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_TEXTURE)
        return D3DERR_NOTAVAILABLE;
    if (IsColorFormat(checkFormat))
        return D3D_OK;
    // GL has no premultiplied block formats; the others decode where S3TC is offered
    // (asked of the current context, so only once a device exists).
    if (checkFormat == D3DFMT_DXT1 || checkFormat == D3DFMT_DXT3 || checkFormat == D3DFMT_DXT5)
        return SDL_GL_GetCurrentContext() && SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc")
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                           D3DFORMAT depthFormat) const
{
    // The adapter and render target formats are ignored: any known depth format matches. A wrong
    // adapter gives D3DERR_NOTAVAILABLE here, not D3DERR_INVALIDCALL.
    return adapter == D3DADAPTER_DEFAULT && IsDepthFormat(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Creates the device and fills in the caller's parameters with the size, format and window really
// used. Once the arguments have passed the first check, the device pointer is null on every
// failure.
HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    if (!device || !params || adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The window named in the parameters wins over the focus window; at least one must be given.
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    if (!window)
        return D3DERR_INVALIDCALL;
    // Fullscreen is entered before the client area is measured, so the back buffer gets the size
    // of the switched window.
    if (!params->Windowed && !window->SetFullscreen(true, static_cast<int>(params->BackBufferWidth),
                                                    static_cast<int>(params->BackBufferHeight)))
        return D3DERR_NOTAVAILABLE;
    std::unique_ptr<DeviceGL> gl = DeviceGL::Create(window->GetSDLWindow());
    if (!gl)
        return D3DERR_NOTAVAILABLE;
    // A window decides the back buffer itself: its client area in the desktop's format.
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    params->BackBufferWidth = static_cast<UINT>(width);
    params->BackBufferHeight = static_cast<UINT>(height);
    if (params->BackBufferFormat == D3DFMT_UNKNOWN)
        params->BackBufferFormat = D3DFMT_X8R8G8B8;
    params->hDeviceWindow = window;
    // The size is set while gl still owns the object, as the move into the device below leaves it
    // empty. The device copies the parameters, so they must be complete by then.
    gl->SetBackBufferSize(width, height);
    *device = new IDirect3DDevice9(window, std::move(gl), *params, type);
    return D3D_OK;
}
