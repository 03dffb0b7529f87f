#pragma once
// The interface of render states, lights, material, samplers, texture stages,
// transforms, scene begin and end, and draws. Every setter returns true on
// success; failures are logged by the implementation. A stage is a texture stage
// or sampler 0-15; the codes are those of RenderTypes.h. Colours are packed ARGB.

#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <functional>
#include <utility>

struct Matrix4;
class Texture;
class IndexBuffer;
class GeometryBuffer;

class RenderDevice
{
public:
    RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual ~RenderDevice() = default;

    // The device's name.
    virtual const char* GetName() const = 0;
    virtual bool SetFillMode(int mode) = 0;
    virtual bool SetShadeMode(int mode) = 0;
    virtual bool SetDitherEnable(bool enable) = 0;
    virtual bool SetCullMode(int mode) = 0;
    virtual bool SetClipping(bool enable) = 0;
    virtual bool SetClipPlaneEnable(uint32_t mask) = 0;
    virtual bool SetZEnable(int mode) = 0;
    virtual bool SetZWriteEnable(bool enable) = 0;
    virtual bool SetZFunc(int func) = 0;
    virtual bool SetSlopeScaleDepthBias(float bias) = 0;
    virtual bool SetDepthBias(float bias) = 0;
    virtual bool SetAlphaBlendEnable(bool enable) = 0;
    virtual bool SetAlphaTestEnable(bool enable) = 0;
    virtual bool SetAlphaRef(int ref) = 0;
    virtual bool SetAlphaFunc(int func) = 0;
    // SetSrcBlend, SetDestBlend, SetBlendFactor in this order; stops at the first failure.
    virtual bool SetBlendFunc(int src, int dest, uint32_t factor);
    virtual bool SetSrcBlend(int factor) = 0;
    virtual bool SetDestBlend(int factor) = 0;
    virtual bool SetBlendFactor(uint32_t color) = 0;
    virtual bool SetLighting(bool enable) = 0;
    virtual bool SetLight(int index, const LightDesc& light) = 0;
    virtual bool EnableLight(int index, bool enable) = 0;
    // The light and whether it is on; false when either cannot be read.
    virtual bool GetLight(int index, LightDesc& light, bool& enabled) = 0;
    virtual bool SetMaterial(const MaterialRecord& material) = 0;
    virtual bool SetAmbient(uint32_t color) = 0;
    virtual bool SetSpecularEnable(bool enable) = 0;
    virtual bool SetColorVertex(bool enable) = 0;
    virtual bool SetLocalViewer(bool enable) = 0;
    virtual bool SetNormalizeNormals(bool enable) = 0;
    virtual bool SetDiffuseMaterialSource(int source) = 0;
    virtual bool SetSpecularMaterialSource(int source) = 0;
    virtual bool SetAmbientMaterialSource(int source) = 0;
    virtual bool SetEmissiveMaterialSource(int source) = 0;
    virtual bool SetColorWriteEnable(uint32_t mask) = 0;
    virtual bool SetFogEnable(bool enable) = 0;
    virtual bool SetFogVertexMode(int mode) = 0;
    virtual bool SetFogTableMode(int mode) = 0;
    virtual bool SetFogColor(uint32_t color) = 0;
    virtual bool SetFogStart(float start) = 0;
    virtual bool SetFogEnd(float end) = 0;
    virtual bool SetFogDensity(float density) = 0;
    virtual bool SetStencilEnable(bool enable) = 0;
    virtual bool SetStencilFail(int op) = 0;
    virtual bool SetStencilZFail(int op) = 0;
    virtual bool SetStencilPass(int op) = 0;
    virtual bool SetStencilFunc(int func) = 0;
    virtual bool SetStencilRef(int ref) = 0;
    virtual bool SetStencilMask(uint32_t mask) = 0;
    virtual bool SetStencilWriteMask(uint32_t mask) = 0;
    // True when the current depth buffer carries a stencil.
    virtual bool HasStencilBuffer() = 0;
    // Func, ref, mask, fail, z-fail, pass in this order; stops at the first failure.
    virtual bool SetStencil(int func, int ref, uint32_t mask, int failOp, int zFailOp, int passOp);
    // The number of texture stages blended in one pass.
    virtual int GetMaxSimultaneousTextures() const = 0;
    virtual bool SetTextureFactor(uint32_t color) = 0;
    virtual bool SetWrap(int coordinateSet, uint32_t flags) = 0;
    virtual bool SetAddressU(int stage, int mode) = 0;
    virtual bool SetAddressV(int stage, int mode) = 0;
    virtual bool SetAddressW(int stage, int mode) = 0;
    virtual bool SetBorderColor(int stage, uint32_t color) = 0;
    virtual bool SetMagFilter(int stage, int filter) = 0;
    virtual bool SetMinFilter(int stage, int filter) = 0;
    virtual bool SetMipFilter(int stage, int filter) = 0;
    virtual bool SetMipMapLodBias(int stage, float bias) = 0;
    virtual bool SetMaxMipLevel(int stage, int level) = 0;
    virtual bool SetColorOp(int stage, int op) = 0;
    virtual bool SetColorArg1(int stage, int arg) = 0;
    virtual bool SetColorArg2(int stage, int arg) = 0;
    virtual bool SetAlphaOp(int stage, int op) = 0;
    virtual bool SetAlphaArg1(int stage, int arg) = 0;
    virtual bool SetAlphaArg2(int stage, int arg) = 0;
    // Argument 1, argument 2, then the operation of the stage's colour part; stops at the first
    // failure and is true only when all three succeed.
    bool SetColorStage(int stage, int op, int arg1, int arg2);
    // The same for the stage's alpha part.
    bool SetAlphaStage(int stage, int op, int arg1, int arg2);
    virtual bool SetTexCoordIndex(int stage, int coordinateSet, int generation) = 0;
    virtual bool SetTextureTransformFlags(int stage, uint32_t flags) = 0;
    virtual bool SetTexture(int stage, Texture* texture) = 0;
    // SetTexture(stage, null).
    virtual bool UnsetTexture(int stage);
    virtual bool SetWorldMatrix(const Matrix4& matrix) = 0;
    virtual bool SetViewMatrix(const Matrix4& matrix) = 0;
    virtual bool SetProjectionMatrix(const Matrix4& matrix) = 0;
    virtual bool SetTextureMatrix(int stage, const Matrix4& matrix) = 0;
    virtual bool BeginScene() = 0;
    // Runs the scene-end hook, then ends the scene.
    virtual bool EndScene() = 0;
    // What EndScene runs first: the engine draws the quads its batches still hold.
    void SetSceneEndHook(std::function<void()> hook) { m_sceneEndHook = std::move(hook); }
    virtual bool SetIndexBuffer(IndexBuffer* buffer) = 0;
    // Draws the geometry's draw range; false without a vertex buffer or when the draw fails.
    virtual bool Render(GeometryBuffer* geometry) = 0;
    // Clears the back buffer to the colour and the depth buffer to 1.0.
    virtual bool Clear(uint32_t color) = 0;
    virtual bool DrawPrimitiveUP(int primitiveType, int vertexFormat, int stride, const void* vertices,
                                 int vertexCount) = 0;
    virtual bool DrawIndexedPrimitiveUP(int primitiveType, int vertexFormat, int stride, const void* vertices,
                                        int vertexCount, const uint16_t* indices, int indexCount) = 0;

protected:
    void RunSceneEndHook()
    {
        if (m_sceneEndHook)
            m_sceneEndHook();
    }

private:
    std::function<void()> m_sceneEndHook;
};
