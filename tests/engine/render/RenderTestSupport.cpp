/*
 * Opens a window with a Direct3D 9 device for the render tests, reads the back buffer as RGBA and
 * compares it with stored PNG images. The fixture and engine overloads of MatchesGolden both read
 * back first and then hand their pixels to the overload that does the comparing. That one either
 * rewrites the expected image or counts the pixels that differ too much, and writes images for
 * inspection when it fails.
 */
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/Engine3D.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// A channel may be off by 8 of 255 before its pixel counts as differing, and 0.5 % of the pixels
// may differ. Both limits must be exceeded for a failure.
constexpr int kChannelTolerance = 8;
constexpr double kPixelShareTolerance = 0.005;

// Points into the source tree rather than the build folder, so an update rewrites the images the
// tests are compared with.
std::filesystem::path GoldenSource(const std::string& name)
{
    return std::filesystem::path(KESTRANE_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}
} // namespace

// ADD_FAILURE records the failure without leaving the test, so callers have to check the result
// before using the device.
bool RenderFixture::Open(int width, int height, const RenderSettings& settings)
{
    window = Platform::Window::Create("Engine_window", "Kestrane", width, height, false);
    if (!window)
    {
        ADD_FAILURE() << "no window";
        return false;
    }
    // The kernel is declared after the window in the fixture and is therefore destroyed first,
    // while the window it was created on still exists.
    kernel = std::make_unique<D3D9_RenderKernel>(settings);
    if (!kernel->CreateDevice(window.get(), false, width, height, 32))
    {
        ADD_FAILURE() << "no device";
        return false;
    }
    return true;
}

std::vector<uint8_t> RenderFixture::ReadBack(int& width, int& height)
{
    std::vector<uint8_t> rgba;
    D3D().ReadBackBuffer(rgba, width, height);
    return rgba;
}

// Red is in the top byte and alpha in the lowest: opaque red is 0xFF0000FF here, not the
// 0xFFFF0000 of the ARGB colours passed to the device. The position must lie inside the buffer,
// and each call reads the whole buffer back.
uint32_t RenderFixture::Pixel(int x, int y)
{
    int width = 0, height = 0;
    const std::vector<uint8_t> rgba = ReadBack(width, height);
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return (static_cast<uint32_t>(rgba[at]) << 24) | (static_cast<uint32_t>(rgba[at + 1]) << 16) |
           (static_cast<uint32_t>(rgba[at + 2]) << 8) | rgba[at + 3];
}

::testing::AssertionResult MatchesGolden(RenderFixture& fixture, const std::string& name)
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = fixture.ReadBack(width, height);
    return MatchesGolden(pixels, width, height, name);
}

::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                         const std::string& name)
{
    std::vector<uint8_t> actual = pixels;
    // The back buffer's alpha is whatever blending left; images compare colour only.
    for (size_t i = 3; i < actual.size(); i += 4)
        actual[i] = 255;
    const std::filesystem::path expectedPath = GoldenSource(name);
    const char* update = std::getenv("KESTRANE_UPDATE_GOLDEN");
    // Only the exact value "1" updates. This comes before loading, so a new test can create its
    // first image this way.
    if (update && std::string(update) == "1")
    {
        if (!stbi_write_png(expectedPath.string().c_str(), width, height, 4, actual.data(), width * 4))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath;
        return ::testing::AssertionSuccess() << "rewrote " << expectedPath;
    }
    int expectedWidth = 0, expectedHeight = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the PNG stores, so both images share one layout.
    // The caller owns the result, and both paths below free it.
    stbi_uc* expected =
        stbi_load(expectedPath.string().c_str(), &expectedWidth, &expectedHeight, &channels, 4);
    std::filesystem::create_directories("golden");
    const std::string actualPath = "golden/" + name + ".actual.png";
    if (!expected || expectedWidth != width || expectedHeight != height)
    {
        stbi_image_free(expected);
        stbi_write_png(actualPath.c_str(), width, height, 4, actual.data(), width * 4);
        return ::testing::AssertionFailure() << "no expected image of this size at " << expectedPath
                                             << "; actual written to " << actualPath;
    }
    // Starting at 255 leaves the difference image opaque, since the loop writes only the three
    // colour channels.
    std::vector<uint8_t> difference(actual.size(), 255);
    int differing = 0;
    for (size_t p = 0; p < actual.size(); p += 4)
    {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
        {
            const int d = std::abs(static_cast<int>(actual[p + c]) - static_cast<int>(expected[p + c]));
            worst = std::max(worst, d);
            // Magnified eightfold to make small errors visible: 8 becomes 64, and 32 or more
            // saturates at 255.
            difference[p + c] = static_cast<uint8_t>(std::min(255, d * 8));
        }
        if (worst > kChannelTolerance)
            ++differing;
    }
    stbi_image_free(expected);
    // The allowance is rounded down: 128 x 128 pixels permit 81, and an image of under 200 pixels
    // permits none.
    if (differing <= static_cast<int>(kPixelShareTolerance * width * height))
        return ::testing::AssertionSuccess();
    const std::string differencePath = "golden/" + name + ".difference.png";
    stbi_write_png(actualPath.c_str(), width, height, 4, actual.data(), width * 4);
    stbi_write_png(differencePath.c_str(), width, height, 4, difference.data(), width * 4);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << expectedPath << "; see "
                                         << actualPath << " and " << differencePath;
}

std::vector<uint8_t> ReadBack(Engine3D& engine, int& width, int& height)
{
    std::vector<uint8_t> rgba;
    // The cast is unchecked, so the engine must be running on the Direct3D 9 kernel.
    static_cast<D3D9_RenderKernel*>(engine.GetKernel())->GetD3DDevice()->ReadBackBuffer(rgba, width, height);
    return rgba;
}

::testing::AssertionResult MatchesGolden(Engine3D& engine, const std::string& name)
{
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> rgba = ReadBack(engine, width, height);
    return MatchesGolden(rgba, width, height, name);
}
