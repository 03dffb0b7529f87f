#pragma once
// The world of the fuzz targets that load ship records: a scratch folder with the
// fighter and module meshes and a small carcass and module database (the tests'
// own ship class, an interceptor, a corvette, a big ship "mothership" with a
// hangar of four slots and a station "station"; the tests' fitted modules,
// one system module of each class and one weapon and launcher of each class by
// its class name, and the rescue pod "rescuePod"), mounted, with a partial root of
// the layers, the collision manager and the module manager.

#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "ships/ModuleManager.h"
#include "ships/physics/CollisionManager.h"
#include "tests/ships/ShipTestClasses.h"
#include "tools/imd/ShipMeshes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline void WriteShipWorldMesh(const std::filesystem::path& folder, const char* name,
                               const ImdWriter::Mesh& mesh)
{
    const std::vector<uint8_t> bytes = ImdWriter::Write(mesh);
    std::ofstream(folder / "DATA" / "OBJECT" / (std::string(name) + ".imd"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes the scratch folder of the target with the meshes and databases, mounts it and fills the root.
inline ModuleManager* SetUpShipWorld(const char* target)
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder(target);
    std::filesystem::create_directories(folder / "DATA" / "OBJECT");
    WriteShipWorldMesh(folder, "fighter_a", ImdWriter::FighterMesh());
    WriteShipWorldMesh(folder, "biggun_a", ImdWriter::BigGunMesh());
    WriteShipWorldMesh(folder, "launcher_a", ImdWriter::LauncherMesh());
    WriteShipWorldMesh(folder, "turret_a", ImdWriter::TurretModuleMesh());
    WriteShipWorldMesh(folder, "barrels_a", ImdWriter::BarrelsMesh());
    WriteShipWorldMesh(folder, "laser_a", ImdWriter::LaserMesh());
    std::ofstream(folder / "carcasses.xml")
        << "<Carcasses>" << ShipElement("TestShip", "testship", ShipValues())
        << ShipElement("Interceptor", "fighter", ShipValues())
        << ShipElement("Corvette", "corvette", ShipValues())
        << BigHullElement("BigShip", "mothership", ShipValues(), "", 4, 4)
        << BigHullElement("Station", "station", ShipValues(), "station_wreck") << "</Carcasses>";
    std::string elements = FittedModuleElements();
    for (const auto& [tag, keys] : SystemModuleKeys())
        elements += SystemElement(tag.c_str(), tag.c_str());
    elements +=
        WeaponElement("SmallGun", "SmallGun", "", {}, BulletElement()) +
        WeaponElement("SimpleBigGun", "SimpleBigGun", "biggun_a", {}, BulletElement("30", "100", "", "BIG")) +
        WeaponElement("LaserGun", "LaserGun", "laser_a", {},
                      Child("damage", "20") + Child("sfx_index", "0") + Child("damage_type", "LASER")) +
        WeaponElement("TurretModule", "TurretModule", "turret_a",
                      {{"azimuth_rotation_speed", "90"}, {"rise_angle_rotation_speed", "60"}},
                      BulletElement("8", "300", "", "")) +
        LauncherElement("SimpleRocket", "SimpleRocket") + LauncherElement("MIRVModule", "MIRVModule") +
        ModuleElement("RescuePodModule", "rescuePod", "", "NOT_ALLOWED");
    std::ofstream(folder / "modules.xml") << "<Modules>" << elements << "</Modules>";
    ScratchRoot::Mount();
    LayerManager* layers = g_Root->Set(std::make_unique<LayerManager>());
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, id == LAYER_GAMEOBJECT);
    g_Root->Set(std::make_unique<CollisionManager>());
    ModuleManager* modules = g_Root->Set(std::make_unique<ModuleManager>());
    modules->LoadCarcassXML("carcasses.xml");
    modules->LoadModuleXML("modules.xml");
    return modules;
}
