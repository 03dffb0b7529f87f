#pragma once
// The memory a document's parsed nodes are made in: blocks of 64 kB taken as they
// fill and given back together. Nodes are never freed one by one, so making one is
// a pointer bump. Given-back blocks are kept for the next document, up to
// kKeptBlocks for the whole program: documents are read one after another, and
// memory the heap hands back to the system costs a page fault per page when it is
// touched again.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace XML
{
class XMLNodeMemory final : public std::pmr::memory_resource
{
public:
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr size_t kKeptBlocks = 256;

    XMLNodeMemory() = default;
    ~XMLNodeMemory() override { Release(); }
    XMLNodeMemory(const XMLNodeMemory&) = delete;
    XMLNodeMemory& operator=(const XMLNodeMemory&) = delete;

    // Gives every block back; whatever was made in them must be gone.
    void Release();

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    // Nothing: the memory goes back with its block.
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }

    using Block = std::unique_ptr<std::byte[]>;

    // A block of kBlockSize bytes, a kept one when there is one.
    static Block TakeBlock();

    std::vector<Block> m_blocks;    // of kBlockSize bytes
    std::vector<Block> m_ownBlocks; // of requests too large for a block
    std::byte* m_free = nullptr;    // the unused end of the last block
    size_t m_freeSize = 0;
};
} // namespace XML
