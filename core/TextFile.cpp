/*
 * Keeps the text as a list of lines in memory, so reading and printing work on the list, not on
 * the underlying file. Open picks that file, an existing one for reading or a memory file for
 * writing, and hands it to Attach, which resets the state and loads any lines. Printf queues
 * pending lines. WriteOut, reached from Flush, Close and kFileFlushEach, puts them into the file
 * and, for a name opened for writing, then stores the memory copy whole.
 */
#include "core/TextFile.h"

#include "core/VFS.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Longest printed line plus its terminator.
constexpr size_t kLineBufferSize = 1024;
constexpr char kLineEnd[] = "\r\n";
constexpr int32_t kLineEndLength = 2;
} // namespace

TextFile::~TextFile()
{
    Close();
}

bool TextFile::Open(const char* name, int32_t mode)
{
    if (m_open || name == nullptr)
        return false;
    if ((mode & kFileRead) != 0)
    {
        std::unique_ptr<VFSFile> file = OpenFileForRead(name);
        if (file == nullptr || !Attach(*file, mode))
            return false;
        // Ownership is taken after Attach succeeds; a failed Attach leaves m_file unset, so the
        // local pointer can destroy the file.
        m_ownedFile = std::move(file);
    }
    else
    {
        auto lines = std::make_unique<MemoryFile>();
        if ((mode & kFileWrite) == 0 || !lines->Create(0, kFileWrite) || !Attach(*lines, mode))
            return false;
        m_wholeFile = std::move(lines);
    }
    m_name = name;
    return true;
}

bool TextFile::Attach(File& file, int32_t mode)
{
    if (m_open || !file.IsOpen())
        return false;
    m_file = &file;
    m_open = true;
    m_mode = mode;
    m_size = 0;
    m_position = 0;
    ReadAllLines();
    return true;
}

bool TextFile::ReadAllLines()
{
    // Tests the mode of the underlying file, not m_mode. For one opened for writing alone this
    // returns false, which Attach ignores, and the list stays empty.
    if (!m_open || (m_file->GetMode() & kFileRead) == 0)
        return false;
    const int32_t size = m_file->Size();
    if (size < 0 || !m_file->Seek(0, kSeekStart))
        return false;
    std::vector<char> text(size_t(size) + 1);
    int32_t got = 0;
    if (!m_file->Read(text.data(), size, &got))
        return false;
    // Ends the text at the bytes really read, so a short read leaves no stray characters.
    text[size_t(got)] = '\0';

    m_lines.clear();
    m_position = 0;
    // The text ends at its first NUL; a final line end gives no empty last line.
    const char* cursor = text.data();
    while (*cursor != '\0')
    {
        const char* end = std::strchr(cursor, '\n');
        const char* next = end != nullptr ? end + 1 : cursor + std::strlen(cursor);
        if (end == nullptr)
            end = next;
        // The first test keeps an empty line from looking at the byte before it. "a\r\n\nb" gives
        // "a", "" and "b".
        if (end > cursor && end[-1] == '\r')
            --end;
        Line line;
        line.text.Resize(int32_t(end - cursor));
        if (end > cursor)
            std::memcpy(line.text.CharPtrAt(0), cursor, size_t(end - cursor));
        m_lines.push_back(std::move(line));
        cursor = next;
    }
    m_size = int32_t(m_lines.size());
    return true;
}

bool TextFile::WriteAllLines()
{
    if (!m_open || (m_file->GetMode() & kFileWrite) == 0)
        return false;
    if (!m_file->Seek(0, kSeekStart))
        return false;
    for (Line& line : m_lines)
    {
        const int32_t length = line.text.GetLength();
        if (!line.pending)
        {
            // Each write-out starts at the beginning, so a line already written is stepped over: 5
            // characters plus the line end make 7 bytes.
            if (!m_file->Seek(length + kLineEndLength, kSeekCurrent))
                return false;
            continue;
        }
        int32_t done = 0;
        if (!m_file->Write(line.text.c_str(), length, &done) || done != length ||
            !m_file->Write(kLineEnd, kLineEndLength, &done) || done != kLineEndLength)
            return false;
        // Cleared after both the text and its line end are written, so after a failure the next
        // attempt resumes with this line.
        line.pending = false;
    }
    return true;
}

bool TextFile::WriteOut()
{
    if (!WriteAllLines())
        return false;
    // The walk over the lines leaves the memory file's position behind the last one, so Tell gives
    // the byte count to store.
    return m_wholeFile == nullptr ||
           WriteWholeFile(m_name.c_str(), m_wholeFile->GetData(), size_t(m_wholeFile->Tell()));
}

bool TextFile::ReadLine(String& line)
{
    if (!m_open || (m_mode & kFileRead) == 0 || m_position >= m_size)
        return false;
    line = m_lines[size_t(m_position)].text;
    ++m_position;
    return true;
}

bool TextFile::Printf(const char* format, ...)
{
    if (!m_open || (m_mode & kFileWrite) == 0)
        return false;
    char buffer[kLineBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    m_lines.push_back({String(buffer), true});
    ++m_position;
    ++m_size;
    if ((m_mode & kFileFlushEach) != 0)
        return WriteOut();
    return true;
}

bool TextFile::Close()
{
    if (!m_open)
        return false;
    // Must come before the resets, since writing needs the files they release. The result is kept
    // so that closing completes even when writing fails.
    const bool written = (m_mode & kFileWrite) == 0 || WriteOut();
    m_ownedFile.reset();
    m_wholeFile.reset();
    m_file = nullptr;
    m_lines.clear();
    m_open = false;
    m_size = -1;
    m_position = -1;
    return written;
}

bool TextFile::Seek(int32_t offset, int32_t origin)
{
    int32_t target = 0;
    if (!m_open || !SeekTarget(offset, origin, target))
        return false;
    m_position = target;
    return true;
}

bool TextFile::Read(void*, int32_t, int32_t*)
{
    return false;
}

bool TextFile::Write(const void*, int32_t, int32_t*)
{
    return false;
}

bool TextFile::Flush()
{
    return WriteOut();
}
