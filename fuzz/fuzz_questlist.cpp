// Loads arbitrary bytes as a saved quest journal, saves what was loaded and
// loads that again: the second load must succeed, hold as many quests and save
// to the same bytes.

#include "forces/QuestList.h"
#include "fuzz/StreamContents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> SaveQuests(const QuestList& quests)
{
    MemoryStream stream(0);
    if (!quests.Save(stream))
        std::abort();
    return StreamContents(stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream input(0);
    input.Write(data, static_cast<unsigned>(size));
    QuestList quests;
    quests.Load(input);

    const std::vector<uint8_t> saved = SaveQuests(quests);
    MemoryStream again(0);
    again.Write(saved.data(), static_cast<unsigned>(saved.size()));
    QuestList reloaded;
    if (!reloaded.Load(again) || reloaded.GetCount() != quests.GetCount() || SaveQuests(reloaded) != saved)
        std::abort();
    return 0;
}
