/*
 * Keeps a player's settings in "profile.info" inside a folder named after the profile. The paths
 * are built from m_key, which Load sets before anything else uses it. Load reads an existing
 * profile, or makes a new one through InitNew when asked to; both end in Save when there is no
 * file yet. The kFlags table drives reading, writing and the starting values alike, so the three
 * cannot drift apart.
 */
#include "game/UserProfile.h"

#include "core/Cp1251.h"
#include "core/Folders.h"
#include "core/INIFile.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <cstring>

namespace
{
constexpr const char* kInfoFile = "profile.info";
constexpr const char* kProfile = "profile";
constexpr const char* kHints = "showed_hints";
constexpr const char* kPauses = "pause_settings";

String HintKey(int32_t index)
{
    String key;
    key.Format("hint%d", index);
    return key;
}
} // namespace

// Each row gives the section, the key, the member and the value for a new profile. A new row needs
// the array size raised, and a changed key text loses the value stored under the old one.
const UserProfile::FlagKey UserProfile::kFlags[9] = {
    {kPauses, "enemy_detected_pause", &UserProfile::m_enemyDetectedPause, 1},
    {kPauses, "enemy_destroyed_pause", &UserProfile::m_enemyDestroyedPause, 0},
    {kPauses, "ship_armor_50_procent_pause", &UserProfile::m_shipArmor50Pause, 1},
    {kPauses, "mothership_armor_20_procent_pause", &UserProfile::m_mothershipArmor20Pause, 1},
    {kPauses, "player_ship_destroyed_pause", &UserProfile::m_playerShipDestroyedPause, 1},
    {kProfile, "startAllShips", &UserProfile::m_startAllShips, 1},
    {kProfile, "enableAllRockets", &UserProfile::m_enableAllRockets, 0},
    {kProfile, "showHealthBars", &UserProfile::m_showHealthBars, 1},
    {kProfile, "saveSelectionCameraType", &UserProfile::m_saveSelectionCameraType, 0},
};

const char* GetProfilesFolder()
{
    return "Profiles\\";
}

// Names are held as Windows-1251 bytes, while paths on the disk are UTF-8.
String DiskName(const String& name)
{
    return String(Cp1251::ToUtf8(name.c_str()).c_str());
}

bool UserProfile::IsValidName(const String& name)
{
    // The name becomes a folder under "Profiles\" and a quoted console argument, so nothing in
    // it may lead out of that folder or end the quotes.
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        // Unsigned, because Cyrillic letters lie above 0x7F and as negative chars would be refused
        // as control characters.
        const unsigned char c = static_cast<unsigned char>(*name.CharPtrAt(i));
        if (c < 0x20 || c == 0x7F || std::strchr("\"*/:<>?\\|", c) != nullptr)
            return false;
    }
    return true;
}

String UserProfile::GetFolder() const
{
    return String(GetProfilesFolder()) + DiskName(m_key.GetString()) + "\\";
}

String UserProfile::GetSaveFolder() const
{
    return GetFolder() + "Save\\";
}

// A profile "Red" gives "Profiles\Red\Red.cfg".
String UserProfile::GetConfigFile() const
{
    return GetFolder() + DiskName(m_key.GetString()) + ".cfg";
}

// The path is returned even when the folder could not be made; the failure then shows when a file
// is written there.
String UserProfile::MakeFolder() const
{
    const String folder = GetFolder();
    VFS* vfs = Root::GetVFS();
    if (vfs && !vfs->IsDirectory(folder.c_str()))
        vfs->MakeDir(folder.c_str());
    return folder;
}

String UserProfile::MakeSaveFolder() const
{
    const String folder = GetSaveFolder();
    VFS* vfs = Root::GetVFS();
    if (vfs && !vfs->IsDirectory(folder.c_str()))
        vfs->MakeDir(folder.c_str());
    return folder;
}

bool UserProfile::DeleteFolder() const
{
    // Deleted on the disk under the write folder, the same root the profiles are listed from;
    // a valid key keeps the path inside "Profiles".
    VFS* vfs = Root::GetVFS();
    // With an empty key GetFolder would name "Profiles" itself, and the delete would take every
    // profile.
    if (!vfs || !vfs->GetWriteDir() || !IsValidName(m_key.GetString()))
        return false;
    return DeleteFolderTree(String(vfs->GetWriteDir()) + "/" + GetFolder());
}

bool UserProfile::Load(const String& name, bool create)
{
    if (!IsValidName(name))
        return false;
    // Must come before GetFolder, which builds its path from the key. The key stays changed even
    // when the load then fails.
    m_key = HashString(name);
    VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->IsDirectory(GetFolder().c_str()))
        return create && InitNew(name);
    INIFile file;
    if (!file.Load((GetFolder() + kInfoFile).c_str()))
    {
        // Nothing set the flags yet: they stay at the read defaults.
        m_userName = name;
        return Save();
    }
    // A key missing from the file reads as 0, not as the row's value for new profiles, so a flag
    // added later starts off in existing profiles.
    for (const FlagKey& flag : kFlags)
        this->*flag.member = file.GetBool(flag.section, flag.key, false) ? 1 : 0;
    m_userName = file.GetString(kProfile, "user_name", name);
    m_noHints = file.GetBool(kProfile, "no_hints", false) ? 1 : 0;
    m_shownHints.clear();
    // Stops at the first gap: with hint0, hint1 and hint3 in the file, only the first two are
    // read.
    for (int32_t i = 0; i < kMaxHints; ++i)
    {
        const String key = HintKey(i);
        if (!file.HasKey(kHints, key.c_str()))
            break;
        m_shownHints.insert(file.GetString(kHints, key.c_str(), String()));
    }
    return true;
}

// Relies on Load having set m_key, since Save finds the folder through it.
bool UserProfile::InitNew(const String& name)
{
    m_userName = name;
    m_noHints = 0;
    for (const FlagKey& flag : kFlags)
        this->*flag.member = flag.newValue;
    return Save();
}

bool UserProfile::Save()
{
    INIFile file;
    file.Create();
    file.SetString(kProfile, "user_name", m_userName.c_str());
    file.SetInt(kProfile, "no_hints", m_noHints);
    // Numbered afresh from 0 without gaps on each save, as the reading loop in Load requires.
    int32_t index = 0;
    for (const String& hint : m_shownHints)
        file.SetString(kHints, HintKey(index++).c_str(), hint.c_str());
    for (const FlagKey& flag : kFlags)
        file.SetInt(flag.section, flag.key, this->*flag.member);
    // The file is replaced whole, so a failed write leaves the old one.
    return file.Save((MakeFolder() + kInfoFile).c_str());
}
