/*
 * Adapts the stream interfaces to a File that the stream owns through a unique_ptr. A null path
 * leaves m_file null, and the methods test it before use, so a stream without a file reports
 * failure or 0.
 */
#include "core/FileStream.h"

#include "core/File.h"
#include "core/VFS.h"
#include "core/VFSFile.h"

#include <algorithm>
#include <climits>

FileStreamIn::FileStreamIn(const char* path) : m_file(path != nullptr ? OpenFileForRead(path) : nullptr) {}

FileStreamIn::FileStreamIn(std::unique_ptr<File> file) : m_file(std::move(file)) {}

FileStreamIn::~FileStreamIn() = default;

bool FileStreamIn::Read(void* buffer, unsigned count)
{
    // A count above INT_MAX would turn negative in the cast to int32_t below.
    if (!m_file || count > INT_MAX)
        return false;
    return m_file->Read(buffer, static_cast<int32_t>(count), nullptr);
}

int FileStreamIn::Tell() const
{
    return m_file ? m_file->Tell() : 0;
}

int FileStreamIn::Size() const
{
    return m_file ? m_file->Size() : 0;
}

int64_t FileStreamIn::BytesLeft() const
{
    if (!m_file || m_file->Size() < 0 || m_file->Tell() < 0)
        return 0;
    // A position beyond the end counts as nothing left: size 100 and position 120 give 0, not -20.
    return std::max<int64_t>(int64_t{m_file->Size()} - m_file->Tell(), 0);
}

FileStreamOut::FileStreamOut(const char* path) : m_file(path != nullptr ? OpenFileForWrite(path) : nullptr) {}

FileStreamOut::FileStreamOut(std::unique_ptr<File> file) : m_file(std::move(file)) {}

FileStreamOut::~FileStreamOut() = default;

bool FileStreamOut::Write(const void* buffer, unsigned count)
{
    if (!m_file || count > INT_MAX)
        return false;
    return m_file->Write(buffer, static_cast<int32_t>(count), nullptr);
}
