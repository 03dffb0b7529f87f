// Loads arbitrary bytes as the module, carcass, rocket and ship-description
// databases, then makes every element the text names through the module manager
// (as a module, a hull of either database, a rocket, a detonator and a seeker; a
// launcher and a detonator are also asked what their rockets do, a rescue pod is
// emptied, a big ship's hangar asked for every slot it counts) and reads it as a
// ship description; whatever was made is killed and deleted.

#include "core/GameObject.h"
#include "core/XMLAttribute.h"
#include "core/XMLElement.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "game/GameSession.h"
#include "ships/AbstractModule.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/RescuePodModule.h"
#include "ships/ShipDescription.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketModule.h"
#include "ships/weapons/RocketSeeker.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
ModuleManager* Start()
{
    ScratchRoot::MakeFolder("moduledb");
    ScratchRoot::Mount();
    g_Root->Set(std::make_unique<LayerManager>());
    return g_Root->Set(std::make_unique<ModuleManager>());
}

void Discard(GameObject* object)
{
    if (object != nullptr)
        object->Kill();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModuleManager* modules = Start();
    {
        std::ofstream file(ScratchRoot::g_folder / "db.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    modules->LoadModuleXML("db.xml");
    modules->LoadCarcassXML("db.xml");
    modules->LoadRocketXML("db.xml");
    modules->LoadShipDescriptionsXML("db.xml");

    std::vector<std::string> names;
    if (const XML::XMLDocument* database = modules->GetModuleDatabase())
    {
        const XML::XMLElement* root = database->FirstChildElement();
        for (const XML::XMLElement* element = root ? root->FirstChildElement() : nullptr; element != nullptr;
             element = root->NextChildElement(element))
        {
            const XML::XMLAttribute* name = element->FindAttribute(String("name"), false);
            names.emplace_back(name != nullptr ? name->GetValue().c_str() : "");
        }
    }
    const XML::XMLDocument* descriptions = modules->GetShipDescriptionDatabase();
    for (const std::string& name : names)
    {
        BaseModule* module = modules->CreateModule(name.c_str());
        if (auto* launcher = dynamic_cast<RocketModule*>(module))
        {
            launcher->GetRocketDamage();
            launcher->GetAntiJammer();
            launcher->GetMIRVCount();
        }
        // An empty pod shows its call sign.
        if (auto* pod = dynamic_cast<RescuePodModule*>(module))
            pod->SetPilot(nullptr);
        Discard(module);
        BaseCarcass* hull = modules->CreateCarcass(name.c_str());
        if (auto* carrier = dynamic_cast<BigShip*>(hull))
        {
            BigShipHangar& hangar = *carrier->GetHangar();
            for (int i = -1; i <= hangar.GetHangarCount() && i <= hangar.GetSlotCount(); ++i)
                hangar.GetShip(i);
            hangar.HasFreeSlot();
        }
        Discard(hull);
        Discard(modules->CreateCarcassOrModule(name.c_str()));
        Discard(modules->CreateRocket(name.c_str()));
        RocketDetonator* detonator = modules->CreateObject<RocketDetonator>(name.c_str());
        if (detonator != nullptr)
            detonator->GetDamage();
        Discard(detonator);
        Discard(modules->CreateObject<RocketSeeker>(name.c_str()));
        ShipDescription description(name.c_str());
        description.StoredVariable::LoadFromXML(descriptions ? descriptions->FirstChildElement() : nullptr);
    }
    EmptyGameTrash();
    return 0;
}
