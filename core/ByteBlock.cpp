#include "core/ByteBlock.h"

namespace
{
std::unique_ptr<char[]> Allocate(int32_t capacity)
{
    return capacity > 0 ? std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity)) : nullptr;
}
} // namespace

char* MemCopy(void* destination, const void* source, int32_t count)
{
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[i];
    return to + (count > 0 ? count : 0);
}

char* MemFill(void* destination, uint8_t value, int32_t count)
{
    char* to = static_cast<char*>(destination);
    for (int32_t i = 0; i < count; ++i)
        to[i] = static_cast<char>(value);
    return to + (count > 0 ? count : 0);
}

ByteBlock::ByteBlock(int32_t capacity) : m_capacity(capacity > 0 ? capacity : 0), m_data(Allocate(capacity))
{
}

ByteBlock::ByteBlock(const ByteBlock& other)
    : m_capacity(other.m_capacity), m_data(Allocate(other.m_capacity))
{
    MemCopy(m_data.get(), other.m_data.get(), m_capacity);
}

ByteBlock& ByteBlock::operator=(const ByteBlock& other)
{
    if (this != &other)
    {
        Resize(other.m_capacity);
        MemCopy(m_data.get(), other.m_data.get(), m_capacity);
    }
    return *this;
}

ByteBlock::~ByteBlock() = default;

bool ByteBlock::Reallocate(int32_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (capacity == m_capacity)
        return false;
    std::unique_ptr<char[]> data = Allocate(capacity);
    MemCopy(data.get(), m_data.get(), capacity < m_capacity ? capacity : m_capacity);
    m_data = std::move(data);
    m_capacity = capacity;
    return true;
}

bool ByteBlock::Resize(int32_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (capacity == m_capacity)
        return false;
    m_data = Allocate(capacity);
    m_capacity = capacity;
    return true;
}
