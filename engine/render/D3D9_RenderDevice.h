/*
 * Presents Direct3D 9 to the engine as a RenderDevice: engine code calls the overrides through the
 * base class, while the kernel uses the concrete type to read capabilities and drop remembered
 * bindings. Success comes back as a bool, and the HRESULT recorded by Succeeded stays readable
 * through GetLastResult. The binding memory is reached through static functions, so it belongs to
 * no single instance, and the kernel clears it after a successful reset.
 */
#pragma once
// The render device on Direct3D 9: every setting becomes the render, sampler or
// texture-stage state of the same meaning. Render states are read first and
// written only when they change; texture and index-buffer bindings are remembered
// so a repeated binding costs nothing.

#include "engine/render/RenderDevice.h"
#include "platform/d3d9/D3D9.h"

// The kernel creates this object in CreateRenderDevice once it has a device, and must destroy it
// before releasing that device.
class D3D9_RenderDevice final : public RenderDevice
{
public:
    // Works on the kernel's device, which it does not own.
    explicit D3D9_RenderDevice(IDirect3DDevice9* device);

    const char* GetName() const override { return "D3D9_RenderDevice"; }
    bool SetFillMode(int mode) override;
    bool SetShadeMode(int mode) override;
    bool SetDitherEnable(bool enable) override;
    bool SetCullMode(int mode) override;
    bool SetClipping(bool enable) override;
    // In Direct3D 9 each bit switches one user clip plane, so a mask of 0x3 enables planes 0 and 1
    // and disables the others.
    bool SetClipPlaneEnable(uint32_t mask) override;
    bool SetZEnable(int mode) override;
    bool SetZWriteEnable(bool enable) override;
    bool SetZFunc(int func) override;
    // Direct3D 9 render states are DWORDs, and float states take the bits of the float, not a
    // converted integer: 1.0f is passed as 0x3F800000. The same holds for the depth bias, the fog
    // range and density, and the mip bias.
    bool SetSlopeScaleDepthBias(float bias) override;
    bool SetDepthBias(float bias) override;
    bool SetAlphaBlendEnable(bool enable) override;
    bool SetAlphaTestEnable(bool enable) override;
    bool SetAlphaRef(int ref) override;
    bool SetAlphaFunc(int func) override;
    bool SetSrcBlend(int factor) override;
    bool SetDestBlend(int factor) override;
    bool SetBlendFactor(uint32_t color) override;
    bool SetLighting(bool enable) override;
    bool SetLight(int index, const LightDesc& light) override;
    bool EnableLight(int index, bool enable) override;
    bool GetLight(int index, LightDesc& light, bool& enabled) override;
    bool SetMaterial(const MaterialRecord& material) override;
    bool SetAmbient(uint32_t color) override;
    bool SetSpecularEnable(bool enable) override;
    bool SetColorVertex(bool enable) override;
    bool SetLocalViewer(bool enable) override;
    bool SetNormalizeNormals(bool enable) override;
    bool SetDiffuseMaterialSource(int source) override;
    bool SetSpecularMaterialSource(int source) override;
    bool SetAmbientMaterialSource(int source) override;
    bool SetEmissiveMaterialSource(int source) override;
    bool SetColorWriteEnable(uint32_t mask) override;
    bool SetFogEnable(bool enable) override;
    bool SetFogVertexMode(int mode) override;
    bool SetFogTableMode(int mode) override;
    bool SetFogColor(uint32_t color) override;
    bool SetFogStart(float start) override;
    bool SetFogEnd(float end) override;
    bool SetFogDensity(float density) override;
    bool SetStencilEnable(bool enable) override;
    bool SetStencilFail(int op) override;
    bool SetStencilZFail(int op) override;
    bool SetStencilPass(int op) override;
    bool SetStencilFunc(int func) override;
    bool SetStencilRef(int ref) override;
    bool SetStencilMask(uint32_t mask) override;
    bool SetStencilWriteMask(uint32_t mask) override;
    bool HasStencilBuffer() override;
    int GetMaxSimultaneousTextures() const override;
    bool SetTextureFactor(uint32_t color) override;
    // Wrapping belongs to a texture coordinate set, not to a stage; a stage is affected through
    // the set it selects with SetTexCoordIndex.
    bool SetWrap(int coordinateSet, uint32_t flags) override;
    bool SetAddressU(int stage, int mode) override;
    bool SetAddressV(int stage, int mode) override;
    bool SetAddressW(int stage, int mode) override;
    bool SetBorderColor(int stage, uint32_t color) override;
    bool SetMagFilter(int stage, int filter) override;
    bool SetMinFilter(int stage, int filter) override;
    bool SetMipFilter(int stage, int filter) override;
    bool SetMipMapLodBias(int stage, float bias) override;
    // In Direct3D 9 this names the largest mip the sampler may use, so a higher number means a
    // smaller image: 0 allows full size, 2 starts a 256-wide texture at 64.
    bool SetMaxMipLevel(int stage, int level) override;
    bool SetColorOp(int stage, int op) override;
    bool SetColorArg1(int stage, int arg) override;
    bool SetColorArg2(int stage, int arg) override;
    bool SetAlphaOp(int stage, int op) override;
    bool SetAlphaArg1(int stage, int arg) override;
    bool SetAlphaArg2(int stage, int arg) override;
    // Both values travel together because Direct3D 9 keeps them in one state, with the set in the
    // low 16 bits and the generation mode in the high ones.
    bool SetTexCoordIndex(int stage, int coordinateSet, int generation) override;
    bool SetTextureTransformFlags(int stage, uint32_t flags) override;
    bool SetTexture(int stage, Texture* texture) override;
    bool SetWorldMatrix(const Matrix4& matrix) override;
    bool SetViewMatrix(const Matrix4& matrix) override;
    bool SetProjectionMatrix(const Matrix4& matrix) override;
    bool SetTextureMatrix(int stage, const Matrix4& matrix) override;
    // Direct3D 9 accepts draw calls only between BeginScene and EndScene, and the pairs cannot be
    // nested.
    bool BeginScene() override;
    bool EndScene() override;
    bool SetIndexBuffer(IndexBuffer* buffer) override;
    bool Render(GeometryBuffer* geometry) override;
    bool Clear(uint32_t color) override;
    bool DrawPrimitiveUP(int primitiveType, int vertexFormat, int stride, const void* vertices,
                         int vertexCount) override;
    // The 16-bit indices reach vertices 0 to 65535 at most. In Direct3D 9 an indexed draw from
    // memory leaves stream 0 and the index buffer unbound, so both need binding again before a
    // draw from buffers.
    bool DrawIndexedPrimitiveUP(int primitiveType, int vertexFormat, int stride, const void* vertices,
                                int vertexCount, const uint16_t* indices, int indexCount) override;

    // Refreshes the capability copy (the kernel's Init); false when the device refuses.
    bool ReadCaps();
    // The reference points into this object, so a later ReadCaps changes what the holder sees.
    const D3DCAPS9& GetCaps() const { return m_caps; }
    // The result code of the last Direct3D call.
    HRESULT GetLastResult() const { return m_lastResult; }
    // The debug switch that suppresses draws from memory.
    void SetSuppressMemoryDraws(bool suppress) { m_suppressMemoryDraws = suppress; }

    // The binding memory: forgotten for an object that goes away, and entirely after a
    // reset, so a later object at the same address is bound for real.
    static void ForgetTexture(const Texture* texture);
    static void ForgetIndexBuffer(const IndexBuffer* buffer);
    static void ForgetBindings();

private:
    bool WriteRenderState(D3DRENDERSTATETYPE state, DWORD value);
    bool WriteSamplerState(int stage, D3DSAMPLERSTATETYPE type, DWORD value);
    bool WriteStageState(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    bool WriteTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& matrix);
    // Overwrites the previous result, so an earlier failure is lost once another call succeeds.
    // FAILED tests the sign bit, which means a success code other than D3D_OK, such as S_FALSE
    // (1), still returns true.
    bool Succeeded(HRESULT result)
    {
        m_lastResult = result;
        return !FAILED(result);
    }

    D3DCAPS9 m_caps;
    // Borrowed from the kernel, whose destructor deletes the device objects before it releases
    // this pointer.
    IDirect3DDevice9* m_device;
    HRESULT m_lastResult = D3D_OK;
    bool m_suppressMemoryDraws = false;
};
