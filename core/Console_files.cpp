// Running and writing the console's ".cfg" files.
#include "core/Console.h"

#include "core/TextFile.h"
#include "core/VFS.h"

#include <memory>

namespace
{
// Variables that never go into a ".cfg" file, and those kept out of a profile's file.
constexpr const char* kNeverSaved = "g_cheats";
constexpr const char* kNotInProfile = "__localization_folder";

void WriteHeader(TextFile& file)
{
    static constexpr const char* kHeader[] = {
        ";************************************************************",
        ";",
        "; machine-generated config file",
        ";",
        "; modify it as you own risk",
        ";",
        ";************************************************************",
    };
    for (const char* line : kHeader)
        file.Printf("%s", line);
}

// Keeps the nesting count right however the file's lines end.
class ExecDepthGuard
{
public:
    explicit ExecDepthGuard(int32_t& depth) : m_depth(depth) { ++m_depth; }
    ~ExecDepthGuard() { --m_depth; }
    ExecDepthGuard(const ExecDepthGuard&) = delete;
    ExecDepthGuard& operator=(const ExecDepthGuard&) = delete;

private:
    int32_t& m_depth;
};
} // namespace

int Console::ExecuteFile(TextFile& file, int interactive)
{
    const int fromConfig = interactive == 0 ? 1 : 0;
    String line;
    while (file.ReadLine(line))
        Execute(line, fromConfig, 0);
    return 1;
}

bool Console::ExecFile(const char* fileName, int interactive)
{
    // A file that runs itself, directly or through others, would never end.
    if (m_execDepth >= kMaxExecDepth)
    {
        Print("@tab@</color:1 .2 .2/>exec nested too deeply: </color:1 1 .1/>'%s'", fileName);
        return false;
    }
    const std::unique_ptr<VFSFile> source = OpenFileForRead(fileName);
    TextFile file;
    if (!source || !file.Attach(*source, kFileRead))
        return false;
    const ExecDepthGuard guard(m_execDepth);
    ExecuteFile(file, interactive);
    return true;
}

bool Console::SaveConfig(const char* fileName)
{
    if (m_profileConfigSource != nullptr)
    {
        // A profile file that cannot be written is skipped; the main file still is.
        const String profileFile = m_profileConfigSource();
        if (!profileFile.IsEmpty())
            WriteConfig(profileFile.c_str(), true);
    }
    return WriteConfig(fileName, false);
}

bool Console::WriteConfig(const char* fileName, bool forProfile)
{
    TextFile file;
    if (!file.Open(fileName, kFileWrite))
        return false;
    WriteHeader(file);
    for (int32_t i = 0; i < m_variables.GetCount(); ++i)
    {
        ConsoleVariable* variable = m_variables.GetItem(i);
        const String& name = variable->GetName().GetString();
        if (name == kNeverSaved)
            continue;
        if (forProfile)
        {
            const ConsoleCommandEntry* entry = FindEntry(name.c_str());
            if (name == kNotInProfile || (entry != nullptr && entry->GetProfileFlag() == 0))
                continue;
        }
        // Each line is written as it stands: a '%' in a value is no format.
        const String line = variable->ToConfigLine();
        if (!line.IsEmpty())
            file.Printf("%s", line.c_str());
    }
    return file.Close();
}
