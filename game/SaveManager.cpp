/*
 * Writes a save as a header followed by the body of its kind, and loads it in two steps. SaveGame
 * builds both parts in memory and only then writes the file. StartLoadGame opens the file and
 * reads the header; FinishLoadGame goes on from there with the body, so it must come second. The
 * two share the pending stream and header, which stay until ReleasePending drops them. Paths come
 * from the current profile, and without one saving and loading fail.
 */
#include "game/SaveManager.h"

#include "core/FileStream.h"
#include "core/Log.h"
#include "core/MemoryStream.h"
#include "core/StringArray.h"
#include "core/VFS.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfileManager.h"
#include "game/states/GameState.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
// One below the limit ReadHeaderText accepts, so a name cut to this length can be read back.
constexpr int32_t kMaxNameLength = SaveFileHeader::kMaxTextLength - 1;

UserProfile* CurrentProfile()
{
    const Game* game = Root::GetGame();
    const UserProfileManager* profiles = game ? game->GetUserProfileManager() : nullptr;
    return profiles ? profiles->GetCurrent() : nullptr;
}

// "MM/DD/YY HH:MM:SS" of the local time now.
String DateTimeNow()
{
    const time_t now = time(nullptr);
    tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr)
        strftime(text, sizeof(text), "%m/%d/%y %H:%M:%S", &local);
    return String(text);
}
} // namespace

// Defined here, like the destructor, because the header only declares FileStreamIn and its
// unique_ptr needs the whole type.
SaveManager::SaveManager() = default;

SaveManager::~SaveManager()
{
    ReleasePending();
    ClearSaveList();
}

// A kind other than mission or base is ignored.
void SaveManager::SetBody(int32_t kind, Body body)
{
    if (kind == kStateMission)
        m_missionBody = std::move(body);
    else if (kind == kStateInterMission)
        m_baseBody = std::move(body);
}

String SaveManager::CleanSaveName(const String& name)
{
    String clean;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        const char c = *name.CharPtrAt(i);
        // strchr also finds the ending zero of its list, so a zero byte is dropped too. "Base: 2?"
        // becomes "Base 2".
        if (std::strchr("\"*/:<>?\\|", c) == nullptr)
            clean += String(c);
    }
    return clean;
}

String SaveManager::GetSaveFileName(const String& name)
{
    const UserProfile* profile = CurrentProfile();
    // Callers take the empty text as "no such save".
    if (!profile)
        return String();
    String part;
    name.SplitFileName(nullptr, &part, nullptr);
    return profile->GetSaveFolder() + DiskName(part) + ".sav";
}

bool SaveManager::SaveGame(const String& name)
{
    const String clean = CleanSaveName(name).Left(kMaxNameLength);
    if (clean.IsEmpty())
        return false;
    // After the name check, so an empty name leaves a pending load alone; any later failure has
    // already dropped it.
    ReleasePending();
    // Only a mission or the base can be saved; anything else is refused before any file is
    // touched, so the player's old save of that name stays.
    Game* game = Root::GetGame();
    UserProfile* profile = CurrentProfile();
    if (!game || !profile)
        return false;
    const int32_t kind = game->GetStateManager().GetCurrentStateID();
    if (kind != kStateMission && kind != kStateInterMission)
        return false;
    // The same choice as in FinishLoadGame; a body without a write function fails the save below.
    const Body& body = kind == kStateMission ? m_missionBody : m_baseBody;

    SaveFileHeader header;
    header.SetFileName(clean);
    header.SetLevelName(kind == kStateMission ? game->GetLevelName() : String("<intermission>"));
    header.SetKind(kind);
    header.SetDateTime(DateTimeNow());
    // A body that fails halfway leaves its bytes only in this buffer, never in the player's file.
    MemoryStream content(0);
    if (!header.SaveToStream(content) || !body.write || !body.write(content))
        return false;
    std::vector<char> bytes(static_cast<size_t>(content.Size()));
    if (!bytes.empty() && !content.Read(bytes.data(), static_cast<unsigned>(bytes.size())))
        return false;
    profile->MakeSaveFolder();
    // Replaced whole: a failed write leaves the old save as it was.
    return WriteWholeFile(GetSaveFileName(clean).c_str(), bytes.data(), bytes.size());
}

bool SaveManager::StartLoadGame(const String& name)
{
    ReleasePending();
    const String file = GetSaveFileName(name);
    VFS* vfs = Root::GetVFS();
    if (file.IsEmpty() || !vfs || !vfs->Exists(file.c_str()))
    {
        LogError("SaveManager::StartLoadGame: not found file for load: %s\n", file.c_str());
        return false;
    }
    // The stream stays open after the header, placed at the first byte of the body. Nothing may
    // read from it before FinishLoadGame does.
    m_pendingStream = std::make_unique<FileStreamIn>(file.c_str());
    m_pendingHeader = std::make_unique<SaveFileHeader>();
    if (!m_pendingHeader->LoadFromStream(*m_pendingStream))
    {
        ReleasePending();
        return false;
    }
    if (Game* game = Root::GetGame())
        game->m_saveLevelName = m_pendingHeader->GetLevelName();
    return true;
}

bool SaveManager::FinishLoadGame()
{
    if (!m_pendingHeader || !m_pendingStream)
    {
        ReleasePending();
        return false;
    }
    const int32_t kind = m_pendingHeader->GetKind();
    if (kind != kStateMission && kind != kStateInterMission)
        return true;
    // Set before the body is read, so the body's reader can already see it.
    if (kind == kStateMission)
    {
        if (Game* game = Root::GetGame())
            game->m_restoredFromSave = 1;
    }
    const Body& body = kind == kStateMission ? m_missionBody : m_baseBody;
    if (!body.read || !body.read(*m_pendingStream))
    {
        ReleasePending();
        return false;
    }
    // The mission's texts are read again with its level.
    if (Game* game = Root::GetGame(); game && kind == kStateMission)
        game->ReadCurrentLOC();
    return true;
}

void SaveManager::ReleasePending()
{
    m_pendingStream.reset();
    m_pendingHeader.reset();
}

// Not inline in the header, because turning a FileStreamIn pointer into a StreamIn pointer needs
// the whole type.
StreamIn* SaveManager::GetPendingStream() const
{
    return m_pendingStream.get();
}

bool SaveManager::IsSaveExists(const String& name)
{
    const String file = GetSaveFileName(name);
    VFS* vfs = Root::GetVFS();
    return !file.IsEmpty() && vfs && vfs->Exists(file.c_str());
}

bool SaveManager::DeleteSave(const String& name)
{
    const String file = GetSaveFileName(name);
    VFS* vfs = Root::GetVFS();
    // IsSaveExists is false without a file system, so the order of the two tests also guards vfs
    // against null.
    return IsSaveExists(name) && vfs->Delete(file.c_str());
}

const IndexedList<SaveFileHeader>& SaveManager::ReadSaveList()
{
    // Deletes the headers of the previous list, so pointers into it must not be kept across this
    // call.
    ClearSaveList();
    const UserProfile* profile = CurrentProfile();
    VFS* vfs = Root::GetVFS();
    if (!profile || !vfs)
        return m_saveList;
    StringArray paths;
    vfs->EnumerateFiles(profile->MakeSaveFolder().c_str(), paths, "sav");
    std::vector<std::unique_ptr<SaveFileHeader>> headers;
    for (int32_t i = 0; i < paths.GetSize(); ++i)
    {
        auto header = std::make_unique<SaveFileHeader>();
        // Takes the file's time by its path; the load below then replaces the path with the name
        // stored in the save. A file of unknown time has -1 and sorts last.
        header->SetFileName(paths[i]);
        FileStreamIn in(paths[i].c_str());
        // A damaged file is left out; the others are still listed.
        if (header->LoadFromStream(in))
            headers.push_back(std::move(header));
    }
    // Newest first; saves of the same second keep the listing's name order.
    std::stable_sort(headers.begin(), headers.end(),
                     [](const auto& a, const auto& b) { return a->GetFileTime() > b->GetFileTime(); });
    // From here the list owns the headers, and ClearSaveList deletes them.
    for (auto& header : headers)
        m_saveList.Append(header.release());
    return m_saveList;
}
