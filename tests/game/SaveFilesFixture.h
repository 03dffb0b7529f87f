#pragma once
// A program folder with a partial root of the console, the game (with its
// profiles loaded) and the save manager, and the log open: enough for the files
// behind profiles and saves.

#include "core/Console.h"
#include "core/LogCapture.h"
#include "game/Game.h"
#include "game/SaveManager.h"
#include "game/UserProfileManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>

class SaveFilesFixture : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        g_Root = &m_root;
        m_root.SetVFS(&m_vfs);
        m_root.Set(std::make_unique<Console>());
        m_game = m_root.Set(std::make_unique<Game>());
        m_saves = m_root.Set(std::make_unique<SaveManager>());
    }
    void TearDown() override
    {
        m_root.Set(std::unique_ptr<SaveManager>());
        m_root.Set(std::unique_ptr<Game>());
        m_root.Set(std::unique_ptr<Console>());
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }

    // Loads the profiles of the folder; the profile of that name becomes current.
    void UseProfile(const char* name)
    {
        if (!m_game->GetUserProfileManager())
        {
            ASSERT_TRUE(m_game->InitProfiles());
        }
        ASSERT_NE(m_game->GetUserProfileManager()->CreateProfile(name), nullptr);
        ASSERT_NE(m_game->GetUserProfileManager()->SelectCurrent(name), nullptr);
    }
    // Writes a file of the program folder, making its folders.
    void Put(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories((m_folder.Path() / name).parent_path());
        m_folder.WriteFile(name, content);
    }
    // The names of the files in a folder of the program folder, in byte order, as "a b".
    std::string FilesIn(const char* folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }

    Root m_root;
    Game* m_game = nullptr;
    SaveManager* m_saves = nullptr;
};
