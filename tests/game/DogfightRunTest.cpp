// A dogfight between two sides in a run of the game on the built DATA tree with its hooks script:
// two teams at war, each with a flight of demo fighters, each flight ordered to attack the other's
// leader. The ships see their targets through their groups, so the fights go on past their first
// test and the guns fire.
#include "ShipWorldFixture.h"

#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"


namespace
{
constexpr int32_t kDestructionId = 111;

class DogfightRunTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 17, true);
        ASSERT_FALSE(HasFatalFailure());
        UseTheGamesLayers();
        LoadDatabases(true);
        ASSERT_FALSE(HasFatalFailure());
        Root::GetGame()->SetTimeSpeed(1);
    }
    void TearDown() override
    {
        // The pilots' AI lets go of its targets before the hulls go.
        for (ShipCarcass* ship : m_ships)
            if (!ship->IsDead() && ship->GetPilot() != nullptr)
                ship->GetPilot()->Kill();
        ShipWorldFixture::TearDown();
    }

    // A team with one group and one flight of demo fighters flown by the pilot, side by side at
    // the place, facing along the heading.
    ShipGroup* Side(const char* team, const char* pilot, int ships, const Vector3& at, const Vector3& heading)
    {
        ShipGroup* group = Root::GetTeamManager()->GetOrCreateTeam(team)->GetOrCreateGroup(HashString());
        ShipFlight* flight = group->GetOrCreateFlight(HashString());
        for (int k = 0; k < ships; ++k)
        {
            const float across = 60.0f * static_cast<float>(k) - 30.0f * static_cast<float>(ships - 1);
            auto* ship = static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
            EXPECT_NE(ship, nullptr);
            if (ship == nullptr)
                continue;
            ship->AssignUID();
            ship->SetPosition(at + Vector3(across, 0.0f, 0.0f), true);
            ship->SetOrientation(Quaternion::FromZAxisTo(heading), true);
            ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
            flight->AddShip(ship);
            m_ships.push_back(ship);
            m_hulls.push_back(ship);
            IndexedList<BaseModule> guns;
            ship->CollectModulesOfKind(guns, WeaponModule::GetStaticClassID());
            for (int32_t g = 0; g < guns.GetCount(); ++g)
                m_weapons.push_back(static_cast<WeaponModule*>(guns.GetItem(g)));
        }
        return group;
    }

    std::vector<ShipCarcass*> m_ships;
};

TEST_F(DogfightRunTest, TwoSidesAtWarSeeTheirTargetsThroughTheirGroupsAndFire)
{
    ShipGroup* red = Side("Red", "Hero", 2, Vector3(), Vector3::kAxisZ);
    ShipGroup* blue = Side("Blue", "raider_wing", 2, Vector3(0.0f, 0.0f, 400.0f), -Vector3::kAxisZ);
    ASSERT_EQ(m_ships.size(), 4u);
    DiplomacyManager& diplomacy = *Root::GetDiplomacyManager();
    const int32_t war = kRelationWar;
    diplomacy.SetTeamRelation(HashString("Red"), HashString("Blue"), &war, false);
    diplomacy.SetTeamRelation(HashString("Blue"), HashString("Red"), &war, false);
    ASSERT_EQ(diplomacy.GetRelation(red->GetName(), blue->GetName()), kRelationWar);
    ASSERT_EQ(diplomacy.GetRelation(blue->GetName(), red->GetName()), kRelationWar);

    ShipFlight* flights[2] = {m_ships.front()->GetFlight(), m_ships.back()->GetFlight()};
    for (int side = 0; side < 2; ++side)
    {
        ASSERT_EQ(flights[side]->Attack(flights[1 - side]->GetLeaderShip()), 1);
        EXPECT_EQ(flights[side]->GetLeaderShip()->GetPilot()->GetAI()->GetStrategyClassID(), kDestructionId);
    }
    int shots = 0;
    for (int tick = 0; tick < 30 * 10; ++tick)
    {
        const int32_t before = m_projectiles->GetCount();
        Tick();
        shots += m_projectiles->GetCount() > before ? 1 : 0;
        if (tick == 15)
        {
            // Half a second in: the groups see each other, so neither leader gave its fight up.
            EXPECT_TRUE(red->SeesEnemy());
            EXPECT_TRUE(blue->SeesEnemy());
            EXPECT_EQ(red->FindVisibleEnemy(), flights[1]);
            for (ShipFlight* flight : flights)
                EXPECT_EQ(flight->GetLeaderShip()->GetPilot()->GetAI()->GetStrategyClassID(), kDestructionId);
        }
    }
    EXPECT_GT(shots, 0);
}
} // namespace
