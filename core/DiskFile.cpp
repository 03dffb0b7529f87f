/*
 * Implements the File interface over an integer handle of the Platform layer and keeps its own
 * position and size beside it, so Tell, Size and IsEOF need no system call. Open sets these fields
 * only after its checks have passed, Seek, Read and Write move the position along with the handle,
 * and Close puts them back to -1. While m_open is false, Seek, Flush, Close and the transfers
 * return false.
 */
#include "core/DiskFile.h"

#include "core/Cp1251.h"
#include "platform/FileSystem.h"

DiskFile::~DiskFile()
{
    Close();
}

bool DiskFile::Open(const char* name, int32_t mode)
{
    if (m_open || name == nullptr)
        return false;
    const bool read = (mode & kFileRead) != 0;
    const bool write = (mode & kFileWrite) != 0;
    if (!read && !write)
        return false;
    const Platform::FileAccess access = read && write ? Platform::FileAccess::ReadWrite
                                        : read        ? Platform::FileAccess::Read
                                                      : Platform::FileAccess::Write;
    const bool create = (mode & kFileCreate) != 0;
    // FileExists opens a second DiskFile with kFileRead alone, so the nested Open skips this
    // branch and the calls end there.
    if (create && FileExists(name))
        Platform::DeleteFile(name, Cp1251::ToLower);
    int handle = Platform::OpenFileHandle(name, Cp1251::ToLower, access, create);
    if (handle < 0 && (mode & kFileCreateOnFailure) != 0)
        handle = Platform::OpenFileHandle(name, Cp1251::ToLower, access, true);
    if (handle < 0)
        return false;
    const int64_t length = Platform::FileHandleLength(handle);
    if (length < 0 || length > kMaxFileSize)
    {
        // The handle is closed directly, since m_open is still false and Close would return before
        // reaching it.
        Platform::CloseFileHandle(handle);
        return false;
    }
    m_handle = handle;
    m_name = name;
    m_mode = mode;
    m_open = true;
    m_size = int32_t(length);
    m_position = 0;
    return true;
}

bool DiskFile::Close()
{
    if (!m_open)
        return false;
    Platform::CloseFileHandle(m_handle);
    m_handle = -1;
    m_open = false;
    m_size = -1;
    m_position = -1;
    return true;
}

bool DiskFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_open)
        return false;
    int32_t target = 0;
    if (!SeekTarget(offset, origin, target) || Platform::SeekFileHandle(m_handle, target) != target)
        return false;
    m_position = target;
    return true;
}

bool DiskFile::Read(void* buffer, int32_t count, int32_t* countRead)
{
    if (countRead != nullptr)
        *countRead = 0;
    if (!m_open || (m_mode & kFileRead) == 0 || count < 0)
        return false;
    if (count == 0)
        return true;
    const int64_t got = Platform::ReadFileHandle(m_handle, buffer, count);
    if (got < 0)
        return false;
    m_position += int32_t(got);
    if (countRead != nullptr)
        *countRead = int32_t(got);
    return true;
}

bool DiskFile::Write(const void* buffer, int32_t count, int32_t* countWritten)
{
    if (countWritten != nullptr)
        *countWritten = 0;
    // The sum is taken in 64 bits: at position 2147483000 a write of 1000 bytes gives 2147484000,
    // above the limit of 2147483647, and is refused before anything is written.
    if (!m_open || (m_mode & kFileWrite) == 0 || count < 0 || int64_t(m_position) + count > kMaxFileSize)
        return false;
    if (count == 0)
        return true;
    const int64_t put = Platform::WriteFileHandle(m_handle, buffer, count);
    if (put < 0)
        return false;
    m_position += int32_t(put);
    // Only a write past the old end grows the size: with size 100, 30 bytes written at 20 leave it
    // at 100, at 90 they make it 120.
    if (m_position > m_size)
        m_size = m_position;
    if (countWritten != nullptr)
        *countWritten = int32_t(put);
    if ((m_mode & kFileFlushEach) != 0)
        return Platform::CommitFileHandle(m_handle);
    return true;
}

bool DiskFile::Flush()
{
    return m_open && Platform::CommitFileHandle(m_handle);
}

bool FileExists(const char* name)
{
    DiskFile file;
    return file.Open(name, kFileRead);
}
