#pragma once
// The player's team over the ship fixture, with a module database of stackable
// modules, a launcher of ten rockets and one described without rockets, system
// modules of three attach types, a quest object and the rescue pod, and the ship
// description "fighter_std" (two guns, a launcher and a shield on the test ship);
// helpers to make pods with pilots and to read and write records.

#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "core/XMLDocument.h"
#include "forces/PlayerFixture.h"
#include "ships/Inventory.h"
#include "ships/RescuePodModule.h"
#include "ships/weapons/RocketModule.h"

#include <string>
#include <vector>

class InventoryFixture : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteDatabase("modules.xml",
                      FittedModuleElements() +
                          ModuleElement("RescuePodModule", "rescuePod", "", "NOT_ALLOWED") +
                          WeaponElement("SmallGun", "gun_a", "", {}, BulletElement()) +
                          LauncherElement("HomingRocket", "launcher", {{"max_rocket_count", "10"}}) +
                          LauncherElement("HomingRocket", "rackless", {{"max_rocket_count", "0"}}) +
                          SystemElement("ShieldModule", "shield") +
                          SystemElement("RadarModule", "big_scanner", {}, "ONLY_BIGSHIP") +
                          SystemElement("JammerModule", "jammer", {}, "ONLY_FIGHTER") +
                          ModuleElement("QuestObject", "crate", "", "ALL_SHIPS"));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
        WriteDatabase("ShipDescriptions.xml",
                      "<ShipDescription name='fighter_std'><carcass>testship</carcass>"
                      "<module>gun_a</module><module>gun_a</module>"
                      "<module>launcher</module><module>shield</module>"
                      "</ShipDescription>");
        ASSERT_TRUE(m_modules->LoadShipDescriptionsXML("ShipDescriptions.xml"));
    }

    // A pod holds its pilot one-sidedly, so, as at a level's end, the pods die before the layers
    // delete everything in any order.
    void TearDown() override
    {
        std::vector<RescuePodModule*> pods;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            auto* pod = RTTI_cast<RescuePodModule>(GameObject::FromLayerItem(link->item));
            if (pod != nullptr && !pod->IsDead())
                pods.push_back(pod);
        }
        for (RescuePodModule* pod : pods)
            pod->Kill();
        PlayerFixture::TearDown();
    }

    // A new pilot of the name read from a pilot entry: his call sign is "cs_" and the name.
    static GamePilot* NamedPilot(const std::string& name)
    {
        const std::string entry =
            "<GamePilot name='" + name + "'><callsign>cs_" + name +
            "</callsign><full_name/><upkeep>0</upkeep><background/><face_texture/>"
            "<sign_texture/><piloting>1</piloting><guns>1</guns><rockets>1</rockets>"
            "<electronic_warfare>1</electronic_warfare><kills>0</kills><points>0</points>"
            "<morale>5</morale><PerkDefines/><mapping_name/></GamePilot>";
        XML::XMLDocument document("pilot.xml");
        EXPECT_NE(document.Parse(entry.data(), entry.data() + entry.size()), nullptr);
        GamePilot* pilot = NewPilot(name.c_str());
        EXPECT_TRUE(pilot->VarStruct::LoadFromXML(document.FirstChildElement()));
        return pilot;
    }
    // A pod of the database, with a new pilot of the name inside (none for a null name).
    RescuePodModule* Pod(const char* pilotName)
    {
        auto* pod = dynamic_cast<RescuePodModule*>(m_modules->CreateModule("rescuePod"));
        EXPECT_NE(pod, nullptr);
        if (pod != nullptr && pilotName != nullptr)
            pod->SetPilot(NamedPilot(pilotName));
        return pod;
    }

    // The names and counts of the entries in order ("" for an empty entry).
    static std::vector<std::pair<std::string, int32_t>> Entries(const Inventory& inventory)
    {
        std::vector<std::pair<std::string, int32_t>> entries;
        for (int i = 0; i < inventory.GetItemCount(); ++i)
        {
            InventoryItem* item = inventory.GetItem(i);
            const AbstractModule* object = item->GetObject();
            entries.emplace_back(object != nullptr ? object->GetName().c_str() : "", item->GetCount());
        }
        return entries;
    }

    // The record a writer leaves in a stream.
    template <class Write> static std::vector<unsigned char> Record(Write write)
    {
        MemoryStream out(0);
        EXPECT_TRUE(write(out));
        return Drain(out);
    }
};
