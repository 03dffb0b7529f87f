/*
 * Tests files on disk and in memory, which offer the same reading, writing and seeking but differ
 * at their limits. A disk read may come up short at the end, while a memory read delivers the full
 * count or fails. Disk tests work inside a temporary folder and compare what is left there after a
 * file is closed or flushed. Memory tests look at the buffer directly to see when it is shared
 * with the caller, when it is copied and how far it grows. Mode bits given at opening decide the
 * directions allowed, whether content is kept and who owns the memory.
 */
#include "core/DiskFile.h"
#include "core/MemoryFile.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct OpenCase
{
    const char* name;
    bool exists;
    int32_t mode;
    bool opens;
    // The size expected right after Open; -1 is what a file that is not open reports.
    int32_t size;
    const char* contentAfter; // null: the file does not exist afterwards
};

TEST(DiskFile, OpenModeTable)
{
    // The create bit empties a file that exists, while create on failure acts just when the file
    // is missing and so keeps "hello". Neither bit opens a file without read or write, and such a
    // refused call must not touch the content.
    const OpenCase cases[] = {
        {"read keeps the content", true, kFileRead, true, 5, "hello"},
        {"write alone neither truncates nor creates", true, kFileWrite, true, 5, "hello"},
        {"write alone on a missing file fails", false, kFileWrite, false, -1, nullptr},
        {"write and create empties an existing file", true, kFileWrite | kFileCreate, true, 0, ""},
        {"create on failure makes a missing file", false, kFileWrite | kFileCreateOnFailure, true, 0, ""},
        {"create on failure keeps an existing file", true, kFileWrite | kFileCreateOnFailure, true, 5,
         "hello"},
        {"read and write together", true, kFileRead | kFileWrite, true, 5, "hello"},
        {"neither read nor write fails", true, kFileCreate, false, -1, "hello"},
        {"read of a missing file fails", false, kFileRead, false, -1, nullptr},
    };
    for (const OpenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, so a file created or emptied by one row cannot affect the
        // next.
        TempFolder folder;
        if (c.exists)
            folder.WriteFile("f.bin", "hello");
        const std::string path = folder / "f.bin";
        DiskFile file;
        EXPECT_EQ(file.Open(path.c_str(), c.mode), c.opens);
        EXPECT_EQ(file.IsOpen(), c.opens);
        EXPECT_EQ(file.Size(), c.size);
        EXPECT_EQ(file.Tell(), c.opens ? 0 : -1);
        file.Close();
        if (c.contentAfter == nullptr)
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(folder.ReadFile("f.bin"), c.contentAfter);
    }
}

TEST(DiskFile, ReadWriteSeekAndClose)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    DiskFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileRead | kFileWrite | kFileCreate));
    EXPECT_FALSE(file.Open(path.c_str(), kFileRead)) << "a second Open of an open file";
    EXPECT_TRUE(file.IsAtStart());
    // The count starts at -1, a value no transfer reports, so the check below shows that Write
    // really filled it in.
    int32_t done = -1;
    EXPECT_TRUE(file.Write("abcdef", 6, &done));
    EXPECT_EQ(done, 6);
    EXPECT_EQ(file.Size(), 6);
    EXPECT_TRUE(file.IsEOF());

    // Offsets from the end and from the current position are signed: 6 - 2 gives 4, then 4 - 2
    // gives 2. A target before the start or an unknown origin such as 7 is refused and leaves the
    // position at 2.
    EXPECT_TRUE(file.Seek(-2, kSeekEnd));
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_TRUE(file.Seek(-2, kSeekCurrent));
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_FALSE(file.Seek(-1, kSeekStart));
    EXPECT_FALSE(file.Seek(0, 7));
    EXPECT_EQ(file.Tell(), 2);

    char buffer[16] = {};
    EXPECT_TRUE(file.Read(buffer, 10, &done)) << "a short read at the end succeeds";
    // Ten bytes are asked for at position 2 of 6, so four arrive. A caller that needs the full
    // amount has to check this count, because the return value is true either way.
    EXPECT_EQ(done, 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_TRUE(file.IsEOF());
    EXPECT_TRUE(file.Read(buffer, 0, &done));
    EXPECT_TRUE(file.Flush());

    EXPECT_TRUE(file.Close());
    // Closing twice is harmless but reports false, and from here on the size and position read as
    // -1.
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_FALSE(file.Read(buffer, 1, &done));
    EXPECT_FALSE(file.Seek(0, kSeekStart));
    EXPECT_EQ(folder.ReadFile("data.bin"), "abcdef");
}

TEST(DiskFile, RefusesTheDirectionItWasNotOpenedFor)
{
    TempFolder folder;
    folder.WriteFile("f.bin", "xyz");
    const std::string path = folder / "f.bin";
    char byte = 0;
    int32_t done = -1;

    DiskFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), kFileRead));
    EXPECT_FALSE(reader.Write("a", 1, &done));
    // A refused transfer still sets the count to 0, so the caller does not go on with an old
    // number.
    EXPECT_EQ(done, 0);

    DiskFile writer;
    // Opening for write alone keeps the content, so writing "Q" replaces just the first byte of
    // "xyz". The file is still open when it is read back below, which is why the flush bit
    // matters.
    ASSERT_TRUE(writer.Open(path.c_str(), kFileWrite | kFileFlushEach));
    EXPECT_FALSE(writer.Read(&byte, 1, &done));
    EXPECT_TRUE(writer.Write("Q", 1, &done));
    EXPECT_EQ(folder.ReadFile("f.bin"), "Qyz") << "written through at once with the flush bit";
}

TEST(DiskFile, NamesUseEitherSeparatorAndAnyLetterCase)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Profiles" / "Pilot");
    folder.WriteFile("Profiles/Pilot/profile.info", "x");
    // Backslashes and changed letter case have to lead to the existing file even on a system where
    // names are case-sensitive, so each part of the path has to be matched against what is on
    // disk.
    const std::string windowsName = folder.Path().string() + "\\PROFILES\\pilot\\Profile.INFO";
    EXPECT_TRUE(FileExists(windowsName.c_str()));
    EXPECT_FALSE(FileExists((folder / "profiles\\pilot\\other.info").c_str()));
    EXPECT_FALSE(FileExists(folder.Path().string().c_str())) << "a folder is not a file";

    // A new file keeps the spelling given, inside the folders that exist.
    DiskFile file;
    // The folder parts are matched to the existing "Profiles/Pilot", whatever case is given, while
    // the missing last part is created exactly as written.
    ASSERT_TRUE(file.Open((folder / "profiles\\PILOT\\New.cfg").c_str(), kFileWrite | kFileCreate));
    file.Close();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Profiles" / "Pilot" / "New.cfg"));
}

// A string record: an int32 length in little-endian order, then the bytes.
std::string LengthPrefixed(int32_t length, std::string_view bytes)
{
    std::string record(4, '\0');
    // The lowest byte goes first, so 3 becomes 03 00 00 00. The cast to unsigned lets a negative
    // length be split the same way: -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i)
        record[size_t(i)] = char((uint32_t(length) >> (8 * i)) & 0xFF);
    return record + std::string(bytes);
}

TEST(File, ReadStringRecords)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        const char* text;
    };
    // A record is good when its length is not negative and that many bytes follow. Bytes after it,
    // such as "tail", belong to whatever comes next. The cut field passes its size explicitly,
    // because its second byte is zero and would otherwise end the string.
    const Case cases[] = {
        {"a text", LengthPrefixed(3, "abc") + "tail", true, "abc"},
        {"the empty text", LengthPrefixed(0, ""), true, ""},
        {"a negative length", LengthPrefixed(-1, "abc"), false, ""},
        {"a length past the end", LengthPrefixed(4, "abc"), false, ""},
        {"a huge length", LengthPrefixed(INT32_MAX, "abc"), false, ""},
        {"a cut length field", std::string("\x03\x00", 2), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        MemoryFile file;
        ASSERT_TRUE(file.OpenBuffer(bytes.data(), int32_t(bytes.size()), kFileRead));
        // The text starts with content, so a failed read has to empty it and not just leave it
        // alone.
        String text("old");
        EXPECT_EQ(file.ReadString(text), c.ok);
        EXPECT_STREQ(text.c_str(), c.text);
    }

    std::string bytes = LengthPrefixed(3, "abc");
    MemoryFile notForReading;
    // The record itself is valid here, so the missing read bit is what has to make ReadString
    // fail.
    ASSERT_TRUE(notForReading.OpenBuffer(bytes.data(), int32_t(bytes.size()), kFileWrite));
    String text;
    EXPECT_FALSE(notForReading.ReadString(text));
}

TEST(MemoryFile, GrowsBySlackOfAtLeast512ZeroFilledBytes)
{
    MemoryFile file;
    ASSERT_TRUE(file.Create(0, kFileRead | kFileWrite));
    int32_t done = 0;
    EXPECT_TRUE(file.Write("0123456789", 10, &done));
    EXPECT_EQ(done, 10);
    // The size includes the slack: ten bytes were written, but Size reports 512. To learn how much
    // was written, a caller has to use the position.
    EXPECT_EQ(file.Size(), 512);
    EXPECT_EQ(file.Tell(), 10);
    const std::vector<uint8_t> zeros(502, 0);
    EXPECT_EQ(std::memcmp(file.GetData() + 10, zeros.data(), zeros.size()), 0);

    // A write past the end of the slack leaves a zero-filled gap.
    ASSERT_TRUE(file.Seek(1000, kSeekStart));
    EXPECT_TRUE(file.Write("x", 1, &done));
    // The write ends at 1001, which is 489 past the old size. That is less than the minimum step
    // of 512, so the size becomes 1024.
    EXPECT_EQ(file.Size(), 1024) << "512 + max(1001 - 512, 512)";
    EXPECT_EQ(file.GetData()[999], 0);
    EXPECT_EQ(file.GetData()[1000], 'x');

    // A big write grows by exactly what it needs.
    std::vector<char> big(5000, 'b');
    ASSERT_TRUE(file.Seek(0, kSeekEnd));
    EXPECT_TRUE(file.Write(big.data(), int32_t(big.size()), &done));
    // Seeking to the end goes past the slack to 1024, and 5000 is more than the minimum step, so
    // the new size is 1024 + 5000.
    EXPECT_EQ(file.Size(), 6024);
}

TEST(MemoryFile, ManySmallWritesDoNotCopyTheContentEachTime)
{
    MemoryFile file;
    ASSERT_TRUE(file.Create(0, kFileWrite));
    int moves = 0;
    const uint8_t* data = file.GetData();
    // 262144 writes of 4 bytes make 1 MiB. In steps of 512 the size changes 2048 times, so a limit
    // of 20 moves holds just when storage is reserved well ahead of the reported size.
    for (int32_t i = 0; i < 256 * 1024; ++i)
    {
        ASSERT_TRUE(file.Write(&i, 4, nullptr));
        if (file.GetData() != data)
            ++moves;
        data = file.GetData();
    }
    EXPECT_EQ(file.Tell(), 1024 * 1024);
    EXPECT_EQ(file.Size(), 1024 * 1024) << "the size still grows in 512-byte steps";
    EXPECT_LE(moves, 20);
}

TEST(MemoryFile, ReadsAndSeeksStayInsideTheBuffer)
{
    char content[] = "0123456789";
    MemoryFile file;
    ASSERT_TRUE(file.OpenBuffer(content, 10, kFileRead));
    char buffer[16] = {};
    int32_t done = -1;
    EXPECT_FALSE(file.Read(buffer, 11, &done)) << "no partial reads";
    EXPECT_EQ(done, 0);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(file.Read(buffer, -1, &done));

    EXPECT_TRUE(file.Seek(4, kSeekStart));
    // Both seeks aim at -1: 4 - 5 from the current position, and 10 - 11 from the end.
    EXPECT_FALSE(file.Seek(-5, kSeekCurrent));
    EXPECT_FALSE(file.Seek(-11, kSeekEnd));
    EXPECT_EQ(file.Tell(), 4) << "a failed seek leaves the position";
    EXPECT_TRUE(file.Read(buffer, 6, &done));
    EXPECT_STREQ(buffer, "456789");
    EXPECT_TRUE(file.IsEOF());

    // Past the end a read fails even where position + count overflows 32 bits.
    EXPECT_TRUE(file.Seek(INT32_MAX - 2, kSeekStart));
    // INT32_MAX - 2 + 10 does not fit in 32 bits. A check that added the two as int32 could wrap
    // to a negative number and let the read through.
    EXPECT_FALSE(file.Read(buffer, 10, &done));
    EXPECT_FALSE(file.Seek(10, kSeekCurrent));
    EXPECT_FALSE(file.Write("abc", 3, &done)) << "a write that would pass 2 GiB";
    EXPECT_EQ(file.Tell(), INT32_MAX - 2);
}

TEST(MemoryFile, InPlaceBufferIsWrittenThroughAndCopiedWhenItGrows)
{
    // The caller's memory sits on the stack: freeing it would be caught at once.
    char content[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    MemoryFile file;
    ASSERT_TRUE(file.OpenBuffer(content, 8, kFileRead | kFileWrite | kFileInPlace));
    ASSERT_TRUE(file.Seek(2, kSeekStart));
    // The position is 2 and the write stays inside the eight bytes, so it changes the caller's
    // array itself.
    ASSERT_TRUE(file.Write("XY", 2, nullptr));
    EXPECT_EQ(std::string(content, 8), "abXYefgh");

    ASSERT_TRUE(file.Seek(6, kSeekStart));
    // Four bytes at position 6 need ten, two more than the array has. The file moves to memory of
    // its own and grows by the minimum of 512, which makes 520.
    ASSERT_TRUE(file.Write("1234", 4, nullptr));
    EXPECT_EQ(std::string(content, 8), "abXYefgh") << "growth writes into a copy";
    EXPECT_NE(static_cast<const void*>(file.GetData()), static_cast<const void*>(content));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 10), "abXYef1234");
    EXPECT_EQ(file.Size(), 8 + 512);
    // Closing must release just the file's own copy; the caller's array keeps what it held before
    // the growth.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(std::string(content, 8), "abXYefgh");
}

TEST(MemoryFile, ViewsShareOrCopyTheirSource)
{
    char content[] = "0123456789";
    MemoryFile source;
    ASSERT_TRUE(source.OpenBuffer(content, 10, kFileRead | kFileWrite));
    ASSERT_TRUE(source.Seek(7, kSeekStart));

    MemoryFile shared;
    // The view starts at 3 in a source of 10 bytes, so 7 of the requested 100 remain. Its position
    // 0 is the source's byte 3, which is where "ab" lands.
    ASSERT_TRUE(shared.OpenView(source, 3, 100, kFileRead | kFileWrite | kFileInPlace));
    EXPECT_EQ(shared.Size(), 7) << "cut at the source's end";
    ASSERT_TRUE(shared.Write("ab", 2, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.GetData()), 10), "012ab56789");
    // Position 7 is the end of the view but byte 10 of the source, so writing through would run
    // past the shared memory. The view takes a copy first and the source stays unchanged.
    ASSERT_TRUE(shared.Seek(7, kSeekStart));
    ASSERT_TRUE(shared.Write("!", 1, nullptr)) << "growing a shared view copies it";
    shared.Close();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.GetData()), 10), "012ab56789");

    MemoryFile copy;
    // Without the in-place bit the view holds its own bytes, so the "ZZ" written below does not
    // reach the source.
    ASSERT_TRUE(copy.OpenView(source, 2, 4, kFileRead | kFileWrite));
    EXPECT_EQ(copy.Size(), 4);
    EXPECT_EQ(source.Tell(), 7) << "the source's position is kept";
    ASSERT_TRUE(copy.Write("ZZ", 2, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.GetData()), 10), "012ab56789");

    MemoryFile bad;
    // An offset beyond the source's 10 bytes or below zero is refused. The file stays closed after
    // that, so the same object can be tried again.
    EXPECT_FALSE(bad.OpenView(source, 11, 1, kFileRead));
    EXPECT_FALSE(bad.OpenView(source, -1, 1, kFileRead));
    EXPECT_FALSE(bad.IsOpen());
    MemoryFile closed;
    EXPECT_FALSE(bad.OpenView(closed, 0, 1, kFileRead));
}

TEST(MemoryFile, CopiesADiskFile)
{
    TempFolder folder;
    folder.WriteFile("f.bin", "hello world");
    DiskFile disk;
    ASSERT_TRUE(disk.Open((folder / "f.bin").c_str(), kFileRead));
    // The disk position is moved off the start on purpose: the copy still has to cover the whole
    // file, and the position has to be back at 3 afterwards.
    ASSERT_TRUE(disk.Seek(3, kSeekStart));
    MemoryFile memory;
    ASSERT_TRUE(memory.OpenFile(disk, kFileRead));
    EXPECT_EQ(memory.Size(), 11);
    EXPECT_EQ(disk.Tell(), 3);
    // One byte more than the 11 that are read, so the text stays zero-terminated for the
    // comparison.
    char text[12] = {};
    ASSERT_TRUE(memory.Read(text, 11, nullptr));
    EXPECT_STREQ(text, "hello world");

    DiskFile writeOnly;
    // Opening for write alone succeeds and keeps the content, so the copy fails at reading, and
    // the memory file must not be left half open.
    ASSERT_TRUE(writeOnly.Open((folder / "f.bin").c_str(), kFileWrite));
    MemoryFile failed;
    EXPECT_FALSE(failed.OpenFile(writeOnly, kFileRead)) << "a source that cannot be read";
    EXPECT_FALSE(failed.IsOpen());
}
} // namespace
