#pragma once
// The GL side of the Direct3D 9 stand-in's device: the Direct3D states as the
// device was told them, and what of them was last sent to GL, so a draw sends
// only what changed. Internal to platform/d3d9: IDirect3DDevice9 checks every
// index and pointer before it calls in, so the setters here cannot fail.

#include "platform/d3d9/D3D9.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

class DeviceGL
{
public:
    // Makes a GL context on the window and puts GL into Direct3D's default state; null on failure.
    static std::unique_ptr<DeviceGL> Create(SDL_Window* window);
    ~DeviceGL();
    DeviceGL(const DeviceGL&) = delete;
    DeviceGL& operator=(const DeviceGL&) = delete;

    // Sizes the back buffer (its contents are then undefined), for the viewport's origin and the
    // pixel-centre offsets; where the own back buffer cannot take the size, drawing goes to the window.
    void SetBackBufferSize(int width, int height);
    int GetBackBufferWidth() const { return m_backWidth; }
    int GetBackBufferHeight() const { return m_backHeight; }
    // 0 presents at once, 1 waits for the vertical blank; ignored where the driver refuses.
    void SetSwapInterval(int interval);
    // Shows the back buffer, stretched to the window's drawable area.
    void Swap();
    // As IDirect3DDevice9::ReadBackBuffer.
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool HasS3TC() const { return m_hasS3TC; }
    int GetTextureUnits() const { return m_textureUnits; }
    int GetMaxLights() const { return m_maxLights; }

    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    DWORD GetRenderState(D3DRENDERSTATETYPE state) const { return m_renderStates[state]; }
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return m_stageStates[stage][type];
    }
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        m_samplerStates[sampler][type] = value;
    }
    DWORD GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
    {
        return m_samplerStates[sampler][type];
    }
    void SetTexture(DWORD stage, IDirect3DTexture9* texture);
    void SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
    bool GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX& matrix) const;
    void SetLight(DWORD index, const D3DLIGHT9& light);
    const D3DLIGHT9& GetLight(DWORD index) const { return m_lights[index]; }
    void LightEnable(DWORD index, bool enable);
    bool GetLightEnable(DWORD index) const { return m_lightOn[index]; }
    void SetMaterial(const D3DMATERIAL9& material);
    const D3DMATERIAL9& GetMaterial() const { return m_material; }
    void SetViewport(const D3DVIEWPORT9& viewport);
    const D3DVIEWPORT9& GetViewport() const { return m_viewport; }

    void SetStreamSource(IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    void SetFVF(DWORD fvf) { m_fvf = fvf; }
    void SetIndices(IDirect3DIndexBuffer9* buffer);

    // As IDirect3DDevice9::Clear.
    void Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    // Draws from the stream source; false when no buffer is set or the range lies outside it.
    bool DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    bool DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT vertexCount,
                              UINT startIndex, UINT primitiveCount);
    // Draws from memory.
    bool DrawUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                UINT vertexCount, const void* indices, D3DFORMAT indexFormat);

    uint64_t GetGLStateWrites() const { return m_glStateWrites; }
    // A texture is going away: forget it wherever GL state still names it.
    void ForgetTexture(const IDirect3DTexture9* texture);

private:
    // What one texture unit was last given.
    struct UnitState
    {
        bool enabled = false;
        unsigned texture = 0;
        int combineRgb = 0, combineAlpha = 0;
        std::array<int, 3> sourceRgb{}, operandRgb{}, sourceAlpha{}, operandAlpha{};
        float scaleRgb = 1.0f;
        int texGen = 0;
        int coordSet = -1;
        D3DCOLOR factor = 0;
        bool operator==(const UnitState&) const = default;
    };
    struct Combine
    {
        int mode = 0;
        std::array<int, 3> source{}, operand{};
        float scale = 1.0f;
    };

    explicit DeviceGL(SDL_Window* window, void* context);
    void InitDefaults();
    // Makes the back buffer a framebuffer object of the window's formats; where the driver has
    // none, drawing goes to the window.
    void CreateFramebuffer();
    // Gives the framebuffer object's buffers the back buffer's size; when the driver refuses it,
    // the object is deleted and drawing goes to the window.
    void SizeFramebuffer();
    void DeleteFramebuffer();
    void ApplyRenderState(D3DRENDERSTATETYPE state);
    void ApplyBlendFunc();
    void ApplyStencil();
    void ApplyDepthBias();
    void ApplyMaterial();
    void ApplyLights();
    // Sends everything a draw of that vertex format needs that changed since the last draw.
    void PrepareDraw(DWORD fvf);
    void PrepareTransforms(bool pretransformed);
    void PrepareUnits(DWORD fvf, bool pretransformed);
    void PrepareSampler(int unit, IDirect3DTexture9* texture);
    void PrepareTextureMatrix(int unit, bool generated);
    bool BuildCombine(DWORD op, DWORD arg1, DWORD arg2, bool alpha, Combine& out) const;
    void SetupArrays(DWORD fvf, const uint8_t* base, UINT stride);
    bool DrawArrays(D3DPRIMITIVETYPE type, UINT primitiveCount, DWORD fvf, const uint8_t* vertexData,
                    unsigned vertexBuffer, UINT stride, UINT firstVertex, UINT vertexCount,
                    const void* indices, unsigned indexBuffer, bool index32, UINT indexCount);

    SDL_Window* m_window;
    void* m_context;
    int m_backWidth = 0, m_backHeight = 0;
    // The back buffer when the driver has framebuffer objects (0: the window's own): a window
    // only resizes its buffers when the window system says so, and some never do.
    unsigned m_framebuffer = 0, m_colorBuffer = 0, m_depthStencilBuffer = 0;
    int m_colorFormat = 0;
    bool m_hasS3TC = false;
    bool m_hasCombine3 = false;
    int m_textureUnits = 1;
    int m_maxLights = 8;
    unsigned m_whiteTexture = 0;
    uint64_t m_glStateWrites = 0;

    std::array<DWORD, kD3DRenderStateCount> m_renderStates{};
    DWORD m_stageStates[kD3DStageCount][kD3DTextureStageStateCount]{};
    DWORD m_samplerStates[kD3DStageCount][kD3DSamplerStateCount]{};
    std::array<IDirect3DTexture9*, kD3DStageCount> m_textures{};
    D3DMATRIX m_world, m_view, m_projection;
    std::array<D3DMATRIX, 8> m_textureMatrices;
    std::array<D3DLIGHT9, kD3DLightCount> m_lights;
    std::array<bool, kD3DLightCount> m_lightOn{};
    D3DMATERIAL9 m_material;
    D3DVIEWPORT9 m_viewport;

    IDirect3DVertexBuffer9* m_stream = nullptr;
    UINT m_streamOffset = 0, m_streamStride = 0;
    DWORD m_fvf = 0;
    IDirect3DIndexBuffer9* m_indices = nullptr;

    // What GL was last given for the draw-time states.
    bool m_transformsDirty = true, m_lightsDirty = true, m_materialDirty = true;
    std::array<bool, 8> m_textureMatrixDirty{};
    int m_transformMode = -1; // 0 3D, 1 pretransformed
    int m_glLighting = -1, m_glFog = -1, m_glColorMaterial = -2;
    std::array<UnitState, 8> m_units{};
    std::array<std::array<float, 16>, 8> m_glTextureMatrices{};
    std::vector<uint8_t> m_scratch;
};
