#pragma once
// Shared by the render tests: a window with the device on it, and golden-image
// comparison. Set KESTRANE_UPDATE_GOLDEN=1 to rewrite the expected images under
// tests/golden/ after an intended change; a failed comparison writes the actual
// image and the difference into the build folder's golden/ beside the test.

#include "engine/render/D3D9_RenderDevice.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "platform/d3d9/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A window of the given size with a created kernel on it.
struct RenderFixture
{
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<D3D9_RenderKernel> kernel;

    // False (with a test failure) when the window or the device cannot be made.
    bool Open(int width, int height, const RenderSettings& settings = RenderSettings());
    RenderDevice& Device() { return *kernel->GetDevice(); }
    IDirect3DDevice9& D3D() { return *kernel->GetD3DDevice(); }
    // The back buffer as RGBA rows, top row first.
    std::vector<uint8_t> ReadBack(int& width, int& height);
    // The RGBA of one back-buffer pixel (x right, y down).
    uint32_t Pixel(int x, int y);
};

class Engine3D;

// The back buffer of an engine's device as RGBA rows, top row first.
std::vector<uint8_t> ReadBack(Engine3D& engine, int& width, int& height);

// Compares the back buffer with tests/golden/<name>.png within a small tolerance.
::testing::AssertionResult MatchesGolden(RenderFixture& fixture, const std::string& name);
// The same for RGBA rows read back elsewhere (top row first).
::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                         const std::string& name);
// The same for an engine's back buffer.
::testing::AssertionResult MatchesGolden(Engine3D& engine, const std::string& name);
