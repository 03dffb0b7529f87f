/*
 * Checks TextFile, which presents another file as a list of lines, over memory files, disk files
 * and files opened by name. For reading, the text is split into lines, and Size, Seek and Tell
 * count lines instead of bytes. For writing, Printf adds lines that reach the underlying file on
 * Flush, on Close, in the destructor, or at once with kFileFlushEach. An attached file stays open
 * when the TextFile goes, so tests can inspect it afterwards. The last tests also cover MemoryFile
 * filled from a named file.
 */
#include "core/TextFile.h"
#include "core/DiskFile.h"
#include "core/MemoryFile.h"
#include "core/MountedFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Reads from the current line to the end, so the TextFile is at its end afterwards.
std::vector<std::string> ReadLines(TextFile& text)
{
    std::vector<std::string> lines;
    String line;
    while (text.ReadLine(line))
        lines.emplace_back(line.c_str());
    return lines;
}

TEST(TextFile, SplitsTextIntoLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A line ends at LF, and a CR directly before it or at the end of the text is dropped. A final
    // line end adds no empty line, while a last line without one still counts. The NUL case passes
    // its length of 8, since a plain literal would be cut at the NUL before reaching the file.
    const Case cases[] = {
        {"CRLF with a final line end", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"CRLF without a final line end", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"empty lines are kept", "\n\r\nx\n", {"", "", "x"}},
        {"a lone CR at the end", "x\r", {"x"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"the text ends at a NUL", std::string("a\nb\0c\nd\n", 8), {"a", "b"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases are const and OpenBuffer is given a writable pointer, so the test uses a local
        // copy. It is declared before memory and text and therefore outlives both.
        std::string bytes = c.text;
        MemoryFile memory;
        ASSERT_TRUE(memory.OpenBuffer(bytes.data(), int32_t(bytes.size()), kFileRead));
        TextFile text;
        ASSERT_TRUE(text.Attach(memory, kFileRead));
        EXPECT_EQ(text.Size(), int32_t(c.lines.size()));
        // An empty file has no first line, so nothing is demanded of IsAtStart there.
        EXPECT_TRUE(text.IsAtStart() || c.lines.empty());
        EXPECT_EQ(ReadLines(text), c.lines);
        EXPECT_TRUE(text.IsEOF());
    }
}

TEST(TextFile, ReadsLinesByPositionAndRefusesBytes)
{
    std::string bytes = "one\ntwo\nthree\n";
    MemoryFile memory;
    ASSERT_TRUE(memory.OpenBuffer(bytes.data(), int32_t(bytes.size()), kFileRead));
    TextFile text;
    EXPECT_FALSE(text.Attach(*std::make_unique<MemoryFile>(), kFileRead)) << "a closed file";
    ASSERT_TRUE(text.Attach(memory, kFileRead));
    EXPECT_FALSE(text.Attach(memory, kFileRead)) << "already open";

    String line;
    ASSERT_TRUE(text.Seek(-1, kSeekEnd));
    ASSERT_TRUE(text.ReadLine(line));
    EXPECT_STREQ(line.c_str(), "three");
    EXPECT_FALSE(text.ReadLine(line));
    // Four back from 3 would be -1. The seek is refused and the position stays at 3.
    EXPECT_FALSE(text.Seek(-4, kSeekCurrent));
    EXPECT_EQ(text.Tell(), 3);
    ASSERT_TRUE(text.Seek(1, kSeekStart));
    ASSERT_TRUE(text.ReadLine(line));
    EXPECT_STREQ(line.c_str(), "two");

    char byte = 0;
    // Byte access has no meaning on a list of lines, so both calls fail even though the file is
    // open.
    EXPECT_FALSE(text.Read(&byte, 1, nullptr));
    EXPECT_FALSE(text.Write(&byte, 1, nullptr));
    EXPECT_FALSE(text.Printf("x")) << "not opened for writing";
    EXPECT_EQ(text.Size(), 3);
    EXPECT_TRUE(text.Close());
    // The second Close has nothing to close and reports that.
    EXPECT_FALSE(text.Close());
    EXPECT_FALSE(text.ReadLine(line));
    EXPECT_TRUE(memory.IsOpen()) << "an attached file stays the caller's";
}

TEST(TextFile, PrintedLinesReachTheFileOnFlushAndClose)
{
    TempFolder folder;
    const std::string path = folder / "out.txt";
    DiskFile disk;
    ASSERT_TRUE(disk.Open(path.c_str(), kFileWrite | kFileCreate));
    {
        // The inner scope ends the TextFile before the disk file, so its destructor can still
        // write the last line.
        TextFile text;
        ASSERT_TRUE(text.Attach(disk, kFileWrite));
        EXPECT_TRUE(text.Printf("one %d", 1));
        EXPECT_TRUE(text.Printf("%s", "two"));
        // Size and Tell count printed lines at once, before a flush has written them.
        EXPECT_EQ(text.Size(), 2);
        EXPECT_EQ(text.Tell(), 2);
        EXPECT_EQ(folder.ReadFile("out.txt"), "") << "nothing written before a flush";
        EXPECT_TRUE(text.Flush());
        EXPECT_EQ(folder.ReadFile("out.txt"), "one 1\r\ntwo\r\n");

        // Lines already written are skipped, not written again.
        {
            std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
            // This changes "one 1" to "ONE 1" behind the TextFile's back. Had the next flush
            // written the first line again, the lower case would be back in the final comparison.
            patch << "ONE";
        }
        EXPECT_TRUE(text.Printf("three"));
        // The destructor writes what is left.
    }
    EXPECT_EQ(folder.ReadFile("out.txt"), "ONE 1\r\ntwo\r\nthree\r\n");
    EXPECT_TRUE(disk.IsOpen());
}

TEST(TextFile, FlushEachWritesEveryLineAtOnceAndLinesAreCut)
{
    MemoryFile memory;
    ASSERT_TRUE(memory.Create(0, kFileRead | kFileWrite));
    TextFile text;
    ASSERT_TRUE(text.Attach(memory, kFileWrite | kFileFlushEach));
    EXPECT_TRUE(text.Printf("a"));
    // The line is in memory without a Flush call because of kFileFlushEach.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.GetData()), 3), "a\r\n");
    const std::string longLine(2000, 'x');
    EXPECT_TRUE(text.Printf("%s", longLine.c_str()));
    // The position is the sum of "a" with its line end, 3 bytes, the cut line of 1023, and its own
    // line end of 2.
    EXPECT_EQ(memory.Tell(), 3 + 1023 + 2) << "a printed line holds at most 1023 characters";
}

TEST(TextFile, ReadWriteFileKeepsItsLinesAndAppends)
{
    TempFolder folder;
    folder.WriteFile("log.txt", "first\r\nsecond\r\n");
    DiskFile disk;
    ASSERT_TRUE(disk.Open((folder / "log.txt").c_str(), kFileRead | kFileWrite));
    TextFile text;
    ASSERT_TRUE(text.Attach(disk, kFileRead | kFileWrite));
    EXPECT_EQ(text.Size(), 2);
    // No seek comes first: after attaching for reading and writing, a printed line goes behind the
    // lines already in the file.
    EXPECT_TRUE(text.Printf("third"));
    EXPECT_TRUE(text.Close());
    EXPECT_EQ(folder.ReadFile("log.txt"), "first\r\nsecond\r\nthird\r\n");
}
} // namespace

namespace
{
// Files named through the root's virtual file system over a folder of the test's own.
using NamedFileTest = MountedRootTest;

TEST_F(NamedFileTest, TextFileReadsAndWritesThroughTheFileSystem)
{
    std::filesystem::create_directories(m_folder.Path() / "Data" / "AI");
    m_folder.WriteFile("Data/AI/list.txt", "alpha\r\nbeta\r\n");
    TextFile reader;
    ASSERT_TRUE(reader.Open("DATA\\AI\\list.txt", kFileRead));
    EXPECT_STREQ(reader.GetName().c_str(), "DATA\\AI\\list.txt");
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_FALSE(reader.Open("DATA\\AI\\list.txt", kFileRead)) << "already open";

    {
        TextFile writer;
        ASSERT_TRUE(writer.Open("report.txt", kFileWrite));
        EXPECT_TRUE(writer.Printf("%d ships", 3));
    }
    EXPECT_EQ(m_folder.ReadFile("report.txt"), "3 ships\r\n");

    TextFile missing;
    EXPECT_FALSE(missing.Open("nothing.txt", kFileRead));
    // kFileFlushEach only modifies writing, so on its own it does not open even an existing file.
    EXPECT_FALSE(missing.Open("report.txt", kFileFlushEach)) << "neither read nor write";
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(NamedFileTest, MemoryFileCopiesANamedFile)
{
    m_folder.WriteFile("blob.bin", "0123456789");
    MemoryFile file;
    // The file was written as "blob.bin", so the lookup ignores letter case.
    ASSERT_TRUE(file.Open("BLOB.bin", kFileRead));
    EXPECT_EQ(file.Size(), 10);
    // The extra zeroed byte stays untouched by the read of 10 and ends the string for the
    // comparison.
    char text[11] = {};
    ASSERT_TRUE(file.Read(text, 10, nullptr));
    EXPECT_STREQ(text, "0123456789");

    MemoryFile missing;
    EXPECT_FALSE(missing.Open("none.bin", kFileRead));
    EXPECT_FALSE(missing.IsOpen());
}
} // namespace
