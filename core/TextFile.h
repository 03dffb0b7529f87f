#pragma once
// A text file as a list of lines: opened for reading it holds every line of
// the file; opened for writing it collects printed lines and writes them out,
// each ended by "\r\n", when flushed or closed. A file opened by name is written
// whole each time, so it never holds a part of its lines. Size and position
// count lines.

#include "core/File.h"
#include "core/MemoryFile.h"
#include "core/String.h"

#include <memory>
#include <vector>

class TextFile final : public File
{
public:
    TextFile() = default;
    // Writes out the lines not yet written.
    ~TextFile() override;

    // Opens the named file through the virtual file system for reading with kFileRead, and
    // attaches it; false when already open or the file cannot be opened. With kFileWrite alone
    // it only takes the name: the file is replaced whole when the lines are written out.
    bool Open(const char* name, int32_t mode) override;
    // Works on an open file that the caller keeps owning; reads all its lines when it was opened
    // for reading. False when already open or the file is not open.
    bool Attach(File& file, int32_t mode);

    // Copies the line at the position and moves to the next; false when closed, not opened for
    // reading, or at the end.
    bool ReadLine(String& line);
    // Appends a printf-style line (at most 1023 characters, without its line end); with
    // kFileFlushEach writes the lines out at once. False when not open for writing or the write fails.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writes out the lines, releases the file when owned; false when it was not open or the lines
    // could not be written.
    bool Close() override;
    // Moves the line position (past the end is allowed); false when closed or it would be negative.
    bool Seek(int32_t offset, int32_t origin) override;
    // Bytes cannot be read from a text file: always false.
    bool Read(void* buffer, int32_t count, int32_t* countRead) override;
    // Bytes cannot be written to a text file: always false.
    bool Write(const void* buffer, int32_t count, int32_t* countWritten) override;
    // Writes out the lines not yet written; false when not open for writing or a write fails.
    bool Flush() override;

private:
    struct Line
    {
        String text;
        // Not yet written to the file.
        bool pending = true;
    };

    // Replaces the lines with those of the whole file; false unless it is open for reading.
    bool ReadAllLines();
    // Writes the pending lines from the start, skipping over those already written.
    bool WriteAllLines();
    // WriteAllLines, then for a file opened by name the whole file from the lines.
    bool WriteOut();

    File* m_file = nullptr;
    std::unique_ptr<File> m_ownedFile;
    // The lines of a file opened by name for writing, as they will stand in the file; else null.
    std::unique_ptr<MemoryFile> m_wholeFile;
    std::vector<Line> m_lines;
};
