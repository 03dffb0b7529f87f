// Feeds arbitrary bytes to the localisation loader as a ".loc" file held in
// memory, then looks up a few keys the input may well define and formats every
// localised format with the arguments the game gives it.

#include "core/CheckedFormat.h"
#include "core/LocalizationManager.h"
#include "core/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void IgnoreMessage(const char*, const char*) {}

// The game's format keys with arguments of the kinds their callers pass.
void FormatEveryFormatKey(const LocalizationManager& texts)
{
    const auto format = [&texts](const char* key, std::initializer_list<FormatArg> args)
    { FormatLocalised(key, texts.GetString(key), args); };
    format("#UI_PM_Hint", {"Leader"});
    format("#UI_ShipInfo1Values", {100, 200, "fast", "light"});
    format("#UI_ShipInfo2Values", {1, 2, 3});
    format("#UI_LU_ApplyChanges", {"Hero"});
    format("#UI_PilotPoints", {12.5});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LocalizationManager::SetFatalMessageSink(IgnoreMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    MemoryFile file;
    if (!file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace))
        return 0;
    LocalizationManager manager;
    manager.LoadLOCFile(file, "t.loc");
    for (const char* key : {"#", "#A", "#K", "MBT_EXIT"})
        manager.GetString(key);
    for (int i = 0; i < LocalizationManager::kSystemStringCount; ++i)
        manager.GetSystemString(i);
    FormatEveryFormatKey(manager);
    return 0;
}
