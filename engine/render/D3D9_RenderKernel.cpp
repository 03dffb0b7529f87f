/*
 * Brings up a Direct3D 9 device and keeps the engine's record of it: size, pixel formats, depth
 * surface, light limit and starting render state. CreateDevice lists the display modes, fills the
 * presentation parameters, makes the device and the objects that borrow it, then calls Init.
 * m_params links the steps: FillBackBufferParams writes the wanted size and format into it, and
 * ReadBackParams takes back what Direct3D chose. After a lost device the order is
 * ReleaseDepthBuffer, Reset, Init, because a held depth surface blocks the reset and Init creates
 * a new one.
 */
#include "engine/render/D3D9_RenderKernel.h"

#include "core/Log.h"
#include "engine/render/D3D9_DynamicVertexBuffer.h"
#include "engine/render/D3D9_GeometryBuffer.h"
#include "engine/render/D3D9_IndexBuffer.h"
#include "engine/render/D3D9_RenderDevice.h"
#include "engine/render/D3D9_TextureFactory.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/D3D9_VertexBuffer.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/TextureFactory.h"
#include "platform/MessageBox.h"

#include <cstdlib>
#include <vector>

namespace
{
// Stands in for a reported light count above 64 in Init; it does not cap lower counts.
constexpr int kEngineMaxLights = 8;

D3D9_BufferFlags BufferFlags(bool dynamic, bool writeOnly)
{
    D3D9_BufferFlags flags;
    flags.dynamic = dynamic;
    flags.writeOnly = writeOnly;
    return flags;
}
} // namespace

D3D9_RenderKernel::D3D9_RenderKernel(const RenderSettings& settings) : m_settings(settings) {}

D3D9_RenderKernel::~D3D9_RenderKernel()
{
    // This is the kernel's own reference, separate from the one the device holds while the surface
    // is attached. Each pointer is tested because CreateDevice may have stopped before filling it.
    if (m_depthSurface)
        m_depthSurface->Release();
    m_depthSurface = nullptr;
    if (m_device)
    {
        // The render device and the factory only borrow the device; they go first.
        DeleteDeviceObjects();
        // Bound buffers and textures hold the device, and it holds them: unbind to end that circle.
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
        for (DWORD stage = 0; stage < kD3DStageCount; ++stage)
            m_device->SetTexture(stage, nullptr);
        // Release returns the references that remain. Zero means the device is gone; anything
        // higher means some object, such as a buffer or texture, still holds it.
        const uint32_t left = m_device->Release();
        if (left > 0)
            LogWarn("D3D9_RenderKernel::~D3D9_RenderKernel: after D3DDevice9->Release() refCount(%i) > 0\n",
                    static_cast<int>(left));
    }
    // Released last, since the device was created from it, and also when no device was ever made.
    if (m_d3d)
        m_d3d->Release();
}

// The cast is unchecked and relies on CreateRenderDevice making a D3D9_RenderDevice, so another
// device type there would break it.
D3D9_RenderDevice* D3D9_RenderKernel::GetD3D9Device() const
{
    return static_cast<D3D9_RenderDevice*>(GetDevice());
}

// Returns false when neither way of creating the device works or when Init fails. m_lastResult
// covers only the creation of the device; a failure in Init shows in the return value alone.
bool D3D9_RenderKernel::CreateDevice(Platform::Window* window, bool fullscreen, int width, int height,
                                     int bitsPerPixel)
{
    m_lastResult = E_FAIL;
    // Set before any format query, because CheckDepthFormats and CheckTextureFormats ask about
    // this same device type.
    m_deviceType = m_settings.needRefDev ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    LogInfo(m_settings.needRefDev ? "<Used REFERENCE device>\n" : "<Used HAL device>\n");
    // Gives null when the installed runtime does not support the SDK version this was built with.
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d)
    {
        Platform::MessageBoxA(
            "Cannot initialize DirectX; you have to install DirectX 9.0c or newer to play this game.",
            "Install DirectX 9.0c", Platform::MB_OK);
        LogError(
            "Cannot initialize DirectX (probably you have older verison of DirectX than DirectX 9.0c; please "
            "install DirectX 9.0c or newer.)\n");
        // Ends the process here, so the caller never sees this failure; the message box has to
        // come first.
        std::exit(-1);
    }
    EnumerateDisplayModes();
    PrepareNewDisplayParams(fullscreen, width, height, bitsPerPixel);
    // Clears every field, so those not set below, such as Flags and MultiSampleQuality, are zero.
    m_params = D3DPRESENT_PARAMETERS{};
    FillBackBufferParams();
    m_params.BackBufferCount = 1;
    m_params.MultiSampleType = D3DMULTISAMPLE_NONE;
    // With DISCARD the back buffer's content is undefined after Present, so each frame must be
    // drawn in full.
    m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_params.hDeviceWindow = window;
    // Direct3D makes no depth surface of its own; Init creates and attaches one, and the kernel
    // must release it before a reset.
    m_params.EnableAutoDepthStencil = 0;
    // Zero is required in windowed mode; in full screen it leaves the refresh rate to Direct3D.
    m_params.FullScreen_RefreshRateInHz = 0;
    // ONE waits for the vertical retrace, while IMMEDIATE presents at once and may tear.
    m_params.PresentationInterval =
        m_settings.syncVRefresh ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    m_lastResult = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, m_deviceType, window,
                                       D3DCREATE_MIXED_VERTEXPROCESSING, &m_params, &m_device);
    if (FAILED(m_lastResult))
    {
        LogWarn(
            "D3D9_RenderKernel::Init: probably Hardware or Mixed VertexProcessing is not supported, using "
            "Software emulation...\n");
        // Same parameters, but vertices are processed on the CPU, which also works on adapters
        // without hardware vertex processing.
        m_lastResult = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, m_deviceType, window,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_params, &m_device);
        if (FAILED(m_lastResult))
        {
            LogError("D3D9_RenderKernel::Init: cant create Direct3DDevice9\n");
            return false;
        }
    }
    // Must precede Init, which sets its starting states through GetDevice().
    CreateDeviceObjects();
    ReadBackParams();
    return Init();
}

// In windowed mode a size of 0 tells Direct3D to take the window's client area, and D3DFMT_UNKNOWN
// to take the desktop format. Neither is allowed in full screen, so there the stored size and
// format are used.
void D3D9_RenderKernel::FillBackBufferParams()
{
    if (m_fullscreen)
    {
        m_params.BackBufferWidth = static_cast<UINT>(m_width);
        m_params.BackBufferHeight = static_cast<UINT>(m_height);
        m_params.BackBufferFormat = PixelFormatToD3D(m_backBufferFormat);
    }
    else
    {
        m_params.BackBufferWidth = 0;
        m_params.BackBufferHeight = 0;
        m_params.BackBufferFormat = D3DFMT_UNKNOWN;
    }
    m_params.Windowed = m_fullscreen ? 0 : 1;
}

// Call after a successful CreateDevice or Reset, when Direct3D has replaced the zeros with real
// values. If a window has a client area of 784 x 561, m_width and m_height become 784 and 561,
// whatever size was asked for.
void D3D9_RenderKernel::ReadBackParams()
{
    m_width = static_cast<int>(m_params.BackBufferWidth);
    m_height = static_cast<int>(m_params.BackBufferHeight);
    m_fullscreen = !m_params.Windowed;
    m_backBufferFormat = PixelFormatFromD3D(m_params.BackBufferFormat);
}

// Stores the wanted mode for FillBackBufferParams to use; the device itself is not touched. A
// false return leaves m_backBufferFormat as it was, although SetDisplayParams has already run.
bool D3D9_RenderKernel::PrepareNewDisplayParams(bool fullscreen, int width, int height, int bitsPerPixel)
{
    SetDisplayParams(fullscreen, width, height);
    if (!fullscreen)
    {
        // -1 means no format of our own: a window uses the desktop's, and ReadBackParams fills in
        // the real code later.
        m_backBufferFormat = -1;
        return true;
    }
    // 16 asks for RGB_565 and 32 for XRGB_8888. Any other depth, such as 24, asks with -1, and the
    // call fails only if FindDisplayFormat answers -1 as well.
    const int asked = bitsPerPixel == 16   ? PIXELFORMAT_RGB_565
                      : bitsPerPixel == 32 ? PIXELFORMAT_XRGB_8888
                                           : -1;
    const int code = FindDisplayFormat(asked, true);
    if (code == -1)
    {
        LogError("D3D9_RenderKernel::PrepareNewDisplayParams: invalid bpp value (%i), cant get backbuffer "
                 "compatable format\n",
                 bitsPerPixel);
        return false;
    }
    m_backBufferFormat = code;
    return true;
}

// Prepares a created or reset device, stopping with false at the first step that fails. The
// desktop format is read first because the texture defaults and the format checks depend on it.
bool D3D9_RenderKernel::Init()
{
    D3DDISPLAYMODE mode;
    if (!m_device || FAILED(m_device->GetDisplayMode(0, &mode)))
        return false;
    m_desktop.width = static_cast<int>(mode.Width);
    m_desktop.height = static_cast<int>(mode.Height);
    m_desktop.format = PixelFormatFromD3D(mode.Format);
    m_desktop.refreshRate = static_cast<int>(mode.RefreshRate);
    LogInfo("Primary surface format: %s\n", GetPixelFormatName(m_desktop.format));
    LogInfo("Primary surface dimension: %i x %i\n", m_desktop.width, m_desktop.height);

    // A 32-bit desktop gives RGB_888 and ARGB_8888 unless forceTexture16 is set; a 16-bit desktop
    // gives RGB_565 and ARGB_4444 either way.
    if (GetPixelFormatDesc(m_desktop.format).bitsPerPixel > 16 && !m_settings.forceTexture16)
    {
        m_defaultOpaqueFormat = PIXELFORMAT_RGB_888;
        m_defaultAlphaFormat = PIXELFORMAT_ARGB_8888;
    }
    else
    {
        m_defaultOpaqueFormat = PIXELFORMAT_RGB_565;
        m_defaultAlphaFormat = PIXELFORMAT_ARGB_4444;
    }
    LogInfo("Set texture default format to: %s, %s\n", GetPixelFormatName(m_defaultOpaqueFormat),
            GetPixelFormatName(m_defaultAlphaFormat));

    // Uses the back buffer format that Direct3D wrote into m_params, not the D3DFMT_UNKNOWN a
    // windowed start asked with.
    if (!CheckDepthFormats(mode.Format, m_params.BackBufferFormat))
    {
        LogError("D3D9_RenderKernel::Init: not found supported depth beffer format\n");
        return false;
    }
    CheckTextureFormats(mode.Format);
    LogSupportedFormats(m_settings.logPixelFormats);

    // 32 means 24 bits of depth plus 8 of stencil, 24 means depth without stencil, and any other
    // setting asks for 16 bits.
    const int asked = m_settings.zBufferBPP == 24   ? PIXELFORMAT_Z24X8
                      : m_settings.zBufferBPP == 32 ? PIXELFORMAT_Z24S8
                                                    : PIXELFORMAT_Z16;
    const int depthFormat = FindDepthFormat(asked, true);
    // Init may run while an earlier surface is still held; overwriting the pointer would leak its
    // reference.
    if (m_depthSurface)
    {
        m_depthSurface->Release();
        m_depthSurface = nullptr;
    }
    // Size and multisample type follow the back buffer, because a depth surface must be at least
    // as large as the render target and use the same multisampling.
    if (FAILED(m_device->CreateDepthStencilSurface(m_params.BackBufferWidth, m_params.BackBufferHeight,
                                                   PixelFormatToD3D(depthFormat), D3DMULTISAMPLE_NONE, 0, 1,
                                                   &m_depthSurface, nullptr)))
    {
        LogError("D3D9_RenderKernel::Init: cant create depth buffer\n");
        return false;
    }
    if (FAILED(m_device->SetDepthStencilSurface(m_depthSurface)))
    {
        LogError("D3D9_RenderKernel::Init: cant attach depth buffer\n");
        return false;
    }
    LogInfo("Z-Buffer with %s created\n", GetPixelFormatName(depthFormat));

    D3DVIEWPORT9 viewport;
    viewport.Width = m_params.BackBufferWidth;
    viewport.Height = m_params.BackBufferHeight;
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (FAILED(m_device->SetViewport(&viewport)))
    {
        LogError("D3D9_RenderKernel::Init: cant set viewport\n");
        return false;
    }
    LogInfo("Direct3DDevice9->SetViewport ok.\n");

    RenderDevice* device = GetDevice();
    device->SetZEnable(ZB_ON);
    device->SetSpecularEnable(true);
    device->SetCullMode(CULL_CCW);
    // Linear filtering within and between mips, for stages 0 and 1 only; other stages are not
    // touched here.
    for (int stage = 0; stage < 2; ++stage)
    {
        device->SetMagFilter(stage, TEXF_LINEAR);
        device->SetMinFilter(stage, TEXF_LINEAR);
        device->SetMipFilter(stage, TEXF_LINEAR);
        device->SetMipMapLodBias(stage, m_settings.mipMapBias);
    }

    // The concrete type is needed because ReadCaps and GetCaps are not overrides of the base
    // class.
    D3D9_RenderDevice* d3d9Device = GetD3D9Device();
    d3d9Device->ReadCaps();
    const D3DCAPS9& caps = d3d9Device->GetCaps();
    // Affects the log only; no alpha test state is changed here.
    LogInfo((caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) ? "Alpha-Testing State enabled\n"
                                                           : "Alpha-Testing State not supported\n");
    // Reported counts up to 64 are used as they are, and larger ones become 8: 64 stays 64, 65
    // gives 8. Comparing before the cast keeps a value like 0xFFFFFFFF from turning into -1.
    m_maxActiveLights = caps.MaxActiveLights > 64 ? kEngineMaxLights : static_cast<int>(caps.MaxActiveLights);
    LogInfo("Hard MaxActiveLights = %i\n", static_cast<int>(caps.MaxActiveLights));
    LogInfo("Used MaxActiveLights = %i\n", m_maxActiveLights);
    LogInfo("ALPHABLEND= source: 0x%X, dest: 0x%X\n", caps.SrcBlendCaps, caps.DestBlendCaps);
    LogInfo("TEXTUREFILTER= 0x%X\n\n", caps.TextureFilterCaps);
    return true;
}

// Call before Reset, which Direct3D refuses while a surface of this kind is still referenced.
// Clearing the pointer makes a second call, or the destructor, harmless.
bool D3D9_RenderKernel::ReleaseDepthBuffer()
{
    if (m_depthSurface)
        m_depthSurface->Release();
    m_depthSurface = nullptr;
    return true;
}

// Applies the mode stored by PrepareNewDisplayParams. The caller must first release the depth
// buffer and other default-pool resources, and run Init after success, since a reset also returns
// the device states to their defaults. On failure the remembered bindings are kept and nothing is
// read back.
bool D3D9_RenderKernel::Reset()
{
    if (!m_device)
        return false;
    FillBackBufferParams();
    if (FAILED(m_device->Reset(&m_params)))
        return false;
    // A reset unbinds everything on the device; bindings remembered from before would skip
    // the next real binding.
    D3D9_RenderDevice::ForgetBindings();
    ReadBackParams();
    return true;
}

// A false return with deviceLost set means wait and poll CheckDeviceLost; false without it is a
// real error. With no device, deviceLost keeps the caller's value.
bool D3D9_RenderKernel::ShowRenderedScene(bool& deviceLost)
{
    if (!m_device)
        return false;
    deviceLost = false;
    // Four nulls present the whole back buffer to the window given in hDeviceWindow.
    const HRESULT result = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    if (!FAILED(result))
        return true;
    // Losing the device is a normal event, for example when switching away from full screen, so it
    // is not logged as an error.
    if (result == D3DERR_DEVICELOST)
    {
        deviceLost = true;
        return false;
    }
    LogError("D3D9_RenderKernel::ShowRenderedScene: DRIVER INTERNAL ERROR or D3DERR_INVALIDCALL\n");
    return false;
}

// True with mayReset means Reset can be tried now; true without it means the device is still lost
// and the caller must ask again later. False covers a working device, but also a missing one and
// any other error code.
bool D3D9_RenderKernel::CheckDeviceLost(bool& mayReset)
{
    mayReset = false;
    if (!m_device)
        return false;
    const HRESULT result = m_device->TestCooperativeLevel();
    if (result == D3DERR_DEVICENOTRESET)
    {
        mayReset = true;
        return true;
    }
    return result == D3DERR_DEVICELOST;
}

// Gathers the adapter's modes for three formats, then lists each size and format once. It needs
// m_d3d but no device, so it can run before one exists.
bool D3D9_RenderKernel::EnumerateDisplayModes()
{
    static constexpr D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
    std::vector<D3DDISPLAYMODE> all;
    for (const D3DFORMAT format : kDisplayFormats)
    {
        const UINT count = m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode;
            if (!FAILED(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode)))
                all.push_back(mode);
        }
    }
    if (all.empty())
        return false;
    for (const D3DDISPLAYMODE& mode : all)
    {
        const int code = PixelFormatFromD3D(mode.Format);
        // Formats without an engine code cannot be listed.
        if (code == -1)
            continue;
        // The refresh rate is stored as 0, so modes that differ only in rate fall together: 1024 x
        // 768 at 60, 75 and 85 Hz in one format becomes a single entry.
        const DisplayMode entry{static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height), code, 0};
        bool known = false;
        // Searches the member list, not just this run's entries, so a second call adds no
        // duplicates.
        for (const DisplayMode& listed : m_displayModes.modes)
            known = known || (listed.width == entry.width && listed.height == entry.height &&
                              listed.format == entry.format && listed.refreshRate == 0);
        if (known)
            continue;
        m_displayModes.modes.push_back(entry);
        m_displayModes.formats.Set(code);
    }
    return true;
}

// A format counts only if the adapter supports it as a depth surface under this desktop format and
// it also works with the back buffer format. Marks are added and never cleared here; one match is
// enough for true.
bool D3D9_RenderKernel::CheckDepthFormats(D3DFORMAT desktopFormat, D3DFORMAT backBufferFormat)
{
    static constexpr int kDepthCodes[] = {PIXELFORMAT_Z16, PIXELFORMAT_Z24X8, PIXELFORMAT_Z24S8};
    bool any = false;
    for (const int code : kDepthCodes)
    {
        const D3DFORMAT format = PixelFormatToD3D(code);
        if (!FAILED(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, m_deviceType, desktopFormat,
                                             D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) &&
            !FAILED(m_d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, m_deviceType, desktopFormat,
                                                  backBufferFormat, format)))
        {
            m_depthFormats.Set(code);
            any = true;
        }
    }
    return any;
}

// Asks about plain textures, with usage 0, for every engine format code. Only an exact D3D_OK
// marks a format; other success codes do not.
void D3D9_RenderKernel::CheckTextureFormats(D3DFORMAT desktopFormat)
{
    for (int code = 0; code < kPixelFormatCount; ++code)
        if (m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, m_deviceType, desktopFormat, 0, D3DRTYPE_TEXTURE,
                                     PixelFormatToD3D(code)) == D3D_OK)
            m_textureFormats.Set(code);
}

// The caller owns the result. The buffer receives m_device as it is now, so the device must
// already exist.
std::unique_ptr<GeometryBuffer> D3D9_RenderKernel::CreateGeometryBuffer(bool dynamic, bool writeOnly)
{
    return std::make_unique<D3D9_GeometryBuffer>(m_device, BufferFlags(dynamic, writeOnly));
}

// Also takes the render device, so CreateRenderDevice must have run before this.
std::unique_ptr<DynamicVertexBuffer> D3D9_RenderKernel::CreateDynamicVertexBuffer()
{
    return std::make_unique<D3D9_DynamicVertexBuffer>(m_device, GetDevice());
}

std::unique_ptr<VertexBuffer> D3D9_RenderKernel::CreateVertexBuffer(bool dynamic, bool writeOnly)
{
    return std::make_unique<D3D9_VertexBuffer>(m_device, BufferFlags(dynamic, writeOnly));
}

std::unique_ptr<IndexBuffer> D3D9_RenderKernel::CreateIndexBuffer(bool dynamic, bool writeOnly)
{
    return std::make_unique<D3D9_IndexBuffer>(m_device, BufferFlags(dynamic, writeOnly));
}

// Receives the kernel itself instead of the bare device, so the kernel must outlive the factory.
std::unique_ptr<TextureFactory> D3D9_RenderKernel::CreateTextureFactory()
{
    return std::make_unique<D3D9_TextureFactory>(this);
}

// Call only after m_device is set, because the new object is given the pointer at construction.
std::unique_ptr<RenderDevice> D3D9_RenderKernel::CreateRenderDevice()
{
    return std::make_unique<D3D9_RenderDevice>(m_device);
}
