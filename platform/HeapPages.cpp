#include "platform/HeapPages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Platform
{
void UseHugePagesForHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr size_t kHeapStep = size_t{1} << 30;
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // Untouched address space costs nothing; the step only decides how far one advice reaches.
    mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
    // Blocks below the mmap threshold until the heap takes that step; a heap that cannot grow by
    // brk never moves its break, hence the bound.
    constexpr int kMaxBlocks = 64;
    void* blocks[kMaxBlocks] = {};
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    int count = 0;
    while (count < kMaxBlocks && reinterpret_cast<uintptr_t>(sbrk(0)) == before)
        blocks[count++] = std::malloc(64 * 1024);
    for (int i = 0; i < count; ++i)
        std::free(blocks[i]);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after > start)
        madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
#endif
}
} // namespace Platform
