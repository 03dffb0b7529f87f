// Loads arbitrary bytes as a pilot's saved command queue, saves what was
// loaded and loads that again: whatever the first load kept must come back
// whole and save to the same bytes.

#include "ai/CommandQueue.h"
#include "fuzz/StreamContents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> SaveQueue(CommandQueue& queue)
{
    MemoryStream stream(0);
    queue.SaveState(stream);
    return StreamContents(stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream input(0);
    input.Write(data, static_cast<unsigned>(size));
    CommandQueue queue;
    queue.LoadState(input);

    const std::vector<uint8_t> saved = SaveQueue(queue);
    MemoryStream again(0);
    again.Write(saved.data(), static_cast<unsigned>(saved.size()));
    CommandQueue reloaded;
    if (!reloaded.LoadState(again) || reloaded.GetCount() != queue.GetCount() || SaveQueue(reloaded) != saved)
        std::abort();
    return 0;
}
