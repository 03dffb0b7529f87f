#pragma once
// A growable run of bytes over a ByteBlock. Every size change goes through one
// capacity rule: grow by whole steps (or double), shrink only by whole multiples
// of the slack, so texts built piecewise rarely reallocate.

#include "core/ByteBlock.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>

class ByteBuffer
{
public:
    static constexpr int32_t kDefaultGrowStep = 32;
    static constexpr int32_t kDefaultShrinkSlack = 128;

    // An empty buffer (size 0, no block) with the given growth settings; steps below 1 become 1.
    explicit ByteBuffer(int32_t growStep = kDefaultGrowStep, int32_t shrinkSlack = kDefaultShrinkSlack,
                        bool doubling = false)
        : m_growStep(std::max(growStep, 1)), m_shrinkSlack(std::max(shrinkSlack, 1)), m_doubling(doubling)
    {
    }
    virtual ~ByteBuffer() = default;

    // Sets the size to needed bytes, reallocating by the capacity rule; the first bytes are kept.
    // Inline, since every String operation starts with it.
    void SetSize(int32_t needed)
    {
        assert(needed >= 0);
        needed = needed > 0 ? needed : 0;
        m_block.Reallocate(NextCapacity(GetCapacity(), needed, m_growStep, m_shrinkSlack, m_doubling));
        m_size = needed;
    }
    // Reallocates the block to exactly capacity bytes keeping the first bytes (the size is cut to fit);
    // false and no change when the capacity is already that.
    bool SetCapacity(int32_t capacity);
    // Appends the other buffer's bytes behind this one's.
    void Append(const ByteBuffer& other);

    // The capacity the rule gives for needed bytes, starting from capacity.
    static int32_t NextCapacity(int32_t capacity, int32_t needed, int32_t growStep, int32_t shrinkSlack,
                                bool doubling)
    {
        const int64_t spare = static_cast<int64_t>(capacity) - needed;
        int64_t result = capacity;
        if (spare < 0)
        {
            const int64_t excess = -spare;
            // Most growth is by one step; the division is only needed beyond it.
            const int64_t steps = excess < growStep ? 1 : excess / growStep + 1;
            result = doubling ? static_cast<int64_t>(needed) * 2 : capacity + steps * growStep;
        }
        else if (spare >= shrinkSlack)
        {
            result = capacity - (spare / shrinkSlack) * shrinkSlack;
        }
        // Growth near the top of the 32-bit range still yields room for what is needed.
        return static_cast<int32_t>(std::min<int64_t>(result, std::numeric_limits<int32_t>::max()));
    }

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
    bool m_doubling;
    ByteBlock m_block;
};
