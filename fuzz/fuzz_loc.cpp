// Feeds arbitrary bytes to the localisation loader as a ".loc" file held in
// memory, then looks up a few keys the input may well define.

#include "core/LocalizationManager.h"
#include "core/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void IgnoreMessage(const char*, const char*) {}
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
    return 0;
}
