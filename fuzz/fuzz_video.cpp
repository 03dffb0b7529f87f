// Feeds arbitrary bytes as a video clip through the file system to the codec: open, size, and a
// few frames decoded into a buffer of exactly the clip's rows in two pixel formats, with the
// clip's clock moved on so that frames fall due and late ones are skipped.

#include "engine/render/RenderTypes.h"
#include "fuzz/ScratchRoot.h"
#include "game/video/BinkVideoCodec.h"
#include "platform/video/VideoClip.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    static BinkVideoCodec* const codec = []
    {
        ScratchRoot::MakeFolder("video");
        ScratchRoot::Mount();
        return new BinkVideoCodec();
    }();
    {
        std::ofstream file(ScratchRoot::g_folder / "DATA" / "clip.bin", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const VideoHandle clip = codec->Open("DATA\\clip.bin");
    uint32_t width = 0;
    uint32_t height = 0;
    // Larger pictures than this are no texture the game would make.
    if (!codec->GetSize(clip, width, height) || uint64_t{width} * height > 2048u * 2048u)
    {
        codec->CloseAll();
        return 0;
    }
    double now = 0.0;
    clip->SetTimeSource([&now] { return now; });
    for (const int32_t format : {PIXELFORMAT_XRGB_8888, PIXELFORMAT_XRGB_8888, PIXELFORMAT_ARGB_4444,
                                 PIXELFORMAT_RGB_888, PIXELFORMAT_XRGB_8888})
    {
        const uint32_t bytes = format == PIXELFORMAT_ARGB_4444 ? 2 : format == PIXELFORMAT_RGB_888 ? 3 : 4;
        std::vector<uint8_t> pixels(size_t{width} * bytes * height);
        if (codec->IsFrameDue(clip))
            codec->DecodeFrame(clip, pixels.data(), width * bytes, height, format, 1);
        now += 0.3;
    }
    codec->Rewind(clip);
    codec->CloseAll();
    return 0;
}
