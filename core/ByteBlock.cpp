/*
 * Holds the out-of-line part of the block, where construction, assignment and Resize come down to
 * Replace, which picks inline or heap storage from the old and new capacity. Going from 16 to 64
 * bytes moves to the heap, and 64 to 16 comes back inside the object.
 */
#include "core/ByteBlock.h"

char* MemFill(void* destination, uint8_t value, int32_t count)
{
    char* to = static_cast<char*>(destination);
    for (int32_t i = 0; i < count; ++i)
        to[i] = static_cast<char>(value);
    return to + (count > 0 ? count : 0);
}

ByteBlock::ByteBlock(int32_t capacity)
{
    Replace(capacity, 0);
}

ByteBlock::ByteBlock(const ByteBlock& other)
{
    Replace(other.m_capacity, 0);
    MemCopy(GetData(), other.GetData(), m_capacity);
}

ByteBlock& ByteBlock::operator=(const ByteBlock& other)
{
    if (this != &other)
    {
        Resize(other.m_capacity);
        MemCopy(GetData(), other.GetData(), m_capacity);
    }
    return *this;
}

void ByteBlock::Replace(int32_t capacity, int32_t keep)
{
    capacity = capacity > 0 ? capacity : 0;
    char* const oldHeap = m_capacity > kInlineCapacity ? m_heap : nullptr;
    if (capacity > kInlineCapacity)
    {
        char* heap = new char[static_cast<size_t>(capacity)];
        // GetData still finds the old bytes because m_capacity changes last. m_heap is set only
        // after this copy, since it shares its memory with m_inline.
        MemCopy(heap, GetData(), keep);
        m_heap = heap;
    }
    else if (oldHeap != nullptr)
    {
        // The bytes move into the object, over the place of the pointer kept above.
        MemCopy(m_inline, oldHeap, keep);
    }
    // Between two inline capacities the bytes stay where they are.
    delete[] oldHeap;
    m_capacity = capacity;
}

bool ByteBlock::Resize(int32_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (capacity == m_capacity)
        return false;
    Replace(capacity, 0);
    return true;
}
