#include "core/MemoryStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

MemoryStream::MemoryStream(int initialLength) : m_buffer(static_cast<size_t>(std::max(initialLength, 0))) {}

bool MemoryStream::Read(void* buffer, unsigned count)
{
    if (count > static_cast<unsigned>(Size()))
        return false;
    if (count > 0)
        std::memcpy(buffer, m_buffer.data() + m_readPos, count);
    m_readPos += static_cast<int>(count);
    return true;
}

int MemoryStream::Tell() const
{
    return m_readPos;
}

int MemoryStream::Size() const
{
    return m_writePos - m_readPos;
}

int64_t MemoryStream::BytesLeft() const
{
    return Size();
}

bool MemoryStream::Write(const void* buffer, unsigned count)
{
    if (m_buffer.size() - m_writePos < count)
    {
        // Reading frees the front: reuse it before growing, so a stream used
        // alternately for writing and reading stays small.
        if (m_readPos != 0)
        {
            std::memmove(m_buffer.data(), m_buffer.data() + m_readPos, static_cast<size_t>(Size()));
            m_writePos -= m_readPos;
            m_readPos = 0;
        }
        if (count > static_cast<unsigned>(INT_MAX - m_writePos))
            return false;
        const size_t needed = static_cast<size_t>(m_writePos) + count;
        if (m_buffer.size() < needed)
        {
            // Blocks are assembled a few bytes at a time: reserve geometrically, so
            // building a large block does not copy it over and over.
            if (m_buffer.capacity() < needed)
                m_buffer.reserve(std::max(needed, m_buffer.capacity() * 2));
            m_buffer.resize(needed);
        }
    }
    if (count > 0)
        std::memcpy(m_buffer.data() + m_writePos, buffer, count);
    m_writePos += static_cast<int>(count);
    return true;
}

bool MemoryStream::SaveTo(StreamOut& out) const
{
    const uint32_t count = static_cast<uint32_t>(Size());
    if (!out.WriteUInt32(count))
        return false;
    return count == 0 || out.Write(m_buffer.data() + m_readPos, count);
}

bool MemoryStream::LoadFrom(StreamIn& in)
{
    m_readPos = 0;
    m_writePos = 0;
    uint32_t count = 0;
    if (!in.ReadUInt32(count))
        return false;
    // A corrupted count must not turn into a huge allocation.
    if (count > static_cast<uint64_t>(std::max<int64_t>(in.BytesLeft(), 0)) || count > INT_MAX)
        return false;
    m_buffer.assign(count, 0);
    if (count > 0 && !in.Read(m_buffer.data(), count))
        return false;
    m_writePos = static_cast<int>(count);
    return true;
}
