#pragma once
// The per-frame driver of the 3D system: opens the window and the device through
// the render kernel, sets the projection, draws each frame (clear, every layer,
// the frame-rate line, the screen log, present), follows resizes and display
// changes, and offers the render-state wrappers, the batch of debug lines and the
// builders of camera-facing quads that the drawable objects use. It owns the
// shared dynamic vertex buffers, the quad index buffer and the two batch records
// of the effects; whatever a batch holds undrawn is drawn before the next state
// change made through the engine.

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/QuadBatch.h"
#include "engine/VertexArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform
{
class Window;
}
class DynamicVertexBuffer;
class IndexBuffer;
class RenderDevice;
class RenderKernel;
class PlaneSymbol;
class Texture;
class TextureResource;
struct BoundingSphere;

// A vertex of the line batch (vertex format 2).
struct LineVertex
{
    Vector3 position;
    uint32_t color = 0;
};

class Engine3D
{
public:
    static constexpr int32_t kQuadVertexCapacity = 10000;
    static constexpr int32_t kLineVertexCapacity = 6000;
    static constexpr int32_t kSymbolVertexCapacity = 10000;
    static constexpr int32_t kQuadIndexCount = 15000;
    // The ribbon ring and the ribbon indices, which number all its pairs.
    static constexpr int32_t kRibbonVertexCapacity = 20000;
    static constexpr int32_t kRibbonIndexCount = 6 * (kRibbonVertexCapacity / 2 - 1);
    static constexpr uint32_t kClearColor = 0xff0f0f0f;

    // The defaults of a window of 800 x 600 in 16 bits; nothing is opened until Init.
    Engine3D();
    Engine3D(const Engine3D&) = delete;
    Engine3D& operator=(const Engine3D&) = delete;
    virtual ~Engine3D();

    // The display parameters Init opens the window and the device with (Init refuses zeros).
    void SetInstance(void* instance) { m_instance = instance; }
    void SetDisplayParams(int32_t width, int32_t height, int32_t bits);
    void SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen ? 1 : 0; }
    bool IsFullScreen() const { return m_fullScreen != 0; }
    // 1 while the frame-rate line is drawn.
    int32_t GetShowFrameRate() const { return m_showFrameRate; }

    // Opens the window and the device and makes the device objects: 0 on success, E_FAIL for
    // missing parameters or a failed restore, the kernel's error when the device cannot be made.
    int32_t Init();
    // Frees the device objects, the kernel and (when asked) the window; E_FAIL when already releasing.
    int32_t Release(bool destroyWindow);
    // Draws one frame at the tick fraction t; returns 1.
    int32_t RenderFrame(float t);
    // While the device is lost: 1 when it is usable or was reset, 0 while it stays lost.
    int32_t CheckDeviceLost();
    // Shows the last frame again.
    void Present();
    // Follows a change of the window's size; destroys the window when the device cannot follow.
    void HandleWindowResize();
    // Switches the display mode; 1 on success, else 0 after destroying the window.
    int32_t ChangeDisplayMode(bool fullScreen, int32_t width, int32_t height, int32_t bits);
    // Deletes the shared buffers; returns 1.
    int32_t ReleaseDeviceObjects();
    // Makes the shared buffers, the projection and the layers' device objects again; 1 on success.
    int32_t RestoreDeviceObjects();
    // Sets the projection from a horizontal field of view in degrees and the clip planes.
    void SetProjection(float fovDegrees, float nearPlane, float farPlane);
    // The left-handed perspective matrix of the vertical field of view and height/width ratio.
    static Matrix4 BuildPerspective(float fovY, float ratio, float nearPlane, float farPlane);

    // Render-state wrappers; the counted ones add to the frame's state changes.
    // Lighting, depth writes and the depth test on the device (nothing without one).
    void SetLighting(bool on);
    void SetZWrite(bool on);
    void SetZEnable(bool on);
    // Blend modes 0 to 9; a repeated mode changes nothing.
    void SetBlendMode(int32_t mode);
    // Normal normalisation on the device; a repeated value changes nothing.
    void SetNormalizeNormals(int32_t value);
    // The transforms handed to the device as they are (nothing without one).
    void SetWorldMatrix(const Matrix4& matrix);
    void SetViewMatrix(const Matrix4& matrix);
    void SetTextureMatrix(const Matrix4& matrix, int32_t stage);
    // Binds the resource's device texture to the stage (null unbinds).
    void SetTexture(const TextureResource* texture, int32_t stage);
    // Binds the device texture (null unbinds), counting binds and distinct textures per frame.
    void BindDeviceTexture(Texture* texture, int32_t stage);
    // Unbinds stage 0.
    void UnbindTexture();

    // Adds a debug line drawn with this frame's lines; returns the index of its second vertex.
    int32_t DrawLine(const Vector3& from, const Vector3& to, uint32_t fromColor, uint32_t toColor);
    // Debug shapes made of lines of this frame's batch.
    // A line from each point to the next and from the last back to the first.
    void DrawPolyline(const Vector3* points, int32_t count, uint32_t color);
    // The twelve edges of the box between the corners, each corner moved by the matrix.
    void DrawBox(const Vector3& minCorner, const Vector3& maxCorner, const Matrix4& matrix, uint32_t color);
    // The matrix's axes from the moved origin, scaled by the lengths, in red, green and blue.
    void DrawAxes(const Vector3& origin, float lengthX, float lengthY, float lengthZ, const Matrix4& matrix);
    // Circles of the sphere in its y-z, x-z and x-y planes (segments up to 64), moved by the matrix;
    // colour 0 draws them red, green and blue.
    void DrawSphereCircles(const BoundingSphere& sphere, const Matrix4& matrix, uint32_t color,
                           int32_t segments);
    // Draws the text at pixel (x, y) in the system font through the symbol batch; nothing without
    // the font.
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t color);
    // Draws and empties the line batch; the draw's result.
    int32_t DrawLineBatch();
    // The batch records of camera-facing and of screen quads; null while the device objects are
    // released. A caller sets the blend mode and texture through the engine, then fills quads:
    // quads filled under unchanged states join those already waiting in the batch.
    QuadBatch* GetQuadBatch() const { return m_quadBatch.get(); }
    SymbolBatch* GetSymbolBatch() const { return m_symbolBatch.get(); }
    // The batch of camera-facing ribbons, under the same rules; null while the device objects are released.
    RibbonBatch* GetRibbonBatch() const { return m_ribbonBatch.get(); }
    // Draws whatever quads a batch holds undrawn. The layers call it before every item that does
    // not draw only through the batches and at their end, and every state change through the
    // engine calls it, so batched quads keep their place in the drawing order.
    void FlushBatches();
    // A batch tells the engine when quads start waiting in it (drawing the other batch's first)
    // and when it has drawn them.
    void OnBatchStarted(PendingBatch& batch);
    void OnBatchDrawn(const PendingBatch& batch);
    // The corners of a rotated rectangle about the view-space centre.
    static void BuildQuad(QuadVertex out[4], const Vector3& centre, float width, float height, float angle,
                          uint32_t color, const float uv[8]);
    // A band of the width facing the camera between two view-space points, kept before the near
    // plane; with caps it reaches half the width past either end.
    void BuildSegmentQuad(QuadVertex out[4], const Vector3& from, const Vector3& to, float width,
                          uint32_t color, const float uv[8], bool noCaps) const;

    // The kernel and its device; null before Init and after Release.
    RenderKernel* GetKernel() const { return m_kernel.get(); }
    RenderDevice* GetDevice() const;
    // The number of hardware light slots the lights share.
    int32_t GetActiveLightCount() const { return m_activeLightCount; }
    // The display parameters' size in pixels.
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The back buffer's size in pixels (the display parameters before the device exists).
    int32_t GetScreenWidth() const;
    int32_t GetScreenHeight() const;
    // The last measured frame rate, this frame's counted state changes, and the current blend mode
    // (-1 before the first).
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    int32_t GetStateChanges() const { return m_stateChanges; }
    int32_t GetBlendMode() const { return m_blendMode; }
    // The projection and the view-space frustum made from it.
    const Matrix4& GetProjection() const { return m_projection; }
    const Frustum& GetBaseFrustum() const { return m_baseFrustum; }
    // What cameras need of the projection; their view matrices go to the device through it.
    const ViewProjection& GetViewProjection() const { return m_viewProjection; }
    // The clip planes, the half fields of view in radians and the height/width ratio of SetProjection.
    float GetNearPlane() const { return m_nearPlane; }
    float GetFarPlane() const { return m_farPlane; }
    float GetHalfFovX() const { return m_halfFovX; }
    float GetHalfFovY() const { return m_halfFovY; }
    float GetRatio() const { return m_ratio; }
    // True from a present that found the device lost until one succeeds.
    bool IsDeviceLost() const { return m_deviceLost != 0; }
    // Switches the frame-rate line.
    void SetShowFrameRate(bool on) { m_showFrameRate = on ? 1 : 0; }
    // This frame's debug lines so far.
    const VertexArray<LineVertex>& GetLineBatch() const { return m_lineBatch; }
    // The shared buffers of the effects and the window; null while the device objects are released.
    DynamicVertexBuffer* GetQuadVertices() const { return m_quadVertices.get(); }
    DynamicVertexBuffer* GetSymbolVertices() const { return m_symbolVertices.get(); }
    DynamicVertexBuffer* GetLineVertices() const { return m_lineVertices.get(); }
    IndexBuffer* GetQuadIndices() const { return m_quadIndices.get(); }
    Platform::Window* GetWindow() const { return m_window.get(); }

    // The number of the frame being drawn, and this frame's texture binds, distinct textures and
    // their bytes.
    int32_t GetFrameNumber() const { return m_frameNumber; }
    int32_t GetTextureBinds() const { return m_textureBinds; }
    int32_t GetDistinctTextures() const { return m_distinctTextures; }
    int64_t GetDistinctTextureBytes() const { return m_distinctTextureBytes; }

private:
    void MeasureFrameRate();
    void DrawFrameRate();
    // Release, depth buffer, reset, init, restore: every step runs; true when all succeeded.
    bool ResetDevice();
    // Unbinds stage 0, releases the layers' device objects, then the depth buffer and the kernel.
    void ReleaseDevice();
    // Releases the device and everything made through it, then destroys the window.
    void DestroyWindow();
    // Draws the batched quads before stage 0 takes another texture.
    void ChangeStage0Texture(const Texture* texture);

    int32_t m_normalizeNormals = 0;
    Matrix4 m_projection;
    int32_t m_fallbackLightCount = 8;
    int32_t m_activeLightCount = 8;
    float m_framesPerSecond = 0.0f;
    Frustum m_baseFrustum;
    ViewProjection m_viewProjection;
    float m_farPlane = 0.0f;
    float m_nearPlane = 0.0f;
    float m_halfFovX = 0.0f;
    float m_halfFovY = 0.0f;
    float m_ratio = 0.0f;
    int32_t m_deviceLost = 0;
    std::unique_ptr<RenderKernel> m_kernel;
    std::unique_ptr<DynamicVertexBuffer> m_quadVertices;
    std::unique_ptr<DynamicVertexBuffer> m_lineVertices;
    std::unique_ptr<DynamicVertexBuffer> m_symbolVertices;
    std::unique_ptr<IndexBuffer> m_quadIndices;
    std::unique_ptr<QuadBatch> m_quadBatch;
    std::unique_ptr<DynamicVertexBuffer> m_ribbonVertices;
    std::unique_ptr<IndexBuffer> m_ribbonIndices;
    std::unique_ptr<RibbonBatch> m_ribbonBatch;
    std::unique_ptr<SymbolBatch> m_symbolBatch;
    // The batch holding undrawn quads, if any, and the texture last bound to stage 0 through the
    // engine, which such quads draw with.
    PendingBatch* m_pendingBatch = nullptr;
    const Texture* m_stage0Texture = nullptr;
    std::unique_ptr<Platform::Window> m_window;
    std::unique_ptr<PlaneSymbol> m_systemFont;
    void* m_instance = nullptr;
    int32_t m_width = 800;
    int32_t m_height = 600;
    int32_t m_bits = 16;
    int32_t m_fullScreen = 0;
    int32_t m_showFrameRate = 0;
    int32_t m_releasing = 0;
    int32_t m_lastError = 0;
    VertexArray<LineVertex> m_lineBatch{32, 1024};
    int32_t m_blendMode = -1;
    int32_t m_stateChanges = 0;

    int32_t m_frameNumber = 0;
    int32_t m_textureBinds = 0;
    int32_t m_distinctTextures = 0;
    int64_t m_distinctTextureBytes = 0;
    int32_t m_framesSinceReport = 0;
    double m_lastReportTime = 0.0;
};

// The corners alone of the quad builders, for effects that fill their own vertices; the segment forms
// use the projection and near plane of the root's engine.
// BuildQuad's corners: top-left, top-right, bottom-left, bottom-right of the rotated rectangle.
void ComputeRotatedRectCorners(const Vector3& centre, float width, float height, float angle,
                               Vector3 corners[4]);
// The same corners for an angle given by its cosine and sine.
inline void ComputeRotatedRectCorners(const Vector3& centre, float width, float height, float cosAngle,
                                      float sinAngle, Vector3 corners[4])
{
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    const float offsets[4][2] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
    for (int i = 0; i < 4; ++i)
    {
        const float x = offsets[i][0];
        const float y = offsets[i][1];
        corners[i] = {centre.x + (x * cosAngle - y * sinAngle), centre.y + (x * sinAngle + y * cosAngle),
                      centre.z};
    }
}
// The band corners of BuildSegmentQuad under one projection and near plane, for effects that build
// many bands: each view-space point is projected once by the caller and its projection given with it.
class SegmentProjection
{
public:
    // The projection and near plane of the root's engine; before the engine exists, an identity
    // projection without a near plane.
    SegmentProjection();
    SegmentProjection(const Matrix4& projection, float nearPlane)
        : m_projection(projection), m_nearPlane(nearPlane)
    {
    }

    const Matrix4& GetMatrix() const { return m_projection; }
    // Where a view-space point lands on the screen plane: x and y of the clip position over its w.
    Vector3 Project(const Vector3& p) const
    {
        const Vector4 clip = m_projection.TransformVector4(Vector4{p.x, p.y, p.z, 1.0f});
        return clip.w != 0.0f ? Vector3{clip.x / clip.w, clip.y / clip.w, 0.0f}
                              : Vector3{clip.x, clip.y, 0.0f};
    }
    // The band between two view-space points facing the screen, given their projections: start + side,
    // end + side, start - side, end - side; with caps the band reaches half the width past either end.
    // Inline, since trails and stretched particles build one for every point they draw.
    void Corners(const Vector3& from, const Vector3& fromScreen, const Vector3& to, const Vector3& toScreen,
                 float width, bool noCaps, Vector3 corners[4]) const
    {
        if (from.z < m_nearPlane || to.z < m_nearPlane)
            NearCorners(from, to, width, noCaps, corners);
        else
            Band(from, fromScreen, to, toScreen, width, noCaps, corners);
    }
    void Corners(const Vector3& from, const Vector3& to, float width, bool noCaps, Vector3 corners[4]) const
    {
        Corners(from, Project(from), to, Project(to), width, noCaps, corners);
    }

private:
    // Corners when a point lies behind the near plane: it is pulled in front of it first.
    void NearCorners(const Vector3& from, const Vector3& to, float width, bool noCaps,
                     Vector3 corners[4]) const;
    // The band between two points in front of the near plane, given their projections.
    static void Band(const Vector3& p0, const Vector3& s0, const Vector3& p1, const Vector3& s1, float width,
                     bool noCaps, Vector3 corners[4])
    {
        const Vector3 d = s1 - s0;
        const float hw = width / 2.0f;
        Vector3 along{hw, 0.0f, 0.0f};
        Vector3 side{0.0f, hw, 0.0f};
        if (!d.IsZero())
        {
            const Vector3 unit = d.GetNormalized();
            along = Vector3{unit.x, unit.y, 0.0f} * hw;
            side = Vector3{-unit.y, unit.x, 0.0f} * hw;
        }
        if (noCaps)
        {
            corners[0] = p0 + side;
            corners[1] = p1 + side;
            corners[2] = p0 - side;
            corners[3] = p1 - side;
        }
        else
        {
            corners[0] = p0 - along + side;
            corners[1] = p1 + along + side;
            corners[2] = p0 - along - side;
            corners[3] = p1 + along - side;
        }
    }

    Matrix4 m_projection;
    float m_nearPlane = 0.0f;
};

// BuildSegmentQuad's corners with caps.
void ComputeSegmentQuadCorners(const Vector3& from, const Vector3& to, float width, Vector3 corners[4]);
// BuildSegmentQuad's corners without caps: start + side, end + side, start - side, end - side.
void ComputeStripSegmentCorners(const Vector3& from, const Vector3& to, float width, Vector3 corners[4]);
// A beam's band: the strip corners.
void ComputeBeamQuad(const Vector3& from, const Vector3& to, float width, Vector3 corners[4]);
