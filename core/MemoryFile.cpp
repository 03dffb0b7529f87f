/*
 * Serves the file interface from a block of memory, which is either owned by the object or
 * borrowed from a caller or another memory file. Each way of opening sets the data pointer first
 * and then passes through one function that sets size, mode and position. Reads and writes move a
 * shared position, and a write past the end may replace the block with a larger owned one. Closing
 * frees only the owned block and allows the object to be opened again.
 */
#include "core/MemoryFile.h"

#include "core/VFS.h"

#include <algorithm>
#include <cstring>

namespace
{
// A write past the end grows the file by at least this much.
constexpr int64_t kMinGrowth = 512;
} // namespace

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Open(const char* name, int32_t mode)
{
    if (m_open || name == nullptr)
        return false;
    const std::unique_ptr<VFSFile> source = OpenFileForRead(name);
    if (source == nullptr || !OpenView(*source, 0, source->Size(), mode))
        return false;
    m_name = name;
    return true;
}

bool MemoryFile::OpenView(File& source, int32_t offset, int32_t size, int32_t mode)
{
    if (m_open || !source.IsOpen() || offset < 0 || size < 0)
        return false;
    const int32_t sourceSize = source.Size();
    if (sourceSize < 0 || offset > sourceSize)
        return false;
    // A view reaching past the source's end is shortened: offset 90 and size 50 in a 100-byte
    // source give 10 bytes.
    size = std::min(size, sourceSize - offset);

    // A borrowed view keeps a bare pointer, so the source must neither close nor reallocate its
    // block while the view is used. For any other kind of source the in-place flag still leads to
    // a copy.
    if (source.GetKind() == kKindMemory && (mode & kFileInPlace) != 0)
    {
        m_data = static_cast<MemoryFile&>(source).m_data + offset;
        Opened(mode, size);
        return true;
    }

    auto buffer = std::make_unique<uint8_t[]>(size_t(size));
    const int32_t sourcePosition = source.Tell();
    int32_t got = 0;
    const bool read = source.Seek(offset, kSeekStart) && source.Read(buffer.get(), size, &got) && got == size;
    // The source gets its old position back even after a failed read, and no member has changed
    // yet if either step fails.
    const bool restored = source.Seek(sourcePosition, kSeekStart);
    if (!read || !restored)
        return false;
    m_ownedData = std::move(buffer);
    m_data = m_ownedData.get();
    m_capacity = size;
    Opened(mode, size);
    return true;
}

bool MemoryFile::OpenFile(File& source, int32_t mode)
{
    return OpenView(source, 0, source.Size(), mode);
}

bool MemoryFile::OpenBuffer(void* data, int32_t size, int32_t mode)
{
    if (m_open || size < 0 || (data == nullptr && size > 0))
        return false;
    if ((mode & kFileInPlace) != 0)
    {
        m_data = static_cast<uint8_t*>(data);
    }
    else
    {
        m_ownedData = std::make_unique<uint8_t[]>(size_t(size));
        if (size > 0)
            std::memcpy(m_ownedData.get(), data, size_t(size));
        m_data = m_ownedData.get();
        m_capacity = size;
    }
    Opened(mode, size);
    return true;
}

bool MemoryFile::Create(int32_t size, int32_t mode)
{
    if (m_open || size < 0)
        return false;
    // make_unique zeroes the block, so the new file has its full size at once and reads as zeros.
    m_ownedData = std::make_unique<uint8_t[]>(size_t(size));
    m_data = m_ownedData.get();
    m_capacity = size;
    Opened(mode, size);
    return true;
}

void MemoryFile::Opened(int32_t mode, int32_t size)
{
    m_open = true;
    m_mode = mode;
    m_size = size;
    m_position = 0;
}

bool MemoryFile::Close()
{
    if (!m_open)
        return false;
    // Memory this file only looks at belongs to someone else and is never freed here.
    m_ownedData.reset();
    m_data = nullptr;
    m_capacity = 0;
    m_open = false;
    m_size = -1;
    m_position = -1;
    return true;
}

bool MemoryFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_open)
        return false;
    int32_t target = 0;
    if (!SeekTarget(offset, origin, target))
        return false;
    m_position = target;
    return true;
}

bool MemoryFile::Read(void* buffer, int32_t count, int32_t* countRead)
{
    if (countRead != nullptr)
        *countRead = 0;
    // All or nothing: asking for 10 bytes with 4 left copies none and leaves the position alone.
    // The 64-bit sum cannot overflow.
    if (!m_open || count < 0 || int64_t(m_position) + count > m_size)
        return false;
    if (count > 0)
        std::memcpy(buffer, m_data + m_position, size_t(count));
    m_position += count;
    if (countRead != nullptr)
        *countRead = count;
    return true;
}

bool MemoryFile::Write(const void* buffer, int32_t count, int32_t* countWritten)
{
    if (countWritten != nullptr)
        *countWritten = 0;
    if (!m_open || count < 0)
        return false;
    const int64_t end = int64_t(m_position) + count;
    if (end > kMaxFileSize)
        return false;
    // Writing 10 bytes at the end of a 100-byte file makes the size 612, while the position stops
    // at 110.
    if (end > m_size)
    {
        // The size grows by what is needed, but by at least kMinGrowth bytes; the capacity
        // behind it doubles so that many small writes do not copy the content every time.
        const int64_t newSize = std::min(m_size + std::max(end - m_size, kMinGrowth), kMaxFileSize);
        // Borrowed memory cannot grow, so it is first copied into an owned block; later writes no
        // longer reach the lender's memory.
        if (m_ownedData == nullptr || newSize > m_capacity)
            Reallocate(std::min(std::max(newSize, m_capacity * 2), kMaxFileSize));
        m_size = int32_t(newSize);
    }
    if (count > 0)
        std::memcpy(m_data + m_position, buffer, size_t(count));
    m_position += count;
    if (countWritten != nullptr)
        *countWritten = count;
    return true;
}

bool MemoryFile::Flush()
{
    return m_open;
}

void MemoryFile::Reallocate(int64_t capacity)
{
    // The old content is copied before the move below frees the old block, and m_size must still
    // hold the old size here.
    auto buffer = std::make_unique<uint8_t[]>(size_t(capacity));
    if (m_size > 0)
        std::memcpy(buffer.get(), m_data, size_t(m_size));
    m_ownedData = std::move(buffer);
    m_data = m_ownedData.get();
    m_capacity = capacity;
}
