// Feeds arbitrary bytes to the INI reader as a file's text, then reads every
// kind of value from a few section and key names the input may well hold, and
// reads the document as an effect description would.

#include "core/INIFile.h"
#include "core/MemoryFile.h"
#include "effects/FlashFX.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    MemoryFile file;
    if (!file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace))
        return 0;
    INIFile ini;
    ini.Open(file);
    const char* const names[] = {"", "a", "s", "k", "v"};
    for (const char* section : names)
    {
        for (const char* key : names)
        {
            ini.GetBool(section, key, false);
            ini.GetInt(section, key, 0);
            ini.GetFloat(section, key, 0.0f);
            ini.GetString(section, key, String());
            ini.GetHex(section, key, 0);
            ini.GetIntColor(section, key, Color());
            ini.GetPoint(section, key, IntPoint());
            ini.GetRect(section, key, IntRect());
            ini.GetVector(section, key, Vector3());
            ini.GetColor(section, key, Color());
        }
    }
    FlashFXProperties flash;
    flash.Read(ini, FlashFXProperties::kSection);
    return 0;
}
