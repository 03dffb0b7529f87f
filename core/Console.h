#pragma once
// The console: the program's registry of named commands and typed variables, the
// interpreter of console lines, the output through which commands report, and the
// ".cfg" files that store the variables between runs.

#include "core/ConsoleArg.h"
#include "core/ConsoleArgList.h"
#include "core/ConsoleCommandEntry.h"
#include "core/ConsoleCompleter.h"
#include "core/ConsoleHistory.h"
#include "core/ConsoleVariable.h"
#include "core/ConsoleWindow.h"
#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>
#include <unordered_map>

class TextFile;

class Console
{
public:
    // Lines may run ".cfg" files that run further files; deeper nesting is refused.
    static constexpr int32_t kMaxExecDepth = 16;
    static constexpr int32_t kBufferSize = kConsoleLineLimit + 1;

    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- Registry ---

    // Adds a command; its index in the registry, or -1 for a null callback or a taken name.
    int32_t RegisterCommand(const char* name, ConsoleCallback callback, const ConsoleArgList& args);
    // Adds a variable and binds its stored values (calling the callback once); its index,
    // or -1 for a taken name or an empty argument list.
    int32_t RegisterVariable(const char* name, ConsoleCallback callback, const ConsoleArgList& args,
                             int32_t profileFlag);
    // Removes and deletes the entry of that name (a variable's values stay); false when there is none.
    bool Unregister(const char* name);
    // The same as Unregister.
    bool UnregisterCommand(const char* name);
    // The entry of that name (any case), or null.
    ConsoleCommandEntry* FindEntry(const char* name);
    // True when an entry of that name exists.
    bool Contains(const char* name);
    // The registry index of the entry, which must also have the kinds of args when given; -1 when none.
    int32_t IndexOf(const char* name, const ConsoleArgList* args = nullptr);
    // The name after the named entry; the name itself for the last, the first name for an unknown one.
    String NextName(const String& name);
    // The name before the named entry; the first name for the first or an unknown one.
    String PrevName(const String& name);
    // The stored values of that name (any case), created without values when there are none yet.
    ConsoleVariable* GetOrCreateVariable(const char* name);
    // Appends pointers to a registered variable's stored values to out; false when the name is no
    // registered variable. The values are lent: they stay the variable's.
    bool GetVariableValues(const char* name, IndexedList<ConsoleArg>& out);
    // True when the name (any case) has stored values, registered or not: a ".cfg" line read
    // before the variable's registration stores them, and the registration should keep them.
    bool HasStoredValues(const char* name) const;
    // The number of registered entries.
    int32_t GetEntryCount() const { return m_entries.GetCount(); }
    // The entry at a registry index, or null.
    ConsoleCommandEntry* GetEntry(int32_t index) { return m_entries.GetItem(index); }
    // The number of stored-value records.
    int32_t GetVariableCount() const { return m_variables.GetCount(); }
    // The stored-value record at an index in creation order, or null.
    ConsoleVariable* GetVariable(int32_t index) { return m_variables.GetItem(index); }

    // --- Interpreter ---

    // Runs one line; the result of the (last) command, 1 for a variable, 0 when nothing ran.
    // fromConfig keeps the line out of the history and stores values for unknown names;
    // noHistory keeps the line out of the history.
    int Execute(const String& line, int fromConfig, int noHistory);
    // Formats a line (cut to 1023 characters) and runs it as a configuration line.
    void ExecuteF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Runs every line of an open text file, as configuration lines unless interactive; returns 1.
    int ExecuteFile(TextFile& file, int interactive);
    // Opens a file through the virtual file system and runs it; false when it cannot be opened
    // or files are nested too deeply.
    bool ExecFile(const char* fileName, int interactive);
    // Formats a text (cut to 1023 characters) and shows it in the console window and the output file.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the variables to the current profile's ".cfg" and to fileName; false when fileName
    // cannot be opened.
    bool SaveConfig(const char* fileName);
    // Registers "exec", "cmdlist", "echo" and "cls".
    void RegisterBuiltins();
    // Prints the "illegal number of arguments" message of an entry with the number passed.
    void PrintIllegalCount(const ConsoleCommandEntry& entry, int32_t passed);
    // Prints the two usage lines of an entry.
    void PrintUsage(const ConsoleCommandEntry& entry);
    // Prints that the values given for a name would make a ".cfg" line too long to keep.
    void PrintValueTooLong(const String& name);
    // Prints a variable's name and stored values.
    void PrintValueLine(ConsoleCommandEntry& entry);

    // The lines entered, for the console window.
    ConsoleHistory& GetHistory() { return m_history; }
    // Name completion, for the console window.
    ConsoleCompleter& GetCompleter() { return m_completer; }
    // Non-zero while the current line's output is kept out of the window.
    int32_t IsMuted() const { return m_mute; }
    // The file the current line's output is appended to; empty when none.
    const String& GetOutputFileName() const { return m_outputFileName; }

    // --- Seams to the GUI and the user profiles ---

    // The window that shows the output, or null when there is none.
    void SetWindow(ConsoleWindow* window) { m_window = window; }
    // The window that shows the output, or null.
    ConsoleWindow* GetWindow() const { return m_window; }
    // The conversion of output to plain text for the output file; without one the text is kept.
    void SetMarkupStripper(ConsoleMarkupStripper stripper) { m_markupStripper = stripper; }
    // Where SaveConfig finds the current profile's ".cfg"; without one no profile file is written.
    void SetProfileConfigSource(ConsoleProfileConfigSource source)
    {
        m_profileConfigSource = std::move(source);
    }

private:
    struct LineScan;

    int ExecuteOne(const String& line, int fromConfig, int noHistory, String& rest, bool& hasRest);
    void HandWord(LineScan& scan, const String& word, bool quoted);
    void AcceptArgument(LineScan& scan, const String& word);
    void TakeOutputFileName(LineScan& scan, const String& word);
    void StorePendingValues(LineScan& scan, const String& source, int fromConfig);
    ConsoleCommandEntry* FindLowerEntry(const HashString& lower);
    void AddEntry(ConsoleCommandEntry* entry);
    void PrintText(const char* text);
    bool WriteConfig(const char* fileName, bool forProfile);

    // Both lists keep their order for listing, completion and the ".cfg" files; the maps
    // find a name at once, since a ".cfg" file may name many thousands.
    IndexedList<ConsoleCommandEntry> m_entries;
    IndexedList<ConsoleVariable> m_variables;
    std::unordered_map<HashString, ConsoleCommandEntry*> m_entryByName;
    std::unordered_map<HashString, ConsoleVariable*> m_variableByName;
    ConsoleHistory m_history;
    ConsoleCompleter m_completer;
    int32_t m_mute = 0;
    String m_outputFileName;
    char m_buffer[kBufferSize] = {};
    int32_t m_execDepth = 0;
    ConsoleWindow* m_window = nullptr;
    ConsoleMarkupStripper m_markupStripper = nullptr;
    ConsoleProfileConfigSource m_profileConfigSource;
};
