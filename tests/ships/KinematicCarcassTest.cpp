/*
 * Tests a body made of seven particles, a centre and six ends, through its calls and through the
 * bytes it saves. A test builds a body with MakeBody, pushes, moves or steps it, and compares
 * positions, velocities, mass and orientation with numbers worked out beforehand. Pending impulses
 * and the history index are cut out of a saved record at fixed offsets, so a change of the record
 * layout also breaks tests that are not about saving. The last test compares the mass and
 * orientation the body keeps with those recomputed from its particles.
 */
#include "ships/physics/KinematicCarcass.h"

#include "core/LogCapture.h"
#include "core/MathExpect.h"
#include "core/StreamBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double kBodyDamping = KinematicCarcass::kHullDamping;
// The offsets follow the order of the record and must move with its layout: seven impulses take
// 168 bytes and seven ids 28. Worked out, the impulses start at 144, the ids at 2472 and the world
// at 2500.
constexpr size_t kVariablesBytes = 72;
constexpr size_t kImpulsesOffset = kVariablesBytes + 72;
constexpr size_t kIdsOffset = kImpulsesOffset + 168 + 2160;
constexpr size_t kWorldOffset = kIdsOffset + 28;

// The three extents are 1, so each end sits 0.5 from the centre, a distance the placement tests
// count on. A mass of zero or less builds an immovable body.
KinematicCarcass MakeBody(double mass, double damping = kBodyDamping, const Vector3d& position = {},
                          const Quaternion& orientation = Quaternion::kIdentity)
{
    return KinematicCarcass(position, orientation, mass, damping, 1.0f, 1.0f, 1.0f,
                            KinematicCarcass::kHullReserved, KinematicCarcass::kHullRestSpeed);
}

std::vector<unsigned char> BodyBytes(KinematicCarcass& body)
{
    MemoryStream stream(0);
    EXPECT_TRUE(body.Save(stream));
    return Drain(stream);
}

// The pending impulse of a particle, as the body's record carries it.
Vector3d PendingImpulse(KinematicCarcass& body, int index)
{
    const std::vector<unsigned char> bytes = BodyBytes(body);
    Vector3d impulse;
    // A vector is three doubles, so the impulse of particle 2 starts at 144 + 48 = 192. The index
    // must be 0 to 6; 7 would read the history that follows.
    std::memcpy(&impulse, &bytes[kImpulsesOffset + size_t(index) * 24], 24);
    return impulse;
}

// The index is -1 while the history is empty and 0 after the first step.
int32_t HistoryIndex(KinematicCarcass& body)
{
    const std::vector<unsigned char> bytes = BodyBytes(body);
    int32_t index = 0;
    std::memcpy(&index, &bytes[12 + 4], 4); // the second variable's value
    return index;
}

// Takes the ids to be 0 to 6, as in a freshly built body. ParticleIds reads them from the record
// instead, for bodies that were loaded or rebuilt.
Vector3d Momentum(const KinematicCarcass& body)
{
    Vector3d sum;
    for (uint32_t id = 0; id < 7; ++id)
    {
        const Particle p = body.GetWorld().GetParticle(id);
        sum += p.velocity * p.mass;
    }
    return sum;
}

void ExpectVector3dNear(const Vector3d& actual, const Vector3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Tilted about all three axes, so that swapped axes or signs show up; an identity turn would hide
// them.
const Quaternion kTurned = Quaternion::FromAxisAngle(Vector3(1, 2, 3).GetNormalized(), 0.7f);
} // namespace

// The centre takes 28 % of the mass and each end 12 %: for 10 that is 2.8 + 6 * 1.2 = 10. An
// immovable body shows as an infinite mass.
TEST(KinematicCarcassMass, MassSplitAndImmovableBodies)
{
    KinematicCarcass body = MakeBody(10.0);
    EXPECT_DOUBLE_EQ(body.GetWorld().GetParticle(0).mass, 2.8);
    for (uint32_t id = 1; id < 7; ++id)
        EXPECT_DOUBLE_EQ(body.GetWorld().GetParticle(id).mass, 1.2) << id;
    EXPECT_NEAR(body.GetMass(), 10.0, 1e-12);

    for (double mass : {0.0, -3.0})
    {
        KinematicCarcass still = MakeBody(mass);
        EXPECT_EQ(still.GetMass(), std::numeric_limits<double>::infinity());
        still.AddImpulse({100, 0, 0}, 1);
        still.SetVelocity({1, 0, 0});
        still.Update(1.0f / 30);
        EXPECT_EQ(still.GetPosition(), Vector3d()) << mass;
        // Not stepped: the impulse stays pending.
        EXPECT_EQ(PendingImpulse(still, 1), Vector3d(100, 0, 0));
    }
    body.SetMass(0.0);
    EXPECT_EQ(body.GetMass(), std::numeric_limits<double>::infinity());
}

// The two calls divide by different constants. The expected values widen the same floats to
// double, because 2.81 written as a double is about 6e-8 away from 2.81f, which the tolerance of
// 1e-12 would not forgive.
TEST(KinematicCarcassMass, SpeedConstantsAreTheSinglePrecisionReciprocals)
{
    KinematicCarcass body = MakeBody(10.0);
    EXPECT_NEAR(body.GetImpulseForSpeed(2.0f), 10.0 * 2.0 / double(2.81f), 1e-12);
    EXPECT_NEAR(KinematicCarcass::GetUnitImpulseForSpeed(2.0f), 2.0 / double(2.8188f), 1e-15);
}

// Split by the mass shares, 0.28 and six times 0.12, the push gives each particle the same
// velocity, push / 10, so no constraint is strained and no turn arises. The step then keeps 1 -
// damping * dt of it.
TEST(KinematicCarcassImpulse, ASplitPushMovesEveryParticleAlikeWithoutTurning)
{
    const Vector3d push(3, -6, 12);
    for (double damping : {0.0, kBodyDamping})
    {
        KinematicCarcass body = MakeBody(10.0, damping, {}, kTurned);
        body.AddImpulse(push * 0.28, 0);
        for (int i = 1; i < 7; ++i)
            body.AddImpulse(push * 0.12, i);
        body.Update(1.0f / 30);
        const double kept = 1.0 - damping / 30;
        for (int i = 0; i < 7; ++i)
            ExpectVector3dNear(body.GetParticleVelocity(i), push / 10 * kept, 1e-9);
        ExpectSameRotation(body.GetOrientation(), kTurned);
    }
}

// The limit works on the length of one particle's impulse and keeps its direction. With mass 1 it
// is 50, so (300, 0, 400), of length 500, shrinks by ten to (30, 0, 40), while (0, 20, 0) stays
// whole.
TEST(KinematicCarcassImpulse, PendingImpulsesAreCutToFiftyTimesTheMass)
{
    KinematicCarcass body = MakeBody(1.0, 0.0);
    body.AddImpulse({300, 0, 400}, 0);
    body.AddImpulse({0, 20, 0}, 3);
    body.AddImpulse({0, 0, 1}, 7);  // no such particle: ignored
    body.AddImpulse({0, 0, 1}, -1); // likewise
    body.Update(1.0f / 30);
    // The relaxation keeps the momentum, so it shows what was applied: (30, 0, 40) and (0, 20, 0).
    ExpectVector3dNear(Momentum(body), {30, 20, 40}, 1e-9);
    EXPECT_EQ(PendingImpulse(body, 0), Vector3d());
}

// The push goes to the particle farthest from the given point and waits there as a pending
// impulse. From the front end 1 that is the rear end 2. From the centre the six ends are equally
// far, and the first, particle 1, gets it.
TEST(KinematicCarcassImpulse, AnImpulseAtAPositionPushesTheFarthestParticle)
{
    struct Case
    {
        const char* name;
        int at; // the particle whose position is given; -1 for the centre's
        int pushed;
    };
    const Case cases[] = {
        {"at the front end", 1, 2},
        {"at the rear end", 2, 1},
        {"at the left end", 3, 4},
        {"at the upper end", 5, 6},
        {"at the centre, a tie of all ends", 0, 1},
    };
    for (const Case& c : cases)
    {
        KinematicCarcass body = MakeBody(1.0, kBodyDamping, {5, 5, 5}, kTurned);
        body.ApplyImpulseAtPosition({1, 2, 3}, body.GetParticlePosition(c.at));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(PendingImpulse(body, i), i == c.pushed ? Vector3d(1, 2, 3) : Vector3d()) << c.name << i;
    }
}

class KinematicCarcassLogTest : public LogCaptureTest
{
};

// The NaN is reported but not refused. It is checked with isnan, since NaN compares unequal even
// to itself; the y of 1 shows that the other coordinates come through.
TEST_F(KinematicCarcassLogTest, ANaNImpulseIsLoggedAndStillAdded)
{
    KinematicCarcass body = MakeBody(1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    body.ApplyImpulseAtPosition({nan, 1, 0}, body.GetParticlePosition(1));
    EXPECT_TRUE(std::isnan(PendingImpulse(body, 2).x));
    EXPECT_EQ(PendingImpulse(body, 2).y, 1.0);
    const std::string logged = LoggedText();
    EXPECT_NE(logged.find("KinematicCarcass ["), std::string::npos) << logged;
    EXPECT_NE(logged.find("] ApplyImpulseAtPosition((nan 1.000000 0.000000), pos)\n"), std::string::npos)
        << logged;
}

TEST(KinematicCarcassStep, LongTicksRunInSubSteps)
{
    struct Case
    {
        float dt;
        std::vector<double> steps;
    };
    // Worked out in float by two subtractions, since a rest taken in double could differ by more
    // than the 1e-9 comparison below allows.
    const float last = 0.1f - 0.036666665f - 0.036666665f;
    const Case cases[] = {
        {1.0f / 30, {double(1.0f / 30)}},
        {0.04f, {double(0.04f)}},
        {0.1f, {1.1 / 30, 1.1 / 30, double(last)}},
    };
    for (const Case& c : cases)
    {
        // A whole-body velocity needs no relaxation, so the damping shows each step's length.
        KinematicCarcass body = MakeBody(1.0, 2.0);
        body.SetVelocity({10, 0, 0});
        body.Update(c.dt);
        double speed = 10.0;
        for (double step : c.steps)
            speed *= 1.0 - 2.0 * step;
        EXPECT_NEAR(body.GetVelocity().x, speed, 1e-9) << c.dt;
        // One history sample per step.
        EXPECT_EQ(HistoryIndex(body), int32_t(c.steps.size()) - 1) << c.dt;
    }
    EXPECT_NEAR(last, 0.0266667f, 1e-6f);
}

// A move of 0.0005 and a turn of 0.05 degrees leave the record byte for byte as it was; 0.002 and
// 0.2 degrees are carried out. The turn goes about the centre, so the position must not shift with
// it.
TEST(KinematicCarcassPlacement, SmallMovesAndTurnsAreIgnored)
{
    KinematicCarcass body = MakeBody(1.0, kBodyDamping, {1, 2, 3});
    const std::vector<unsigned char> before = BodyBytes(body);
    body.SetPosition({1.0005, 2, 3});
    body.SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisY, 0.05f * 3.14159265f / 180));
    EXPECT_EQ(BodyBytes(body), before);

    body.SetPosition({1.002, 2, 3});
    ExpectVector3dNear(body.GetPosition(), {1.002, 2, 3}, 1e-12);
    ExpectVector3dNear(body.GetParticlePosition(1), {1.002, 2, 3.5}, 1e-12);
    const Quaternion turn = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.2f * 3.14159265f / 180);
    body.SetOrientation(turn);
    ExpectSameRotation(body.GetOrientation(), turn);
    ExpectVector3dNear(body.GetPosition(), {1.002, 2, 3}, 1e-12);
}

// Covers turns beyond 90 degrees, such as 3 radians (about 172 degrees), and a negative one, where
// rebuilding an orientation from directions could go wrong unnoticed.
TEST(KinematicCarcassPlacement, AFreshBodyReportsTheOrientationItWasBuiltWith)
{
    const Quaternion orientations[] = {
        Quaternion::kIdentity,
        kTurned,
        Quaternion::FromAxisAngle(Vector3::kAxisX, 3.0f),
        Quaternion::FromAxisAngle(Vector3(0, 1, 1).GetNormalized(), -2.0f),
    };
    for (const Quaternion& orientation : orientations)
    {
        KinematicCarcass body = MakeBody(1.0, kBodyDamping, {-4, 0, 9}, orientation);
        ExpectSameRotation(body.GetOrientation(), orientation);
        // Particle 4 is the +X end, particle 5 the +Y end.
        Vector3 right = Vector3::kAxisX;
        orientation.Rotate(right);
        ExpectVector3dNear(body.GetParticlePosition(4) - body.GetPosition(), Vector3d(right) * 0.5, 1e-6);
    }
}

// The sizes come in the order front to rear, side to side, bottom to top, and an end sits at half
// its size: 4, 2 and 6 put particles 1 and 2 at 2, 3 and 4 at 1, 5 and 6 at 3. Velocities stay as
// they were.
TEST(KinematicCarcassPlacement, SetSizeKeepsTheCentreAndTheAxes)
{
    KinematicCarcass body = MakeBody(1.0, kBodyDamping, {1, 2, 3}, kTurned);
    body.SetParticleVelocity(2, {0, 1, 0});
    body.SetSize(4.0f, 2.0f, 6.0f);
    EXPECT_EQ(body.GetPosition(), Vector3d(1, 2, 3));
    ExpectSameRotation(body.GetOrientation(), kTurned);
    const double halves[] = {0, 2, 2, 1, 1, 3, 3};
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR((body.GetParticlePosition(i) - body.GetPosition()).Length(), halves[i], 1e-12) << i;
    EXPECT_EQ(body.GetParticleVelocity(2), Vector3d(0, 1, 0));
    // The constraints hold the new shape: a step at rest moves nothing.
    body.SetParticleVelocity(2, {});
    const Vector3d end = body.GetParticlePosition(1);
    body.Update(1.0f / 30);
    EXPECT_EQ(body.GetParticlePosition(1), end);
}

// Both a velocity and a pending impulse are set first, so a Place that cleared just one of them
// would fail here.
TEST(KinematicCarcassPlacement, PlaceStopsTheBodyAndDropsItsImpulses)
{
    KinematicCarcass body = MakeBody(1.0);
    body.SetVelocity({1, 1, 1});
    body.AddImpulse({5, 0, 0}, 3);
    body.Place({7, 8, 9}, kTurned);
    ExpectVector3dNear(body.GetPosition(), {7, 8, 9}, 1e-12);
    ExpectSameRotation(body.GetOrientation(), kTurned);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(body.GetParticleVelocity(i).IsZero()) << i;
        EXPECT_TRUE(PendingImpulse(body, i).IsZero()) << i;
    }
}

// With damping 0 nothing else slows the body, so a stop comes from rest detection alone. It sets
// the velocities to exactly zero, and the 100 further ticks show that it lasts.
TEST(KinematicCarcassRest, ADriftingBodyStopsOnlyWithRestDetection)
{
    for (bool detect : {false, true})
    {
        KinematicCarcass body = MakeBody(1.0, 0.0);
        if (detect)
            body.EnableRestDetection();
        body.SetVelocity({0.0003, 0, 0});
        // The 30th sample fills the history; only then may the body stop.
        for (int tick = 0; tick < 29; ++tick)
            body.Update(1.0f / 30);
        EXPECT_GT(body.GetVelocity().x, 0.0) << detect;
        body.Update(1.0f / 30);
        for (int tick = 0; tick < 100; ++tick)
        {
            for (int i = 0; i < 7; ++i)
            {
                if (detect)
                    EXPECT_EQ(body.GetParticleVelocity(i), Vector3d()) << i;
                else
                    EXPECT_NEAR(body.GetParticleVelocity(i).x, 0.0003, 1e-12) << i;
            }
            body.Update(1.0f / 30);
        }
    }
}

TEST(KinematicCarcassRest, AFastBodyIsNotStopped)
{
    KinematicCarcass body = MakeBody(1.0, 0.0);
    body.EnableRestDetection();
    body.SetVelocity({0.1, 0, 0});
    for (int tick = 0; tick < 60; ++tick)
        body.Update(1.0f / 30);
    EXPECT_NEAR(body.GetVelocity().x, 0.1, 1e-9);
    // Starting the history again waits another 30 samples.
    body.ResetHistory();
    EXPECT_EQ(HistoryIndex(body), -1);
}

// The size is 2500 bytes ahead of the world plus 1124 for the world itself. That part loads alone
// into a separate ParticleWorld, so it must begin exactly at kWorldOffset.
TEST(KinematicCarcassSave, AFreshRecordHasItsExactSizeAndRoundTrips)
{
    KinematicCarcass body = MakeBody(10.0, kBodyDamping, {1, 2, 3}, kTurned);
    const std::vector<unsigned char> bytes = BodyBytes(body);
    EXPECT_EQ(bytes.size(), 3624u);
    ParticleWorld world(0.001, 32);
    MemoryStream worldPart = StreamOf({bytes.begin() + long(kWorldOffset), bytes.end()});
    EXPECT_TRUE(world.Load(worldPart));
    EXPECT_EQ(bytes.size() - kWorldOffset, 1124u);
}

// Compares bytes and not values: NaN equals nothing, so a value comparison would fail on it, and
// -0.0 equals 0.0, so a lost sign would pass.
TEST(KinematicCarcassSave, ExtremeStatesRoundTripByteForByte)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KinematicCarcass body = MakeBody(0.0, kBodyDamping, {1e300, -0.0, 3}, kTurned);
    body.EnableRestDetection();
    body.AddImpulse({nan, 1, 2}, 4);
    body.SetParticleVelocity(6, {nan, 0, 0});
    body.SetSize(2.5f, 0.001f, 1e30f);
    std::vector<unsigned char> bytes = BodyBytes(body);

    KinematicCarcass loaded = MakeBody(5.0);
    MemoryStream stream = StreamOf(bytes);
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(BodyBytes(loaded), bytes);
    EXPECT_TRUE(loaded.IsRestDetectionEnabled());
    EXPECT_EQ(loaded.GetMass(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(loaded.GetExtentY(), 1e30f);

    // A stepped body with a full history, too.
    KinematicCarcass moving = MakeBody(3.0);
    moving.SetVelocity({1, 0, 0});
    // Each tick of 0.1 runs three steps, which makes 120 samples, so the history of 30 has gone
    // round. The record is then loaded over the extreme state left in the same body.
    for (int tick = 0; tick < 40; ++tick)
        moving.Update(0.1f);
    bytes = BodyBytes(moving);
    MemoryStream movingStream = StreamOf(bytes);
    ASSERT_TRUE(loaded.Load(movingStream));
    EXPECT_EQ(BodyBytes(loaded), bytes);
}

// A refused record does not leave the body half loaded: Load answers false and rebuilds it from
// what could be read. The centre is kept if the record got as far as a usable centre particle;
// otherwise the body lands at the origin.
TEST(KinematicCarcassSave, DamagedRecordsAnswerFalseAndRebuildTheBody)
{
    KinematicCarcass source = MakeBody(10.0, kBodyDamping, {4, 5, 6}, kTurned);
    source.SetSize(2.0f, 3.0f, 4.0f);
    source.SetVelocity({1, 0, 0});
    source.Update(1.0f / 30);
    const std::vector<unsigned char> good = BodyBytes(source);
    // Read after the step, because the velocity has moved the source away from (4, 5, 6).
    const Vector3d centre = source.GetPosition();

    struct Case
    {
        const char* name;
        size_t offset; // where the change goes; the record is cut there when bytes is empty
        std::vector<unsigned char> bytes;
        bool keepsCentre;
    };
    const size_t historyIndexValue = 16;
    const size_t worldLimit = kWorldOffset + 12;
    // The bytes are little-endian. FE FF FF FF is -2, because -1 is the legal mark of an empty
    // history; 63 is id 99, which the world does not hold; FF FF FF 7F is the largest int32.
    const Case cases[] = {
        {"cut in the variables", 30, {}, false},
        {"cut in the history", 1000, {}, false},
        {"cut in the world", good.size() - 20, {}, true},
        {"history index beyond the slots", historyIndexValue, {29, 0, 0, 0}, true},
        {"negative history index", historyIndexValue, {0xFE, 0xFF, 0xFF, 0xFF}, true},
        {"an id the world lacks", kIdsOffset + 4, {0x63, 0, 0, 0}, true},
        {"the centre's id lacking", kIdsOffset, {0x63, 0, 0, 0}, false},
        {"a world limit above the body's", worldLimit, {0xFF, 0xFF, 0xFF, 0x7F}, true},
        {"a constraint on an unknown id", good.size() - 16, {0x63, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes = good;
        if (c.bytes.empty())
            bytes.resize(c.offset);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
        KinematicCarcass body = MakeBody(10.0);
        MemoryStream stream = StreamOf(bytes);
        EXPECT_FALSE(body.Load(stream)) << c.name;
        // Rebuilt whole: at rest, level, with the loaded extents and its own mass.
        ExpectVector3dNear(body.GetPosition(), c.keepsCentre ? centre : Vector3d(), 1e-12);
        ExpectSameRotation(body.GetOrientation(), Quaternion::kIdentity);
        EXPECT_NEAR(body.GetMass(), 10.0, 1e-12) << c.name;
        // The record cut at byte 30 ends too early to give the extents. In the other cases the
        // height of 4 is known, so the upper end sits at 2.
        if (c.offset > 30)
        {
            EXPECT_NEAR((body.GetParticlePosition(5) - body.GetPosition()).Length(), 2.0, 1e-12) << c.name;
        }
        EXPECT_EQ(HistoryIndex(body), -1) << c.name;
        // The rebuilt body must also work: a push and a tick long enough for sub-steps may not
        // throw or spoil the position.
        body.AddImpulse({1, 0, 0}, 1);
        EXPECT_NO_THROW(body.Update(0.1f)) << c.name;
        EXPECT_TRUE(std::isfinite(body.GetPosition().x)) << c.name;
    }
}

namespace
{
// The body's particle ids, as its record carries them.
std::array<uint32_t, 7> ParticleIds(KinematicCarcass& body)
{
    const std::vector<unsigned char> bytes = BodyBytes(body);
    std::array<uint32_t, 7> ids{};
    std::memcpy(ids.data(), &bytes[kIdsOffset], sizeof(ids));
    return ids;
}

// The mass and orientation worked out from the particles themselves, as a body without kept values
// would answer them.
double PlainMass(KinematicCarcass& body)
{
    // Adds in the order of the ids, centre first, because the test compares exactly and
    // floating-point sums depend on their order. Infinite masses add up to infinity, so an
    // immovable body fits too.
    double mass = 0.0;
    for (const uint32_t id : ParticleIds(body))
        mass += body.GetWorld().GetParticle(id).mass;
    return mass;
}

// The centre and the front and upper ends fix the orientation. The conversions to float and the
// final Normalize must give the same bits as the body's own arithmetic, since the test uses
// EXPECT_EQ on the components.
Quaternion PlainOrientation(const KinematicCarcass& body)
{
    const Vector3d centre = body.GetPosition();
    const Vector3 forward = (body.GetParticlePosition(1) - centre).GetNormalized().ToVector3();
    const Vector3 up = (body.GetParticlePosition(5) - centre).GetNormalized().ToVector3();
    Quaternion orientation = Quaternion::FromLookDirection(forward, up);
    orientation.Normalize();
    return orientation;
}
} // namespace

// The body keeps its mass and its orientation between changes; after every kind of change they are
// exactly what the particles give. Each step reads the kept values first, so a change that forgot to
// renew them would leave the old ones behind.
TEST(KinematicCarcassKeptValues, EveryChangeOfTheParticlesRenewsTheKeptMassAndOrientation)
{
    KinematicCarcass other = MakeBody(7.0, kBodyDamping, {-3, 8, 1}, Quaternion::FromAxisAngle(Vector3::kAxisX, 1.1f));
    other.SetVelocity({0, 2, -1});
    other.Update(1.0f / 30);
    const std::vector<unsigned char> otherBytes = BodyBytes(other);

    struct Step
    {
        const char* name;
        std::function<void(KinematicCarcass&)> change;
    };
    // The steps run in this order on one body, so each starts from what the one before left:
    // SetMass(3.0) frees the body just made immovable, and the damaged record follows a good load.
    const Step steps[] = {
        {"fresh", [](KinematicCarcass&) {}},
        {"a push off the centre and a tick",
         [](KinematicCarcass& body)
         {
             body.AddImpulse({0.5, 0, 0}, 1);
             body.AddImpulse({0, -0.25, 0.1}, 4);
             body.Update(1.0f / 30);
         }},
        {"a long tick in sub-steps",
         [](KinematicCarcass& body)
         {
             body.AddImpulse({0, 0.3, 0}, 2);
             body.Update(0.1f);
         }},
        {"moved", [](KinematicCarcass& body) { body.SetPosition({10, -2, 5}); }},
        {"turned", [](KinematicCarcass& body) { body.SetOrientation(kTurned); }},
        {"resized", [](KinematicCarcass& body) { body.SetSize(2.0f, 3.0f, 4.0f); }},
        {"a particle pushed at once",
         [](KinematicCarcass& body)
         {
             body.ApplyImpulseToParticle({0, 0, 0.2}, 3);
             body.Update(1.0f / 30);
         }},
        {"a new mass", [](KinematicCarcass& body) { body.SetMass(42.0); }},
        {"made immovable", [](KinematicCarcass& body) { body.SetMass(0.0); }},
        {"movable again and placed",
         [](KinematicCarcass& body)
         {
             body.SetMass(3.0);
             body.Place({1, 1, 1}, Quaternion::FromAxisAngle(Vector3::kAxisZ, 2.0f));
         }},
        {"another body's record loaded",
         [&otherBytes](KinematicCarcass& body)
         {
             MemoryStream stream = StreamOf(otherBytes);
             EXPECT_TRUE(body.Load(stream));
         }},
        {"a damaged record rebuilds the body",
         [&otherBytes](KinematicCarcass& body)
         {
             std::vector<unsigned char> cut = otherBytes;
             cut.resize(cut.size() - 20);
             MemoryStream stream = StreamOf(cut);
             EXPECT_FALSE(body.Load(stream));
         }},
    };
    KinematicCarcass body = MakeBody(5.0, kBodyDamping, {1, 2, 3}, Quaternion::FromAxisAngle(Vector3::kAxisY, 0.3f));
    for (const Step& step : steps)
    {
        body.GetMass();
        body.GetOrientation();
        step.change(body);
        EXPECT_EQ(body.GetMass(), PlainMass(body)) << step.name;
        const Quaternion kept = body.GetOrientation();
        const Quaternion plain = PlainOrientation(body);
        EXPECT_EQ(kept.x, plain.x) << step.name;
        EXPECT_EQ(kept.y, plain.y) << step.name;
        EXPECT_EQ(kept.z, plain.z) << step.name;
        EXPECT_EQ(kept.w, plain.w) << step.name;
    }
    EXPECT_EQ(other.GetMass(), PlainMass(other));
}
