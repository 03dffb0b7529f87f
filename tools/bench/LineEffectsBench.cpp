// Measures the line effects: 1,000 pointer lines (end arrowhead, textured, scrolling)
// rebuilt every frame because the camera moves every frame, drawn offscreen through
// the engine's frame; then the same with 1,000 segmented lines of 20 segments each.
// Not a test.
//   SDL_VIDEODRIVER=offscreen line_effects_bench [program folder, default .]
// The program folder holds DATA with the demo line texture (the build folder).
// Prints, per run, the frames per second and the main thread's CPU time per frame
// split into the GL device's and driver's share and the engine's own, whose goal is
// at most 2 ms for the rebuilds and draws (the empty scene's frame is measured
// first as the baseline the lines add to).

#include "core/VFS.h"
#include "effects/LineEffects.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/EngineCpu.h"

#include <cstdio>
#include <vector>

namespace
{
constexpr int kLines = 1000;
constexpr int kSegments = 20;
constexpr int kFrames = 200;
constexpr double kEngineGoalMilliseconds = 2.0;

// Draws kFrames frames, moving the camera a little before each so every line rebuilds.
void RunFrames(RootScene& scene, const char* what)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    Camera* camera = scene.GetCamera();
    LayerManager& layers = *Root::Find<LayerManager>();
    engine.RenderFrame(1.0f);
    EngineCpuMeter cpu;
    const double wallStart = WallSeconds();
    cpu.Start();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        camera->SetPosition({static_cast<float>(frame % 50) * 0.02f, 10.0f, -30.0f});
        scene.RecordPreviousTransforms();
        layers.UpdatePass2(1.0f / 30.0f);
        engine.RenderFrame(1.0f);
    }
    cpu.Stop();
    const double wall = WallSeconds() - wallStart;
    std::printf("%s: %d frames at 800 x 600: %.1f frames per second (%.2f ms per frame)\n", what, kFrames,
                kFrames / wall, wall * 1000.0 / kFrames);
    cpu.Print(kFrames, kEngineGoalMilliseconds);
}

// The rebuilds alone, without drawing: the CPU time per frame of rebuilding every line.
void RunRebuilds(const std::vector<LineStripFX*>& lines)
{
    const double start = Platform::ThreadCpuSeconds();
    for (int frame = 0; frame < kFrames; ++frame)
        for (LineStripFX* line : lines)
            line->Rebuild(1.0f);
    const double perFrame = (Platform::ThreadCpuSeconds() - start) * 1000.0 / kFrames;
    std::printf("  of which the rebuilds alone: %.2f ms per frame\n", perFrame);
}

// The line's place: a grid of short lines in front of the camera.
void Place(LineStripFX& line, int i)
{
    const float x = static_cast<float>(i % 40 - 20) * 1.5f;
    const float z = static_cast<float>(i / 40) * 2.0f;
    line.SetStart({x, 0.0f, z});
    line.SetEnd({x + 1.2f, 0.5f, z + 1.0f});
    line.SetWidth(0.1f);
    line.SetBlendMode(6);
}
} // namespace

int main(int argc, char** argv)
{
    VFS vfs(argc > 1 ? argv[1] : ".");
    if (!StartBenchEngine(vfs, "line_effects_bench"))
        return 1;
    Engine3D& engine = *Root::Find<Engine3D>();
    auto* scene = new RootScene();
    scene->GetCamera()->Pitch(0.3f);
    RunFrames(*scene, "empty scene (baseline)");

    TextureManager& textures = *Root::Find<TextureManager>();
    std::vector<LineStripFX*> lines;
    for (int i = 0; i < kLines; ++i)
    {
        auto* pointer = new PointerLineFX();
        Place(*pointer, i);
        pointer->SetTexture(textures.GetTexture("demo/lines.dds", 0, -1, 0));
        pointer->SetCaps(false, true);
        pointer->SetCapTexRect(0.0f, 0.0f, 1.0f, 0.25f);
        pointer->SetTextureSegments(4, 1, 3);
        pointer->SetColors(0xFFFF8040, 0xFF40A0FF);
        lines.push_back(pointer);
    }
    RunFrames(*scene, "1000 pointer lines");
    RunRebuilds(lines);
    for (LineStripFX* line : lines)
        delete line;
    lines.clear();

    for (int i = 0; i < kLines; ++i)
    {
        auto* segmented = new SegmentedLineFX();
        Place(*segmented, i);
        segmented->SetTexture(textures.GetTexture("demo/lines.dds", 0, -1, 0));
        // 20 segments and their gaps over the line's length.
        const float length = (segmented->GetEnd() - segmented->GetStart()).Length();
        segmented->SetSegments(length / (kSegments + 0.5f) * 0.6f, length / (kSegments + 0.5f) * 0.4f);
        segmented->SetTextureSegments(4, 1, 3);
        lines.push_back(segmented);
    }
    RunFrames(*scene, "1000 segmented lines of 20 segments");
    RunRebuilds(lines);
    const int32_t vertices = lines.front()->GetVertices().GetLength();
    std::printf("vertices of one segmented line: %d\n", vertices);
    for (LineStripFX* line : lines)
        delete line;

    delete scene;
    engine.Release(true);
    DeleteRoot();
    return 0;
}
