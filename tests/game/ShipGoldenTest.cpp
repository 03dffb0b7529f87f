// A ship as drawn through the world's game camera, offscreen: the demo fighter
// hull with a big gun on its nose point and a launcher on its pod point, each
// module's own mesh hung there; then the same ship after the launcher was taken
// off, its mesh gone with it. Then the demo's fighter and corvette built from
// their ship descriptions, beside a pilotless interceptor under its label. Then the big hulls: the
// mothership with a turret on each of its places beside a fighter and a rescue pod, and the
// station with both wrecks.
#include "SceneGoldenFixture.h"

#include "core/XMLDocument.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/FighterCarcasses.h"
#include "tests/ships/ShipTestClasses.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
class ShipGoldenTest : public SceneGoldenFixture
{
};

TEST_F(ShipGoldenTest, AFighterWithABigGunAndALauncherAndAfterTheLauncherIsRemoved)
{
    ModuleManager& modules = *Root::GetModuleManager();
    XML::XMLDocument ships("ships.xml");
    const std::string shipText =
        "<Carcasses>" + ShipElement("TestShip", "fighter", ShipValues()) + "</Carcasses>";
    ASSERT_NE(ships.Parse(shipText.c_str(), shipText.c_str() + shipText.size()), nullptr);
    XML::XMLDocument fitted("modules.xml");
    const std::string moduleText = "<Modules>" + FittedModuleElements() + "</Modules>";
    ASSERT_NE(fitted.Parse(moduleText.c_str(), moduleText.c_str() + moduleText.size()), nullptr);
    auto* ship = static_cast<ShipCarcass*>(modules.CreateObject(&ships, "fighter"));
    ASSERT_NE(ship, nullptr);
    m_hulls.push_back(ship);
    auto* cannon = static_cast<BaseModule*>(modules.CreateObject(&fitted, "cannon"));
    auto* pod = static_cast<BaseModule*>(modules.CreateObject(&fitted, "pod"));
    ASSERT_TRUE(ship->AttachModule(cannon, "Nose", true));
    ASSERT_TRUE(ship->AttachModule(pod, nullptr, true));
    ship->SetPosition({0.0f, 0.0f, 11.0f}, true);
    // Rolled so that its underside with the pod faces the camera, then turned nose to the right.
    const Quaternion roll = Quaternion::FromAxisAngle({0, 0, 1}, 1.2f);
    ship->SetOrientation(roll * Quaternion::FromAxisAngle({0, 1, 0}, 1.5707964f), true);
    EXPECT_TRUE(FrameMatches("ship_big_gun_and_launcher"));

    ASSERT_TRUE(ship->RemoveModule(pod));
    pod->Kill();
    EXPECT_TRUE(FrameMatches("ship_launcher_removed"));
}

TEST_F(ShipGoldenTest, TheDemoShipDescriptionsAndADriftingInterceptorWithItsLabel)
{
    ModuleManager& modules = *Root::GetModuleManager();
    TheGame().LoadModuleDatabases();
    ASSERT_TRUE(modules.IsLoaded());
    modules.SetShowFloatingModules(true);
    const struct
    {
        const char* description;
        Vector3 position;
    } ships[] = {{"fighter_std", {-6.0f, 3.0f, 24.0f}}, {"corvette_std", {0.0f, -3.5f, 30.0f}}};
    // Seen from above, noses to the right.
    const Quaternion view =
        Quaternion::FromAxisAngle({0, 0, 1}, 1.2f) * Quaternion::FromAxisAngle({0, 1, 0}, 1.5707964f);
    for (const auto& ship : ships)
    {
        BaseCarcass* hull = modules.CreateCarcassFromDesc(ship.description);
        ASSERT_NE(hull, nullptr) << ship.description;
        m_hulls.push_back(hull);
        hull->SetPosition(ship.position, true);
        hull->SetOrientation(view, true);
    }
    auto* drifting = dynamic_cast<Interceptor*>(modules.CreateCarcass("raider_a"));
    ASSERT_NE(drifting, nullptr);
    m_hulls.push_back(drifting);
    drifting->SetPosition({7.0f, 3.5f, 22.0f}, true);
    drifting->SetOrientation(view, true);
    drifting->Update(0.0f);
    ASSERT_TRUE(drifting->IsLabelShown());
    EXPECT_TRUE(FrameMatches("ships_from_descriptions"));
}

TEST_F(ShipGoldenTest, TheMothershipWithItsTurretsAndTheStationWithTheWrecks)
{
    ModuleManager& modules = *Root::GetModuleManager();
    const auto hull = [](const char* name, const char* mesh)
    {
        ShipValues values;
        values.values["mesh_name"] = mesh;
        const int holder[5] = {0, 0, 0, 3, 2};
        std::copy(std::begin(holder), std::end(holder), values.holder);
        return ShipElement("TestShip", name, values);
    };
    XML::XMLDocument ships("ships.xml");
    const std::string shipText =
        "<Carcasses>" + hull("carrier", "mothership_a") + hull("carrier_wreck", "mothership_a_destroyed") +
        hull("station", "station_a") + hull("station_wreck", "station_a_wreck") +
        hull("pod", "rescue_pod_a") + ShipElement("TestShip", "fighter", ShipValues()) + "</Carcasses>";
    ASSERT_NE(ships.Parse(shipText.c_str(), shipText.c_str() + shipText.size()), nullptr);
    XML::XMLDocument turrets("modules.xml");
    const std::string turretText =
        "<Modules>" +
        WeaponElement("TurretModule", "turret", "turret_a",
                      {{"azimuth_rotation_speed", "10"}, {"rise_angle_rotation_speed", "10"}},
                      BulletElement()) +
        "</Modules>";
    ASSERT_NE(turrets.Parse(turretText.c_str(), turretText.c_str() + turretText.size()), nullptr);
    const auto place = [&](const char* name, const Vector3& position, const Quaternion& orientation)
    {
        auto* ship = static_cast<ShipCarcass*>(modules.CreateObject(&ships, name));
        EXPECT_NE(ship, nullptr) << name;
        if (ship == nullptr)
            return ship;
        m_hulls.push_back(ship);
        ship->SetPosition(position, true);
        ship->SetOrientation(orientation, true);
        return ship;
    };
    // Seen from above and ahead of its starboard bow, so that the bay and the deck show.
    const Quaternion carrierView =
        Quaternion::FromAxisAngle({1, 0, 0}, 0.5f) * Quaternion::FromAxisAngle({0, 1, 0}, 2.3f);
    ShipCarcass* carrier = place("carrier", {-6.0f, -4.0f, 80.0f}, carrierView);
    ASSERT_NE(carrier, nullptr);
    for (const char* point : {"Fore", "Aft"})
    {
        auto* turret = static_cast<BaseModule*>(modules.CreateObject(&turrets, "turret"));
        ASSERT_TRUE(carrier->AttachModule(turret, point, true)) << point;
    }
    place("fighter", {22.0f, 8.0f, 60.0f}, carrierView);
    place("pod", {6.0f, -5.0f, 14.0f}, Quaternion::FromAxisAngle({0, 1, 0}, 2.3f));
    EXPECT_TRUE(FrameMatches("big_hulls_mothership"));

    for (BaseCarcass* shown : m_hulls)
        shown->Kill();
    m_hulls.clear();
    EmptyGameTrash();
    const Quaternion tilted = Quaternion::FromAxisAngle({1, 0, 0}, 0.45f);
    place("station", {-42.0f, 8.0f, 150.0f}, tilted);
    place("station_wreck", {45.0f, 22.0f, 170.0f}, tilted);
    place("carrier_wreck", {12.0f, -24.0f, 135.0f}, carrierView);
    EXPECT_TRUE(FrameMatches("big_hulls_station_and_wrecks"));
}
} // namespace
