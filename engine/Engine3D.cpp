/*
 * Sets up the window and the render device, keeps the render states and draws frames with their
 * debug lines and text. Init makes the window, then the kernel, then through RestoreDeviceObjects
 * the shared buffers, batches, projection and font; ResetDevice releases and restores these around
 * a device reset. RenderFrame draws the layers, the frame rate and the log, ends the scene and
 * shows it. Quads gather in one pending batch, which setters such as SetBlendMode flush before a
 * change, so that waiting quads are drawn under the states they were added with. Lines gather
 * apart until DrawLineBatch.
 */
#include "engine/Engine3D.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/PerformanceCounter.h"
#include "core/String.h"
#include "core/TimeManager.h"
#include "effects/PlaneSymbol.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "engine/SceneObject.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "game/DebugKeys.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "platform/d3d9/Window.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kVertexFormatLine = 2;
constexpr int32_t kVertexFormatQuad = 3;
constexpr int32_t kVertexFormatSymbol = 5;
// Two triangles, 0 1 2 and 2 1 3, that share the edge between corners 1 and 2.
constexpr int32_t kQuadPattern[6] = {0, 1, 2, 2, 1, 3};
// A ribbon's piece from pair 0 to pair 1 (vertices 0 2 1 3 as a quad's corners 0 1 2 3), then the next
// from pair 1.
constexpr int32_t kRibbonPattern[6] = {0, 2, 1, 1, 2, 3};
constexpr float kSegmentNearStep = 0.001f;
constexpr float kShortFrame = 0.01f;
constexpr int32_t kFrameRateRight = 196;
constexpr uint32_t kFrameRateColor = 0xffa0a0ff;
constexpr int32_t kFirstFontCharacter = 32;
// Both scales come to 1 on a screen of 800 by 600.
constexpr float kVirtualScaleX = 0.00125f;
constexpr float kVirtualScaleY = 0.0016666667f;

bool DebugSwitch(int32_t index)
{
    return g_DebugSwitches[index] != 0;
}

struct BlendCase
{
    bool blending;
    // Not handed to the device when blending is off.
    int32_t source;
    int32_t destination;
    bool depthWrites;
};

// Cases 0 to 4 of the blend modes (modes 6 to 9 use cases 1 to 4).
constexpr BlendCase kBlendCases[5] = {
    {false, 0, 0, true},
    {true, BLEND_SRCALPHA, BLEND_INVSRCALPHA, false},
    {true, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true},
    {true, BLEND_ONE, BLEND_ONE, false},
    {true, BLEND_ZERO, BLEND_INVSRCALPHA, false},
};

// The uv array holds one u, v pair per corner, in corner order: corner 2 takes uv[4] and uv[5].
void SetCorners(QuadVertex out[4], const Vector3 corners[4], uint32_t color, const float uv[8])
{
    for (int i = 0; i < 4; ++i)
    {
        out[i].position = corners[i];
        out[i].color = color;
        out[i].u = uv[2 * i];
        out[i].v = uv[2 * i + 1];
    }
}
} // namespace

Engine3D::Engine3D() = default;

Engine3D::~Engine3D()
{
    // The GL context was made on the window, so the device goes first. The root drops the system
    // font before it deletes the texture manager, whose texture the font holds.
    ReleaseDeviceObjects();
    // ReleaseDevice tells the layers to drop their device objects even without a kernel, so it is
    // called just when there is one.
    if (m_kernel)
        ReleaseDevice();
    m_window.reset();
}

// Takes effect at the next Init; while a kernel exists, the size getters report the kernel's size
// instead.
void Engine3D::SetDisplayParams(int32_t width, int32_t height, int32_t bits)
{
    m_width = width;
    m_height = height;
    m_bits = bits;
}

RenderDevice* Engine3D::GetDevice() const
{
    return m_kernel ? m_kernel->GetDevice() : nullptr;
}

int32_t Engine3D::GetScreenWidth() const
{
    return m_kernel ? m_kernel->GetWidth() : m_width;
}

int32_t Engine3D::GetScreenHeight() const
{
    return m_kernel ? m_kernel->GetHeight() : m_height;
}

// Returns 0 on success, the kernel's error code when the device cannot be made, and E_FAIL for the
// other failures. The display parameters must have been set before; a zero width, height or depth
// fails here.
int32_t Engine3D::Init()
{
    m_releasing = 0;
    m_deviceLost = 0;
    LogInfo("STARTED 3D system INIT\n");
    if (m_instance == nullptr || m_width == 0 || m_height == 0 || m_bits == 0)
    {
        LogError("Engine: error init parameters (Xres=%i Yres=%i BPP=%i FullScr=%i)\n", m_width, m_height,
                 m_bits, m_fullScreen);
        return E_FAIL;
    }
    // A window left by Release(false) is used again.
    if (!m_window)
    {
        // The client area is the display size; SDL places and frames the window itself.
        std::string whyNot;
        m_window = Platform::Window::Create("Engine_window", "Kestrane", m_width, m_height, m_fullScreen != 0,
                                            &whyNot);
        if (!m_window)
        {
            LogErrorToStderr("Engine: %s\n", whyNot.c_str());
            return E_FAIL;
        }
    }
    m_framesPerSecond = 0.0f;
    const MainINI* ini = Root::Find<MainINI>();
    const RenderSettings settings = ini ? ini->GetRenderSettings() : RenderSettings();
    // Stays local until the device exists, so a failed attempt does not leave a kernel without a
    // device in m_kernel.
    auto kernel = std::make_unique<D3D9_RenderKernel>(settings);
    const bool created = kernel->CreateDevice(m_window.get(), m_fullScreen != 0, m_width, m_height, m_bits);
    m_lastError = kernel->GetLastResult();
    if (!created)
        return m_lastError;
    const int32_t maxLights = kernel->GetMaxActiveLights();
    // A reported maximum above 64 is not used as a count: 8 stays 8, while 100 gives the fallback
    // count.
    m_activeLightCount = maxLights > 64 ? m_fallbackLightCount : maxLights;
    // Must come before RestoreDeviceObjects, which does nothing without m_kernel.
    m_kernel = std::move(kernel);
    if (!RestoreDeviceObjects())
        return E_FAIL;
    LogInfo("COMPLETE 3D System INIT\n\n");
    return 0;
}

int32_t Engine3D::Release(bool destroyWindow)
{
    if (m_releasing)
        return E_FAIL;
    LogInfo("STARTED 3D System RELEASE\n");
    ReleaseDeviceObjects();
    // While this is set, a nested Release returns at once and HandleWindowResize is ignored, so
    // the teardown cannot be entered twice.
    m_releasing = 1;
    ReleaseDevice();
    if (destroyWindow)
        m_window.reset();
    m_releasing = 0;
    LogInfo("COMPLETE 3D System RELEASE\n\n");
    return 0;
}

void Engine3D::ReleaseDevice()
{
    // Follows the same switch as BindDeviceTexture, which binds nothing while it is on.
    if (!DebugSwitch(kDebugNoTextures) && GetDevice())
        GetDevice()->UnsetTexture(0);
    // The layers let go of their device objects while the kernel still exists; it is destroyed
    // last.
    if (LayerManager* layers = Root::Find<LayerManager>())
        layers->ReleaseDeviceObjects();
    if (m_kernel)
        m_kernel->ReleaseDepthBuffer();
    m_kernel.reset();
}

void Engine3D::DestroyWindow()
{
    // The window carries the GL context: every device object and the device itself go before it.
    ReleaseDeviceObjects();
    if (m_kernel)
        ReleaseDevice();
    m_window.reset();
}

int32_t Engine3D::ReleaseDeviceObjects()
{
    m_systemFont.reset();
    // Quads still waiting have lost their buffers with the device.
    m_pendingBatch = nullptr;
    // The batches hold plain pointers to the buffers, so they go before them.
    m_quadBatch.reset();
    m_symbolBatch.reset();
    m_ribbonBatch.reset();
    m_ribbonVertices.reset();
    m_ribbonIndices.reset();
    m_quadVertices.reset();
    m_lineVertices.reset();
    m_symbolVertices.reset();
    m_quadIndices.reset();
    return 1;
}

// Makes everything that depends on the device, after Init and after each reset. A failed buffer
// leaves the batches unmade, but the projection, layers and font are still set up; the result is
// then 0.
int32_t Engine3D::RestoreDeviceObjects()
{
    if (!m_kernel)
        return 0;
    // The device's states are new after a reset, so nothing remembered about them holds.
    m_blendMode = -1;
    m_normalizeNormals = -1;
    m_stage0Texture = nullptr;

    // The shared buffers come first: items restoring themselves may draw through them.
    m_quadVertices = m_kernel->CreateDynamicVertexBuffer();
    m_lineVertices = m_kernel->CreateDynamicVertexBuffer();
    m_symbolVertices = m_kernel->CreateDynamicVertexBuffer();
    m_quadIndices = m_kernel->CreateIndexBuffer(false, true);
    m_ribbonVertices = m_kernel->CreateDynamicVertexBuffer();
    m_ribbonIndices = m_kernel->CreateIndexBuffer(false, true);
    // The chain stops at the first failure, so no buffer is filled or used before it has been
    // created.
    bool ok = m_quadVertices && m_quadVertices->Create(kVertexFormatQuad, kQuadVertexCapacity) &&
              m_lineVertices && m_lineVertices->Create(kVertexFormatLine, kLineVertexCapacity) &&
              m_symbolVertices && m_symbolVertices->Create(kVertexFormatSymbol, kSymbolVertexCapacity) &&
              m_quadIndices && m_quadIndices->Create(kQuadIndexCount, true) &&
              m_quadIndices->FillRepeated(kQuadPattern, 6, 4) && m_ribbonVertices &&
              m_ribbonVertices->Create(kVertexFormatQuad, kRibbonVertexCapacity) && m_ribbonIndices &&
              m_ribbonIndices->Create(kRibbonIndexCount, true) && m_ribbonIndices->FillRepeated(kRibbonPattern, 6, 2);
    if (ok)
    {
        // The quad and symbol batches share one index buffer, as both draw four vertices per quad
        // in the same pattern.
        m_quadBatch = std::make_unique<QuadBatch>(m_quadVertices.get(), m_quadIndices.get(), this);
        m_symbolBatch = std::make_unique<SymbolBatch>(m_symbolVertices.get(), m_quadIndices.get(), this);
        m_ribbonBatch = std::make_unique<RibbonBatch>(m_ribbonVertices.get(), m_ribbonIndices.get(), this);
        // Quads still waiting when the scene ends belong to it, whoever ends it.
        if (RenderDevice* device = GetDevice())
            device->SetSceneEndHook([this] { FlushBatches(); });
    }

    // A back buffer of 1600 by 1200 gives a scale of 2 in both directions.
    PlaneSymbol::s_screenScaleX =
        static_cast<float>(static_cast<uint32_t>(GetScreenWidth())) * kVirtualScaleX;
    PlaneSymbol::s_screenScaleY =
        static_cast<float>(static_cast<uint32_t>(GetScreenHeight())) * kVirtualScaleY;
    if (MouseControl* mouse = Root::Find<MouseControl>())
        mouse->Reset();
    if (LayerManager* layers = Root::Find<LayerManager>())
        layers->RestoreDeviceObjects();

    const MainINI* ini = Root::Find<MainINI>();
    // A new device has no projection yet, and its size may differ from the last one's, so the
    // matrix is built again here.
    SetProjection(ini ? ini->m_fov : 60.0f, ini ? ini->m_zNearPlane : 0.1f, ini ? ini->m_zFarPlane : 1000.0f);
    // Clear stands before ok so that it runs even after an earlier failure.
    if (RenderDevice* device = GetDevice())
        ok = device->Clear(kClearColor) && ok;

    // The engine draws its font itself and owns it, so it stays out of the symbols' layer, whose
    // teardown would otherwise delete it too.
    m_systemFont = std::make_unique<PlaneSymbol>();
    m_systemFont->LeaveAllLayers();
    if (TextureManager* textures = Root::Find<TextureManager>())
    {
        SymbolTexture* font = textures->GetFontTexture("int02");
        m_systemFont->SetTexture(font);
        // The symbol holds its own reference.
        if (font)
            font->Release();
    }
    m_systemFont->SetBlendMode(1);
    // Hidden except while DrawText draws a line with it.
    m_systemFont->SetVisible(0);
    return ok ? 1 : 0;
}

// For row vectors, with ratio as height over width. View depth goes into w, and depth after the
// division runs from 0 at the near plane to 1 at the far one: with planes at 1 and 101, m[10] is
// 1.01 and m[14] is -1.01, so z = 1 gives 0 and z = 101 gives 101 / 101. The two planes must
// differ and the angle must not be 0.
Matrix4 Engine3D::BuildPerspective(float fovY, float ratio, float nearPlane, float farPlane)
{
    Matrix4 m;
    // This also leaves m[15] at 0, so that w is the view depth alone; a 1 there would be added to
    // it.
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[5] = 1.0f / std::tan(fovY / 2.0f);
    m.m[0] = m.m[5] * ratio;
    m.m[10] = farPlane / (farPlane - nearPlane);
    m.m[14] = -nearPlane * farPlane / (farPlane - nearPlane);
    m.m[11] = 1.0f;
    return m;
}

void Engine3D::SetProjection(float fovDegrees, float nearPlane, float farPlane)
{
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    const float ratio = width > 0.0f ? height / width : 0.75f;
    const float fovX = fovDegrees * kDegreesToRadians;
    const float fovY = fovX * ratio;
    m_projection = BuildPerspective(fovY, ratio, nearPlane, farPlane);
    m_baseFrustum.FromProjection(m_projection, true);
    if (RenderDevice* device = GetDevice())
        device->SetProjectionMatrix(m_projection);
    m_halfFovX = fovX / 2.0f;
    m_halfFovY = fovY / 2.0f;
    m_farPlane = farPlane;
    m_nearPlane = nearPlane;
    m_ratio = ratio;
    // Filled in place, because cameras keep the address of this struct and read the new values
    // through it.
    m_viewProjection.projection = m_projection;
    m_viewProjection.baseFrustum = m_baseFrustum;
    m_viewProjection.nearPlane = nearPlane;
    m_viewProjection.farPlane = farPlane;
    m_viewProjection.halfFovX = m_halfFovX;
    m_viewProjection.halfFovY = m_halfFovY;
    m_viewProjection.heightToWidth = ratio;
    m_viewProjection.backBufferWidth = GetScreenWidth();
    m_viewProjection.backBufferHeight = GetScreenHeight();
    // The field is a plain function pointer, so the lambda can capture nothing and looks the
    // engine up at each call.
    m_viewProjection.setViewMatrix = [](const Matrix4& view)
    {
        if (Engine3D* engine = Root::Find<Engine3D>())
            engine->SetViewMatrix(view);
    };
}

// Called once a frame. The rate is an average over a little more than a second and keeps its value
// until the next report: 90 frames in 1.5 seconds give 60.
void Engine3D::MeasureFrameRate()
{
    const double now = GetPerformanceSeconds();
    ++m_framesSinceReport;
    if (now - m_lastReportTime > 1.0)
    {
        m_framesPerSecond = static_cast<float>(m_framesSinceReport / (now - m_lastReportTime));
        m_framesSinceReport = 0;
        m_lastReportTime = now;
    }
}

int32_t Engine3D::RenderFrame(float t)
{
    // Textures remember the frame they were last counted in, so a new number makes each count
    // afresh.
    ++m_frameNumber;
    m_stateChanges = 0;
    m_distinctTextureBytes = 0;
    m_distinctTextures = 0;
    m_textureBinds = 0;
    RenderDevice* device = GetDevice();
    if (device)
    {
        device->Clear(g_RootScene ? g_RootScene->GetBackgroundColor() : 0);
        device->BeginScene();
    }
    if (LayerManager* layers = Root::Find<LayerManager>())
        layers->RenderAll(t);
    // The overlays follow the layers so that they are drawn over them.
    MeasureFrameRate();
    if (m_showFrameRate)
        DrawFrameRate();
    if (ScreenLog* log = Root::Find<ScreenLog>())
        log->Draw([this](int32_t x, int32_t y, const char* text, uint32_t color)
                  { DrawText(x, y, text, color); });
    // Ending the scene runs the hook set in RestoreDeviceObjects, which draws the quads still
    // waiting; showing the picture must therefore come after it.
    if (device)
        device->EndScene();
    if (const TimeManager* time = Root::Find<TimeManager>())
    {
        // A quick frame gives a little time back to the system: a step of 0.004 sleeps, one of
        // 0.02 does not.
        if (time->GetFrameStep() < kShortFrame)
            SleepMs(1);
    }
    if (m_kernel)
    {
        bool lost = false;
        m_kernel->ShowRenderedScene(lost);
        // The loss is just noted here; CheckDeviceLost acts on it.
        m_deviceLost = lost ? 1 : 0;
    }
    return 1;
}

// Returns 1 when drawing can go on: nothing was noted as lost, the kernel finds the device back,
// or the reset worked. Without a kernel it is 1 as well.
int32_t Engine3D::CheckDeviceLost()
{
    if (!m_deviceLost || !m_kernel)
        return 1;
    bool mayReset = false;
    const bool lost = m_kernel->CheckDeviceLost(mayReset);
    if (mayReset)
        return ResetDevice() ? 1 : 0;
    return lost ? 0 : 1;
}

void Engine3D::Present()
{
    if (!m_kernel)
        return;
    bool lost = false;
    m_kernel->ShowRenderedScene(lost);
    m_deviceLost = lost ? 1 : 0;
}

// Device objects must go before the reset and come back after it. Each call stands to the left of
// its && ok, so a failed step does not keep the later ones from running, and the result is true
// when all succeeded.
bool Engine3D::ResetDevice()
{
    bool ok = ReleaseDeviceObjects() != 0;
    ok = (m_kernel && m_kernel->ReleaseDepthBuffer()) && ok;
    ok = (m_kernel && m_kernel->Reset()) && ok;
    ok = (m_kernel && m_kernel->Init()) && ok;
    ok = RestoreDeviceObjects() != 0 && ok;
    return ok;
}

void Engine3D::HandleWindowResize()
{
    if (m_releasing || !m_kernel)
        return;
    LogInfo("Engine3D: handle possible change window size\n");
    // A device that could not be brought back takes the window down with it.
    if (!ResetDevice())
        DestroyWindow();
}

int32_t Engine3D::ChangeDisplayMode(bool fullScreen, int32_t width, int32_t height, int32_t bits)
{
    // The reset is tried only when the kernel accepts the new parameters; a failure of either ends
    // with neither window nor device.
    if (m_kernel && m_kernel->PrepareNewDisplayParams(fullScreen, width, height, bits) && ResetDevice())
        return 1;
    DestroyWindow();
    return 0;
}

void Engine3D::SetLighting(bool on)
{
    // Waiting quads were added under the old lighting and must be drawn before it changes; the
    // setters below flush for the same reason.
    FlushBatches();
    ++m_stateChanges;
    if (RenderDevice* device = GetDevice())
        device->SetLighting(on);
}

// Overrides the depth writes chosen by the blend mode. It holds until the blend mode changes, as
// SetBlendMode returns early for the mode already set.
void Engine3D::SetZWrite(bool on)
{
    FlushBatches();
    ++m_stateChanges;
    if (RenderDevice* device = GetDevice())
        device->SetZWriteEnable(on);
}

void Engine3D::SetZEnable(bool on)
{
    FlushBatches();
    ++m_stateChanges;
    if (RenderDevice* device = GetDevice())
        device->SetZEnable(on ? 1 : 0);
}

void Engine3D::SetBlendMode(int32_t mode)
{
    if (mode == m_blendMode)
        return;
    FlushBatches();
    m_stateChanges += 6;
    RenderDevice* device = GetDevice();
    // The stage set-up differs below mode 5 (texture alpha) and from 5 up (texture times vertex alpha).
    if ((m_blendMode - 5) * (mode - 5) < 0 && device)
    {
        device->SetColorStage(0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
        if (mode < 5)
            device->SetAlphaStage(0, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
        else
            device->SetAlphaStage(0, TOP_MODULATE, TA_TEXTURE | TA_ALPHAREPLICATE,
                                  TA_DIFFUSE | TA_ALPHAREPLICATE);
    }
    // Mode 6 becomes case 1 and mode 9 case 4. Mode 5 and numbers outside 0 to 9 leave blending
    // and depth writes as they are, though the mode is still remembered.
    const int32_t blendCase = mode <= 5 ? mode : mode - 5;
    if (blendCase >= 0 && blendCase < 5 && mode != 5 && device)
    {
        const BlendCase& entry = kBlendCases[blendCase];
        device->SetAlphaBlendEnable(entry.blending);
        if (entry.blending)
            device->SetBlendFunc(entry.source, entry.destination, 0);
        ++m_stateChanges;
        device->SetZWriteEnable(entry.depthWrites);
    }
    m_blendMode = mode;
}

void Engine3D::SetNormalizeNormals(int32_t value)
{
    if (value == m_normalizeNormals)
        return;
    FlushBatches();
    if (RenderDevice* device = GetDevice())
        device->SetNormalizeNormals(value != 0);
    m_normalizeNormals = value;
}

void Engine3D::SetWorldMatrix(const Matrix4& matrix)
{
    FlushBatches();
    if (RenderDevice* device = GetDevice())
        device->SetWorldMatrix(matrix);
}

void Engine3D::SetViewMatrix(const Matrix4& matrix)
{
    FlushBatches();
    if (RenderDevice* device = GetDevice())
        device->SetViewMatrix(matrix);
}

void Engine3D::SetTextureMatrix(const Matrix4& matrix, int32_t stage)
{
    FlushBatches();
    if (RenderDevice* device = GetDevice())
        device->SetTextureMatrix(stage, matrix);
}

// While textures are switched off this does nothing, not even unbinding. Null unbinds the stage.
void Engine3D::BindDeviceTexture(Texture* texture, int32_t stage)
{
    if (DebugSwitch(kDebugNoTextures))
        return;
    if (stage == 0)
    {
        // Quads waiting in a batch were filled with this texture bound, and it still is.
        if (m_pendingBatch != nullptr && texture == m_stage0Texture)
            return;
        // Flushes the waiting quads if the texture differs, so it must run before the device gets
        // the new one.
        ChangeStage0Texture(texture);
    }
    RenderDevice* device = GetDevice();
    if (texture == nullptr)
    {
        if (device)
            device->UnsetTexture(stage);
        return;
    }
    // Counts a texture's bytes once a frame, however often it is bound: three binds of one texture
    // add 3 to the binds and 1 to the distinct textures.
    if (texture->GetCountedFrame() != m_frameNumber)
    {
        texture->SetCountedFrame(m_frameNumber);
        m_distinctTextureBytes += texture->GetByteSize();
        ++m_distinctTextures;
    }
    ++m_textureBinds;
    if (device)
        device->SetTexture(stage, texture);
}

// Unlike BindDeviceTexture it does not look at the debug switch, so DrawLineBatch tests that
// itself.
void Engine3D::UnbindTexture()
{
    ChangeStage0Texture(nullptr);
    if (RenderDevice* device = GetDevice())
        device->UnsetTexture(0);
}

// Records the two ends and draws nothing yet. The points are in world space, as DrawLineBatch
// draws them under an identity matrix.
int32_t Engine3D::DrawLine(const Vector3& from, const Vector3& to, uint32_t fromColor, uint32_t toColor)
{
    m_lineBatch.Add({from, fromColor});
    return m_lineBatch.Add({to, toColor});
}

// Closes the outline: with 4 points the last line runs from 3 back to 0. A count of 0 draws
// nothing.
void Engine3D::DrawPolyline(const Vector3* points, int32_t count, uint32_t color)
{
    for (int32_t i = 0; i < count; ++i)
        DrawLine(points[i], points[(i + 1) % count], color, color);
}

void Engine3D::DrawBox(const Vector3& minCorner, const Vector3& maxCorner, const Matrix4& matrix,
                       uint32_t color)
{
    // Corner i takes x from bit 0, y from bit 1 and z from bit 2 (0 the minimum, 1 the maximum).
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 corner{(i & 1) ? maxCorner.x : minCorner.x, (i & 2) ? maxCorner.y : minCorner.y,
                             (i & 4) ? maxCorner.z : minCorner.z};
        corners[i] = matrix.TransformPoint(corner);
    }
    // Every edge joins two corners that differ in one bit.
    for (int i = 0; i < 8; ++i)
    {
        for (int bit = 1; bit < 8; bit <<= 1)
        {
            // Starting from the corner where the bit is 0 draws an edge once: corner 0 joins 1, 2
            // and 4, corner 5 joins 7, and corner 7 starts none, 12 lines in all.
            if ((i & bit) == 0)
                DrawLine(corners[i], corners[i | bit], color, color);
        }
    }
}

void Engine3D::DrawAxes(const Vector3& origin, float lengthX, float lengthY, float lengthZ,
                        const Matrix4& matrix)
{
    const struct
    {
        float length;
        uint32_t fromColor;
        uint32_t toColor;
    } axes[3] = {{lengthX, 0xFFFF0000, 0xFFFF5555},
                 {lengthY, 0xFF00FF00, 0xFF55FF55},
                 {lengthZ, 0xFF0000FF, 0xFF5555FF}};
    const Vector3 start = matrix.TransformPoint(origin);
    for (int row = 0; row < 3; ++row)
    {
        // The rows of the matrix are the axes, so row 1 starts at m[4]; a scale in the matrix
        // stretches the drawn axis too.
        const Vector3 axis{matrix.m[4 * row], matrix.m[4 * row + 1], matrix.m[4 * row + 2]};
        DrawLine(start, start + axis * axes[row].length, axes[row].fromColor, axes[row].toColor);
    }
}

void Engine3D::DrawSphereCircles(const BoundingSphere& sphere, const Matrix4& matrix, uint32_t color,
                                 int32_t segments)
{
    constexpr int32_t kMaxSegments = 64;
    constexpr uint32_t kPlaneColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // Keeps the points inside the array and the divisor below from being 0.
    segments = std::clamp(segments, 1, kMaxSegments);
    Vector3 points[kMaxSegments];
    for (int plane = 0; plane < 3; ++plane)
    {
        for (int32_t i = 0; i < segments; ++i)
        {
            // With 8 segments the points lie 45 degrees apart; DrawPolyline joins the last to the
            // first.
            const float angle = static_cast<float>(i) * 6.2831855f / static_cast<float>(segments);
            const float c = std::cos(angle) * sphere.radius;
            const float s = std::sin(angle) * sphere.radius;
            // Plane 0 is the circle around the x axis, plane 1 around y and plane 2 around z, in
            // red, green and blue when the colour given is 0.
            const Vector3 offset = plane == 0   ? Vector3{0.0f, s, c}
                                   : plane == 1 ? Vector3{c, 0.0f, s}
                                                : Vector3{c, s, 0.0f};
            points[i] = matrix.TransformPoint(sphere.centre + offset);
        }
        DrawPolyline(points, segments, color != 0 ? color : kPlaneColors[plane]);
    }
}

// Draws the lines gathered since the last call and empties the batch, whether or not the drawing
// worked. Returns 1 when lines were drawn, 0 when there were none or the buffer failed.
int32_t Engine3D::DrawLineBatch()
{
    if (!DebugSwitch(kDebugNoTextures) && !DebugSwitch(kDebugNoLines))
        UnbindTexture();
    SetBlendMode(1);
    SetWorldMatrix(Matrix4::kIdentity);
    int32_t result = 0;
    // Lines beyond the vertex buffer's capacity are dropped with the rest of the batch below.
    const int32_t count = std::min(m_lineBatch.GetLength(), kLineVertexCapacity);
    if (m_lineVertices && count > 0 &&
        m_lineVertices->Append(PRIMITIVE_LINELIST, m_lineBatch.GetData(), count))
        result = m_lineVertices->Flush() ? 1 : 0;
    // A batch that has grown large is cut to the remainder by 1024, so that it does not keep its
    // memory: 3000 becomes 952.
    if (m_lineBatch.GetCapacity() >= 1024)
        m_lineBatch.Reallocate(m_lineBatch.GetCapacity() % 1024, false);
    m_lineBatch.SetLength(0);
    return result;
}

void Engine3D::FlushBatches()
{
    if (m_pendingBatch != nullptr)
        m_pendingBatch->Flush();
}

// At most one batch waits at a time: another one is drawn before this takes its place, which keeps
// the quads of both in the order they were added.
void Engine3D::OnBatchStarted(PendingBatch& batch)
{
    if (m_pendingBatch != &batch)
        FlushBatches();
    m_pendingBatch = &batch;
}

void Engine3D::OnBatchDrawn(const PendingBatch& batch)
{
    // A batch that draws while another waits must not clear the other's mark.
    if (m_pendingBatch == &batch)
        m_pendingBatch = nullptr;
}

void Engine3D::ChangeStage0Texture(const Texture* texture)
{
    if (texture == m_stage0Texture)
        return;
    // The flush comes before the new texture is remembered or bound, so the waiting quads still
    // get the old one.
    FlushBatches();
    m_stage0Texture = texture;
}

// Fills the four vertices and draws nothing.
void Engine3D::BuildQuad(QuadVertex out[4], const Vector3& centre, float width, float height, float angle,
                         uint32_t color, const float uv[8])
{
    Vector3 corners[4];
    ComputeRotatedRectCorners(centre, width, height, angle, corners);
    SetCorners(out, corners, color, uv);
}

void Engine3D::BuildSegmentQuad(QuadVertex out[4], const Vector3& from, const Vector3& to, float width,
                                uint32_t color, const float uv[8], bool noCaps) const
{
    Vector3 corners[4];
    // Uses the engine's own projection directly, without the lookup through the root that the
    // default constructor makes.
    SegmentProjection(m_projection, m_nearPlane).Corners(from, to, width, noCaps, corners);
    SetCorners(out, corners, color, uv);
}

void ComputeRotatedRectCorners(const Vector3& centre, float width, float height, float angle,
                               Vector3 corners[4])
{
    // Upright quads, the most common, skip the trigonometry.
    const bool turned = angle != 0.0f;
    ComputeRotatedRectCorners(centre, width, height, turned ? std::cos(angle) : 1.0f,
                              turned ? std::sin(angle) : 0.0f, corners);
}

// Takes the engine's values at the time it is made, so one made before a projection change should
// not be kept. Without an engine the members keep their defaults.
SegmentProjection::SegmentProjection()
{
    if (const Engine3D* engine = Root::Find<Engine3D>())
    {
        m_projection = engine->GetProjection();
        m_nearPlane = engine->GetNearPlane();
    }
}

// At least one end must be nearer than the near plane, as the last branch moves p1 without a test.
// With the plane at 0.1, ends straight ahead at z = -5 and z = 10 move the first to z = 9.999, so
// what is left is a very short piece at the visible end.
void SegmentProjection::NearCorners(const Vector3& from, const Vector3& to, float width, bool noCaps,
                                    Vector3 corners[4]) const
{
    // A point behind the near plane is pulled to 0.001 from the other end (both behind: both put at
    // -near) and projected.
    Vector3 p0 = from;
    Vector3 p1 = to;
    if (p0.z < m_nearPlane && p1.z < m_nearPlane)
    {
        p0.z = -m_nearPlane;
        p1.z = -m_nearPlane;
    }
    else if (p0.z < m_nearPlane)
        p0 = p1 + (p0 - p1).GetNormalized() * kSegmentNearStep;
    else
        p1 = p0 + (p1 - p0).GetNormalized() * kSegmentNearStep;
    Band(p0, Project(p0), p1, Project(p1), width, noCaps, corners);
}

// Looks the engine up at each call; a loop over many segments can make one SegmentProjection and
// call its Corners instead.
void ComputeSegmentQuadCorners(const Vector3& from, const Vector3& to, float width, Vector3 corners[4])
{
    SegmentProjection().Corners(from, to, width, false, corners);
}

void ComputeStripSegmentCorners(const Vector3& from, const Vector3& to, float width, Vector3 corners[4])
{
    SegmentProjection().Corners(from, to, width, true, corners);
}

void ComputeBeamQuad(const Vector3& from, const Vector3& to, float width, Vector3 corners[4])
{
    ComputeStripSegmentCorners(from, to, width, corners);
}

void Engine3D::DrawFrameRate()
{
    String line;
    // The text is put together before it is drawn, so its own texture bind is not among the binds
    // shown. Bytes are divided by 1048576: 3145728 show as 3.00.
    line.Format("%7.02f fps (%i, %.2fMb(%i)", m_framesPerSecond, m_textureBinds,
                static_cast<double>(m_distinctTextureBytes) / 1048576.0, m_distinctTextures);
    DrawText(GetScreenWidth() - kFrameRateRight, 0, line.c_str(), kFrameRateColor);
}

void Engine3D::DrawText(int32_t x, int32_t y, const char* text, uint32_t color)
{
    // There is no font before the device objects are made or after they are released; the text is
    // then skipped.
    if (!m_systemFont)
        return;
    m_systemFont->SetText(text, kFirstFontCharacter);
    m_systemFont->SetPosition(static_cast<float>(x), static_cast<float>(y), -1);
    m_systemFont->SetColor(color, -1);
    m_systemFont->SetVisible(1);
    m_systemFont->Render(1.0f);
    m_systemFont->SetVisible(0);
}

void Engine3D::SetTexture(const TextureResource* texture, int32_t stage)
{
    // A null resource unbinds the stage.
    BindDeviceTexture(texture ? texture->GetDeviceTexture() : nullptr, stage);
}
