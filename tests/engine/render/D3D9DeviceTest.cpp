#include "core/Matrix4.h"
#include "engine/render/D3D9_Texture.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "platform/d3d9/GLTime.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSize = 64;

struct VertexXYZRHW // format 5
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
struct VertexXYZColor // format 2
{
    float x, y, z;
    uint32_t color;
};
struct VertexXYZColorTex // format 3
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct VertexXYZTex // format 1
{
    float x, y, z, u, v;
};
struct VertexXYZNormalTex // format 4
{
    float x, y, z, nx, ny, nz, u, v;
};

Matrix4 Perspective(float fovY, float aspect, float zNear, float zFar)
{
    Matrix4 m;
    const float yScale = 1.0f / std::tan(fovY / 2);
    m.m[0] = yScale / aspect;
    m.m[5] = yScale;
    m.m[10] = zFar / (zFar - zNear);
    m.m[11] = 1.0f;
    m.m[14] = -zNear * zFar / (zFar - zNear);
    m.m[15] = 0.0f;
    return m;
}

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A screen rectangle [x0, x1) x [y0, y1) as two triangles, clockwise on screen.
std::vector<VertexXYZRHW> ScreenQuad(float x0, float y0, float x1, float y1, float z, uint32_t color)
{
    // Pixel centres sit on whole numbers: the rectangle's edges lie half a pixel before them.
    x0 -= 0.5f;
    y0 -= 0.5f;
    x1 -= 0.5f;
    y1 -= 0.5f;
    return {{x0, y0, z, 1, color, 0, 0}, {x1, y0, z, 1, color, 1, 0}, {x0, y1, z, 1, color, 0, 1},
            {x0, y1, z, 1, color, 0, 1}, {x1, y0, z, 1, color, 1, 0}, {x1, y1, z, 1, color, 1, 1}};
}

// A square texture made through the platform, filled by the callback with ARGB texels.
template <class Fill> std::unique_ptr<D3D9_Texture> MakeTexture(RenderFixture& f, int size, Fill fill)
{
    IDirect3DTexture9* d3d = nullptr;
    if (FAILED(f.D3D().CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &d3d, nullptr)))
        return nullptr;
    auto texture = std::make_unique<D3D9_Texture>(d3d);
    TextureDesc desc;
    desc.width = desc.height = size;
    desc.format = PIXELFORMAT_ARGB_8888;
    texture->SetDescription(desc);
    if (!texture->Lock(LOCK_WRITE))
        return nullptr;
    auto* bits = static_cast<uint8_t*>(texture->GetLockedBits());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const uint32_t texel = fill(x, y);
            std::memcpy(bits + y * texture->GetLockedPitch() + x * 4, &texel, 4);
        }
    texture->Unlock();
    return texture;
}

// The states the pretransformed tests start from: no lighting, no depth, stage 0 texture x diffuse.
void ScreenStates(RenderDevice& d)
{
    d.SetLighting(false);
    d.SetZEnable(ZB_OFF);
    d.SetCullMode(CULL_NONE);
    d.SetColorOp(0, TOP_MODULATE);
    d.SetColorArg1(0, TA_TEXTURE);
    d.SetColorArg2(0, TA_DIFFUSE);
    d.SetAlphaOp(0, TOP_MODULATE);
    d.SetAlphaArg1(0, TA_TEXTURE);
    d.SetAlphaArg2(0, TA_DIFFUSE);
}

class D3D9DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(f.Open(kSize, kSize)); }
    RenderFixture f;
};

TEST_F(D3D9DeviceTest, WindowedCreationTakesTheClientAreaAndTheDesktopFormat)
{
    EXPECT_EQ(f.kernel->GetWidth(), kSize);
    EXPECT_EQ(f.kernel->GetHeight(), kSize);
    EXPECT_FALSE(f.kernel->IsFullscreen());
    EXPECT_EQ(f.kernel->GetBackBufferFormat(), PIXELFORMAT_XRGB_8888);
    EXPECT_EQ(f.window->GetClassName(), "Engine_window");
    EXPECT_TRUE(f.kernel->GetTextureFormats().Has(PIXELFORMAT_ARGB_4444));
    EXPECT_TRUE(f.kernel->GetDepthFormats().Has(PIXELFORMAT_Z16));
    EXPECT_FALSE(f.Device().HasStencilBuffer()); // "ZBufferBPP" 16 by default
    EXPECT_EQ(f.kernel->GetMaxActiveLights(), 8);
    EXPECT_STREQ(f.Device().GetName(), "D3D9_RenderDevice");
    // Modes that differ only by refresh rate are listed once.
    const auto& modes = f.kernel->GetDisplayModes().modes;
    ASSERT_FALSE(modes.empty());
    for (size_t i = 0; i < modes.size(); ++i)
        for (size_t j = i + 1; j < modes.size(); ++j)
            EXPECT_FALSE(modes[i].width == modes[j].width && modes[i].height == modes[j].height &&
                         modes[i].format == modes[j].format);
}

TEST_F(D3D9DeviceTest, ZBuffer32AsksForAStencil)
{
    RenderFixture withStencil;
    RenderSettings settings;
    settings.zBufferBPP = 32;
    f = RenderFixture(); // one window at a time
    ASSERT_TRUE(withStencil.Open(32, 32, settings));
    EXPECT_TRUE(withStencil.Device().HasStencilBuffer());
}

TEST_F(D3D9DeviceTest, UnchangedRenderStatesAreNotSentAgain)
{
    const uint64_t before = f.D3D().GetGLStateWrites();
    EXPECT_TRUE(f.Device().SetZFunc(CMP_ALWAYS));
    EXPECT_TRUE(f.Device().SetZFunc(CMP_ALWAYS));
    EXPECT_TRUE(f.Device().SetAlphaRef(10));
    EXPECT_TRUE(f.Device().SetAlphaRef(10));
    EXPECT_EQ(f.D3D().GetGLStateWrites(), before + 2);
    DWORD value = 0;
    f.D3D().GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_ALWAYS));
    // The fog-mode codes are not Direct3D's order.
    f.Device().SetFogVertexMode(FOG_LINEAR);
    f.D3D().GetRenderState(D3DRS_FOGVERTEXMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFOG_LINEAR));
}

// Benchmarks tell the engine's CPU from the driver's by the time the device spends in GL.
TEST_F(D3D9DeviceTest, GLTimeCountsEachCallIntoGLOnceAndOnlyWhileOn)
{
    IDirect3DDevice9& d3d = f.D3D();
    const auto quad = ScreenQuad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
    d3d.SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    Platform::SetGLTimeEnabled(true);
    const double threadStart = Platform::ThreadCpuSeconds();
    // The clear sends render states of its own: still one span.
    d3d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d3d.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d3d.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS); // unchanged: GL is not called
    d3d.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(VertexXYZRHW));
    d3d.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, quad.data(), sizeof(VertexXYZRHW)); // nothing to draw
    const Platform::GLTime on = Platform::GetGLTime();
    const double thread = Platform::ThreadCpuSeconds() - threadStart;
    EXPECT_EQ(on.spans, 3u);
    EXPECT_GT(on.cpuSeconds, 0.0);
    EXPECT_LE(on.cpuSeconds, thread);

    Platform::SetGLTimeEnabled(false);
    d3d.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(Platform::GetGLTime().spans, on.spans);
    Platform::SetGLTimeEnabled(true);
    EXPECT_EQ(Platform::GetGLTime().spans, 0u);
    Platform::SetGLTimeEnabled(false);
}

TEST_F(D3D9DeviceTest, StencilSequenceStopsAtTheFirstFailure)
{
    EXPECT_TRUE(f.Device().SetStencil(CMP_EQUAL, 3, 0xFF, STENCILOP_KEEP, STENCILOP_ZERO, STENCILOP_REPLACE));
    DWORD value = 0;
    f.D3D().GetRenderState(D3DRS_STENCILPASS, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DSTENCILOP_REPLACE));
}

TEST_F(D3D9DeviceTest, ABindingIsSkippedOnlyForTheSameLiveObject)
{
    // Two textures made one after the other at the same address: the second must reach the
    // device, not be taken for the first, which was bound and then destroyed.
    alignas(D3D9_Texture) unsigned char storage[sizeof(D3D9_Texture)];
    auto make = [&](uint32_t texel)
    {
        IDirect3DTexture9* d3d = nullptr;
        EXPECT_EQ(f.D3D().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d, nullptr), D3D_OK);
        auto* texture = new (storage) D3D9_Texture(d3d);
        EXPECT_TRUE(texture->Lock(LOCK_WRITE));
        for (int i = 0; i < 16; ++i)
            std::memcpy(static_cast<uint8_t*>(texture->GetLockedBits()) + i * 4, &texel, 4);
        texture->Unlock();
        return texture;
    };
    D3D9_Texture* red = make(0xFFFF0000u);
    ASSERT_TRUE(f.Device().SetTexture(0, red));
    ASSERT_TRUE(f.Device().SetTexture(0, red));
    red->~D3D9_Texture();
    D3D9_Texture* green = make(0xFF00FF00u);
    ASSERT_EQ(static_cast<void*>(green), static_cast<void*>(red));
    ASSERT_TRUE(f.Device().SetTexture(0, green));
    ScreenStates(f.Device());
    f.Device().Clear(0xFF000000);
    const auto quad = ScreenQuad(0, 0, kSize, kSize, 0.5f, 0xFFFFFFFF);
    ASSERT_TRUE(f.Device().DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, quad.data(), 6));
    EXPECT_EQ(f.Pixel(32, 32), 0x00FF00FFu);
    f.Device().UnsetTexture(0);
    green->~D3D9_Texture();
}

TEST_F(D3D9DeviceTest, APresentedLossIsReportedUntilTheReset)
{
    bool lost = false;
    EXPECT_TRUE(f.kernel->ShowRenderedScene(lost));
    EXPECT_FALSE(lost);
    bool mayReset = true;
    EXPECT_FALSE(f.kernel->CheckDeviceLost(mayReset));

    f.D3D().SimulateDeviceLost(false);
    EXPECT_FALSE(f.kernel->ShowRenderedScene(lost));
    EXPECT_TRUE(lost);
    EXPECT_TRUE(f.kernel->CheckDeviceLost(mayReset));
    EXPECT_FALSE(mayReset);
    EXPECT_TRUE(f.kernel->ReleaseDepthBuffer());
    EXPECT_FALSE(f.kernel->Reset()); // not yet

    f.D3D().SimulateDeviceLost(true);
    EXPECT_TRUE(f.kernel->CheckDeviceLost(mayReset));
    EXPECT_TRUE(mayReset);
    EXPECT_TRUE(f.kernel->Reset());
    EXPECT_TRUE(f.kernel->Init());
    EXPECT_FALSE(f.kernel->CheckDeviceLost(mayReset));
    EXPECT_TRUE(f.kernel->ShowRenderedScene(lost));
}

TEST_F(D3D9DeviceTest, AResetFollowsTheWindowsNewSize)
{
    // Wider and shorter than before: the frame must reach past the old right edge, and rows
    // still count from the new top.
    ASSERT_TRUE(f.window->SetClientSize(96, 48));
    ASSERT_TRUE(f.kernel->ReleaseDepthBuffer());
    ASSERT_TRUE(f.kernel->Reset());
    ASSERT_TRUE(f.kernel->Init());
    EXPECT_EQ(f.kernel->GetWidth(), 96);
    EXPECT_EQ(f.kernel->GetHeight(), 48);
    D3DVIEWPORT9 viewport;
    f.D3D().GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 96u);
    EXPECT_EQ(viewport.Height, 48u);

    // A present in between: drawing afterwards still lands in the resized frame.
    EXPECT_EQ(f.D3D().Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ScreenStates(f.Device());
    f.Device().Clear(0xFF0000FF);
    const auto quad = ScreenQuad(70, 40, 90, 46, 0.5f, 0xFFFFFFFF);
    ASSERT_TRUE(f.Device().DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, quad.data(), 6));
    int width = 0, height = 0;
    f.ReadBack(width, height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 48);
    struct Case
    {
        int x, y;
        uint32_t rgba;
    };
    const Case cases[] = {{95, 47, 0x0000FFFFu}, {95, 0, 0x0000FFFFu},  {0, 47, 0x0000FFFFu},
                          {70, 40, 0xFFFFFFFFu}, {89, 45, 0xFFFFFFFFu}, {69, 40, 0x0000FFFFu},
                          {90, 45, 0x0000FFFFu}, {80, 39, 0x0000FFFFu}, {80, 46, 0x0000FFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(f.Pixel(c.x, c.y), c.rgba) << c.x << "," << c.y;

    // A mode change goes through the stored request.
    EXPECT_TRUE(f.kernel->PrepareNewDisplayParams(false, 0, 0, 32));
    EXPECT_TRUE(f.kernel->Reset());
    EXPECT_EQ(f.kernel->GetWidth(), 96);
}

TEST_F(D3D9DeviceTest, FullscreenRequestWithAnOddDepthIsRefused)
{
    EXPECT_FALSE(f.kernel->PrepareNewDisplayParams(true, 640, 480, 24));
    EXPECT_TRUE(f.kernel->PrepareNewDisplayParams(true, 640, 480, 32));
}

TEST_F(D3D9DeviceTest, BuffersKeepWhatWasWrittenForReadLocks)
{
    auto geometry = f.kernel->CreateGeometryBuffer(false, false);
    ASSERT_TRUE(geometry->Create(4, PRIMITIVE_TRIANGLELIST, 3, 3));
    VertexBuffer* vertices = geometry->GetVertexBuffer();
    EXPECT_EQ(vertices->GetStride(), 32);
    ASSERT_TRUE(vertices->Lock(LOCK_WRITE, 1, 2));
    float marker = 7.5f;
    std::memcpy(vertices->GetLockedData(), &marker, 4);
    EXPECT_TRUE(vertices->Unlock());
    EXPECT_FALSE(vertices->Unlock());
    ASSERT_TRUE(vertices->Lock(LOCK_READONLY, 0, 3));
    float read = 0;
    std::memcpy(&read, static_cast<uint8_t*>(vertices->GetLockedData()) + 32, 4);
    EXPECT_EQ(read, 7.5f);
    vertices->Unlock();
    EXPECT_FALSE(vertices->Lock(LOCK_WRITE, 2, 5)); // past the end

    auto indices = f.kernel->CreateIndexBuffer(false, false);
    ASSERT_TRUE(indices->Create(12, true));
    EXPECT_EQ(indices->GetIndexSize(), 4);
    const int32_t pattern[] = {0, 1, 2, 2, 1, 3};
    indices->FillRepeated(pattern, 6, 4);
    ASSERT_TRUE(indices->Lock(LOCK_READONLY, 0, 12));
    uint32_t values[12];
    std::memcpy(values, indices->GetLockedData(), sizeof(values));
    indices->Unlock();
    const uint32_t expected[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
}

TEST_F(D3D9DeviceTest, PretransformedQuadsCoverExactPixels)
{
    ScreenStates(f.Device());
    f.Device().Clear(0xFF000000);
    const auto quad = ScreenQuad(10, 5, 20, 15, 0.5f, 0xFFFFFFFF);
    ASSERT_TRUE(f.Device().DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, quad.data(), 6));
    struct Case
    {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{10, 5, true},   {19, 14, true},  {9, 5, false}, {10, 4, false},
                          {20, 14, false}, {19, 15, false}, {15, 10, true}};
    for (const Case& c : cases)
        EXPECT_EQ(f.Pixel(c.x, c.y), c.inside ? 0xFFFFFFFFu : 0x000000FFu) << c.x << "," << c.y;
}

TEST_F(D3D9DeviceTest, ClearResetsDepthEvenWithDepthWritesOff)
{
    RenderDevice& d = f.Device();
    ScreenStates(d);
    d.SetZEnable(ZB_ON);
    d.SetZFunc(CMP_LESSEQUAL);
    d.Clear(0xFF000000);
    const auto nearQuad = ScreenQuad(0, 0, kSize, kSize, 0.1f, 0xFFFF0000);
    d.DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, nearQuad.data(), 6);
    // A frame that ends with depth writes off must not keep the next frame's clear from the depth buffer.
    d.SetZWriteEnable(false);
    d.Clear(0xFF000000);
    const auto farQuad = ScreenQuad(0, 0, kSize, kSize, 0.9f, 0xFF00FF00);
    d.DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, farQuad.data(), 6);
    EXPECT_EQ(f.Pixel(32, 32), 0x00FF00FFu);
}

TEST_F(D3D9DeviceTest, AStageWithoutItsTextureGivesTheDiffuseColourAndAlpha)
{
    RenderDevice& d = f.Device();
    ScreenStates(d);
    d.UnsetTexture(0);
    d.SetAlphaBlendEnable(true);
    d.SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0);
    d.Clear(0xFF000000);
    const auto quad = ScreenQuad(0, 0, kSize, kSize, 0.5f, 0x80FF8000);
    ASSERT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, quad.data(), 6));
    const uint32_t pixel = f.Pixel(32, 32);
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 2);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x40, 2);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
}

TEST_F(D3D9DeviceTest, CullingDropsCounterClockwiseFacesByDefault)
{
    RenderDevice& d = f.Device();
    ScreenStates(d);
    d.SetCullMode(CULL_CCW);
    d.Clear(0xFF000000);
    const VertexXYZRHW clockwise[] = {{2, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {30, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {2, 30, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    const VertexXYZRHW counterClockwise[] = {{34, 34, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                             {34, 62, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                             {62, 34, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    d.DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, clockwise, 3);
    d.DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, counterClockwise, 3);
    EXPECT_EQ(f.Pixel(6, 6), 0xFFFFFFFFu);
    EXPECT_EQ(f.Pixel(38, 38), 0x000000FFu);
}

// A lit, textured, fogged mesh from a static indexed buffer, seen through a perspective
// camera: a row of three quads at rising depth under one directional light.
TEST_F(D3D9DeviceTest, GoldenLitTexturedFoggedMesh)
{
    RenderDevice& d = f.Device();
    auto checker =
        MakeTexture(f, 8, [](int x, int y) { return ((x / 2 + y / 2) % 2) ? 0xFFFFFFFFu : 0xFF3060C0u; });
    ASSERT_TRUE(checker);
    auto geometry = f.kernel->CreateGeometryBuffer(false, true);
    ASSERT_TRUE(geometry->Create(4, PRIMITIVE_TRIANGLELIST, 12, 18));
    ASSERT_TRUE(geometry->GetVertexBuffer()->Lock(LOCK_WRITE, 0, 12));
    auto* v = static_cast<VertexXYZNormalTex*>(geometry->GetVertexBuffer()->GetLockedData());
    for (int q = 0; q < 3; ++q)
    {
        const float x = -3.0f + 2.2f * q, z = 4.0f + 6.0f * q;
        // Facing the camera (normal towards -z), tilted in x so the light shades them differently.
        const float nx = -0.4f + 0.4f * q;
        v[q * 4 + 0] = {x, 1, z, nx, 0, -1, 0, 0};
        v[q * 4 + 1] = {x + 2, 1, z, nx, 0, -1, 1, 0};
        v[q * 4 + 2] = {x, -1, z, nx, 0, -1, 0, 1};
        v[q * 4 + 3] = {x + 2, -1, z, nx, 0, -1, 1, 1};
    }
    geometry->GetVertexBuffer()->Unlock();
    const int32_t pattern[] = {0, 1, 2, 2, 1, 3};
    geometry->GetIndexBuffer()->FillRepeated(pattern, 6, 4);

    d.SetProjectionMatrix(Perspective(1.0f, 1.0f, 1.0f, 100.0f));
    d.SetViewMatrix(Matrix4());
    d.SetWorldMatrix(Matrix4());
    d.SetNormalizeNormals(true);
    d.SetLighting(true);
    LightDesc sun;
    sun.type = LIGHT_DIRECTIONAL;
    sun.direction[0] = 0.5f;
    sun.direction[1] = -0.3f;
    sun.direction[2] = 1.0f;
    sun.diffuse = Color(1, 0.9f, 0.8f, 1);
    sun.specular = Color(1, 1, 1, 1);
    d.SetLight(0, sun);
    d.EnableLight(0, true);
    MaterialRecord material;
    material.ambient = Color(1, 1, 1, 1);
    material.diffuse = Color(0.9f, 0.9f, 0.9f, 1);
    material.specular = Color(0.3f, 0.3f, 0.3f, 1);
    material.power = 20;
    d.SetMaterial(material);
    d.SetAmbient(0xFF202020);
    d.SetFogEnable(true);
    d.SetFogVertexMode(FOG_LINEAR);
    d.SetFogColor(0xFF8090A0);
    d.SetFogStart(3.0f);
    d.SetFogEnd(20.0f);
    d.SetTexture(0, checker.get());
    d.SetColorOp(0, TOP_MODULATE);
    d.SetColorArg1(0, TA_TEXTURE);
    d.SetColorArg2(0, TA_DIFFUSE);

    ASSERT_TRUE(d.BeginScene());
    ASSERT_TRUE(d.Clear(0xFF102030));
    ASSERT_TRUE(d.Render(geometry.get()));
    ASSERT_TRUE(d.EndScene());
    EXPECT_TRUE(MatchesGolden(f, "lit_textured_fogged_mesh"));
    d.UnsetTexture(0);
}

// Alpha-tested and blended screen quads over a background, from the dynamic ring.
TEST_F(D3D9DeviceTest, GoldenAlphaTestedAndBlendedQuads)
{
    RenderDevice& d = f.Device();
    auto gradient = MakeTexture(
        f, 16, [](int x, int) { return (static_cast<uint32_t>(x * 16 + 8) << 24) | 0x00FFFFFFu; });
    ASSERT_TRUE(gradient);
    auto ring = f.kernel->CreateDynamicVertexBuffer();
    ASSERT_TRUE(ring->Create(5, 64));
    ScreenStates(d);
    d.SetTexture(0, gradient.get());
    d.SetAddressU(0, TADDRESS_CLAMP);
    d.SetAddressV(0, TADDRESS_CLAMP);
    d.Clear(0xFF204080);
    // Alpha test: texels below the reference are dropped.
    d.SetAlphaTestEnable(true);
    d.SetAlphaRef(128);
    d.SetAlphaFunc(CMP_GREATEREQUAL);
    const auto tested = ScreenQuad(4, 4, 60, 28, 0.5f, 0xFFFF8040);
    ASSERT_TRUE(ring->Append(PRIMITIVE_TRIANGLELIST, tested.data(), 6));
    ASSERT_TRUE(ring->Flush());
    // Blending: the gradient fades the quad into the background.
    d.SetAlphaTestEnable(false);
    d.SetAlphaBlendEnable(true);
    d.SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0);
    const auto blended = ScreenQuad(4, 36, 60, 60, 0.5f, 0xFF40FF40);
    ASSERT_TRUE(ring->Append(PRIMITIVE_TRIANGLELIST, blended.data(), 6));
    ASSERT_TRUE(ring->Flush());
    EXPECT_TRUE(MatchesGolden(f, "alpha_tested_and_blended_quads"));
    d.UnsetTexture(0);
}

// Every vertex format and primitive kind: from memory, from a static buffer and from the ring.
TEST_F(D3D9DeviceTest, GoldenEveryFormatAndPrimitive)
{
    RenderDevice& d = f.Device();
    auto white = MakeTexture(f, 2, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFFFF00FFu; });
    ASSERT_TRUE(white);
    d.SetLighting(false);
    d.SetCullMode(CULL_NONE);
    d.SetZEnable(ZB_OFF);
    d.SetProjectionMatrix(Perspective(1.2f, 1.0f, 1.0f, 50.0f));
    d.SetViewMatrix(Translation(0, 0, 10));
    d.SetWorldMatrix(Matrix4());
    d.SetTexture(0, white.get());
    d.Clear(0xFF000000);

    // Format 1 (position, texture): a fan in the upper left.
    const VertexXYZTex fan[] = {{-3, 3, 0, 0.5f, 0.5f}, {-4, 2, 0, 0, 0}, {-2, 2, 0, 1, 0}, {-2, 4, 0, 1, 1}};
    EXPECT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_TRIANGLEFAN, 1, 20, fan, 4));
    // Format 2 (position, colour): lines, a strip of lines and points, untextured.
    d.UnsetTexture(0);
    const VertexXYZColor lines[] = {
        {0, 4, 0, 0xFFFF0000}, {4, 4, 0, 0xFF00FF00}, {0, 3, 0, 0xFF0000FF}, {4, 2, 0, 0xFFFFFF00}};
    EXPECT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_LINELIST, 2, 16, lines, 4));
    EXPECT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_LINESTRIP, 2, 16, lines, 4));
    EXPECT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_POINTLIST, 2, 16, lines, 4));
    // Format 3 (position, colour, texture): an indexed strip from the ring.
    d.SetTexture(0, white.get());
    auto ring = f.kernel->CreateDynamicVertexBuffer();
    ASSERT_TRUE(ring->Create(3, 32));
    auto quadIndices = f.kernel->CreateIndexBuffer(false, true);
    ASSERT_TRUE(quadIndices->Create(6, false));
    const int32_t pattern[] = {0, 1, 2, 2, 1, 3};
    quadIndices->FillRepeated(pattern, 6, 4);
    const VertexXYZColorTex quad[] = {{-4, -1, 0, 0xFFFF8080, 0, 0},
                                      {-1, -1, 0, 0xFF80FF80, 1, 0},
                                      {-4, -4, 0, 0xFF8080FF, 0, 1},
                                      {-1, -4, 0, 0xFFFFFFFF, 1, 1}};
    EXPECT_TRUE(ring->Draw(PRIMITIVE_TRIANGLELIST, quad, 4, quadIndices.get(), 6, 0));
    EXPECT_TRUE(ring->Append(PRIMITIVE_TRIANGLESTRIP, quad, 4));
    EXPECT_TRUE(ring->Flush());
    // Format 4 from a static buffer, unlit: a triangle strip on the right.
    auto geometry = f.kernel->CreateGeometryBuffer(false, false);
    ASSERT_TRUE(geometry->Create(4, PRIMITIVE_TRIANGLESTRIP, 4, 0));
    ASSERT_TRUE(geometry->GetVertexBuffer()->Lock(LOCK_WRITE, 0, 4));
    const VertexXYZNormalTex strip[] = {{1, -1, 0, 0, 0, -1, 0, 0},
                                        {4, -1, 0, 0, 0, -1, 2, 0},
                                        {1, -4, 0, 0, 0, -1, 0, 2},
                                        {4, -4, 0, 0, 0, -1, 2, 2}};
    std::memcpy(geometry->GetVertexBuffer()->GetLockedData(), strip, sizeof(strip));
    geometry->GetVertexBuffer()->Unlock();
    EXPECT_TRUE(d.Render(geometry.get()));
    // Format 5 through an index list from memory: a small screen quad in the middle.
    const VertexXYZRHW screen[] = {{28, 28, 0.5f, 1, 0xFF00FFFF, 0, 0},
                                   {36, 28, 0.5f, 1, 0xFF00FFFF, 1, 0},
                                   {28, 36, 0.5f, 1, 0xFF00FFFF, 0, 1},
                                   {36, 36, 0.5f, 1, 0xFF00FFFF, 1, 1}};
    const uint16_t screenIndices[] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(d.DrawIndexedPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, 28, screen, 4, screenIndices, 6));
    EXPECT_TRUE(MatchesGolden(f, "every_format_and_primitive"));
    d.UnsetTexture(0);
}
} // namespace
