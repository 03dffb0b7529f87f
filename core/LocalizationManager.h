#pragma once
// The texts the player sees, looked up by keys that begin with '#'. They come from
// the ".loc" files of the language folder "DATA\LocData\<language>\"; a level adds
// its own texts to a second table that is emptied when the level ends.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "core/HashString.h"
#include "core/String.h"

class File;
class TextFile;

class LocalizationManager
{
public:
    // The system strings, by index.
    static constexpr int kSystemStringCount = 5;

    // Where a fatal load error is shown: caption and finished text (not a format).
    using FatalMessageSink = void (*)(const char* caption, const char* text);
    // The current level's name, empty when there is none.
    using LevelNameSource = String (*)();

    LocalizationManager() = default;
    // Releases the texts and the console setting.
    ~LocalizationManager();
    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

    // Registers the language setting, which chooses the folder, empties both tables and
    // loads the language folder's files; false when any of them fails (start-up stops).
    bool Init();
    // The text of a key beginning with '#' (any case), or "Not found string: <KEY>"
    // when no file defines it; any other text is returned unchanged.
    String GetString(const String& text) const;
    // Loads every ".loc" file of the language folder's subfolder (empty for the folder itself);
    // false when the folder has none or a file fails, after logging and showing the error.
    bool ReadLOCFiles(const char* subfolder);
    // ReadLOCFiles for the current level's texts, once: until ClearDynamic empties the level's table,
    // reading the same subfolder again keeps the texts it holds and answers true (a level's script
    // may place the player's team, which reads them, more than once).
    bool ReadLevelLOCFiles(const char* subfolder);
    // Loads one ".loc" file; false when it cannot be opened or has an error (logged).
    // What was read before an error stays loaded.
    bool LoadLOCFile(const char* fileName);
    // The same for a file already open for reading, named fileName in the messages.
    bool LoadLOCFile(File& source, const char* fileName);
    // Empties the table of the level's texts and forgets their subfolder.
    void ClearDynamic();
    // "DATA\LocData\" and the language folder, for example "DATA\LocData\English\".
    String GetLanguagePath() const;
    // The language path followed by "Voice\".
    String GetVoicePath() const;
    // The language path, "Levels\" and the current level's name with a closing backslash;
    // empty when there is no current level.
    String GetLevelPath() const;
    // Unregisters the language setting, empties both tables, the system strings and the folder.
    void Release();

    // The system string at an index (see the table in the .cpp); empty outside 0..4.
    String GetSystemString(int index) const;
    // The language folder, ending in a backslash; empty before Init.
    const String& GetLanguageFolder() const { return m_languageFolder; }
    // Chooses the language folder from the setting's text: one plain folder name that exists
    // under "DATA\LocData\", else "English\"; returns the folder chosen, ending in a backslash.
    // Texts already loaded stay until the next Init or ReadLOCFiles.
    String SetLanguageFolder(const String& requested);

    // Routes the fatal message boxes; null restores the platform's message box.
    static void SetFatalMessageSink(FatalMessageSink sink);
    // Tells where the current level's name comes from; null means no level.
    void SetLevelNameSource(LevelNameSource source) { m_levelNameSource = source; }

private:
    using Table = std::unordered_map<HashString, String>;

    bool LoadText(TextFile& file, const char* fileName);
    bool LoadTable(TextFile& file, const char* fileName, Table& table, const char* loaderName);
    bool LoadSystem(TextFile& file, const char* fileName);
    bool HasKey(const HashString& key) const;
    void ReportFatal(const String& text) const;

    String m_languageFolder;
    std::array<String, kSystemStringCount> m_systemStrings;
    Table m_standard;
    Table m_dynamic;
    // The subfolder whose texts the level's table holds; empty when none was read.
    String m_levelFolder;
    LevelNameSource m_levelNameSource = nullptr;
};
