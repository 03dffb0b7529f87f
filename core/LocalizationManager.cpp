/*
 * Loads the translated texts of one language from .loc files and answers lookups by key. Init
 * settles the language folder, through the console variable when there is a console, empties both
 * tables and reads the files of that folder; ReadLevelLOCFiles adds those of a subfolder later.
 * Each file passes through LoadText, whose second meaningful line decides whether the entries go
 * to the standard table, the dynamic table or the fixed array of system strings. The two tables
 * share one key space, so ClearDynamic has to run before the same dynamic keys can be loaded
 * again.
 */
#include "core/LocalizationManager.h"

#include <cstdarg>

#include "core/Console.h"
#include "core/Log.h"
#include "core/StringArray.h"
#include "core/TextFile.h"
#include "core/VFS.h"
#include "game/Root.h"
#include "platform/MessageBox.h"

namespace
{
// Folder pieces end in a backslash, so paths are built by plain joining.
constexpr const char* kLocDataPath = "DATA\\LocData\\";
constexpr const char* kDefaultFolder = "English\\";
constexpr const char* kFolderVariable = "__localization_folder";

// The keys of the system strings, by index.
constexpr std::array<const char*, LocalizationManager::kSystemStringCount> kSystemKeys = {
    "MBT_APPLY", "MBT_CONFIRMATION", "MBT_EXIT", "MBT_ERROR", "GAME_MONEY_FORMAT"};

void ShowPlatformMessage(const char* caption, const char* text)
{
    // The text comes from a data file: never hand it over as a format.
    MessageBoxF(caption, Platform::MB_OK, "%s", text);
}

// Never null, because SetFatalMessageSink puts ShowPlatformMessage back when given null;
// ReportFatal calls it unchecked.
LocalizationManager::FatalMessageSink g_fatalMessageSink = ShowPlatformMessage;

// The language setting changed: choose the folder and store back the one used.
int OnLanguageFolderChanged(Console&, IndexedList<ConsoleArg>& values)
{
    LocalizationManager* manager = Root::GetLocalizationManager();
    ConsoleArg* value = values.GetItem(0);
    if (manager == nullptr || value == nullptr)
        return 0;
    // The result can differ from the request: "French" comes back as "French\" if that folder
    // exists, otherwise as "English\".
    value->SetString(manager->SetLanguageFolder(value->ToString()));
    return 1;
}

String WithBackslash(String path)
{
    // The empty test comes first, since the last character of an empty path would be at index -1.
    if (path.IsEmpty() || path.c_str()[path.GetLength() - 1] != '\\')
        path.Append(String("\\"));
    return path;
}

// The next line that holds something once its comment (from the first ';') and the
// blanks and tabs at both ends are gone.
bool NextMeaningfulLine(TextFile& file, String& line)
{
    while (file.ReadLine(line))
    {
        // The cut ignores quoting, so a value cannot contain a semicolon.
        const int32_t comment = line.FindChar(';');
        if (comment >= 0)
            line = line.Left(comment);
        line.TrimSpaces();
        if (!line.IsEmpty())
            return true;
    }
    return false;
}

// Splits "key = value" at the first '='; the key comes back upper-cased.
bool SplitEntry(const String& line, String& key, String& value)
{
    // Later '=' signs belong to the value: "#a = b=c" gives the key "#A" and the value "b=c".
    const int32_t equals = line.FindChar('=');
    if (equals < 0)
        return false;
    key = line.Left(equals);
    key.TrimSpaces();
    key.ToUpper();
    value = line.Mid(equals + 1, line.GetLength() - equals - 1);
    value.TrimSpaces();
    return true;
}

// Reads "FILETYPE <word>"; false when the line does not start so or has no word.
bool ReadFileType(const String& line, String& type)
{
    static constexpr char kTag[] = "FILETYPE";
    constexpr int32_t kTagLength = sizeof(kTag) - 1;
    if (!(line.Left(kTagLength) == kTag))
        return false;
    const char* p = line.c_str() + kTagLength;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = p;
    while (*end != '\0' && *end != ' ' && *end != '\t')
        ++end;
    if (end == p)
        return false;
    // The word ends at the first blank or tab; the rest of the line is ignored.
    type = String(p).Left(static_cast<int32_t>(end - p));
    return true;
}

// The attribute lets the compiler check the arguments against the format, which is parameter 1,
// with its values starting at parameter 2.
__attribute__((format(printf, 1, 2))) String Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String text;
    text.FormatV(format, args);
    va_end(args);
    return text;
}
} // namespace

LocalizationManager::~LocalizationManager()
{
    Release();
}

void LocalizationManager::SetFatalMessageSink(FatalMessageSink sink)
{
    g_fatalMessageSink = sink != nullptr ? sink : ShowPlatformMessage;
}

bool LocalizationManager::Init()
{
    Console* console = Root::GetConsole();
    if (console != nullptr)
    {
        ConsoleArgList args;
        args.Add(kConsoleString, "path", 1);
        // Registering applies the stored value at once; it is kept in "default.cfg" only.
        console->RegisterVariable(kFolderVariable, OnLanguageFolderChanged, args, 0);
    }
    // Still empty when there is no console or the variable's handler did not reach this manager;
    // an empty request selects the default folder.
    if (m_languageFolder.IsEmpty())
        SetLanguageFolder(String());
    // LoadTable refuses keys that are already present, so a second Init would fail on its own
    // entries without this.
    m_standard.clear();
    ClearDynamic();
    return ReadLOCFiles("");
}

// Changes only the folder name; texts already loaded stay until Init reads again.
String LocalizationManager::SetLanguageFolder(const String& requested)
{
    // The setting may come from an edited configuration file and its folder is later
    // mounted as a disk path, so only one plain folder name is accepted.
    String name(requested);
    // Accepts the form this method itself returns, such as "French\". Only one backslash is
    // removed, so "French\\" still contains one and is refused below.
    if (!name.IsEmpty() && name.c_str()[name.GetLength() - 1] == '\\')
        name = name.Left(name.GetLength() - 1);
    const bool plain =
        !name.IsEmpty() && name.FindChar('\\') < 0 && name.FindChar('/') < 0 && name.Find("..") < 0;
    VFS* vfs = plain ? Root::GetVFS() : nullptr;
    const String path = String(kLocDataPath) + name;
    // Either branch leaves a trailing backslash, which GetVoicePath and GetLevelPath rely on. The
    // default folder is not checked for existence.
    m_languageFolder =
        (vfs != nullptr && vfs->IsDirectory(path.c_str())) ? WithBackslash(name) : String(kDefaultFolder);
    return m_languageFolder;
}

String LocalizationManager::GetString(const String& text) const
{
    // Text without a leading '#' is returned unchanged, so callers may pass literal text. The '#'
    // stays part of the key, so entries in the files must be written with it.
    if (text.IsEmpty() || text.c_str()[0] != '#')
        return text;
    String upper(text);
    upper.ToUpper();
    const HashString key(upper);
    const auto standard = m_standard.find(key);
    if (standard != m_standard.end())
        return standard->second;
    const auto dynamic = m_dynamic.find(key);
    if (dynamic != m_dynamic.end())
        return dynamic->second;
    // A missing key yields a visible message instead of an empty string.
    String missing;
    missing.Format("Not found string: %s", upper.c_str());
    return missing;
}

bool LocalizationManager::ReadLOCFiles(const char* subfolder)
{
    // An empty subfolder adds no second backslash: the result is "DATA\LocData\English\" for the
    // default language.
    const String folder = WithBackslash(GetLanguagePath() + String(subfolder));
    StringArray files;
    VFS* vfs = Root::GetVFS();
    // A folder without any .loc file counts as a failure too.
    if (vfs == nullptr || vfs->EnumerateFiles(folder.c_str(), files, "loc") == 0)
    {
        LogError("LocalizationManager::ReadLOCFiles: cant get *.loc files in path %s\n", folder.c_str());
        return false;
    }
    for (int i = 0; i < files.GetSize(); ++i)
    {
        // The first bad file ends the loop; entries taken from earlier files remain in the tables.
        if (!LoadLOCFile(files[i].c_str()))
        {
            ReportFatal(Formatted("LocalizationManager::ReadLOCFiles('%s'): cannot load LOC file '%s'\n",
                                  folder.c_str(), files[i].c_str()));
            return false;
        }
    }
    return true;
}

bool LocalizationManager::ReadLevelLOCFiles(const char* subfolder)
{
    // Reading the same folder twice would stop at its own keys as duplicates, so a repeated
    // request succeeds without reading.
    if (!m_levelFolder.IsEmpty() && m_levelFolder == subfolder)
        return true;
    const bool read = ReadLOCFiles(subfolder);
    if (read)
        m_levelFolder = subfolder;
    return read;
}

bool LocalizationManager::LoadLOCFile(const char* fileName)
{
    TextFile file;
    if (fileName == nullptr || !file.Open(fileName, kFileRead))
        return false;
    return LoadText(file, fileName);
}

bool LocalizationManager::LoadLOCFile(File& source, const char* fileName)
{
    TextFile file;
    // The name serves only for messages here, yet it must not be null.
    return fileName != nullptr && file.Attach(source, kFileRead) && LoadText(file, fileName);
}

// Expects "LOCALE_FILE", then a line such as "FILETYPE DYNAMIC", then the entries. The loaders
// continue from the file's current position, so the two header lines must be consumed first.
bool LocalizationManager::LoadText(TextFile& file, const char* fileName)
{
    String line;
    if (!NextMeaningfulLine(file, line))
        return false;
    if (!(line == "LOCALE_FILE"))
    {
        ReportFatal(Formatted("LocalizationManager::LoadLOCFile(%s) - invalid file format ID (%s)\n",
                              fileName, line.c_str()));
        return false;
    }
    if (!NextMeaningfulLine(file, line))
    {
        LogError("LocalizationManager::LoadLOCFile: Can't read string from file %s\n", fileName);
        return false;
    }
    String type;
    if (!ReadFileType(line, type))
    {
        LogError("LocalizationManager::LoadLOCFile: Invalid type in Localization File %s\n", fileName);
        return false;
    }
    // Files must carry exactly this spelling.
    if (type == "STANDART")
        return LoadTable(file, fileName, m_standard, "LoadStandartLOCFile");
    if (type == "DYNAMIC")
        return LoadTable(file, fileName, m_dynamic, "LoadDynamicLOCFile");
    if (type == "SYSTEM")
        return LoadSystem(file, fileName);
    LogError("LocalizationManager::LoadLOCFile(%s) : is unknown file type %s\n", fileName, type.c_str());
    return false;
}

bool LocalizationManager::LoadTable(TextFile& file, const char* fileName, Table& table,
                                    const char* loaderName)
{
    String line, key, value;
    while (NextMeaningfulLine(file, line))
    {
        if (!SplitEntry(line, key, value))
        {
            ReportFatal(Formatted("LocalizationManager::%s(%s): syntax error: '%s'\n", loaderName, fileName,
                                  line.c_str()));
            return false;
        }
        const HashString name(key);
        // Both tables are checked, so a dynamic entry cannot shadow a standard one. Keys are
        // upper-cased by now, so "#Yes" and "#YES" collide.
        if (HasKey(name))
        {
            ReportFatal(Formatted("LocalizationManager::%s(%s): duplicate key found: '%s'\n", loaderName,
                                  fileName, key.c_str()));
            return false;
        }
        table.emplace(name, value);
    }
    return true;
}

bool LocalizationManager::LoadSystem(TextFile& file, const char* fileName)
{
    String line, key, value;
    while (NextMeaningfulLine(file, line))
    {
        if (!SplitEntry(line, key, value))
        {
            ReportFatal(Formatted("LocalizationManager::LoadSystemLOCFile(%s): syntax error: '%s'\n",
                                  fileName, line.c_str()));
            return false;
        }
        // Unlike LoadTable, unknown keys are skipped and a repeated key overwrites the earlier
        // value. These keys have no '#'.
        for (int i = 0; i < kSystemStringCount; ++i)
        {
            if (key == kSystemKeys[i])
                m_systemStrings[i] = value;
        }
    }
    return true;
}

bool LocalizationManager::HasKey(const HashString& key) const
{
    return m_standard.count(key) != 0 || m_dynamic.count(key) != 0;
}

void LocalizationManager::ReportFatal(const String& text) const
{
    LogError("%s", text.c_str());
    // The caption is itself a lookup: until that entry is loaded it reads "Not found string:
    // #SYS_FATALERROR".
    g_fatalMessageSink(GetString(String("#SYS_FatalError")).c_str(), text.c_str());
}

void LocalizationManager::ClearDynamic()
{
    m_dynamic.clear();
    // Forgotten together with the entries; otherwise ReadLevelLOCFiles would report the folder as
    // read while its texts are gone.
    m_levelFolder = String();
}

String LocalizationManager::GetLanguagePath() const
{
    return String(kLocDataPath) + m_languageFolder;
}

String LocalizationManager::GetVoicePath() const
{
    return GetLanguagePath() + String("Voice\\");
}

String LocalizationManager::GetLevelPath() const
{
    // The source is optional; without one, or with an empty level name, the path is empty. A level
    // "Mine" gives "DATA\LocData\English\Levels\Mine\" in the default language.
    const String level = m_levelNameSource != nullptr ? m_levelNameSource() : String();
    if (level.IsEmpty())
        return String();
    return WithBackslash(GetLanguagePath() + String("Levels\\") + level);
}

void LocalizationManager::Release()
{
    // Quietly: a manager that never reached Init, or outlived the root, has nothing to unregister.
    if (Console* console = Root::Find<Console>())
        console->Unregister(kFolderVariable);
    m_standard.clear();
    ClearDynamic();
    for (String& text : m_systemStrings)
        text = String();
    // An empty folder makes a later Init choose one again.
    m_languageFolder = String();
}

String LocalizationManager::GetSystemString(int index) const
{
    // An index out of range gives the same empty text as a system string that was not loaded.
    if (index < 0 || index >= kSystemStringCount)
        return String();
    return m_systemStrings[index];
}
