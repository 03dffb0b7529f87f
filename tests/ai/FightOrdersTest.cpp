// Attack, missile, escort and wing orders reach a piloted ship's AI and make their strategies
// current; a fight against a ship ends at its first test while ships cannot see each other.

#include "ai/AIFixture.h"
#include "ai/AttackStrategies.h"
#include "ai/CommandKinds.h"
#include "ai/EscortStrategy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using FightOrdersTest = AIFixture;

TEST_F(FightOrdersTest, OrdersMakeTheirStrategiesCurrent)
{
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<Command>(GameObject*)> make;
        int32_t strategy;
        int32_t kind;
    } orders[] = {
        {"attack", [](GameObject* t) { return std::make_unique<CommandAttack>(t); }, 111, 0},
        {"missiles", [](GameObject* t) { return std::make_unique<CommandAttackMissle>(t); }, 138, 0},
        {"escort", [](GameObject* t) { return std::make_unique<CommandEscort>(t); }, 121, 12},
        {"act like me", [](GameObject*) { return std::make_unique<CommandFlightShipTaskSwitch>(2); }, 113, 0},
        {"defend", [](GameObject*) { return std::make_unique<CommandFlightShipTaskSwitch>(3); }, 118, 0},
    };
    for (const auto& order : orders)
    {
        TestShip* ship = PilotedShip("ace");
        SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
        EXPECT_EQ(ship->GetReceiver().OnCommand(order.make(rock).get()), 1) << order.what;
        EXPECT_EQ(AIOf(*ship).GetStrategyClassID(), order.strategy) << order.what;
        EXPECT_EQ(ship->GetPilot()->GetAIStrategyKind(), order.kind) << order.what;
        ship->GetPilot()->Kill();
        ship->Kill();
    }
}

TEST_F(FightOrdersTest, AnAttackOnAnAsteroidRunsAndOneOnAShipEndsAtOnce)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    CommandAttack onRock(rock);
    ship->GetReceiver().OnCommand(&onRock);
    ai.Update(1.0f / 30.0f);
    EXPECT_EQ(ai.GetStrategyClassID(), 111);
    EXPECT_EQ(ai.GetCurrentStrategy()->GetName(),
              String("Destruction\\DestroyTarget\\Destroy big ship with fighter\\ApproachingShip\\ComeTo"));

    // Ships see each other only through their groups, which come later.
    TestShip* other = PilotedShip("other", Vector3(0.0f, 0.0f, 800.0f));
    CommandAttack onShip(other);
    ship->GetReceiver().OnCommand(&onShip);
    EXPECT_EQ(ai.GetStrategyClassID(), 111);
    ai.Update(1.0f / 30.0f);
    EXPECT_EQ(ai.GetStrategyClassID(), 110);
    // The AI lets go of what its tasks held before the world goes.
    ship->GetPilot()->Kill();
}
} // namespace
