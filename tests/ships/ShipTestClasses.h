#pragma once
// A ship class and module classes of the tests' own, for the tests, the golden
// images, the ship fuzz target and the hull benchmark: the ship only calls the
// ship's four record operations (as the game's ships do); the modules are kinds
// of the big-gun base (and of BaseModule alone), registered under ids outside the
// game's class table. Also the XML of their descriptions and of the game's
// system modules and launchers.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "ships/BaseModule.h"
#include "ships/hulls/ShipCarcass.h"

#include <map>
#include <string>

class TestShip final : public ShipCarcass
{
public:
    static constexpr int32_t kId = 9810;
    TestShip() : ShipCarcass("TestShip") { SetVariableName("TestShip"); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || ShipCarcass::IsKindOf(id);
    }

    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }
};

// A module of the class id, a kind of its registered parent, with or without a mesh of its own;
// it counts the commands it is handed.
template <int32_t Id, int32_t HasMesh, class Base = BaseModule> class TestModule final : public Base
{
public:
    TestModule() : Base("TestModule") { this->SetVariableName(ClassID(Id).GetName().c_str()); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(Id);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override { return ClassRegistry::Instance().Is_A(id.GetID(), Id); }
    int32_t HasAttachMesh() const override { return HasMesh; }
    int OnCommand(Command* /*command*/) override { return ++commands; }

    int commands = 0;
};

using TestBigGun = TestModule<9811, 1>;
using TestGadget = TestModule<9814, 0>;

inline const ClassRegistrar kTestShipRow(TestShip::kId, "TestShip", 3);
inline const ClassFactoryRegistrar kTestShipCreator(ClassID(TestShip::kId), &CreateNew<TestShip>);
inline const ClassRegistrar kTestBigGunRow(9811, "TestBigGun", 16);
inline const ClassFactoryRegistrar kTestBigGunCreator(ClassID(9811), &CreateNew<TestBigGun>);
inline const ClassRegistrar kTestGadgetRow(9814, "TestGadget", 13);
inline const ClassFactoryRegistrar kTestGadgetCreator(ClassID(9814), &CreateNew<TestGadget>);

// The values of a test ship's description; each is one child element.
struct ShipValues
{
    std::map<std::string, std::string> values = {
        {"short_name", "Test"},
        {"mesh_name", "fighter_a"},
        {"flat_image", "fighter"},
        {"hit_points", "100"},
        {"mass", "10"},
        {"EPR", "10"},
        {"max_energy", "50"},
        {"energy_restore", "4"},
        {"max_speed", "120"},
        {"maneurability", "2"},
        {"steering_power", "3"},
        {"sensor_resolution", "1"},
        {"sensor_length", "1000"},
        {"threat", "7"},
        {"engine_sound", "engine.wav"},
    };
    // "HolderProperties": big guns, small guns, rockets, systems, turrets.
    int holder[5] = {1, 2, 1, 3, 1};
};

inline std::string Child(const std::string& key, const std::string& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

inline std::string ShipElement(const char* tag, const char* name, const ShipValues& ship)
{
    std::map<std::string, std::string> values = ship.values;
    std::string xml = std::string("<") + tag + " name=\"" + name + "\">";
    for (const char* key : {"short_name",
                            "hint",
                            "short_desc",
                            "long_desc",
                            "mesh_name",
                            "flat_image",
                            "hit_points",
                            "mass",
                            "disable_trade",
                            "cost",
                            "EPR",
                            "explosion_script",
                            "silence",
                            "work_sound",
                            "max_energy",
                            "energy_restore",
                            "max_speed",
                            "maneurability",
                            "steering_power",
                            "sensor_resolution",
                            "sensor_length",
                            "threat",
                            "mapping_name",
                            "engine_sound",
                            "engine_start_sound"})
        xml += Child(key, values[key]);
    xml += "<HolderProperties>";
    const char* places[] = {"big_guns", "small_guns", "rockets", "systems", "turrets"};
    for (int i = 0; i < 5; ++i)
        xml += Child(places[i], std::to_string(ship.holder[i]));
    return xml + "</HolderProperties></" + tag + ">";
}

// A big hull's element (BigShip or Station): the ship's children, the wreck mesh name and, for a
// hangar count of 0 or more, the hangar's element with both counts.
inline std::string BigHullElement(const char* tag, const char* name, const ShipValues& ship,
                                  const char* wreckMesh = "", int hangarCount = -1, int maxHangarCount = 0)
{
    std::string xml = ShipElement(tag, name, ship);
    xml.resize(xml.size() - (std::string(tag).size() + 3));
    xml += Child("destroyed_mesh_name", wreckMesh);
    if (hangarCount >= 0)
        xml += "<BigShipHangar>" + Child("hangar_count", std::to_string(hangarCount)) +
               Child("max_hangar_count", std::to_string(maxHangarCount)) + "</BigShipHangar>";
    return xml + "</" + tag + ">";
}

// A module element with the children every module reads, then the class's own children.
inline std::string ModuleElement(const char* tag, const char* name, const char* mesh, const char* attachType,
                                 const char* mass = "2", const std::string& own = std::string())
{
    return std::string("<") + tag + " name=\"" + name + "\">" + Child("short_name", name) +
           "<hint/><short_desc/><long_desc/>" + Child("mesh_name", mesh) + Child("flat_image", name) +
           Child("hit_points", "20") + Child("mass", mass) + Child("disable_trade", "0") +
           Child("cost", "5") + Child("attach_type", attachType) + own + "</" + tag + ">";
}

// The keys of each system module class, with the value a test gets unless it names its own.
inline const std::map<std::string, std::map<std::string, std::string>>& SystemModuleKeys()
{
    static const std::map<std::string, std::map<std::string, std::string>> keys = {
        {"RadarModule", {{"resolution", "1"}, {"max_distance", "2000"}}},
        {"CloakingModule", {{"cloaking_ratio", "0.5"}}},
        {"FlightCloakingModule", {{"cloaking_ratio", "0.5"}}},
        {"ShieldModule", {{"shield_energy", "30"}, {"shield_restore", "2"}}},
        {"MovingForceModule", {{"moving_force_ratio", "1.5"}}},
        {"RepairerModule", {{"repairment_speed", "10"}}},
        {"FlightRepairerModule", {{"repairment_speed", "10"}}},
        {"JammerModule", {{"jammer_power", "10"}, {"fx_name", "jam"}}},
        {"FlightAMSModule", {{"jammer_power", "10"}}},
        {"WeaponBoosterModule", {{"rate_of_fire_increase", "25"}, {"boost_time", "2"}}},
        {"LimitedRepairerModule", {{"repairment_speed", "10"}, {"repairment_limit", "2"}}},
        {"LimitedEngineBoosterModule", {{"moving_force_ratio", "2"}, {"boost_time", "2"}}},
        {"ConstWeaponBoosterModule", {{"rate_of_fire_increase", "10"}}},
        {"ImproveManeuverabilityModule", {{"rateOfManeuverability", "20"}}},
        {"LaserDissipatorModule", {{"damage_reduce_ratio", "50"}}},
    };
    return keys;
}

// A system module element of the class with every key, the given values replacing the defaults.
inline std::string SystemElement(const char* tag, const char* name,
                                 const std::map<std::string, std::string>& values = {},
                                 const char* attachType = "ALL_SHIPS", const char* mass = "3")
{
    std::string own;
    for (const auto& [key, value] : SystemModuleKeys().at(tag))
        own += Child(key, values.contains(key) ? values.at(key) : value);
    return ModuleElement(tag, name, "", attachType, mass, own);
}

// A weapon element of the class with every key a gun reads; values replace the defaults, and "own"
// adds the class's own children (a "BulletParams" element, a laser's keys).
inline std::string WeaponElement(const char* tag, const char* name, const char* mesh,
                                 const std::map<std::string, std::string>& values, const std::string& own)
{
    std::map<std::string, std::string> keys = {
        {"recharge_time", "1"},  {"viewing_angle", "30"}, {"dispersion", "0"},  {"min_distance", "0"},
        {"max_distance", "500"}, {"rate_of_fire", "1.5"}, {"burst_count", "3"},
    };
    for (const auto& [key, value] : values)
        keys[key] = value;
    std::string children;
    for (const auto& [key, value] : keys)
        children += Child(key, value);
    return ModuleElement(tag, name, mesh, "ALL_SHIPS", "2", children + own);
}

// A launcher element of the class (SimpleRocket, HomingRocket or MIRVModule) with every key; values
// replace the defaults. Its rockets are made of the named parts, the rocket tests' missile unless
// told.
inline std::string LauncherElement(const char* tag, const char* name,
                                   const std::map<std::string, std::string>& values = {},
                                   const char* rocket = "missile", const char* seeker = "homing",
                                   const char* detonator = "impact")
{
    std::map<std::string, std::string> keys = {
        {"recharge_time", "1"},  {"viewing_angle", "30"},   {"dispersion", "0"},     {"min_distance", "0"},
        {"max_distance", "500"}, {"max_rocket_count", "4"}, {"seeking_time", "0.5"},
    };
    for (const auto& [key, value] : values)
        keys[key] = value;
    std::string children;
    for (const auto& [key, value] : keys)
        children += Child(key, value);
    children += "<RocketParams>" + Child("rocket_name", rocket) + Child("seeker_name", seeker) +
                Child("detonator_name", detonator) + "</RocketParams>";
    return ModuleElement(tag, name, "launcher_a", "ALL_SHIPS", "2", children);
}

// A "BulletParams" element; an empty word leaves its element out.
inline std::string BulletElement(const char* damage = "10", const char* speed = "200",
                                 const char* damageType = "", const char* graphType = "SMALL",
                                 const char* sfx = "0")
{
    std::string xml = "<BulletParams>" + Child("damage", damage) + Child("bullet_length", "1") +
                      Child("speed", speed) + Child("sfx_index", sfx);
    if (*damageType != '\0')
        xml += Child("damage_type", damageType);
    if (*graphType != '\0')
        xml += Child("graph_type", graphType);
    return xml + "</BulletParams>";
}

// The fitted modules every ship user of these classes needs: a big gun, a launcher and a system.
inline std::string FittedModuleElements()
{
    return ModuleElement("TestBigGun", "cannon", "biggun_a", "ALL_SHIPS") +
           LauncherElement("HomingRocket", "pod") + SystemElement("RadarModule", "scanner");
}
