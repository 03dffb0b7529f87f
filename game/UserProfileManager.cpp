/*
 * Holds the loaded player profiles and keeps the list in step with their folders on disk. Init
 * fills it from the write folder, CreateProfile and DeleteProfile change it, and SaveAllAndClear
 * writes the profiles back and empties it. Find does the name lookup for the others. The list owns
 * the profiles while m_current only points into it, so m_current is cleared before its profile is
 * deleted.
 */
#include "game/UserProfileManager.h"

#include "core/Console.h"
#include "core/Cp1251.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "core/StringArray.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <string>

namespace
{
// Works on a copy, so the profile's own key keeps its case.
std::string Folded(const String& text)
{
    std::string folded = text.c_str();
    Cp1251::ToLower(folded);
    return folded;
}
} // namespace

UserProfileManager::~UserProfileManager()
{
    SaveAllAndClear();
}

bool UserProfileManager::Init()
{
    SaveAllAndClear();
    const VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->GetWriteDir())
        return true;
    // Listed, like deleted, under the write folder: one root for every profile operation.
    const String root = String(vfs->GetWriteDir()) + "/" + GetProfilesFolder();
    if (!PathExists(root))
        return true;
    StringArray names;
    if (!ListFolder(root, names, "*.*", false, true))
        return false;
    for (int32_t i = 0; i < names.GetSize(); ++i)
    {
        // Folder names on disk are UTF-8 while names in the game use code page 1251, so the name
        // is converted back before it is checked and loaded.
        const String name(Cp1251::FromUtf8(names[i].c_str()).c_str());
        if (!UserProfile::IsValidName(name))
        {
            LogWarn("UserProfileManager::Init(): '%s' is no profile name, passed over\n", names[i].c_str());
            continue;
        }
        auto* profile = new UserProfile;
        if (!profile->Load(name, false))
        {
            LogError("UserProfileManager::Init(): cannot load profile: '%s'\n", name.c_str());
            delete profile;
            // Profiles loaded before the failing one stay in the list.
            return false;
        }
        m_profiles.Append(profile);
    }
    return true;
}

UserProfile* UserProfileManager::Find(const String& name) const
{
    if (name.IsEmpty())
        return nullptr;
    const std::string wanted = Folded(name);
    for (int32_t i = 0; i < m_profiles.GetCount(); ++i)
    {
        UserProfile* profile = m_profiles.GetItem(i);
        if (Folded(profile->GetKey().GetString()) == wanted)
            return profile;
    }
    return nullptr;
}

UserProfile* UserProfileManager::SelectCurrent(const String& name)
{
    m_current = Find(name);
    if (m_current)
    {
        if (Console* console = Root::GetConsole())
            console->ExecFile(m_current->GetConfigFile().c_str(), 0);
    }
    return m_current;
}

UserProfile* UserProfileManager::CreateProfile(const String& name)
{
    if (!UserProfile::IsValidName(name))
        return nullptr;
    // The lookup ignores case: with a profile "Pilot" present, asking for "PILOT" returns that one
    // and makes no second folder.
    if (UserProfile* existing = Find(name))
        return existing;
    auto* profile = new UserProfile;
    if (!profile->Load(name, true))
    {
        delete profile;
        return nullptr;
    }
    m_profiles.Append(profile);
    return profile;
}

bool UserProfileManager::DeleteProfile(const String& name)
{
    UserProfile* profile = Find(name);
    if (!profile)
        return false;
    if (profile == m_current)
        m_current = nullptr;
    profile->DeleteFolder();
    m_profiles.Remove(profile);
    delete profile;
    return true;
}

void UserProfileManager::SaveAllAndClear()
{
    m_current = nullptr;
    for (int32_t i = 0; i < m_profiles.GetCount(); ++i)
        m_profiles.GetItem(i)->Save();
    m_profiles.DeleteAll();
}
