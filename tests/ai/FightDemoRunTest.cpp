// The demo's fights in process: its AI tuning against its guns and sensors, a
// fighter's runs at an asteroid with its guns firing until the rock breaks, an
// escort beside a corvette on the move, and an attack on a ship, which ends at
// once while ships cannot see each other.

#include "ai/AIDemoFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/EscortStrategy.h"
#include "ai/PilotAI.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "effects/ProjectileManager.h"
#include "game/Game.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/weapons/WeaponModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kStandId = 110;
constexpr int32_t kDestructionId = 111;
constexpr int32_t kEscortId = 121;

class FightDemoRunTest : public AIDemoFixture
{
protected:
    void SetUp() override
    {
        AIDemoFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_shots = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_shots->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx"), 1);
    }
    void TearDown() override
    {
        // The pilots' AI and the guns let go of what they hold before the world goes.
        for (ShipCarcass* ship : m_ships)
        {
            if (!ship->IsDead() && ship->GetPilot() != nullptr)
                ship->GetPilot()->Kill();
        }
        m_shots.reset();
        AIDemoFixture::TearDown();
    }

    ShipCarcass* Ship(const char* description, const char* pilot, const Vector3& position)
    {
        ShipCarcass* ship = PilotedShip(description, pilot, position);
        m_ships.push_back(ship);
        return ship;
    }
    SpaceCarcass* Asteroid(const Vector3& position)
    {
        auto* rock = dynamic_cast<SpaceCarcass*>(m_modules->CreateCarcass("asteroid_a"));
        EXPECT_NE(rock, nullptr);
        rock->SetPosition(position, true);
        return rock;
    }
    // The names of the elements of a database of the given tags.
    static std::vector<std::string> NamesOf(const XML::XMLDocument* database,
                                            std::initializer_list<const char*> tags)
    {
        std::vector<std::string> names;
        const XML::XMLElement* root = database != nullptr ? database->FirstChildElement() : nullptr;
        for (const XML::XMLElement* element = root != nullptr ? root->FirstChildElement() : nullptr;
             element != nullptr; element = root->NextChildElement(element))
        {
            for (const char* tag : tags)
            {
                const XML::XMLAttribute* name = element->FindAttribute(String("name"), false);
                if (element->GetName() == HashString(tag) && name != nullptr)
                    names.emplace_back(name->GetValue().c_str());
            }
        }
        return names;
    }
    static float Gap(BaseCarcass& a, BaseCarcass& b)
    {
        return (a.GetPosition() - b.GetPosition()).Length() - 0.5f * (a.GetSize() + b.GetSize());
    }

    std::unique_ptr<ProjectileManager> m_shots;
    std::vector<ShipCarcass*> m_ships;
};

TEST_F(FightDemoRunTest, TheDemoTuningFitsTheDemoGunsAndSensors)
{
    const AIParameters& p = *g_AIParameters;
    const std::vector<std::string> guns = NamesOf(m_modules->GetModuleDatabase(), {"SmallGun"});
    ASSERT_FALSE(guns.empty());
    for (const std::string& name : guns)
    {
        auto* gun = dynamic_cast<WeaponModule*>(m_modules->CreateModule(name.c_str()));
        ASSERT_NE(gun, nullptr) << name;
        EXPECT_LT(p.m_targetingAreaMaxDistance, gun->GetMaxDistance()) << name;
        EXPECT_LT(p.m_falseTargetingAreaMaxDistance, gun->GetMaxDistance()) << name;
    }
    const std::vector<std::string> fighters =
        NamesOf(m_modules->GetCarcassDatabase(), {"Interceptor", "Corvette"});
    ASSERT_FALSE(fighters.empty());
    for (const std::string& name : fighters)
    {
        auto* ship = dynamic_cast<ShipCarcass*>(m_modules->CreateCarcass(name.c_str()));
        ASSERT_NE(ship, nullptr) << name;
        EXPECT_LE(p.m_chaseDistance, ship->GetSensorLength()) << name;
        EXPECT_LE(p.m_distanceAmbush, ship->GetSensorLength()) << name;
    }
    EXPECT_LT(p.m_targetingAreaMinDistance, p.m_closeCombatDistance);
    EXPECT_LT(p.m_closeCombatDistance, p.m_targetingAreaMaxDistance);
    EXPECT_LT(p.m_destroyBigShipWithFighterMinDistance, p.m_destroyBigShipWithFighterMaxDistance);
    for (const float value :
         {p.m_targetingAreaMinDistance, p.m_targetingAngle, p.m_attackTimeLimit,
          p.m_falseTargetingAreaMinDistance, p.m_falseTargetingAngle, p.m_falseAttackTimeLimit,
          p.m_destroyBigShipWithFighterMinDistance, p.m_destroyBigShipWithFighterNextAttackPointSector,
          p.m_keepDistance, p.m_wayCheckPeriod, p.m_closeCombatDistance, p.m_chaseDistance})
        EXPECT_GT(value, 0.0f);
}

// Hero closes in on the rock with its guns firing, breaks off inside the cone, and comes back,
// until the rock breaks; then it stands, and the profile's pause stopped the game once.
TEST_F(FightDemoRunTest, AFighterAttacksAnAsteroidInRunsUntilItBreaks)
{
    Game& game = *Root::GetGame();
    ASSERT_TRUE(game.InitProfiles());
    UserProfile* profile = game.GetUserProfileManager()->CreateProfile(String("fighter"));
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(game.GetUserProfileManager()->SelectCurrent(String("fighter")), nullptr);
    profile->SetPauseSettingsEnabled(true);
    profile->SetPauseOnEnemyDestroyed(true);
    game.SetTimeSpeed(1);

    ShipCarcass* hero = Ship("fighter_std", "Hero", Vector3());
    SpaceCarcass* rock = Asteroid(Vector3(0.0f, 0.0f, 1500.0f));
    PilotAI& ai = *hero->GetPilot()->GetAI();
    CommandAttack order(rock);
    hero->GetReceiver().OnCommand(&order);
    ASSERT_EQ(ai.GetStrategyClassID(), kDestructionId);
    const std::string runs = "Destruction\\DestroyTarget\\Destroy big ship with fighter\\";
    EXPECT_EQ(std::string(ai.GetCurrentStrategy()->GetName().c_str()).substr(0, runs.size()), runs);

    float nearest = 1e9f;
    float farthestAfterNearest = 0.0f;
    bool cameBack = false;
    // The most shots in flight at once.
    int shots = 0;
    int pauses = 0;
    const auto tick = [&]
    {
        const int32_t speed = game.GetTimeSpeed();
        GameTick();
        if (speed != 0 && game.GetTimeSpeed() == 0)
            ++pauses;
    };
    for (int ticks = 0; ticks < 30 * 240 && !rock->IsDead(); ++ticks)
    {
        tick();
        const float gap = Gap(*hero, *rock);
        nearest = std::min(nearest, gap);
        if (nearest <= 160.0f)
            farthestAfterNearest = std::max(farthestAfterNearest, gap);
        if (farthestAfterNearest >= 590.0f && gap <= 160.0f)
            cameBack = true;
        shots = std::max(shots, static_cast<int>(m_shots->GetCount()));
    }
    EXPECT_LE(nearest, 160.0f);
    EXPECT_GE(farthestAfterNearest, 590.0f);
    EXPECT_TRUE(cameBack);
    EXPECT_GT(shots, 0);
    EXPECT_TRUE(rock->IsDead());
    tick();
    tick();
    EXPECT_EQ(ai.GetStrategyClassID(), kStandId);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(game.GetTimeSpeed(), 0);
    game.SetTimeSpeed(1);
}

// An escort follows its place beside the corvette while the corvette flies, settles at it when the
// corvette is stopped, and stands itself once the corvette is gone. The follow device lets the escort
// lag while the corvette speeds up and turns (up to about 250 units in this run).
TEST_F(FightDemoRunTest, AnEscortFollowsItsPlaceBesideAMovingCorvette)
{
    ShipCarcass* corvette = Ship("corvette_std", "sentry_pilot", Vector3());
    ShipCarcass* hero = Ship("fighter_std", "Hero", Vector3(-100.0f, 0.0f, -200.0f));
    PilotAI& ai = *hero->GetPilot()->GetAI();
    CommandEscort escort(corvette);
    hero->GetReceiver().OnCommand(&escort);
    ASSERT_EQ(ai.GetStrategyClassID(), kEscortId);
    const auto* strategy = static_cast<const Escort*>(ai.GetCurrentStrategy());
    const auto gapToPlace = [&]
    {
        Vector3 place;
        Vector3 velocity;
        corvette->GetEscortDispatcher().QueryEscorterPositionAndVelocity(
            static_cast<EscorterID>(strategy->GetEscorterID().Get()), &place, &velocity);
        return (hero->GetPosition() - place).Length();
    };
    for (int tick = 0; tick < 30 * 20; ++tick)
        GameTick();
    EXPECT_LE(gapToPlace(), 30.0f);

    CommandManeuver move(Vector3(0.0f, 0.0f, 2000.0f), 0);
    corvette->GetReceiver().OnCommand(&move);
    float worst = 0.0f;
    for (int tick = 0; tick < 30 * 30; ++tick)
    {
        GameTick();
        worst = std::max(worst, gapToPlace());
    }
    EXPECT_LE(worst, 300.0f);
    CommandStop stop(0);
    corvette->GetReceiver().OnCommand(&stop);
    for (int tick = 0; tick < 30 * 40; ++tick)
        GameTick();
    EXPECT_LE(gapToPlace(), 30.0f);

    corvette->GetPilot()->Kill();
    corvette->Kill();
    GameTick();
    EXPECT_EQ(ai.GetStrategyClassID(), kStandId);
}

TEST_F(FightDemoRunTest, AnAttackOnAShipEndsInItsFirstTick)
{
    ShipCarcass* hero = Ship("fighter_std", "Hero", Vector3());
    ShipCarcass* raider = Ship("raider_std", "raider_ace", Vector3(0.0f, 0.0f, 800.0f));
    PilotAI& ai = *hero->GetPilot()->GetAI();
    CommandAttack order(raider);
    hero->GetReceiver().OnCommand(&order);
    ASSERT_EQ(ai.GetStrategyClassID(), kDestructionId);
    GameTick();
    EXPECT_EQ(ai.GetStrategyClassID(), kStandId);
}
} // namespace
