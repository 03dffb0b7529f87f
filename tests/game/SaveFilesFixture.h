#pragma once
// A program folder with a partial root of the console, the game (with its
// profiles loaded) and the save manager, and the log open: enough for the files
// behind profiles and saves.

#include "core/Console.h"
#include "core/LogCapture.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "core/TempFolder.h"
#include "game/Game.h"
#include "game/SaveManager.h"
#include "game/UserProfileManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

// Dates a file, in seconds since 1970.
inline void SetModTime(const std::string& path, int64_t seconds)
{
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// A header as the game writes it: a mission save (kind 5) on the demo level, else a base save.
inline SaveFileHeader SaveHeader(const char* name, int32_t kind)
{
    SaveFileHeader header;
    header.SetFileName(name);
    header.SetDateTime("07/09/04 08:05:03");
    header.SetLevelName(kind == 5 ? "level_0_01" : "<intermission>");
    header.SetKind(kind);
    return header;
}

// A save file of the header alone in the profile's save folder, written byte for byte and dated
// seconds after a fixed moment.
inline void WriteSave(const TempFolder& folder, const char* profile, const char* file,
                      const SaveFileHeader& header, int seconds)
{
    MemoryStream out(0);
    header.SaveToStream(out);
    const std::vector<unsigned char> bytes = Drain(out);
    const std::string name = std::string("Profiles/") + profile + "/Save/" + file;
    std::filesystem::create_directories((folder.Path() / name).parent_path());
    folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    SetModTime(folder / name, 1700000000 + seconds);
}

// The names of the files in a folder of the program folder, in byte order, as "a b".
inline std::string FileNamesIn(const TempFolder& programFolder, const char* folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder.Path() / folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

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
    std::string FilesIn(const char* folder) const { return FileNamesIn(m_folder, folder); }

    Root m_root;
    Game* m_game = nullptr;
    SaveManager* m_saves = nullptr;
};
