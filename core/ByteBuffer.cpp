#include "core/ByteBuffer.h"

#include <algorithm>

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
