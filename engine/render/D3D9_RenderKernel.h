#pragma once
// The render kernel on Direct3D 9: creates the device for the game's window,
// lists display modes and supported formats, makes the depth buffer, sets the
// default states, presents frames, and finds and recovers a lost device.

#include "engine/render/RenderKernel.h"
#include "platform/d3d9/D3D9.h"

class D3D9_RenderDevice;

class D3D9_RenderKernel final : public RenderKernel
{
public:
    // The settings come from main.ini's "GRAPH" section.
    explicit D3D9_RenderKernel(const RenderSettings& settings);
    // Releases the depth buffer, the device (warning when references remain) and Direct3D.
    ~D3D9_RenderKernel() override;

    bool CreateDevice(Platform::Window* window, bool fullscreen, int width, int height,
                      int bitsPerPixel) override;
    // Stores the request; fullscreen also picks the back-buffer format (16 or 32 bits).
    // False, logged, when no display format fits the bits.
    bool PrepareNewDisplayParams(bool fullscreen, int width, int height, int bitsPerPixel) override;
    bool ShowRenderedScene(bool& deviceLost) override;
    bool CheckDeviceLost(bool& mayReset) override;
    bool Init() override;
    bool ReleaseDepthBuffer() override;
    bool Reset() override;
    std::unique_ptr<GeometryBuffer> CreateGeometryBuffer(bool dynamic, bool writeOnly) override;
    std::unique_ptr<DynamicVertexBuffer> CreateDynamicVertexBuffer() override;
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(bool dynamic, bool writeOnly) override;
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(bool dynamic, bool writeOnly) override;

    IDirect3DDevice9* GetD3DDevice() const { return m_device; }
    D3D9_RenderDevice* GetD3D9Device() const;
    // The result of the last device creation (the engine's last error).
    HRESULT GetLastResult() const { return m_lastResult; }
    // The default texture formats Init chose for opaque and alpha textures.
    int GetDefaultOpaqueFormat() const { return m_defaultOpaqueFormat; }
    int GetDefaultAlphaFormat() const { return m_defaultAlphaFormat; }
    // The number of lights the engine uses.
    int GetMaxActiveLights() const { return m_maxActiveLights; }

protected:
    std::unique_ptr<TextureFactory> CreateTextureFactory() override;
    std::unique_ptr<RenderDevice> CreateRenderDevice() override;

private:
    bool EnumerateDisplayModes();
    bool CheckDepthFormats(D3DFORMAT desktopFormat, D3DFORMAT backBufferFormat);
    void CheckTextureFormats(D3DFORMAT desktopFormat);
    void FillBackBufferParams();
    void ReadBackParams();

    RenderSettings m_settings;
    D3DDEVTYPE m_deviceType = D3DDEVTYPE_HAL;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DSurface9* m_depthSurface = nullptr;
    D3DPRESENT_PARAMETERS m_params;
    HRESULT m_lastResult = D3D_OK;
    int m_defaultOpaqueFormat = PIXELFORMAT_RGB_888;
    int m_defaultAlphaFormat = PIXELFORMAT_ARGB_8888;
    int m_maxActiveLights = 8;
};
