#pragma once
// A program folder holding the built demo data, with the file system, the log and
// the root of a run; the game's clock moves one tick per frame unless a test sets it.

#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/TimeManager.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "game/Game.h"
#include "game/Root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

// Every line occurs in the log, each after the one before it.
inline void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + 1;
    }
}

class GameFixture : public ::testing::Test
{
protected:
    // The build folder, which holds the program, its DATA tree and its main.ini.
    static std::filesystem::path BuildFolder()
    {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    }

    // Copies the demo data and writes main.ini before the root reads it.
    void PrepareFolder(const std::string& mainIni)
    {
        std::filesystem::copy(BuildFolder() / "DATA", m_folder.Path() / "DATA",
                              std::filesystem::copy_options::recursive);
        m_folder.WriteFile("main.ini", mainIni);
    }

    // Leaves out the demo's intro clips, so that a started game reaches its menu in the first ticks.
    void WithoutIntroClips()
    {
        m_folder.WriteFile("DATA/VideoDescription/intro_videos.ini", "[main]\nclips_count=0\n");
    }

    void StartRun()
    {
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        CreateRoot();
        ASSERT_NE(Root::GetGame(), nullptr);
    }

    // Replaces the root's clock by one that a test moves: each reading advances it by m_step.
    void UseSteppedClock()
    {
        g_Root->Set(std::make_unique<TimeManager>([this] { return m_now += m_step; }));
    }

    void TearDown() override
    {
        // As in the program, the window's end shuts the game down (the world and the device go)
        // before the root is deleted.
        if (Game* game = Root::GetGame())
            game->Shutdown();
        if (Engine3D* engine = Root::Find<Engine3D>())
            engine->Release(true);
        DeleteRoot();
        LogClose();
    }

    // The log's entries so far, without its start line.
    std::string Entries() const
    {
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        const size_t start = log.find("\n\n");
        return start == std::string::npos ? log : log.substr(start + 2);
    }

    Game& TheGame() { return *Root::GetGame(); }
    GameStateKind State() { return TheGame().GetStateManager().GetCurrentStateID(); }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    double m_now = 0.0;
    // A little over one tick, so that float rounding never leaves a frame without its tick.
    double m_step = 1.0 / 30.0 + 1e-4;
};
