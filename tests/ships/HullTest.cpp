// Hulls in the world: the tick's update with its repairs, activation, damage and
// destruction, debris and wrecks, and the save records.

#include "ai/CommandKinds.h"
#include "core/LocalizationManager.h"
#include "core/LogCapture.h"
#include "engine/MeshObject.h"
#include "ships/HullFixture.h"
#include "ships/hulls/PoisoningRecord.h"
#include "ships/physics/KinematicCarcass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A space object that counts what it would show: smoke, explosions and its end.
class WatchedHull : public SpaceCarcass
{
public:
    // The overrides count and do not call the base class, so no effect files or scene are needed
    // to see that an effect was asked for.
    void HeavyDamageFX(int32_t, const Vector3*, const CollisionHit*) override { ++smoke; }
    void OnDestroyed() override { ++destroyed; }
    // Set by the wreck test to choose the mesh, and with SplitWreck whether the wreck falls apart.
    String GetWreckMeshName() const override { return wreckMesh; }
    bool SplitWreck() const override { return split; }
    int smoke = 0;
    int destroyed = 0;
    int explosions = 0;
    String wreckMesh;
    bool split = true;

protected:
    // Counts in place of making the explosion; HullFixture sets up no RootScene for one to stand
    // in.
    void CreateExplosion(const char*, const Vector3&, SceneObject*, int32_t, int32_t, int32_t) override
    {
        ++explosions;
    }
};

using HullTest = HullFixture;

// The hulls of the carcass layer that are alive and bear the name.
std::vector<BaseCarcass*> LiveHullsNamed(const char* name)
{
    // The list follows the layer's order and borrows the hulls. Names are compared as hashes, and
    // items that are not hulls are passed over by the cast.
    std::vector<BaseCarcass*> found;
    const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        auto* hull = dynamic_cast<BaseCarcass*>(link->item);
        if (hull != nullptr && !hull->IsDead() && hull->GetName() == HashString(name))
            found.push_back(hull);
    }
    return found;
}

TEST_F(HullTest, AZeroStepOnlyRunsTheLabelTimerAndAStepLeavesTheMoveToTheCollisionPass)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    // The impulse waits in the body until a step of real length, so the velocity is still 0 after
    // the zero update.
    hull->AddImpulse({10, 0, 0}, 0);
    hull->SetHealthLabelTimer(3.0f);
    hull->Update(0.0f);
    EXPECT_FALSE(hull->HasPendingTranslation());
    EXPECT_EQ(hull->GetPhysicsVelocity().x, 0.0f) << "the body was not stepped";

    // The step moves the body and leaves the difference as a pending translation; the mesh follows
    // when the collision pass carries it out.
    hull->Update(1.0f / 30.0f);
    ASSERT_TRUE(hull->HasPendingTranslation());
    EXPECT_GT(hull->GetPendingTranslation().x, 0.0f);
    EXPECT_EQ(hull->GetPosition().x, 0.0f) << "the update does not move the mesh";
    m_collision->Update();
    EXPECT_FALSE(hull->HasPendingTranslation());
    // The body and the mesh keep their positions separately, so they are compared with a
    // tolerance.
    EXPECT_NEAR(hull->GetPosition().x, hull->GetBody().GetPosition().x, 1e-4);
}

TEST_F(HullTest, ANaNAfterTheStepPutsTheHullBackAndNamesItInTheLog)
{
    SpaceCarcass* hull = Make({5, 0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The body is still sound before the update and the NaN comes out of the step itself, so there
    // is a good place, x = 5, to go back to.
    hull->ApplyImpulseAtPosition({nan, 0, 0}, {0, 0, 0});
    hull->Update(1.0f / 30.0f);
    EXPECT_FALSE(std::isnan(hull->GetBody().GetPosition().x));
    EXPECT_NEAR(hull->GetBody().GetPosition().x, 5.0, 1e-4);
    EXPECT_EQ(hull->GetPosition().x, 5.0f);
    // The log line gives the same id twice, once in brackets and once after "UID#".
    const int id = static_cast<int>(hull->GetUniqID().Get());
    const std::string expected =
        "Transformation of rock [" + std::to_string(id) + "] UID#" + std::to_string(id);
    // LoggedText closes the log, so it has to come after all that the test expects to be logged.
    EXPECT_THAT(LoggedText(), testing::HasSubstr(expected));
}

TEST_F(HullTest, ANaNBeforeTheStepMovesTheHullToTheFirstFreePlaceOrKillsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        const char* blocker;
        Vector3 blockerAt;
        bool dies;
        float z;
    };
    // Balls of radius 1 overlap when their centres are less than 2 apart. A rock at z = -1.5
    // blocks 0 but is 3.5 from the place at 2. A rock at 1.5 blocks both 0 and 2 and is 2.5 from
    // the place at 4. The huge ball, radius 2000 about z = 500, covers z from -1500 to 2500, so no
    // place in the row is free and the hull dies.
    const Case cases[] = {
        {"a free origin", nullptr, {}, false, 0.0f},
        {"the origin taken", "rock", {0, 0, -1.5f}, false, 2.0f},
        {"the origin and the first place taken", "rock", {0, 0, 1.5f}, false, 4.0f},
        {"all 512 places taken", "huge", {0, 0, 500}, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SpaceCarcass* blocker = c.blocker != nullptr ? Make(c.blockerAt, 10.0f, c.blocker) : nullptr;
        SpaceCarcass* hull = Make({40, 40, 40});
        // The NaN is put straight into the body, so the update meets it before stepping and has no
        // good earlier place to return to.
        hull->GetBody().Place(Vector3d(nan, 0, 0), Quaternion::kIdentity);
        hull->Update(1.0f / 30.0f);
        EXPECT_EQ(hull->IsDead(), c.dies);
        if (!c.dies)
        {
            EXPECT_NEAR(hull->GetPosition().z, c.z, 1e-4);
            EXPECT_NEAR(hull->GetBody().GetPosition().z, c.z, 1e-4);
            // All cases share one world; a hull or blocker left alive would take the places that
            // the next case expects to be free.
            hull->Kill();
        }
        if (blocker != nullptr)
            blocker->Kill();
    }
}

TEST_F(HullTest, SetActiveUnforcedChangesNothingOnAnActiveHullAndForcedStopsIt)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    hull->GetBody().SetVelocity({3, 0, 0});
    // Marks a state that a fresh activation would undo, so that the unforced call can be seen to
    // leave it alone.
    hull->SetCollidable(false);
    hull->SetActive(true, false);
    EXPECT_EQ(hull->GetPhysicsVelocity().x, 3.0f);
    EXPECT_FALSE(hull->IsCollidable());
    // Forced, the activation runs even on an active hull: it stops the body and makes the hull
    // collidable again.
    hull->SetActive(true, true);
    EXPECT_EQ(hull->GetPhysicsVelocity().x, 0.0f);
    EXPECT_TRUE(hull->IsCollidable());
    // No force is needed here, because the state really changes.
    hull->SetActive(false, false);
    EXPECT_FALSE(hull->GetMesh()->IsVisibleFlag());
    EXPECT_FALSE(hull->IsShown());
}

TEST_F(HullTest, AMissingMeshNameFailsInitAndAMissingMeshFileShowsTheEmptyMesh)
{
    auto* unnamed = new SpaceCarcass();
    // Init fails, yet the hull still ends up holding the empty mesh and can be asked for its name.
    EXPECT_FALSE(unnamed->Init());
    EXPECT_STREQ(unnamed->GetMeshName().c_str(), "empty_mesh");
    unnamed->Kill();
    auto* missing = new SpaceCarcass();
    missing->SetMeshName("no_such_mesh");
    // A name was given, so Init succeeds even though no such file exists and the empty mesh stands
    // in.
    EXPECT_TRUE(missing->Init());
    EXPECT_STREQ(missing->GetMeshName().c_str(), "empty_mesh");
    missing->Kill();
    // The warning comes from the hull that had no name at all, and carries the class name in
    // brackets.
    EXPECT_THAT(LoggedText(), testing::HasSubstr("(WARN) InitCarcass(SpaceCarcass): MeshName not set! Used "
                                                 "'empty_mesh'\n"));
}

TEST_F(HullTest, SmokeShowsOnlyWhenAFivePercentStepBelowHalfIsCrossed)
{
    struct Case
    {
        const char* what;
        float before;
        float after;
        bool withPart;
        int smoke;
    };
    // Strengths are out of 100, so the steps lie at 45, 40, 35 and so on. From 43 to 42 none is
    // passed. From 41 to 39 the step at 40 is. From 60 to 45 the hull ends below half but began
    // above it, so no smoke shows.
    const Case cases[] = {
        {"43 % losing 1 %", 43, 42, true, 0},
        {"41 % to 39 % crosses 40 %", 41, 39, true, 1},
        {"60 % to 45 %: judged by the strength before", 60, 45, true, 0},
        {"a hit without a mesh part", 41, 39, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* hull = Make<WatchedHull>({0, 0, 0});
        hull->SetHitPoints(c.before);
        CollisionHit hit;
        hit.otherPart = c.withPart ? hull->GetMesh() : nullptr;
        // TakeDamage answers the hit points that are left, not the damage done.
        EXPECT_FLOAT_EQ(hull->TakeDamage(c.before - c.after, 1, nullptr, &hit, nullptr), c.after);
        EXPECT_EQ(hull->smoke, c.smoke);
        hull->Kill();
    }
}

TEST_F(HullTest, ThePilotRemarksOnCrossingHalfOrNinetyPercent)
{
    struct Case
    {
        float before;
        float after;
        int32_t event;
    };
    // Event 15 answers a fall below half and 14 a fall below 90 %. From 95 to 30 both are crossed
    // and 15 wins. Landing exactly on 50 or 90 does not count as crossing, and from 80 to 60 no
    // mark is passed.
    const Case cases[] = {{60, 40, 15}, {95, 80, 14}, {95, 30, 15}, {60, 50, 0}, {95, 90, 0}, {80, 60, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseCarcass::DamageSpeechEvent(c.before, c.after, 100.0f), c.event)
            << c.before << " " << c.after;
}

TEST_F(HullTest, OverkillAnswersZeroAndDestroysOnce)
{
    auto* hull = Make<WatchedHull>({0, 0, 0});
    // 500 damage against 100 hit points: the remainder is held at 0 and does not go negative.
    EXPECT_EQ(hull->TakeDamage(500.0f, 1, nullptr, nullptr, nullptr), 0.0f);
    EXPECT_EQ(hull->GetHitPoints(), 0.0f);
    EXPECT_TRUE(hull->IsDead());
    // More damage or another Destroy on a dead hull answers 0 and must not call OnDestroyed a
    // second time.
    EXPECT_EQ(hull->TakeDamage(5.0f, 1, nullptr, nullptr, nullptr), 0.0f);
    EXPECT_EQ(hull->Destroy(), 0);
    EXPECT_EQ(hull->destroyed, 1);
}

TEST_F(HullTest, DestructionByTheExplosionScriptName)
{
    struct Case
    {
        const char* script;
        int explosions;
    };
    // A name ending in ".exp", in either case, makes an explosion directly. A name without it is
    // taken as a script's, and an empty one asks for nothing; in neither of these is
    // CreateExplosion called.
    const Case cases[] = {{"", 0}, {"big.EXP", 1}, {"Blast.exp", 1}, {"burning", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        auto* hull = new WatchedHull();
        hull->SetMeshName("rock");
        // Set before Init, which is why the hull is not made with Make.
        hull->SetExplosionScript(c.script);
        ASSERT_TRUE(hull->Init());
        hull->Destroy();
        EXPECT_TRUE(hull->IsDead()) << "killed at once: no script reader, or no burning phase";
        EXPECT_EQ(hull->explosions, c.explosions);
        EXPECT_EQ(hull->destroyed, 1);
    }
}

TEST_F(HullTest, DebrisPiecesFlyOffAsGarbageWithShortLives)
{
    WriteMesh("chip00", BallMesh(0.2f));
    WriteMesh("chip01", BallMesh(0.2f));
    SpaceCarcass* hull = Make({10, 0, 0});
    // Mesh names are the stem and a two-digit number, so a stem of "chip" and a count of 2 give
    // chip00 and chip01.
    DebrisParams params;
    params.meshCount = 2;
    params.maxCount = 8;
    params.lifetimeBound = 3.0f;
    params.meshStem = "chip";
    // A seed whose first draw asks for several pieces.
    uint32_t seed = 1;
    // Tries seeds until the first draw is at least 16384. The piece count is floor(draw / 32767 *
    // 8), so such a draw gives at least 4 and the checks on the pieces do not run on an empty
    // list.
    for (SeedRand(seed); Rand() < 16384; SeedRand(++seed))
        ;
    // The search has used up the draw, so the sequence is started again to work out the count, and
    // once more for ThrowDebris. This holds as long as ThrowDebris takes the number of pieces from
    // its first draw.
    SeedRand(seed);
    const int expected = static_cast<int>(std::floor(float(Rand()) / 32767.0f * 8.0f));
    SeedRand(seed);
    hull->ThrowDebris(params);
    const std::vector<BaseCarcass*> pieces = LiveHullsNamed("Garbage");
    ASSERT_EQ(static_cast<int>(pieces.size()), expected);
    ASSERT_GT(expected, 0);
    for (BaseCarcass* piece : pieces)
    {
        auto* garbage = static_cast<SpaceCarcass*>(piece);
        EXPECT_EQ(garbage->GetMaxHitPoints(), 5.0f);
        EXPECT_EQ(garbage->GetMassValue(), 20.0f);
        EXPECT_EQ(garbage->GetSignature(), 1.0f);
        EXPECT_FALSE(garbage->IsCollidable());
        // The lifetime lies between 1 and 1 more than the bound of 3.
        EXPECT_GE(garbage->GetLifetime(), 1.0f);
        EXPECT_LE(garbage->GetLifetime(), 4.0f);
        EXPECT_EQ(garbage->GetShortName(), Root::Find<LocalizationManager>()->GetString("#M_Name_Garbage"));
        // Allows for a piece up to 0.8 from the hull on each axis, which at the corner of that
        // cube is 0.8 * sqrt(3), about 1.39.
        EXPECT_LE((garbage->GetPosition() - hull->GetPosition()).Length(), 2.0f * 0.4f * std::sqrt(3.0f));
    }

    // With only one of three meshes present, the pieces of the missing ones are skipped.
    params.meshCount = 3;
    // The two digits are added to the new stem, which gives names of three digits that were not
    // written.
    params.meshStem = "chip0";
    int thrown = 0;
    // A draw below 4096 asks for no pieces at all, so one round could pass by chance; ten rounds
    // make it very likely that some are asked for.
    for (int round = 0; round < 10; ++round)
    {
        // Pieces from the first throw are still alive, so the difference is counted.
        const size_t before = LiveHullsNamed("Garbage").size();
        hull->ThrowDebris(params);
        thrown += static_cast<int>(LiveHullsNamed("Garbage").size() - before);
    }
    EXPECT_EQ(thrown, 0) << "\"chip000\" to \"chip002\" do not exist";
}

TEST_F(HullTest, AWreckSplitsIntoPiecesSharingTheHullsMass)
{
    ImdWriter::Mesh wreck = BallMesh(1.0f);
    ImdWriter::RefPoint point;
    // The reference point names the mesh of a second piece, so the wreck splits in two: the wreck
    // itself and a rock.
    point.text = "Module:rock";
    point.matrix[12] = 3.0f;
    wreck.refPoints.push_back(point);
    WriteMesh("wreck", wreck);
    auto* hull = Make<WatchedHull>({0, 0, 0}, 30.0f);
    hull->wreckMesh = "wreck";
    BaseCarcass* first = hull->CreateWreck(WreckParams());
    ASSERT_NE(first, nullptr);
    // The pieces take the hull's name, "rock", with "_garbage" added.
    const std::vector<BaseCarcass*> pieces = LiveHullsNamed("rock_garbage");
    ASSERT_EQ(pieces.size(), 2u);
    for (BaseCarcass* piece : pieces)
    {
        // The mass of 30 is shared evenly between the two pieces.
        EXPECT_EQ(piece->GetMassValue(), 15.0f);
        EXPECT_EQ(piece->GetMaxHitPoints(), 50.0f);
        EXPECT_TRUE(piece->IsCollidable());
    }
    // The hull returned is the piece that bears the wreck's own mesh.
    EXPECT_STREQ(first->GetMesh()->GetMeshName().c_str(), "wreck");

    hull->split = false;
    hull->CreateWreck(WreckParams());
    // The two pieces from the split are still alive and the whole wreck is the third.
    EXPECT_EQ(LiveHullsNamed("rock_garbage").size(), 3u) << "an unsplit wreck is one piece";
    // A wreck mesh without a file gives no wreck, and the answer is null.
    hull->wreckMesh = "no_wreck";
    EXPECT_EQ(hull->CreateWreck(WreckParams()), nullptr);
}

TEST_F(HullTest, FullAndMinimalRecordsSurviveARoundTripByteForByte)
{
    SpaceCarcass* hull = Make({1.5f, -2.25f, 1e6f}, 123.0f);
    hull->SetOrientation(Quaternion::FromAxisAngle({0, 1, 0}, 1.0f), true);
    hull->SetHitPoints(33.0f);
    hull->SetLifetime(2.5f);
    hull->AddPendingDamage(7.0f);
    hull->GetReceiver().Set(0x10);
    hull->GetEscortDispatcher().Register(4.0f);
    // The largest float and a negative zero are hard to carry over unchanged; comparing bytes also
    // catches a lost sign on the zero, which a float comparison would let pass.
    hull->SetPendingTranslation({std::numeric_limits<float>::max(), 0, -0.0f});

    const std::vector<unsigned char> full = FullRecord(*hull);
    // The copy gets no name, mesh or Init, so everything it has comes from LoadState.
    auto* copy = new SpaceCarcass();
    MemoryStream stream = StreamOf(full);
    ASSERT_TRUE(copy->LoadState(stream));
    EXPECT_EQ(FullRecord(*copy), full);
    // Loading takes over the saved id, so the copy and the live original share it here.
    EXPECT_EQ(copy->GetUniqID(), hull->GetUniqID());
    EXPECT_EQ(copy->GetLifetime(), 2.5f);
    EXPECT_NEAR(copy->GetPosition().x, 1.5f, 1e-5);
    EXPECT_EQ(copy->GetEscortDispatcher().GetCount(), 1);

    // A minimal load forgets the pending move, so the record compared carries none.
    hull->ResetPendingMove();
    // Saving changes the live hull too: its 33 hit points are back at 100 afterwards.
    const std::vector<unsigned char> minimal = MinimalRecord(*hull);
    EXPECT_EQ(hull->GetHitPoints(), 100.0f) << "a minimal save restores the live hull's hit points";
    auto* minimalCopy = new SpaceCarcass();
    // A value that differs from the saved one, so that the 100 below can be seen to come from the
    // record.
    minimalCopy->SetHitPoints(1.0f);
    MemoryStream minimalStream = StreamOf(minimal);
    ASSERT_TRUE(minimalCopy->MinimalLoadState(minimalStream));
    EXPECT_EQ(minimalCopy->GetHitPoints(), 100.0f);
    EXPECT_FALSE(minimalCopy->HasPendingTranslation());
    EXPECT_EQ(MinimalRecord(*minimalCopy), minimal);
}

TEST_F(HullTest, DamagedRecordsFailWithoutReadingPastThem)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    const std::vector<unsigned char> full = FullRecord(*hull);
    // From the end: dying flag, explosion name (empty), material flag, effect count, command word.
    const size_t dyingFlag = full.size() - 20;
    const size_t materialFlag = full.size() - 12;
    const size_t effectCount = full.size() - 8;
    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        bool loads;
    };
    // Each case overwrites one word and leaves the length alone. A material flag of 1 promises an
    // effect that the record does not hold, and the two bad counts and the name length of 1000 ask
    // for more than is left or make no sense.
    const Case cases[] = {
        {"a material effect flag without its effect", materialFlag, 1, false},
        {"an unknown material effect flag", materialFlag, 2, false},
        {"a huge effect count", effectCount, 0x7FFFFFFF, false},
        {"a negative effect count", effectCount, -1, false},
        {"an explosion name longer than the record", dyingFlag + 4, 1000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = full;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        auto* copy = new SpaceCarcass();
        MemoryStream stream = StreamOf(bytes);
        EXPECT_EQ(copy->LoadState(stream), c.loads);
        copy->Kill();
    }
    // The cuts start with an empty record. 97 is one more than a multiple of 4, so successive cuts
    // also fall inside 4-byte values and not just between them.
    for (size_t cut = 0; cut < full.size(); cut += 97)
    {
        auto* copy = new SpaceCarcass();
        MemoryStream stream = StreamOf({full.begin(), full.begin() + long(cut)});
        EXPECT_FALSE(copy->LoadState(stream)) << cut;
        copy->Kill();
    }
}

TEST_F(HullTest, AHullSavedWhileDyingIsDestroyedAgainWhenLoaded)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    std::vector<unsigned char> bytes = FullRecord(*hull);
    const int32_t dying = 1;
    // Sets the dying flag at the place worked out in the test above; the hull has no explosion
    // name, so the offset holds.
    std::memcpy(&bytes[bytes.size() - 20], &dying, 4);
    auto* copy = new WatchedHull();
    MemoryStream stream = StreamOf(bytes);
    // Without a script there is no fire phase to go on with, so the load runs the destruction to
    // its end and OnDestroyed is called once.
    copy->LoadState(stream);
    EXPECT_TRUE(copy->IsDead());
    EXPECT_EQ(copy->destroyed, 1);
}

TEST_F(HullTest, ThePoisoningRecordIsRateThenTimeAndHurtsWhileTimeIsLeft)
{
    // The largest float stands for a dose that practically does not run out, and must come back
    // from the record exactly.
    PoisoningRecord poison(2.0f, std::numeric_limits<float>::max());
    MemoryStream out(0);
    ASSERT_TRUE(poison.SaveState(out));
    std::vector<unsigned char> bytes = Drain(out);
    ASSERT_EQ(bytes.size(), 8u);
    float rate = 0.0f;
    std::memcpy(&rate, bytes.data(), 4);
    EXPECT_EQ(rate, 2.0f);
    PoisoningRecord copy;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(copy.LoadState(in));
    EXPECT_EQ(copy.GetRemaining(), std::numeric_limits<float>::max());
    // Six bytes hold the whole rate but half of the time, so the load has to fail.
    MemoryStream shortStream = StreamOf({bytes.begin(), bytes.begin() + 6});
    EXPECT_FALSE(copy.LoadState(shortStream));

    SpaceCarcass* hull = Make({0, 0, 0});
    // 10 a second for half a second: two steps of 0.25 take 2.5 each, the third finds no time
    // left, and 100 becomes 95.
    PoisoningRecord dose(10.0f, 0.5f);
    dose.Apply(*hull, 0.25f);
    dose.Apply(*hull, 0.25f);
    dose.Apply(*hull, 0.25f);
    EXPECT_FLOAT_EQ(hull->GetHitPoints(), 95.0f);
    dose.Clear();
    EXPECT_EQ(dose.GetRemaining(), 0.0f);
}

TEST_F(HullTest, ACollisionReachesAReceiverThatAcceptsIt)
{
    struct Listening : SpaceCarcass
    {
        int OnCommand(Command* command) override
        {
            // The position is copied because the command belongs to the caller. The cast is
            // unchecked and relies on the collision being the one command sent to this hull.
            contact = static_cast<CommandCollide*>(command)->GetPosition();
            return ++heard;
        }
        int heard = 0;
        Vector3 contact;
    };
    auto* hull = Make<Listening>({0, 0, 0});
    CollisionHit hit;
    hit.contact = {1, 2, 3};
    hull->OnCollision(hit);
    // The hull notes the collision whether or not its receiver accepts the command.
    EXPECT_EQ(hull->heard, 0);
    EXPECT_TRUE(hull->HadCollision());
    // With this bit set, the receiver lets the collision command through to OnCommand.
    hull->GetReceiver().Set(0x10);
    hull->OnCollision(hit);
    EXPECT_EQ(hull->heard, 1);
    EXPECT_EQ(hull->contact.z, 3.0f);
}

// A pending move carried out leaves the hull, its body, the objects under its mesh and the grid as
// moving and then turning it through its setters does, whichever parts the move has.
TEST_F(HullTest, APendingMoveEndsAsAMoveThenATurnThroughTheSettersWould)
{
    // Told of every change of its placement.
    struct Probe : SceneObject
    {
        // Keeps the flags of the last change alone, so a move followed by a turn is seen as its
        // final notice.
        void OnTransformChanged(int32_t flags) override { lastChange = flags; }
        int32_t lastChange = 0;
    };
    struct Outcome
    {
        std::vector<unsigned char> placement;
        std::vector<unsigned char> body;
        int32_t probeChange = 0;
        bool foundThere = false;
        bool pending = false;
    };
    const auto bytesOf = [](std::vector<unsigned char>& out, const auto& value)
    {
        // The raw bytes are compared, so even a difference in the last bit shows. It suits plain
        // values without padding, since padding bytes would be compared as well.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof value);
    };
    const Vector3 start{40.0f, -5.0f, 60.0f};
    const Quaternion startTurn = Quaternion::FromAxisAngle({0.0f, 0.6f, 0.8f}, 0.4f);
    // The hull moved by the pending move (one way or the other), then its outcome read; the hull is
    // then put out of play, so that the next one has the place to itself.
    const auto outcomeOf = [&](const Vector3* translation, const Quaternion* rotation, bool pending)
    {
        BaseCarcass* hull = Make(start);
        hull->SetOrientation(startTurn, true);
        auto* probe = new Probe();
        hull->GetMesh()->AttachChild(probe, 1);
        // Off the hull's centre, so that turning the hull moves the probe as well.
        probe->SetPosition({0.5f, 0.0f, 1.5f});
        if (pending)
        {
            if (translation != nullptr)
                hull->SetPendingTranslation(*translation);
            if (rotation != nullptr)
                hull->SetPendingRotation(*rotation);
            hull->ApplyPendingMove();
        }
        else
        {
            if (translation != nullptr)
                hull->SetPosition(hull->GetPosition() + *translation, false);
            // The turn is multiplied on the right of the present orientation, so it is taken in
            // the hull's own axes. The other order would give another result, because the hull
            // starts out already turned.
            if (rotation != nullptr)
                hull->SetOrientation(hull->GetOrientation() * *rotation, false);
        }
        Outcome outcome;
        for (const SceneObject* node :
             {static_cast<const SceneObject*>(hull->GetMesh()), static_cast<const SceneObject*>(probe)})
        {
            bytesOf(outcome.placement, node->GetWorldTransform().position);
            bytesOf(outcome.placement, node->GetWorldTransform().rotation);
        }
        MemoryStream body(0);
        EXPECT_TRUE(hull->GetBody().Save(body));
        outcome.body = Drain(body);
        // With a move and a turn the setters notify twice and the last notice is the turn's; the
        // pending move has to end with the same flags.
        outcome.probeChange = probe->lastChange;
        const auto isHull = [hull](BaseCarcass& found) { return &found == hull; };
        // The filter accepts this one hull, so the search shows whether the grid has it at its new
        // place.
        outcome.foundThere = m_collision->FindCarcassInSphere(0.5f, hull->GetPosition(), isHull) != nullptr;
        outcome.pending = hull->HasPendingTranslation() || hull->HasPendingRotation();
        hull->SetActive(false, true);
        return outcome;
    };
    const Vector3 nearby{0.75f, -0.25f, 2.0f};
    // Far enough to leave the grid cells of the start: the grid must file the hull anew.
    const Vector3 farAway{300.0f, 0.0f, -250.0f};
    const Quaternion turn = Quaternion::FromAxisAngle({1.0f, 0.0f, 0.0f}, 0.3f);
    const struct
    {
        const char* name;
        const Vector3* translation;
        const Quaternion* rotation;
    } cases[] = {
        {"move", &nearby, nullptr},
        {"turn", nullptr, &turn},
        {"move and turn", &nearby, &turn},
        {"long move and turn", &farAway, &turn},
    };
    for (const auto& c : cases)
    {
        const Outcome pending = outcomeOf(c.translation, c.rotation, true);
        const Outcome set = outcomeOf(c.translation, c.rotation, false);
        // Equal bytes demand the same arithmetic, not merely a result close by: a reordered
        // calculation in ApplyPendingMove could fail here through rounding alone.
        EXPECT_EQ(pending.placement, set.placement) << c.name;
        EXPECT_EQ(pending.body, set.body) << c.name;
        EXPECT_EQ(pending.probeChange, set.probeChange) << c.name;
        EXPECT_TRUE(pending.foundThere) << c.name;
        EXPECT_FALSE(pending.pending) << c.name;
    }
}

// A setter places the mesh and then the body; with snap the mesh is drawn at its new place at once,
// without it the frames still go from where it was; a move far away is filed in its new cells.
TEST_F(HullTest, TheSettersPlaceMeshAndBodyAndSnapOnlyWhenAsked)
{
    const Vector3 start{40.0f, -5.0f, 60.0f};
    const Vector3 farAway{340.0f, -5.0f, -190.0f};
    const Quaternion turn = Quaternion::FromAxisAngle({0.0f, 0.6f, 0.8f}, 0.4f);
    const auto expectPlace =
        [](const Transform& place, const Vector3& position, const Quaternion& rotation, const char* what)
    {
        EXPECT_EQ(place.position.x, position.x) << what;
        EXPECT_EQ(place.position.y, position.y) << what;
        EXPECT_EQ(place.position.z, position.z) << what;
        // A quaternion and its negative are the same turn, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_FLOAT_EQ(std::fabs(place.rotation.Dot(rotation)), 1.0f) << what;
    };
    const struct
    {
        const char* name;
        bool moves;
        bool snap;
    } cases[] = {
        {"move", true, false},
        {"move with snap", true, true},
        {"turn", false, false},
        {"turn with snap", false, true},
    };
    for (const auto& c : cases)
    {
        BaseCarcass* hull = Make(start);
        // A copy taken before the setter runs; a reference would show the new place.
        const Transform before = hull->GetMesh()->GetWorldTransform();
        if (c.moves)
            hull->SetPosition(farAway, c.snap);
        else
            hull->SetOrientation(turn, c.snap);
        const Vector3 position = c.moves ? farAway : start;
        // A move must leave the rotation as it was, and a turn the position.
        const Quaternion rotation = c.moves ? before.rotation : turn;
        const MeshObject& mesh = *hull->GetMesh();
        expectPlace(mesh.GetWorldTransform(), position, rotation, c.name);
        // The previous transform is where drawing between frames starts from. Snap brings it along
        // to the new place; without snap it stays at the old one.
        if (c.snap)
            expectPlace(mesh.GetPreviousTransform(), position, rotation, c.name);
        else
            expectPlace(mesh.GetPreviousTransform(), before.position, before.rotation, c.name);
        // The body's position is converted to floats for the comparison, which therefore allows a
        // small error.
        const Vector3 bodyPosition = hull->GetBody().GetPosition().ToVector3();
        EXPECT_NEAR((bodyPosition - position).Length(), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(std::fabs(hull->GetBody().GetOrientation().Dot(rotation)), 1.0f, 1e-5f) << c.name;
        const auto isHull = [hull](BaseCarcass& found) { return &found == hull; };
        EXPECT_NE(m_collision->FindCarcassInSphere(0.5f, position, isHull), nullptr) << c.name;
        // Puts the hull out of play, since the next case makes its own at the same start.
        hull->SetActive(false, true);
    }
}
} // namespace

namespace
{
// A hull that lets go of its mesh as a wreck hands its own on.
class ReleasingHull : public SpaceCarcass
{
public:
    using BaseCarcass::ReleaseMesh;
};
} // namespace

TEST_F(HullTest, OnlyTheMeshAHullHoldsTellsItWhenItIsDeletedElsewhere)
{
    ReleasingHull* hull = Make<ReleasingHull>({5, 0, 0});
    ReleasingHull* other = Make<ReleasingHull>({-5, 0, 0});
    // Answers the wanted hull if the collision query finds it near the point, otherwise null.
    const auto found = [this](BaseCarcass* wanted, const Vector3& at)
    { return m_collision->FindCarcassInSphere(0.5f, at, [wanted](BaseCarcass& h) { return &h == wanted; }); };
    // Shows that the query finds the hull to begin with, so that the null further down means
    // something.
    ASSERT_EQ(found(hull, {5, 0, 0}), hull);

    // The scene deletes the hull's mesh: the hull is left without one, out of the queries.
    delete hull->GetMesh();
    EXPECT_EQ(hull->GetMesh(), nullptr);
    // Without a mesh there are no bounds to measure, and the size falls back to the minimum.
    EXPECT_EQ(hull->GetSize(), BaseCarcass::kMinSize);
    EXPECT_EQ(found(hull, {5, 0, 0}), nullptr);
    // The hull without a mesh is still in the layer, so its update and the collision pass must
    // both cope with the missing mesh.
    Tick(1.0f / 30.0f);
    EXPECT_EQ(found(other, {-5, 0, 0}), other) << "the other hull keeps its mesh";

    // A mesh the hull let go of and replaced goes without a word to it.
    MeshObject* released = other->ReleaseMesh();
    // Gives the hull a second mesh while the first still exists, so two meshes have belonged to it
    // and just one does now.
    ASSERT_TRUE(other->InitCarcass("rock"));
    other->SetPosition({-5, 0, 0}, true);
    MeshObject* own = other->GetMesh();
    delete released;
    // If the hull still listened to the released mesh, deleting that would have cleared the new
    // one and taken the hull out of the queries.
    EXPECT_EQ(other->GetMesh(), own);
    EXPECT_EQ(found(other, {-5, 0, 0}), other);
}
