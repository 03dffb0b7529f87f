/*
 * Checks the exception entries in LOGfile.txt, first by calling LogException directly and then by
 * letting a process die of a real SIGSEGV. EXPECT_EXIT runs its statement in a child process, so
 * the crash handler is installed only there, and the parent reads the file the child left behind.
 */
#include "game/CrashLog.h"

#include "core/Log.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
class CrashLogTest : public LogCaptureTest
{
protected:
    // The entries written so far, without the start line; the log stays open.
    std::string Entries() const
    {
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        // An empty line ends the start text; the 2 skips both newlines.
        return log.substr(log.find("\n\n") + 2);
    }
};

TEST_F(CrashLogTest, EachCodeIsLoggedWithItsNameAndDescription)
{
    // 4660 is 0x1234 and is padded to eight digits, as 0x00001234. The wide value needs ten digits
    // and must not be cut.
    const uintptr_t offset = 4660;
    const uintptr_t wide = 0x123456789a;
    const struct
    {
        uint32_t code;
        // A null pointer means the address is unknown, which is written as eight question marks.
        const uintptr_t* offset;
        // A code without a known name leaves the name empty, hence the two spaces before "(Unknown
        // error.)" in the 0xC00000FD line.
        const char* line;
    } cases[] = {
        {0xC0000005, &offset,
         "[Exception] 0x00001234 EXCEPTION_ACCESS_VIOLATION (The thread attempted to read from or write to a "
         "virtual address for which it does not have the appropriate access.)\n"},
        {0xC0000092, &offset,
         "[Exception] 0x00001234 EXCEPTION_FLT_STACK_CHECK ( The stack overflowed or underflowed as the "
         "result "
         "of a floating-point operation.)\n"},
        {0xC00000FD, &offset, "[Exception] 0x00001234  (Unknown error.)\n"},
        {0x80000003, nullptr,
         "[Exception] 0x???????? EXCEPTION_BREAKPOINT (A breakpoint was encountered.)\n"},
        {0xC0000094, &wide,
         "[Exception] 0x123456789a EXCEPTION_INT_DIVIDE_BY_ZERO (The thread attempted to divide an integer "
         "value by an integer divisor of zero.)\n"},
    };
    std::string expected;
    for (const auto& c : cases)
    {
        LogException(c.code, c.offset);
        expected += c.line;
    }
    // The whole text is compared at once, so the order of the entries and anything extra between
    // them count too.
    EXPECT_EQ(Entries(), expected);
}

TEST_F(CrashLogTest, AFaultIsLoggedOnceAndStillEndsTheProgram)
{
    EXPECT_EXIT(
        {
            InstallCrashLog();
            // Raised rather than provoked: the sanitizers would catch a real null store first.
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string log = Entries();
    const size_t first = log.find("[Exception] 0x");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(" EXCEPTION_ACCESS_VIOLATION (The thread attempted", first), std::string::npos) << log;
    // The search starts one past the first hit, so a second entry for the same fault would be
    // found.
    EXPECT_EQ(log.find("[Exception]", first + 1), std::string::npos) << log;
}

// The handler must not wait for the log's lock, which the faulting code may hold.
TEST_F(CrashLogTest, AFaultInsideTheLogStillEndsTheProgramWithItsEntry)
{
    // The page allows no access, so Log itself faults when it reads the %s argument. If the
    // handler then waited for the lock, the alarm would end the child with SIGALRM after ten
    // seconds, and the check for SIGSEGV would fail.
    EXPECT_EXIT(
        {
            InstallCrashLog();
            // A hang ends here, as a failure.
            alarm(10);
            void* unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            Log("read under the log's lock: %s\n", static_cast<const char*>(unreadable));
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string log = Entries();
    const size_t first = log.find("[Exception] 0x");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(" EXCEPTION_ACCESS_VIOLATION (The thread attempted", first), std::string::npos) << log;
    // The message that was being formatted must not appear, not even in part.
    EXPECT_EQ(log.find("read under"), std::string::npos) << log;
}
} // namespace
