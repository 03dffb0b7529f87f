/*
 * Owns the open video clips and hands out raw pointers to them as handles. Open wraps a file of
 * the game's file system as a byte source and gives it to the clip together with the current sound
 * device. A caller then polls IsFrameDue and calls DecodeFrame, which decodes, copies and steps
 * on. InitSound has to come before Open for a clip to get the device, and CloseAll ends the life
 * of every handle.
 */
#include "game/video/BinkVideoCodec.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/VFS.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"
#include "platform/video/VideoClip.h"

#include <algorithm>
#include <string>

namespace
{
// A clip's bytes read through the game's file system.
class VFSClipSource final : public Platform::ClipSource
{
public:
    explicit VFSClipSource(std::unique_ptr<VFSFile> file) : m_file(std::move(file)) {}

    int64_t Read(void* buffer, int64_t size) override
    {
        int32_t read = 0;
        // The file takes 32-bit sizes, so a larger request is cut to INT32_MAX and answered with
        // the smaller count actually read.
        m_file->Read(buffer, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), &read);
        return read;
    }
    bool Seek(int64_t offset) override
    {
        // The range is tested before the cast, so a larger offset is refused instead of being cut
        // to a wrong position.
        return offset <= INT32_MAX && m_file->Seek(static_cast<int32_t>(offset), kSeekStart);
    }
    int64_t Tell() override { return m_file->Tell(); }
    int64_t Size() override { return m_file->Size(); }

private:
    std::unique_ptr<VFSFile> m_file;
};

// The layout a texture's pixel format is copied in; 0 for a format outside the table.
uint32_t ClipLayoutOf(int32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case PIXELFORMAT_ARGB_8888:
        return Platform::CLIP_SURFACE_ARGB32;
    case PIXELFORMAT_ARGB_4444:
        return Platform::CLIP_SURFACE_ARGB4444;
    case PIXELFORMAT_RGB_888:
        return Platform::CLIP_SURFACE_RGB24;
    case PIXELFORMAT_RGB_565:
        return Platform::CLIP_SURFACE_RGB565;
    case PIXELFORMAT_XRGB_8888:
        return Platform::CLIP_SURFACE_XRGB32;
    case PIXELFORMAT_XRGB_1555:
        return Platform::CLIP_SURFACE_RGB555;
    default:
        // DecodeFrame takes 0 as "no copy possible", so no format may be mapped to a layout of
        // value 0.
        return 0;
    }
}
} // namespace

BinkVideoCodec::BinkVideoCodec() = default;

BinkVideoCodec::~BinkVideoCodec()
{
    CloseAll();
}

bool BinkVideoCodec::InitSound(Platform::DirectSound8* device)
{
    // A second device is refused until CloseAll has reset the flag.
    if (m_started)
        return false;
    if (!device)
    {
        LogError("BinkVideoCodec: canntot init sound system\n");
        return false;
    }
    m_sound = device;
    m_started = 1;
    return true;
}

VideoHandle BinkVideoCodec::Open(const char* name)
{
    VFS* vfs = Root::GetVFS();
    std::unique_ptr<VFSFile> file = vfs && name ? vfs->OpenRead(name) : nullptr;
    if (!file)
    {
        LogError("BinkVideoCodec::Open: cannot open video file %s\n", name ? name : "");
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<Platform::VideoClip> clip =
        Platform::VideoClip::Open(std::make_unique<VFSClipSource>(std::move(file)), m_sound, reason);
    if (!clip)
    {
        LogError("BinkVideoCodec::Open: cannot open video file %s (%s)\n", name, reason.c_str());
        return nullptr;
    }
    // The vector may move its unique_ptrs when it grows, but the clips themselves stay where they
    // are, so handles given out earlier remain valid.
    m_clips.push_back(std::move(clip));
    return m_clips.back().get();
}

bool BinkVideoCodec::GetSize(VideoHandle clip, uint32_t& width, uint32_t& height) const
{
    if (!clip)
        return false;
    width = static_cast<uint32_t>(clip->GetWidth());
    height = static_cast<uint32_t>(clip->GetHeight());
    return true;
}

bool BinkVideoCodec::IsFrameDue(VideoHandle clip) const
{
    // Frames follow the clip's clock whether or not sound started, so clips end without a device.
    return clip && !clip->Wait();
}

bool BinkVideoCodec::DecodeFrame(VideoHandle clip, void* destination, uint32_t pitch, uint32_t height,
                                 int32_t pixelFormat, int32_t loop)
{
    if (!clip)
        return false;
    // Decoding comes before the format check, so an unsupported format still decodes the frame but
    // neither copies it nor steps on.
    clip->DoFrame();
    const uint32_t layout = ClipLayoutOf(pixelFormat);
    if (layout == 0)
        return false;
    clip->CopyToBuffer(destination, pitch, height, layout | Platform::CLIP_COPY_ALL);
    // The last frame has already been copied here, so false means "shown, and finished". A looping
    // clip goes on to NextFrame instead.
    if (clip->IsLastFrame() && loop == 0)
        return false;
    clip->NextFrame();
    return true;
}

bool BinkVideoCodec::Rewind(VideoHandle clip)
{
    if (clip)
        clip->Rewind();
    return true;
}

bool BinkVideoCodec::Close(VideoHandle clip)
{
    // The handle is only compared by address, never dereferenced, so one whose clip is already
    // gone can be passed and simply isn't found.
    const auto found =
        std::find_if(m_clips.begin(), m_clips.end(),
                     [clip](const std::unique_ptr<Platform::VideoClip>& open) { return open.get() == clip; });
    if (!clip || found == m_clips.end())
        return false;
    m_clips.erase(found);
    return true;
}

bool BinkVideoCodec::CloseAll()
{
    // Every clip closes even when sound never started.
    m_clips.clear();
    // Read before the reset below, since the result tells of the time before the call. InitSound
    // can be called again afterwards.
    const bool started = m_started != 0;
    m_started = 0;
    m_sound = nullptr;
    return started;
}
