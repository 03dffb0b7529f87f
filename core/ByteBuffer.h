#pragma once
// A growable run of bytes over a ByteBlock. Every size change goes through one
// capacity rule: grow by whole steps (or double), shrink only by whole multiples
// of the slack, so texts built piecewise rarely reallocate.

#include "core/ByteBlock.h"

#include <cstdint>

class ByteBuffer
{
public:
    static constexpr int32_t kDefaultGrowStep = 32;
    static constexpr int32_t kDefaultShrinkSlack = 128;

    // An empty buffer (size 0, no block) with the given growth settings; steps below 1 become 1.
    explicit ByteBuffer(int32_t growStep = kDefaultGrowStep, int32_t shrinkSlack = kDefaultShrinkSlack,
                        bool doubling = false);
    virtual ~ByteBuffer();

    // Sets the size to needed bytes, reallocating by the capacity rule; the first bytes are kept.
    void SetSize(int32_t needed);
    // Reallocates the block to exactly capacity bytes keeping the first bytes (the size is cut to fit);
    // false and no change when the capacity is already that.
    bool SetCapacity(int32_t capacity);
    // Appends the other buffer's bytes behind this one's.
    void Append(const ByteBuffer& other);

    // The capacity the rule gives for needed bytes, starting from capacity.
    static int32_t NextCapacity(int32_t capacity, int32_t needed, int32_t growStep, int32_t shrinkSlack,
                                bool doubling);

    // The number of bytes in use.
    int32_t GetSize() const { return m_size; }
    // The number of bytes allocated.
    int32_t GetCapacity() const { return m_block.GetCapacity(); }
    // The bytes, or null while nothing is allocated.
    char* GetData() { return m_block.GetData(); }
    const char* GetData() const { return m_block.GetData(); }

private:
    int32_t m_size = 0;
    int32_t m_growStep;
    int32_t m_shrinkSlack;
    ByteBlock m_block;
    bool m_doubling;
};
