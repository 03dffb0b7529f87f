#include "core/ByteBuffer.h"

#include <algorithm>
#include <cassert>
#include <limits>

ByteBuffer::ByteBuffer(int32_t growStep, int32_t shrinkSlack, bool doubling)
    : m_growStep(std::max(growStep, 1)), m_shrinkSlack(std::max(shrinkSlack, 1)), m_doubling(doubling)
{
}

ByteBuffer::~ByteBuffer() = default;

int32_t ByteBuffer::NextCapacity(int32_t capacity, int32_t needed, int32_t growStep, int32_t shrinkSlack,
                                 bool doubling)
{
    const int64_t spare = static_cast<int64_t>(capacity) - needed;
    int64_t result = capacity;
    if (spare < 0)
    {
        const int64_t excess = -spare;
        result = doubling ? static_cast<int64_t>(needed) * 2 : capacity + (excess / growStep + 1) * growStep;
    }
    else if (spare >= shrinkSlack)
    {
        result = capacity - (spare / shrinkSlack) * shrinkSlack;
    }
    // Growth near the top of the 32-bit range still yields room for what is needed.
    return static_cast<int32_t>(std::min<int64_t>(result, std::numeric_limits<int32_t>::max()));
}

void ByteBuffer::SetSize(int32_t needed)
{
    assert(needed >= 0);
    needed = std::max(needed, 0);
    m_block.Reallocate(NextCapacity(GetCapacity(), needed, m_growStep, m_shrinkSlack, m_doubling));
    m_size = needed;
}

bool ByteBuffer::SetCapacity(int32_t capacity)
{
    capacity = std::max(capacity, 0);
    if (!m_block.Reallocate(capacity))
        return false;
    m_size = std::min(m_size, capacity);
    return true;
}

void ByteBuffer::Append(const ByteBuffer& other)
{
    // Read the other size first: other may be this buffer.
    const int32_t otherSize = other.m_size;
    const int32_t oldSize = m_size;
    SetSize(oldSize + otherSize);
    MemCopy(GetData() + oldSize, other.GetData(), otherSize);
}
