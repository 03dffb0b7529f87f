// The demo's fighters and pilots with their AI in the hull scene, ticked as the
// game ticks them: the layer passes, then the collision pass.
#include "ai/AIDemoFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "ai/StandMovePatrol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class AIDemoRunTest : public AIDemoFixture
{
protected:
    static std::string StateOf(PilotAI& ai) { return ai.GetCurrentStrategy()->GetName().c_str(); }

    // Orders the ship to the point and ticks until its AI stands again; false when it still moves
    // after a minute of game time.
    bool FlyTo(ShipCarcass& ship, const Vector3& point)
    {
        CommandManeuver order(point, 0);
        ship.GetReceiver().OnCommand(&order);
        PilotAI& ai = *ship.GetPilot()->GetAI();
        for (int tick = 0; tick < 1800; ++tick)
        {
            GameTick();
            if (ai.GetStrategyClassID() == 110)
                return true;
        }
        return false;
    }
};

TEST_F(AIDemoRunTest, TheDemoFightersAreFlownByTheirPilotsAI)
{
    ShipCarcass* hero = Fighter("Hero", Vector3(0.0f, 0.0f, 0.0f));
    ShipCarcass* raider = Fighter("raider_ace", Vector3(0.0f, 0.0f, 2000.0f));
    GamePilot* heroPilot = hero->GetPilot();
    ASSERT_NE(heroPilot, nullptr);
    PilotAI* ai = heroPilot->GetAI();
    ASSERT_NE(ai, nullptr);
    EXPECT_NEAR(hero->GetMass(), hero->GetMassValue() + 0.1f, 1e-5f);
    EXPECT_EQ(ai->GetStrategyClassID(), 110);

    // A burst of the raider's guns reports the shooter through Hero's ship.
    CommandIShootYou burst(raider->GetPilotUniqID());
    EXPECT_EQ(hero->GetReceiver().OnCommand(&burst), 1);
    GameTick();
    EXPECT_EQ(ai->GetAttackers().count(static_cast<int32_t>(raider->GetPilotUniqID().Get())), 1u);
    EXPECT_EQ(ai->GetCommandQueue()->GetCount(), 0);

    // A collision handed to the receiver is noted; the ship's own collisions send none.
    EXPECT_EQ(hero->GetReceiver().GetFlags() & 0x10u, 0u);
    CommandCollide collide(hero->GetPosition());
    hero->GetReceiver().OnCommand(&collide);
    EXPECT_TRUE(ai->IsCollided());

    // Hero's AI flies the real body 500 ahead, then 500 to its left, and stands there.
    const Vector3 ahead = hero->GetPosition() + hero->GetOrientation().GetAxisZ() * 500.0f;
    ASSERT_TRUE(FlyTo(*hero, ahead)) << hero->GetPosition().z;
    EXPECT_LE((hero->GetPosition() - ahead).Length(), 20.0f);
    const Vector3 left = ahead - hero->GetOrientation().GetAxisX() * 500.0f;
    ASSERT_TRUE(FlyTo(*hero, left)) << hero->GetPosition().x << " " << hero->GetPosition().z;
    EXPECT_LE((hero->GetPosition() - left).Length(), 20.0f);

    raider->GetPilot()->Kill();
    raider->Kill();
    heroPilot->Kill();
    hero->Kill();
}

// An asteroid on the straight line to the point: the fighter flies round it without touching it
// and stands at the point.
TEST_F(AIDemoRunTest, AMoveOrderDetoursAroundAnAsteroidAndStandsAtThePoint)
{
    ShipCarcass* hero = Fighter("Hero", Vector3());
    auto* rock = static_cast<BaseCarcass*>(m_modules->CreateCarcass("asteroid_a"));
    ASSERT_NE(rock, nullptr);
    rock->SetPosition(Vector3(0.0f, 0.0f, 500.0f), true);
    const float touching = 0.5f * (hero->GetSize() + rock->GetSize());
    const float hitPoints = rock->GetHitPoints();
    PilotAI& ai = *hero->GetPilot()->GetAI();
    const Vector3 point(0.0f, 0.0f, 1000.0f);
    CommandManeuver order(point, 0);
    hero->GetReceiver().OnCommand(&order);
    bool detoured = false;
    float nearest = 1e9f;
    int ticks = 0;
    for (; ticks < 1800 && (ticks == 0 || ai.GetStrategyClassID() != 110); ++ticks)
    {
        GameTick();
        detoured = detoured || StateOf(ai).find("AvoidCollision") != std::string::npos;
        nearest = std::fmin(nearest, (hero->GetPosition() - rock->GetPosition()).Length());
    }
    EXPECT_EQ(ai.GetStrategyClassID(), 110) << "still " << StateOf(ai) << " after a minute";
    EXPECT_TRUE(detoured);
    EXPECT_GT(nearest, touching);
    EXPECT_EQ(rock->GetHitPoints(), hitPoints);
    EXPECT_LE((hero->GetPosition() - point).Length(), 20.0f);
    EXPECT_EQ(StateOf(ai), "Stand\\KeepLevel");
}

// Two points 800 apart on one line, flown in a loop: three rounds, each point passed within 50.
TEST_F(AIDemoRunTest, ALoopingPatrolFliesItsRoundsThroughItsPoints)
{
    ShipCarcass* hero = Fighter("Hero", Vector3());
    PilotAI& ai = *hero->GetPilot()->GetAI();
    DynamicArray<Vector3> route;
    route.SetSize(2);
    route[0] = Vector3(0.0f, 0.0f, 400.0f);
    route[1] = Vector3(0.0f, 0.0f, -400.0f);
    CommandRoundPatrol order(route, 1, 0);
    hero->GetReceiver().OnCommand(&order);
    const auto& patrol = *static_cast<Patrol*>(ai.GetStrategy(PilotAI::kPatrol));
    int32_t index = patrol.GetIndex();
    int reached = 0;
    for (int tick = 0; tick < 30 * 300 && reached < 6; ++tick)
    {
        GameTick();
        ASSERT_EQ(ai.GetStrategyClassID(), 139);
        if (patrol.GetIndex() != index)
        {
            EXPECT_LE((hero->GetPosition() - route[index]).Length(), 50.0f) << "point " << index;
            index = patrol.GetIndex();
            ++reached;
        }
    }
    EXPECT_EQ(reached, 6) << "points reached in five minutes";
}

TEST_F(AIDemoRunTest, AShotAtFighterWeavesForItsTimeAndAFighterStandsLevel)
{
    ShipCarcass* hero = Fighter("Hero", Vector3());
    ShipCarcass* raider = Fighter("raider_ace", Vector3(0.0f, 0.0f, 2000.0f));
    PilotAI& ai = *hero->GetPilot()->GetAI();
    CommandIShootYou shot(raider->GetPilotUniqID());
    hero->GetReceiver().OnCommand(&shot);
    GameTick();
    EXPECT_EQ(StateOf(ai), "Stand\\UnderAttack");
    for (int tick = 1; tick < 4 * 30; ++tick)
        GameTick();
    EXPECT_EQ(StateOf(ai), "Stand\\UnderAttack");
    GameTick();
    EXPECT_EQ(StateOf(ai), "Stand\\KeepLevel");

    // Rolled by 30 degrees on its heading, a standing fighter is level within ten seconds.
    ShipCarcass* rolled = Fighter("raider_wing", Vector3(0.0f, 500.0f, 0.0f));
    const Quaternion heading = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.8f);
    rolled->SetOrientation(heading * Quaternion::FromAxisAngle(Vector3::kAxisZ, 0.5235988f), true);
    for (int tick = 0; tick < 10 * 30; ++tick)
        GameTick();
    const Quaternion now = rolled->GetOrientation();
    EXPECT_LT(AngleBetweenVectors(now.GetAxisY(), Vector3::kAxisY), 0.035f);
    // The heading stays within a few degrees: the roll comes out through the attitude device's slack.
    EXPECT_LT(AngleBetweenVectors(now.GetAxisZ(), heading.GetAxisZ()), 0.09f);
}
} // namespace
