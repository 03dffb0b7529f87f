// A 640 x 480 clip at 25 frames a second shown by a video symbol: the main thread's CPU time per
// frame for decoding, converting and uploading one frame (VideoSymbol::UpdateFrame with a frame
// due each time), against the upload alone (the texture locked, a frame's bytes copied in,
// unlocked) in the same run. Offscreen; not a test. Run it from the build folder, which holds
// "test-clips/bench.ogv" (4 s of Theora, looped).
#include "BenchSetup.h"

#include "engine/TextureResource.h"
#include "engine/render/Texture.h"
#include "game/video/VideoSymbol.h"
#include "platform/d3d9/GLTime.h"
#include "platform/video/VideoClip.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kFrames = 250;
constexpr double kGoalMilliseconds = 4.0;

double ThreadMilliseconds()
{
    return Platform::ThreadCpuSeconds() * 1000.0;
}
} // namespace

int main()
{
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "video_bench"))
        return 1;
    int result = 0;
    {
        VideoSymbol video;
        if (!video.Open("test-clips/bench.ogv") || video.GetClipWidth() != 640 || video.GetClipHeight() != 480)
        {
            std::fprintf(stderr, "video_bench: cannot open test-clips/bench.ogv as 640 x 480\n");
            result = 1;
        }
        else
        {
            video.SetLoop(1);
            video.Play();
            double now = 0.0;
            video.GetClip()->SetTimeSource([&now] { return now; });
            // Warm up: the converter and the texture's first upload.
            for (int i = 0; i < 10; ++i, now += 1.0 / 25.0)
                video.UpdateFrame();

            const double start = ThreadMilliseconds();
            for (int i = 0; i < kFrames; ++i, now += 1.0 / 25.0)
                video.UpdateFrame();
            const double perFrame = (ThreadMilliseconds() - start) / kFrames;

            Texture& texture = *video.GetTexture()->GetDeviceTexture();
            std::vector<uint8_t> frame(640 * 480 * 4, 0x80);
            const double uploadStart = ThreadMilliseconds();
            for (int i = 0; i < kFrames; ++i)
            {
                if (!texture.Lock(LOCK_WRITE))
                    break;
                for (int y = 0; y < 480; ++y)
                    std::memcpy(static_cast<uint8_t*>(texture.GetLockedBits()) + y * texture.GetLockedPitch(),
                                frame.data() + y * 640 * 4, 640 * 4);
                texture.Unlock();
                frame[static_cast<size_t>(i)] ^= 1;
            }
            const double upload = (ThreadMilliseconds() - uploadStart) / kFrames;

            std::printf("640 x 480 at 25 fps, %d frames: decode, conversion and upload %.2f ms per frame; upload "
                        "alone %.2f ms (ratio %.2f)\n",
                        kFrames, perFrame, upload, upload > 0.0 ? perFrame / upload : 0.0);
            std::printf("main thread CPU per frame %.2f ms  goal <= %.1f ms  ratio %.2f  %s\n", perFrame,
                        kGoalMilliseconds, perFrame / kGoalMilliseconds,
                        perFrame <= kGoalMilliseconds ? "met" : "MISSED");
        }
    }
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->Release(true);
    DeleteRoot();
    return result;
}
