/*
 * Takes the program folder from the /proc/self/exe link and can make it the current folder.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace Platform
{
std::string GetProgramFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path().string();
}

bool EnterProgramFolder()
{
    const std::string folder = GetProgramFolder();
    if (folder.empty())
        return false;
    // With an error code passed, a failed change returns false instead of throwing.
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return !error;
}
} // namespace Platform
