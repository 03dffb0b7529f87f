#pragma once
// Every user profile under "Profiles\", one of them current. The game loads them
// all at start-up and saves them all when it ends; the profile window creates,
// selects and deletes them.

#include "core/IndexedList.h"
#include "core/String.h"
#include "game/UserProfile.h"

class UserProfileManager
{
public:
    UserProfileManager() = default;
    // Saves every profile, then deletes them.
    ~UserProfileManager();
    UserProfileManager(const UserProfileManager&) = delete;
    UserProfileManager& operator=(const UserProfileManager&) = delete;

    // Loads every profile folder under the write folder's "Profiles" (a folder whose name can
    // be no profile is passed over with a warning); false, after the log entry, at the first
    // profile that cannot be loaded.
    bool Init();
    // The profile whose key equals the name, case ignored; null for an empty name or none.
    UserProfile* Find(const String& name) const;
    // Makes the profile of that name current (none when there is none) and runs its ".cfg".
    UserProfile* SelectCurrent(const String& name);
    // The profile of that name: the existing one, else a new one written to its folder; null for
    // a name that can be no profile or when it cannot be written.
    UserProfile* CreateProfile(const String& name);
    // Deletes the profile of that name with its folder and saves; false when there is none.
    bool DeleteProfile(const String& name);
    // No profile current, every profile saved, then all deleted.
    void SaveAllAndClear();

    UserProfile* GetCurrent() const { return m_current; }
    const IndexedList<UserProfile>& GetProfiles() const { return m_profiles; }

private:
    IndexedList<UserProfile> m_profiles;
    UserProfile* m_current = nullptr;
};
