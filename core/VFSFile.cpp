/*
 * Carries out the File operations on one PhysicsFS handle. The handle comes in already open
 * through the constructor, and m_open guards every use of it: once Close has cleared both, the
 * other calls answer false or -1 without reaching the library. Seek turns its three origins into
 * one absolute position before it moves.
 */
#include "core/VFSFile.h"

#include <physfs.h>

VFSFile::VFSFile(const char* name, PHYSFS_File* handle, int32_t mode) : m_handle(handle)
{
    m_name = name;
    m_open = handle != nullptr;
    m_mode = mode;
}

VFSFile::~VFSFile()
{
    Close();
}

bool VFSFile::Open(const char*, int32_t)
{
    return false;
}

bool VFSFile::Close()
{
    if (!m_open || !m_handle)
        return false;
    const bool closed = PHYSFS_close(m_handle) != 0;
    // Cleared even when the library reports a failure, so the destructor after an explicit Close
    // does not close the handle twice.
    m_handle = nullptr;
    m_open = false;
    return closed;
}

bool VFSFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_open)
        return false;
    int64_t position = -1;
    switch (origin)
    {
    case kSeekStart:
        position = offset;
        break;
    case kSeekCurrent:
    {
        const int64_t current = PHYSFS_tell(m_handle);
        if (current == -1)
            return false;
        position = current + offset;
        break;
    }
    case kSeekEnd:
    {
        const int64_t length = PHYSFS_fileLength(m_handle);
        if (length == -1)
            return false;
        // The offset counts backwards here: in a file of 100 bytes, offset 10 leads to 90 and
        // offset 120 to -20, which is refused below.
        position = length - offset;
        break;
    }
    default:
        return false;
    }
    if (position < 0)
        return false;
    return PHYSFS_seek(m_handle, static_cast<PHYSFS_uint64>(position)) != 0;
}

bool VFSFile::Read(void* buffer, int32_t count, int32_t* countRead)
{
    if (!m_open || count < 0)
        return false;
    const PHYSFS_sint64 read = PHYSFS_readBytes(m_handle, buffer, static_cast<PHYSFS_uint64>(count));
    if (read == -1)
        return false;
    // Set before the verdict, so a short read at the end, such as 30 of 100 bytes, returns false
    // yet still tells how many arrived.
    if (countRead)
        *countRead = static_cast<int32_t>(read);
    return read == count;
}

bool VFSFile::Write(const void* buffer, int32_t count, int32_t* countWritten)
{
    if (!m_open || count < 0)
        return false;
    const PHYSFS_sint64 written = PHYSFS_writeBytes(m_handle, buffer, static_cast<PHYSFS_uint64>(count));
    if (written == -1)
        return false;
    if (countWritten)
        *countWritten = static_cast<int32_t>(written);
    return written == count;
}

bool VFSFile::IsAtStart() const
{
    return m_open && Tell() == 0;
}

bool VFSFile::IsEOF() const
{
    return m_open && Tell() == Size();
}

// The users of File take the low 32 bits of the library's 64-bit sizes and positions.
int32_t VFSFile::Size() const
{
    return m_open ? static_cast<int32_t>(PHYSFS_fileLength(m_handle)) : -1;
}

int32_t VFSFile::Tell() const
{
    return m_open ? static_cast<int32_t>(PHYSFS_tell(m_handle)) : -1;
}

bool VFSFile::Flush()
{
    return m_open && PHYSFS_flush(m_handle) != 0;
}
