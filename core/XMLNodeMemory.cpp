/*
 * Each request moves a pointer through the current block, and all memory is given up at once in
 * Release. When a block runs out, the next comes from a list shared by all threads under a lock,
 * or from the heap when that list is empty. The object's own pointer and sizes have no lock, so
 * two threads must not use one object at once.
 */
#include "core/XMLNodeMemory.h"

#include <mutex>

namespace XML
{
namespace
{
// The given-back blocks, shared by the documents of every thread.
std::mutex g_keptLock;
std::vector<std::unique_ptr<std::byte[]>>& KeptBlocks()
{
    static auto* kept = new std::vector<std::unique_ptr<std::byte[]>>; // used until the program ends
    return *kept;
}
} // namespace

XMLNodeMemory::Block XMLNodeMemory::TakeBlock()
{
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        std::vector<Block>& kept = KeptBlocks();
        if (!kept.empty())
        {
            Block block = std::move(kept.back());
            kept.pop_back();
            return block;
        }
    }
    // The lock is already released here, so a heap allocation holds up no other thread.
    return std::make_unique_for_overwrite<std::byte[]>(kBlockSize);
}

void XMLNodeMemory::Release()
{
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        std::vector<Block>& kept = KeptBlocks();
        for (Block& block : m_blocks)
        {
            // Blocks past the limit stay in m_blocks and are freed by the clear below.
            if (kept.size() >= kKeptBlocks)
                break;
            kept.push_back(std::move(block));
        }
    }
    m_blocks.clear();
    m_ownBlocks.clear();
    m_free = nullptr;
    m_freeSize = 0;
}

void* XMLNodeMemory::do_allocate(size_t bytes, size_t alignment)
{
    void* place = m_free;
    // On failure std::align changes neither argument; on success it takes only the padding off
    // m_freeSize. With 100 bytes free, 4 of padding and a request of 16, 80 remain.
    if (std::align(alignment, bytes, place, m_freeSize) == nullptr)
    {
        // A request too large for a block gets memory of its own; the current block stays open.
        if (bytes + alignment > kBlockSize / 4)
        {
            size_t size = bytes + alignment;
            void* own = m_ownBlocks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
            return std::align(alignment, bytes, own, size);
        }
        m_free = m_blocks.emplace_back(TakeBlock()).get();
        m_freeSize = kBlockSize;
        place = m_free;
        std::align(alignment, bytes, place, m_freeSize);
    }
    m_free = static_cast<std::byte*>(place) + bytes;
    m_freeSize -= bytes;
    return place;
}
} // namespace XML
