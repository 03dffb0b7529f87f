// A MIRV's split seen from the sides: its new rockets seek only the ships whose
// group the launching pilot's group is at war with.

#include "SidesFixture.h"
#include "ai/AIParameters.h"
#include "ships/RocketFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Builds on the sides fixture by adding one mesh and a rocket database, so that the test can
// create a real rocket and let it split.
class MirvTargetTest : public SidesFixture
{
protected:
    void SetUp() override
    {
        SidesFixture::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built world.
        ASSERT_FALSE(HasFatalFailure());
        WriteMesh("rocket", BallMesh(0.5f));
        WriteDatabase("rockets.xml", TestRocketElements());
        ASSERT_TRUE(m_modules->LoadRocketXML("rockets.xml"));
        g_AIParameters->m_inactiveTime = 0.5f;
    }
};

TEST_F(MirvTargetTest, TheNewRocketsSeekOnlyShipsOfGroupsAtWarWithThePilots)
{
    GameTeam* blue = NewTeam("Blue");
    ShipFlight* own = FlightOf(blue->GetOrCreateGroup(HashString("ours")), "O", {Vector3::kZero});
    ShipFlight* reds =
        FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("reds")), "R", {{60, 0, 200}, {-60, 0, 200}});
    // Grey gets no war relation. Its ships lie 60 from the rocket's start at (0, 0, 200), just as
    // the red ones do, so distance alone cannot make a seeker prefer the reds.
    FlightOf(NewTeam("Grey")->GetOrCreateGroup(HashString("greys")), "G", {{0, 60, 200}, {0, -60, 200}});
    SetTeams("Blue", "Red", kRelationWar, false);
    const std::set<BaseCarcass*> enemies = {reds->GetShipByNumber(0), reds->GetShipByNumber(1)};

    RocketCarcass* mirv = GameModules::RocketBuilder::CreateRocket(
        RocketParams("still", "simple", "mirv"), own->GetLeaderShip()->GetPilot(), {0.0f, 0.0f, 200.0f},
        Quaternion::kIdentity, 0.0f, nullptr, 0);
    ASSERT_NE(mirv, nullptr);
    mirv->GetDetonator()->ExpireNow();
    mirv->Update(0.25f);
    mirv->Update(0.25f);
    ASSERT_TRUE(mirv->IsDead());
    std::vector<RocketCarcass*> split;
    const Layer* layer = Root::GetLayerManager()->GetLayer(LAYER_GAMEOBJECT);
    // Nothing hands back the new rockets, so they are gathered from the game object layer. The
    // cast drops ships, and the IsDead check drops the spent MIRV should it still be linked.
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        auto* rocket = dynamic_cast<RocketCarcass*>(GameObject::FromLayerItem(link->item));
        if (rocket != nullptr && !rocket->IsDead())
            split.push_back(rocket);
    }
    ASSERT_EQ(split.size(), 4u);
    for (RocketCarcass* rocket : split)
    {
        // The count is 1 for either red ship and 0 for a grey ship, the launcher's own ship or no
        // target at all.
        EXPECT_EQ(enemies.count(rocket->GetSeeker()->GetTarget()), 1u);
        rocket->Kill();
    }
}
} // namespace
