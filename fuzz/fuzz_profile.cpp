// Feeds arbitrary bytes to a user profile as its "profile.info", then writes the
// profile back as the game does when it ends.

#include "ScratchRoot.h"

#include "game/UserProfile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    static const bool mounted = []
    {
        std::filesystem::create_directories(ScratchRoot::MakeFolder("profile") / "Profiles" / "Fuzz");
        ScratchRoot::Mount();
        return true;
    }();
    static_cast<void>(mounted);
    {
        std::ofstream file(ScratchRoot::g_folder / "Profiles" / "Fuzz" / "profile.info", std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UserProfile profile;
    if (profile.Load("Fuzz", false))
    {
        profile.IsHintShown("#HINT");
        profile.Save();
    }
    return 0;
}
