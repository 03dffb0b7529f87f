// Loads arbitrary bytes as the record of a pilot AI made from its class id, saves
// what was loaded and loads that again: whatever the first load kept must come
// back whole and save to the same bytes.

#include "ai/PilotAI.h"
#include "core/ClassFactory.h"
#include "core/MemoryStream.h"
#include "fuzz/StreamContents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
std::vector<uint8_t> SaveAI(PilotAI& ai)
{
    MemoryStream stream(0);
    ai.Save(stream);
    return StreamContents(stream);
}

std::unique_ptr<PilotAI> CreateAI()
{
    std::unique_ptr<SerializableObject> object =
        ClassFactory::Instance().CreateInstance(PilotAI::GetStaticClassID());
    if (object == nullptr)
        std::abort();
    return std::unique_ptr<PilotAI>(static_cast<PilotAI*>(object.release()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream input(0);
    input.Write(data, static_cast<unsigned>(size));
    std::unique_ptr<PilotAI> ai = CreateAI();
    ai->LoadState(input);

    const std::vector<unsigned char> saved = SaveAI(*ai);
    MemoryStream again(0);
    again.Write(saved.data(), static_cast<unsigned>(saved.size()));
    std::unique_ptr<PilotAI> reloaded = CreateAI();
    if (!reloaded->LoadState(again) || reloaded->GetAttackers() != ai->GetAttackers() ||
        reloaded->GetChasers() != ai->GetChasers() || SaveAI(*reloaded) != saved)
        std::abort();
    return 0;
}
