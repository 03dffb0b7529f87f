// Measures the cost of the Direct3D 9 stand-in: 20,000 lit, textured triangles in
// 100 draws through the engine's device, against the same geometry drawn with
// direct OpenGL calls. Run with SDL_VIDEODRIVER=offscreen where there is no display.
// Prints the mean milliseconds per frame of each and their ratio.

#include "core/Matrix4.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/D3D9_Texture.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/VertexBuffer.h"
#include "platform/Clock.h"
#include "platform/d3d9/Window.h"

// Builds one set of triangles and draws it by two routes in the same window: through the engine's
// render device, and through GL calls on buffer objects filled with the same vertices. Setup
// creates the device, a texture, the engine buffers and the fixed render state. Two lambdas then
// each draw and present one frame, and a shared timing lambda runs them in turn, engine first.
// Both use the same texture and GL context, so the order of setup, engine frames and GL frames
// matters.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kDraws = 100;
// Two triangles make a quad, so keep this even; 200 gives 100 quads and 600 vertices a draw.
constexpr int kTrianglesPerDraw = 200;
constexpr int kFrames = 60;
constexpr int kSize = 640;

struct Vertex
{
    // Eight packed floats, 32 bytes. The copy into the engine's buffer and the GL offsets (normal
    // at 12, texture coordinates at 24) depend on this order.
    float x, y, z, nx, ny, nz, u, v;
};

// One draw's triangles: a strip of quads across the screen at the draw's height.
std::vector<Vertex> MakeGeometry(int draw)
{
    std::vector<Vertex> vertices;
    // Draw 0 starts at -1 and draw 99 at 0.98. The step is 0.02 but a strip is 0.1 tall, so
    // neighbouring draws overlap.
    const float y = -1.0f + 2.0f * static_cast<float>(draw) / kDraws;
    for (int q = 0; q < kTrianglesPerDraw / 2; ++q)
    {
        const float x0 = -1.0f + 2.0f * q / (kTrianglesPerDraw / 2), x1 = x0 + 2.0f / (kTrianglesPerDraw / 2);
        const float y1 = y + 0.1f;
        const Vertex quad[6] = {{x0, y1, 2, 0, 0, -1, 0, 0}, {x1, y1, 2, 0, 0, -1, 1, 0},
                                {x0, y, 2, 0, 0, -1, 0, 1},  {x0, y, 2, 0, 0, -1, 0, 1},
                                {x1, y1, 2, 0, 0, -1, 1, 0}, {x1, y, 2, 0, 0, -1, 1, 1}};
        vertices.insert(vertices.end(), quad, quad + 6);
    }
    return vertices;
}

double Milliseconds(int64_t ticks)
{
    // Converting to double before dividing keeps fractions of a millisecond.
    return 1000.0 * static_cast<double>(ticks) / Platform::ClockFrequency();
}
} // namespace

int main()
{
    auto window = Platform::Window::Create("Engine_window", "Kestrane", kSize, kSize, false);
    D3D9_RenderKernel kernel{RenderSettings()};
    if (!window || !kernel.CreateDevice(window.get(), false, kSize, kSize, 32))
    {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    RenderDevice& device = *kernel.GetDevice();
    IDirect3DTexture9* d3dTexture = nullptr;
    kernel.GetD3DDevice()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3dTexture,
                                         nullptr);
    D3D9_Texture texture(d3dTexture);
    texture.Lock(LOCK_WRITE);
    for (int i = 0; i < 64 * 64; ++i)
    {
        // A checkerboard of 4 by 4 texels: i / 4 flips every four texels along a row, i / 256
        // every four rows of 64. Texel 0 gives 0, the coloured square; texel 4 gives 1, white.
        const uint32_t texel = ((i / 4 + i / 256) % 2) ? 0xFFFFFFFFu : 0xFF4080C0u;
        std::memcpy(static_cast<uint8_t*>(texture.GetLockedBits()) + i * 4, &texel, 4);
    }
    texture.Unlock();

    std::vector<std::unique_ptr<GeometryBuffer>> buffers;
    std::vector<std::vector<Vertex>> geometry;
    for (int draw = 0; draw < kDraws; ++draw)
    {
        geometry.push_back(MakeGeometry(draw));
        auto buffer = kernel.CreateGeometryBuffer(false, true);
        buffer->Create(4, PRIMITIVE_TRIANGLELIST, static_cast<int>(geometry.back().size()), 0);
        buffer->GetVertexBuffer()->Lock(LOCK_WRITE, 0, buffer->GetVertexBuffer()->GetVertexCount());
        std::memcpy(buffer->GetVertexBuffer()->GetLockedData(), geometry.back().data(),
                    geometry.back().size() * sizeof(Vertex));
        buffer->GetVertexBuffer()->Unlock();
        buffers.push_back(std::move(buffer));
    }

    Matrix4 projection;
    // With w at 1, z 2 becomes 2 * 1 - 1 = 1, the far end of Direct3D's 0 to 1 range.
    projection.m[10] = 1.0f;
    projection.m[14] = -1.0f; // z 2 maps into the depth range
    device.SetProjectionMatrix(projection);
    LightDesc sun;
    sun.diffuse = Color(1, 1, 1, 1);
    device.SetLight(0, sun);
    device.EnableLight(0, true);
    MaterialRecord material;
    material.diffuse = material.ambient = Color(1, 1, 1, 1);
    device.SetMaterial(material);
    device.SetTexture(0, &texture);
    device.SetColorArg2(0, TA_DIFFUSE);
    // The strips overlap at one depth, so no draw may be rejected against an earlier one.
    device.SetZFunc(CMP_ALWAYS);

    bool lost = false;
    auto engineFrame = [&]
    {
        device.Clear(0xFF000000);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            Matrix4 world;
            world.m[12] = 0.0001f * draw; // a world matrix per draw, as the engine sets them
            device.SetWorldMatrix(world);
            device.Render(buffers[draw].get());
        }
        kernel.ShowRenderedScene(lost);
    };

    // The same frame in direct GL: the same buffers' contents in GL buffer objects.
    std::vector<GLuint> glBuffers(kDraws);
    glGenBuffers(kDraws, glBuffers.data());
    for (int draw = 0; draw < kDraws; ++draw)
    {
        glBindBuffer(GL_ARRAY_BUFFER, glBuffers[draw]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry[draw].size() * sizeof(Vertex)),
                     geometry[draw].data(), GL_STATIC_DRAW);
    }
    // While an array buffer is bound, GL reads vertex pointers as offsets into it, so none is left
    // bound for the engine's frames.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    auto glFrame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_TEXTURE_2D);
        // Projection, light values, material and depth function are not set in this lambda; it
        // draws with what the context already holds.
        glBindTexture(GL_TEXTURE_2D, d3dTexture->GetGLTexture());
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(0.0001f * draw, 0, 0);
            glBindBuffer(GL_ARRAY_BUFFER, glBuffers[draw]);
            // Each pointer call records the buffer bound at that moment, so all three must follow
            // every bind.
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
            glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(12));
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(24));
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(geometry[draw].size()));
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        kernel.ShowRenderedScene(lost);
    };

    // Five untimed frames come first. glFinish before each clock reading keeps their work out of
    // the timing and the queued work of the 60 timed frames in.
    auto measure = [&](auto frame)
    {
        for (int i = 0; i < 5; ++i)
            frame();
        glFinish();
        const int64_t start = Platform::ClockCounter();
        for (int i = 0; i < kFrames; ++i)
            frame();
        glFinish();
        return Milliseconds(Platform::ClockCounter() - start) / kFrames;
    };
    const double engineMs = measure(engineFrame);
    const double glMs = measure(glFrame);
    std::printf("%d triangles in %d draws, %dx%d, mean of %d frames\n", kDraws * kTrianglesPerDraw, kDraws,
                kSize, kSize, kFrames);
    // A ratio above 1 means the engine's route is slower: 3 ms against 2 ms prints 1.50.
    std::printf("engine device: %.3f ms/frame\ndirect GL:     %.3f ms/frame\nratio:         %.2f\n", engineMs,
                glMs, engineMs / glMs);
    glDeleteBuffers(kDraws, glBuffers.data());
    // Locals are destroyed in reverse order, so the texture goes before the kernel; the device is
    // told to drop it first.
    device.UnsetTexture(0);
    return 0;
}
