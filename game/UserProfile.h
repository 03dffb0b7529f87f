#pragma once
// One player's profile: a folder under "Profiles\" with the settings file
// "profile.info", the player's console settings "<name>.cfg" and the saved games
// in "Save\". The flags say which automatic pauses the player wants, which hints
// were already shown and a few game options.

#include "core/HashString.h"
#include "core/String.h"

#include <cstdint>
#include <set>

class UserProfile
{
public:
    // At most this many shown hints are read back.
    static constexpr int32_t kMaxHints = 256;

    // True for a name that can be a folder under "Profiles\": not empty, not "." or "..", without
    // control characters and without any of " * / : < > ? \ |.
    static bool IsValidName(const String& name);

    // Loads the profile of that name from its folder; without the folder, a new profile is
    // written when create is set, else false. A folder without a readable "profile.info" gets
    // one written from the current values. False for a name that is not valid.
    bool Load(const String& name, bool create);
    // Writes "profile.info" into the profile's folder (made when missing); the old file is
    // replaced only by a complete new one.
    bool Save();
    // The values of a new profile of that name, then Save.
    bool InitNew(const String& name);

    const HashString& GetKey() const { return m_key; }
    const String& GetUserName() const { return m_userName; }

    // "Profiles\<key>\", and its "Save\" folder, as the file system's paths.
    String GetFolder() const;
    String GetSaveFolder() const;
    // "Profiles\<key>\<key>.cfg": the player's console settings.
    String GetConfigFile() const;
    // The same folders, made when missing.
    String MakeFolder() const;
    String MakeSaveFolder() const;
    // Deletes the profile's folder with everything in it; false when that failed.
    bool DeleteFolder() const;

    bool IsHintShown(const String& hint) const { return m_shownHints.count(hint) != 0; }
    void AddShownHint(const String& hint) { m_shownHints.insert(hint); }

    // The automatic pauses, each only while pause settings are enabled.
    bool IsPauseOnEnemyDetected() const { return m_pauseSettingsEnabled && m_enemyDetectedPause; }
    bool IsPauseOnEnemyDestroyed() const { return m_pauseSettingsEnabled && m_enemyDestroyedPause; }
    bool IsPauseOnShipArmor50() const { return m_pauseSettingsEnabled && m_shipArmor50Pause; }
    bool IsPauseOnMothershipArmor20() const { return m_pauseSettingsEnabled && m_mothershipArmor20Pause; }
    bool IsPauseOnPlayerShipDestroyed() const { return m_pauseSettingsEnabled && m_playerShipDestroyedPause; }
    bool GetStartAllShips() const { return m_startAllShips != 0; }
    bool GetEnableAllRockets() const { return m_enableAllRockets != 0; }
    bool GetShowHealthBars() const { return m_showHealthBars != 0; }
    bool GetSaveSelectionCameraType() const { return m_saveSelectionCameraType != 0; }
    bool GetNoHints() const { return m_noHints != 0; }

    void SetPauseOnEnemyDetected(bool on) { m_enemyDetectedPause = on; }
    void SetPauseOnEnemyDestroyed(bool on) { m_enemyDestroyedPause = on; }
    void SetPauseOnShipArmor50(bool on) { m_shipArmor50Pause = on; }
    void SetPauseOnMothershipArmor20(bool on) { m_mothershipArmor20Pause = on; }
    void SetPauseOnPlayerShipDestroyed(bool on) { m_playerShipDestroyedPause = on; }
    void SetStartAllShips(bool on) { m_startAllShips = on; }
    void SetEnableAllRockets(bool on) { m_enableAllRockets = on; }
    // A scripted movie turns the automatic pauses off while it plays; not stored.
    void SetPauseSettingsEnabled(bool on) { m_pauseSettingsEnabled = on; }

private:
    // A flag of "profile.info": where it is written, its member and its value in a new profile.
    struct FlagKey
    {
        const char* section;
        const char* key;
        int32_t UserProfile::*member;
        int32_t newValue;
    };
    // The flags written after the shown hints, in the file's order.
    static const FlagKey kFlags[9];

    HashString m_key;
    String m_userName;
    std::set<String> m_shownHints;
    int32_t m_noHints = 0;
    int32_t m_pauseSettingsEnabled = 1;
    int32_t m_enemyDetectedPause = 0;
    int32_t m_enemyDestroyedPause = 0;
    int32_t m_shipArmor50Pause = 0;
    int32_t m_mothershipArmor20Pause = 0;
    int32_t m_playerShipDestroyedPause = 0;
    int32_t m_startAllShips = 0;
    int32_t m_enableAllRockets = 0;
    int32_t m_showHealthBars = 0;
    int32_t m_saveSelectionCameraType = 0;
};

// "Profiles\", the root of every profile's folder in the file system.
const char* GetProfilesFolder();
// The folder or file name on disk of a name typed in the game: its UTF-8 form.
String DiskName(const String& name);
