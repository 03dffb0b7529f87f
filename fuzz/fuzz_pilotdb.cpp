// Loads arbitrary bytes as each of the four pilot databases: the pilots, the perks,
// the specials catalogue and the specializations. Every pilot the text names is
// created and killed, every perk definition copied, every catalogue definition
// found by its internal name and cloned.

#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/Perk.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "tests/pilots/SpecialTestClasses.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
PilotManager* StartPilotDatabases()
{
    ScratchRoot::MakeFolder("pilotdb");
    ScratchRoot::Mount();
    g_Root->Set(std::make_unique<LayerManager>());
    g_Root->Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
    return g_Root->Set(std::make_unique<PilotManager>());
}

// The "name" of every element under the document's root.
std::vector<std::string> NamesIn(const XML::XMLDocument* document)
{
    std::vector<std::string> names;
    const XML::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
    for (const XML::XMLElement* element = root ? root->FirstChildElement() : nullptr; element != nullptr;
         element = root->NextChildElement(element))
    {
        const XML::XMLAttribute* name = element->FindAttribute(String("name"), false);
        names.emplace_back(name != nullptr ? name->GetValue().c_str() : "");
    }
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PilotManager* pilots = StartPilotDatabases();
    SpecialsManager* specials = Root::Find<SpecialsManager>();
    {
        std::ofstream file(ScratchRoot::g_folder / "db.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pilots->LoadPerkXML("db.xml");
    pilots->LoadPilotXML("db.xml");
    if (const std::unique_ptr<XML::XMLDocument> document = specials->LoadDocument("db.xml"))
    {
        specials->LoadSpecials(document.get());
        specials->LoadSpecializations(document.get());
    }

    for (const auto& definition : specials->GetDefinitions())
    {
        if (const BaseSpecialAction* found =
                specials->FindByInternalName(definition->GetInternalName().c_str()))
            found->Clone();
    }
    for (const auto& perk : pilots->GetPerkDefinitions())
        pilots->CreatePerk(perk->GetName().c_str());
    for (const std::string& name : NamesIn(pilots->GetPilotDatabase()))
    {
        if (GamePilot* pilot = pilots->CreatePilot(name.c_str()))
        {
            pilot->HasProperty(name.c_str());
            pilot->Kill();
        }
    }
    EmptyGameTrash();
    return 0;
}
