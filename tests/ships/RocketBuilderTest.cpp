// The rocket builder and the rocket hull: what a failed build leaves, the launch
// hooks, the launch impulse, the parts a rocket drives and kills, its receiver,
// its explosion script and its record.

#include "ai/CommandKinds.h"
#include "ships/RocketFixture.h"
#include "ships/physics/KinematicCarcass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace
{
using ::testing::HasSubstr;

class RocketBuilderTest : public RocketFixture
{
protected:
    // Closes the log and opens it again under the same name. Tests call it just before the step
    // whose lines they look for.
    void ReopenLog()
    {
        LogClose();
        LogOpen("LOGfile.txt");
    }
};

TEST_F(RocketBuilderTest, AFailedBuildLogsWhyAndLeavesNothingAlive)
{
    // Each row spoils one input and leaves the others valid. A name can fail in two ways: it is
    // unknown, or it names an object of another kind, which is made first and then fails the cast.
    // The last row has good names but no pilot and ends with a message of its own.
    const struct
    {
        const char* what;
        const char* rocket;
        const char* seeker;
        const char* detonator;
        bool pilot;
        const char* logged;
    } cases[] = {
        {"no such rocket", "nope", "homing", "impact", true,
         "ModuleManager::CreateRocket('nope') - module not created\n"},
        {"no such detonator", "missile", "homing", "nope", true,
         "ModuleManager::CreateObject('nope') - game object not created!\n"},
        {"no such seeker", "missile", "nope", "impact", true,
         "ModuleManager::CreateObject('nope') - game object not created!\n"},
        {"a seeker named as detonator", "missile", "homing", "simple", true,
         "ModuleManager::CreateObject('simple') - RTTI_cast<RocketDetonator>(newObject) FAILED!\n"},
        {"a detonator named as seeker", "missile", "impact", "impact", true,
         "ModuleManager::CreateObject('impact') - RTTI_cast<RocketSeeker>(newObject) FAILED!\n"},
        {"a detonator named as rocket", "impact", "homing", "impact", true,
         "ModuleManager::CreateRocket('impact') - module not created\n"},
        {"no pilot", "missile", "homing", "impact", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReopenLog();
        RocketCarcass* rocket = GameModules::RocketBuilder::CreateRocket(
            RocketParams(c.rocket, c.seeker, c.detonator), c.pilot ? m_ship->GetPilot() : nullptr,
            Vector3::kZero, Quaternion::kIdentity, 10.0f, nullptr, 0);
        EXPECT_EQ(rocket, nullptr);
        // Whichever input fails, the parts already made for this rocket must be gone too,
        // including an object that failed only at the cast.
        EXPECT_EQ(CountLiveRocketParts(), 0);
        const std::string log = LoggedText();
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log,
                    HasSubstr(c.pilot ? "GameModules::RocketBuilder::CreateRocket: error creating rocket!\n"
                                      : "GameModules::RocketBuilder::CreateRocket: error creating rocket, "
                                        "pilot is NULL!\n"));
    }
}

TEST_F(RocketBuilderTest, TheLaunchHookFollowsTheSeekersExactClassAndAMissingHookGivesNoDamage)
{
    // The two hooks change the damage differently so that the result tells which one ran. From a
    // base of 140, adding 1 gives 141 for the simple seeker, and doubling gives 280 for the homing
    // one; running both would give neither number.
    DefineHooks("function ModifyRocketDamageOnLaunch(p, d) return d + 1 end\n"
                "function ModifyMissileDamageOnLaunch(p, d) return d * 2 end\n");
    const struct
    {
        const char* seeker;
        float damage;
    } cases[] = {{"simple", 141.0f}, {"homing", 280.0f}};
    for (const auto& c : cases)
    {
        RocketCarcass* rocket = Launch("missile", c.seeker, "impact");
        ASSERT_NE(rocket, nullptr) << c.seeker;
        EXPECT_FLOAT_EQ(rocket->GetDetonator()->GetBaseDamage(), c.damage) << c.seeker;
    }
    // Only the missile hook is removed. The homing rocket must then end with 0, neither keeping
    // its base of 140 nor falling back on the rocket hook, which is still defined.
    DefineHooks("ModifyMissileDamageOnLaunch = nil\n");
    EXPECT_FLOAT_EQ(Launch("missile", "homing", "impact")->GetDetonator()->GetBaseDamage(), 0.0f);
}

TEST_F(RocketBuilderTest, TheLaunchImpulseIsSplitAlongTheForwardAxisByTheBodysShares)
{
    // A quarter turn about Y takes the forward axis away from Z, so an impulse wrongly applied
    // along the world's Z axis would fail the checks.
    const Quaternion course = Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, 1.5707964f);
    // Particle 0 gets 28 percent of the impulse and the other six 12 percent each. At speed 40
    // that is 22.4 + 6 * 9.6 = 80, twice the speed. A speed of 0 must leave no impulse at all.
    const struct
    {
        float speed;
        double centre;
        double end;
    } cases[] = {{40.0f, 22.4, 9.6}, {0.0f, 0.0, 0.0}};
    for (const auto& c : cases)
    {
        RocketCarcass* rocket = GameModules::RocketBuilder::CreateRocket(
            RocketParams("missile", "homing", "impact"), m_ship->GetPilot(), {5.0f, 6.0f, 30.0f}, course,
            c.speed, nullptr, 0);
        ASSERT_NE(rocket, nullptr);
        // Building must leave the rocket at the given position; the launch speed shows only in the
        // pending impulses.
        EXPECT_NEAR(rocket->GetPosition().z, 30.0f, 1e-4f);
        const Vector3 forward = course.GetAxisZ();
        for (int i = 0; i < 7; ++i)
        {
            // Read before any Update, while the impulse still waits in the body.
            const Vector3d impulse = rocket->GetBody().GetPendingImpulse(i);
            const double expected = i == 0 ? c.centre : c.end;
            EXPECT_NEAR(impulse.x, expected * forward.x, 1e-4) << c.speed << " particle " << i;
            EXPECT_NEAR(impulse.y, expected * forward.y, 1e-4) << c.speed << " particle " << i;
            EXPECT_NEAR(impulse.z, expected * forward.z, 1e-4) << c.speed << " particle " << i;
        }
    }
}

TEST_F(RocketBuilderTest, ABuiltRocketIsBoundToItsPartsStartsWithoutCollisionsAndKillsItsPartsAsItGoes)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 200.0f});
    RocketCarcass* rocket = Launch("missile", "homing", "impact", target);
    ASSERT_NE(rocket, nullptr);
    // Both parts are fetched before the kill, because a dead rocket no longer gives them out.
    RocketDetonator* detonator = rocket->GetDetonator();
    RocketSeeker* seeker = rocket->GetSeeker();
    ASSERT_NE(detonator, nullptr);
    ASSERT_NE(seeker, nullptr);
    EXPECT_EQ(rocket->GetPilot(), m_ship->GetPilot());
    EXPECT_EQ(detonator->GetRocket(), rocket);
    EXPECT_EQ(detonator->GetTarget(), target);
    EXPECT_EQ(seeker->GetRocket(), rocket);
    EXPECT_EQ(seeker->GetTarget(), target);
    EXPECT_EQ(rocket->GetName(), HashString("missile"));
    // Collisions stay off until the detonator's inactive time is over, so a new rocket cannot hit
    // the ship it leaves.
    EXPECT_FALSE(rocket->IsCollidable());
    // The rocket's record refers to its parts by id, so both need a real one from the start.
    EXPECT_NE(detonator->GetUniqID(), UniqID());
    EXPECT_NE(seeker->GetUniqID(), UniqID());

    // The rocket takes its own parts down with it. The target is only referred to and must live
    // on. The dead parts can still be read here, since a kill does not free them at once.
    rocket->Kill();
    EXPECT_TRUE(detonator->IsDead());
    EXPECT_TRUE(seeker->IsDead());
    EXPECT_EQ(rocket->GetDetonator(), nullptr);
    EXPECT_FALSE(target->IsDead());
}

TEST_F(RocketBuilderTest, TheReceiverHandsCollisionsToTheDetonatorAndWithoutOneOnlyAcceptsThem)
{
    RocketCarcass* rocket = Launch("missile", "homing", "impact");
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetReceiver().GetFlags(), 0x10u);
    CommandCollide collide({1.0f, 2.0f, 3.0f});
    CommandStop stop;
    // A command of another kind is answered with 0, with or without a detonator, while a null
    // command is answered with 1.
    EXPECT_EQ(rocket->GetReceiver().OnCommand(&stop), 0);
    EXPECT_EQ(rocket->GetReceiver().OnCommand(nullptr), 1);

    // Only the detonator dies, and the rocket stays. A collision is then still answered with 1
    // although nobody is left to act on it.
    rocket->GetDetonator()->Kill();
    EXPECT_EQ(rocket->GetReceiver().OnCommand(&collide), 1);
    EXPECT_EQ(rocket->GetReceiver().OnCommand(&stop), 0);
}

TEST_F(RocketBuilderTest, ARocketWithoutAPartLogsOnEveryTickAndKeepsFlying)
{
    RocketCarcass* rocket = Launch("missile", "homing", "impact", nullptr, {0.0f, 0.0f, 20.0f}, 40.0f);
    ASSERT_NE(rocket, nullptr);
    // The seeker is killed by itself, so the rocket loses it without dying.
    rocket->GetSeeker()->Kill();
    ReopenLog();
    // Two ticks make 0.2 seconds, too short for the impact detonator to arm, so only the missing
    // seeker can affect the rocket here.
    rocket->Update(0.1f);
    rocket->Update(0.1f);
    const std::string log = LoggedText();
    const std::string line = "RocketCarcass('missile')::Update - seeker not exists\n";
    size_t count = 0;
    // Searching on from one past the last match finds each line once. The count must be exactly 2:
    // the message comes on every tick, not only on the first.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(rocket->IsDead());
    EXPECT_GT(rocket->GetPhysicsVelocity().z, 0.0f);
}

TEST_F(RocketBuilderTest, AnInterceptedRocketExplodesWithTheShotDownScript)
{
    // The element has to be written before the launch, which looks the rocket up by this name.
    WriteRockets(TestRocketElements() + RocketElement("scripted", "100", "2", "rocket_hit.exp"));
    RocketCarcass* rocket = Launch("scripted", "homing", "impact");
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetExplosionScript(), String("rocket_hit.exp"));
    // The mark alone switches the answer: the rocket keeps its element's script but no longer
    // reports it.
    rocket->SetIntercepted(true);
    EXPECT_EQ(rocket->GetExplosionScript(), String("rocket_destroyed.exp"));
}

TEST_F(RocketBuilderTest, TheRecordEndsWithThePartsIdsAndSavesTheSameBytesAgain)
{
    RocketCarcass* rocket = Launch("missile", "homing", "impact", nullptr, {0.0f, 0.0f, 20.0f}, 40.0f);
    ASSERT_NE(rocket, nullptr);
    rocket->SetIntercepted(true);
    const std::vector<unsigned char> bytes = FullRecord(*rocket);
    ASSERT_GE(bytes.size(), 12u);
    // Puts four bytes together with the lowest first, whatever the byte order of the machine: 2,
    // 1, 0, 0 gives 2 + 1 * 256 = 258.
    const auto idAt = [&bytes](size_t from)
    {
        uint32_t id = 0;
        for (size_t i = 0; i < 4; ++i)
            id |= static_cast<uint32_t>(bytes[from + i]) << (8 * i);
        return id;
    };
    // The last 12 bytes are three ids of four bytes each, in the order detonator, seeker, pilot.
    const size_t tail = bytes.size() - 12;
    EXPECT_EQ(idAt(tail), rocket->GetDetonator()->GetUniqID().Get());
    EXPECT_EQ(idAt(tail + 4), rocket->GetSeeker()->GetUniqID().Get());
    EXPECT_EQ(idAt(tail + 8), m_ship->GetPilot()->GetUniqID().Get());

    auto* copy = new RocketCarcass();
    ASSERT_TRUE(LoadLinked(*copy, bytes));
    EXPECT_TRUE(copy->IsIntercepted());
    // The copy is bound to the very same detonator as the original, so for now two rockets refer
    // to one set of parts.
    EXPECT_EQ(copy->GetDetonator(), rocket->GetDetonator());
    EXPECT_EQ(FullRecord(*copy), bytes);
    // Taking the parts away shows that an absent part is saved as id 0. It also has to come before
    // the Kill below, as a dying rocket kills its parts and these belong to the original.
    copy->SetParts(nullptr, nullptr, nullptr);
    const std::vector<unsigned char> empty = FullRecord(*copy);
    EXPECT_EQ(std::vector<unsigned char>(empty.end() - 12, empty.end()), std::vector<unsigned char>(12, 0));
    copy->Kill();

    // The cuts are an empty record, half of one, one that stops right before the three ids, and
    // one that lacks only the last byte. Each must make the load fail.
    for (const size_t cut : {size_t{0}, bytes.size() / 2, bytes.size() - 12, bytes.size() - 1})
    {
        auto* truncated = new RocketCarcass();
        MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
        EXPECT_FALSE(truncated->LoadState(part)) << cut;
        truncated->Kill();
    }
}

TEST_F(RocketBuilderTest, AnElementMissingAKeyIsNotMadeAndAPartIsNoModule)
{
    // Removes the key's first element, tags and content together. The closing tag is three
    // characters longer than the key: "</damage>" is 6 + 3 = 9. The key must be present with a
    // plain opening tag, otherwise erase throws.
    const auto without = [](std::string element, const std::string& key)
    {
        const size_t from = element.find("<" + key + ">");
        const size_t to = element.find("</" + key + ">") + key.size() + 3;
        return element.erase(from, to - from);
    };
    // A complete MIRV detonator, from which one key at a time is then removed.
    const auto mirv = [](const char* name)
    {
        return std::string("<MIRVDetonator name=\"") + name + "\">" + Child("time_to_live", "1") +
               Child("damage", "1") + Child("explosion_distance", "0") + Child("missle_count", "2") +
               Child("radius_search_target", "9") + RocketParamsElement("missile", "homing", "impact") +
               "</MIRVDetonator>";
    };
    // Every element here is named after the one thing it lacks, so a creation that succeeds points
    // straight to the key that was not checked.
    WriteRockets(TestRocketElements() + without(RocketElement("no_speed"), "max_speed") +
                 "<ImpactDetonator name=\"no_damage\">" + Child("time_to_live", "1") + "</ImpactDetonator>" +
                 "<HomingSeeker name=\"no_anti_jammer\">" + Child("accuracy", "1") + "</HomingSeeker>" +
                 without(mirv("no_params"), "RocketParams") + without(mirv("no_seeker_name"), "seeker_name"));
    // The element "part" differs from the rest: it lacks nothing, but a detonator is no module, so
    // it must fail at the cast and not at the reading.
    LoadWeapons(without(LauncherElement("HomingRocket", "no_seeking_time"), "seeking_time") +
                without(LauncherElement("HomingRocket", "no_params"), "RocketParams") +
                without(LauncherElement("MIRVModule", "no_detonator_name"), "detonator_name") +
                "<ImpactDetonator name=\"part\">" + Child("time_to_live", "1") + Child("damage", "1") +
                "</ImpactDetonator>");
    EXPECT_EQ(m_modules->CreateRocket("no_speed"), nullptr);
    for (const char* name : {"no_damage", "no_params", "no_seeker_name"})
        EXPECT_EQ(m_modules->CreateObject<RocketDetonator>(name), nullptr) << name;
    EXPECT_EQ(m_modules->CreateObject<RocketSeeker>("no_anti_jammer"), nullptr);
    for (const char* name : {"no_seeking_time", "no_params", "no_detonator_name", "part"})
        EXPECT_EQ(m_modules->CreateModule(name), nullptr) << name;
    // The elements that failed halfway through their reading must not leave an object behind.
    EXPECT_EQ(CountLiveRocketParts(), 0);
    const std::string log = LoggedText();
    EXPECT_THAT(log, HasSubstr("ModuleManager::CreateRocket('no_speed') - module not created\n"));
    EXPECT_THAT(log, HasSubstr("ModuleManager::CreateObject('no_params') - game object not created!\n"));
    EXPECT_THAT(
        log,
        HasSubstr("ModuleManager::CreateObject('part') - RTTI_cast<AbstractModule>(newObject) FAILED!\n"));
}

TEST_F(RocketBuilderTest, ALevelsEndDeletesRocketsPartsAndTargetsInEitherOrder)
{
    // The layers delete what dies at a level's end regardless of references: no part may reach for
    // one deleted before it.
    for (const bool rocketFirst : {true, false})
    {
        SCOPED_TRACE(rocketFirst);
        SpaceCarcass* target = Rock({0.0f, 0.0f, 200.0f});
        RocketCarcass* rocket = Launch("missile", "homing", "impact", target);
        ASSERT_NE(rocket, nullptr);
        // Collected before the first Kill, as the rocket gives up its parts when it dies. The
        // reversed run begins with the target and ends with the rocket.
        std::vector<GameObject*> dying = {rocket, rocket->GetSeeker(), rocket->GetDetonator(), target};
        if (!rocketFirst)
            std::reverse(dying.begin(), dying.end());
        // With the rocket first, its parts are already dead when their own turn comes, so a second
        // Kill has to do no harm.
        for (GameObject* object : dying)
            object->Kill();
        Layer* trash = Root::Find<LayerManager>()->GetLayer(LAYER_GAMETRASH);
        // The flag is set on everything in the trash, which forces the deletion whatever
        // references remain. The walk only marks, so each link is still valid when its next is
        // read.
        for (const LayerLink* link = trash->GetFirstLink(); link != nullptr; link = link->next)
            link->item->SetDeleteFlag(1);
        trash->DeleteFlaggedItems();
        EXPECT_EQ(CountLiveRocketParts(), 0);
    }
}

TEST_F(RocketBuilderTest, ALoadedRecordWhosePartsIdsAreSwappedBindsNoPartOfTheWrongKind)
{
    RocketCarcass* rocket = Launch("missile", "homing", "poison");
    ASSERT_NE(rocket, nullptr);
    // The last 12 bytes hold the ids of detonator, seeker and pilot. Swapping the first two groups
    // of four leaves ids that belong to living objects, but of the wrong kind for their place.
    std::vector<unsigned char> bytes = FullRecord(*rocket);
    // The detonator's id where the seeker's belongs, and the other way round.
    std::swap_ranges(bytes.end() - 12, bytes.end() - 8, bytes.end() - 8);
    auto* copy = new RocketCarcass();
    ASSERT_TRUE(LoadLinked(*copy, bytes));
    // Both ids can be found, so only a check of the object's kind can keep these two empty.
    EXPECT_EQ(copy->GetSeeker(), nullptr);
    EXPECT_EQ(copy->GetDetonator(), nullptr);
    // A rocket that was loaded without either part must get through a tick.
    copy->Update(0.1f);
    EXPECT_FALSE(copy->IsDead());
    // Clears the links first, so that the copy's death cannot reach what belongs to the original
    // rocket.
    copy->SetParts(nullptr, nullptr, nullptr);
    copy->Kill();
}
} // namespace
