// Feeds arbitrary bytes to the music manager's saved state, and saves what it took.

#include "audio/MusicManager.h"
#include "core/MemoryStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // One manager for the run, without a device or a worker: the load itself is under test.
    static MusicManager* const music = [] {
        auto* manager = new MusicManager(nullptr, 3.0f);
        manager->StopThread();
        return manager;
    }();
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    if (music->Load(in))
    {
        MemoryStream out(0);
        music->Save(out);
    }
    return 0;
}
