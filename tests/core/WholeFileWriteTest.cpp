// Files written whole (settings, INI files, text reports): a write that fails part-way, as on a
// full disk, leaves the old file as it was and says so; one that succeeds replaces the existing
// file in whatever letter case it has.
#include "core/Console.h"
#include "core/INIFile.h"
#include "core/LogCapture.h"
#include "core/TempFolder.h"
#include "core/TextFile.h"
#include "game/Root.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
// Lifts the write limit however the test ends.
struct WriteLimit
{
    explicit WriteLimit(int64_t bytes) { Platform::LimitReplaceFileWrites(bytes); }
    ~WriteLimit() { Platform::LimitReplaceFileWrites(-1); }
    // A copy's destructor would lift the limit while the original is still meant to hold it.
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;
};

// Adds a Root to the log-capturing fixture. The Root lives strictly inside the base fixture's
// set-up and tear-down.
class WholeFileWriters : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for before a Root is created on a half-made fixture.
        if (!HasFatalFailure())
            CreateRoot();
    }
    void TearDown() override
    {
        DeleteRoot();
        LogCaptureTest::TearDown();
    }

    // The names of the program folder, without the log.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Directory order is unspecified. The comparisons below hold because each expects exactly
        // one name.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            if (entry.path().filename() != "LOGfile.txt")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(WholeFileWriters, AFailedWriteKeepsTheOldFileAndIsLogged)
{
    Console console;
    // The two names differ only in letter case, and newStart is how the replaced file must begin,
    // not its whole content.
    const struct
    {
        const char* onDisk;
        const char* written;
        std::function<bool(const char*)> write;
        const char* newStart;
    } writers[] = {
        {"default.cfg", "DEFAULT.CFG", [&](const char* name) { return console.SaveConfig(name); }, ";*****"},
        {"main.ini", "Main.INI",
         [](const char* name)
         {
             // The section and key are given in mixed case but expected in upper case on disk.
             INIFile ini;
             return ini.Create() && ini.SetInt("Opts", "Volume", 5) && ini.Save(name);
         },
         "[OPTS]\r\nVOLUME=5\r\n"},
        {"report.txt", "REPORT.txt",
         [](const char* name)
         {
             TextFile text;
             // The chain includes Close, because a buffered write may report a full disk only
             // there.
             return text.Open(name, kFileWrite) && text.Printf("%d ships", 3) && text.Close();
         },
         "3 ships\r\n"},
    };
    const std::string old = "old content, kept whole\r\n";
    for (const auto& writer : writers)
    {
        SCOPED_TRACE(writer.onDisk);
        m_folder.WriteFile(writer.onDisk, old);
        {
            // Each new content is longer than 5 bytes, the shortest being the 9 of "3 ships" with
            // its line end, so no writer can finish. The limit ends with this block, before the
            // second attempt.
            const WriteLimit fullDisk(5);
            EXPECT_FALSE(writer.write(writer.written));
        }
        EXPECT_EQ(m_folder.ReadFile(writer.onDisk), old);
        EXPECT_EQ(Names(), std::vector<std::string>{writer.onDisk}) << "no temporary file stays";

        // The same call again, now without a limit: the failed attempt must not stand in the way
        // of the next one.
        EXPECT_TRUE(writer.write(writer.written));
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(m_folder.ReadFile(writer.onDisk).rfind(writer.newStart, 0), 0u)
            << m_folder.ReadFile(writer.onDisk);
        EXPECT_EQ(Names(), std::vector<std::string>{writer.onDisk}) << "the existing spelling is replaced";
        // Otherwise the next writer's Names() would list this file too.
        std::filesystem::remove(m_folder.Path() / writer.onDisk);
    }
    // Read once for all writers. The messages carry the name as the caller spelled it, such as
    // DEFAULT.CFG, not the one found on disk.
    const std::string log = LoggedText();
    for (const char* name : {"DEFAULT.CFG", "Main.INI", "REPORT.txt"})
        EXPECT_NE(
            log.find(std::string("(ERROR) VFS: cannot write file ") + name + ": No space left on device\n"),
            std::string::npos)
            << log;
}
} // namespace
