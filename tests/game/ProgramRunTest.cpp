// The built program on the demo data, without a display: it opens its window and device,
// runs frames until it is asked to close (a closing signal arrives as the window's close)
// and ends in order, the device released before the managers.
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class ProgramRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        fs::copy_file(build / "kestrane", m_folder.Path() / "kestrane");
        fs::copy(build / "DATA", m_folder.Path() / "DATA", fs::copy_options::recursive);
        fs::copy_file(build / "main.ini", m_folder.Path() / "main.ini");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 1024 768 32 0\n");
    }

    // Starts the program headless; its id.
    pid_t Start()
    {
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string program = (m_folder.Path() / "kestrane").string();
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // Waits until the log holds the text; false after ten seconds.
    bool WaitForLog(const std::string& text) const
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (m_folder.ReadFile("LOGfile.txt").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempFolder m_folder;
};

// SDL turns both signals into the window's close.
TEST_F(ProgramRunTest, AClosingSignalEndsTheRunInOrder)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        std::filesystem::remove(m_folder.Path() / "LOGfile.txt");
        const pid_t child = Start();
        ASSERT_GT(child, 0);
        const bool started = WaitForLog("(INFO) Game::InitApplication() OK\n");
        // Let it run frames before it is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << m_folder.ReadFile("LOGfile.txt");
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);

        const std::string log = m_folder.ReadFile("LOGfile.txt");
        EXPECT_EQ(log.rfind("Log started: ", 0), 0u) << log;
        const char* const inOrder[] = {"(INFO) Root::InitObjects()\n",
                                       "(INFO) Init texture manager\n",
                                       "Init Mesh manager\n",
                                       "Init material manager\n",
                                       "(INFO) Root::InitObjects() OK\n",
                                       "(INFO) Game::InitApplication()\n",
                                       "(INFO) STARTED 3D system INIT\n",
                                       "(INFO) Primary surface dimension: 1024 x 768\n",
                                       "(INFO) COMPLETE 3D System INIT\n",
                                       "(INFO) Game::InitApplication() OK\n",
                                       "(INFO) STARTED 3D System RELEASE\n",
                                       "(INFO) COMPLETE 3D System RELEASE\n",
                                       "(INFO) Root::ReleaseObjects()\n",
                                       "(INFO) Root::ReleaseObjects() OK\n",
                                       "\nLog stopped: "};
        size_t at = 0;
        for (const char* line : inOrder)
        {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << log;
            at = found + 1;
        }
        // The demo data holds everything the start-up loads.
        EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
        EXPECT_NE(
            m_folder.ReadFile("default.cfg").find("gr_init_resolution \"1024\" \"768\" \"32\" \"FALSE\""),
            std::string::npos)
            << m_folder.ReadFile("default.cfg");
    }
}

TEST_F(ProgramRunTest, ABrokenLocalisationEndsTheStartUp)
{
    m_folder.WriteFile("DATA/LocData/English/ui.loc", "not a localisation file\n");
    const pid_t child = Start();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    EXPECT_NE(log.find("invalid file format ID"), std::string::npos) << log;
    EXPECT_EQ(log.find("Game::InitApplication() OK"), std::string::npos) << log;
    EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
}
} // namespace
