/*
 * Checks a world of particles joined by distance constraints: how a step moves particles, relaxes
 * the constraints in passes and derives velocities, how ids and pairs are kept, and how the world
 * is saved and loaded. Expected positions are worked out by hand from one rule: a pass removes
 * nine tenths of a constraint's error, shared between the two ends by mass. Many tests compare
 * whole worlds by their saved bytes, which include the candidate positions that Particle does not
 * show. Others patch a saved record at fixed offsets to reach states the ordinary calls do not
 * give, so these offsets must follow any change of the record's layout.
 */
#include "ships/physics/ParticleWorld.h"

#include "core/StreamBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Physics::Exceptions::BadParticleID;
using Physics::Exceptions::ParticleLimitReached;

// Damping and rest speed are zero here, so a particle keeps its velocity unless a test sets them
// or a constraint pulls on it.
Particle MakeParticle(double mass, const Vector3d& position, const Vector3d& velocity = {})
{
    return {mass, position, velocity, 0.0, 0.0, 0.0};
}

std::vector<unsigned char> WorldBytes(const ParticleWorld& world)
{
    MemoryStream stream(0);
    // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's fatal
    // checks.
    EXPECT_TRUE(world.Save(stream));
    return Drain(stream);
}

// A world of two unit masses joined at rest length 1 and the given distance along x.
struct UnitMassPair
{
    explicit UnitMassPair(double distance, double tolerance = 0.001, int32_t limit = 32)
        : world(tolerance, limit)
    {
        a = world.AddParticle(MakeParticle(1.0, {0, 0, 0}));
        b = world.AddParticle(MakeParticle(1.0, {distance, 0, 0}));
        world.AddConstraint(a, b, 1.0);
    }
    ParticleWorld world;
    uint32_t a = 0;
    uint32_t b = 0;
};

// The bytes of a world record with the given counter and settings and no particles or constraints.
std::vector<unsigned char> EmptyWorldRecord(uint32_t counter, double tolerance = 0.001, int32_t limit = 32)
{
    MemoryStream stream(0);
    // The header takes 20 bytes: the counter at 0, the tolerance at 4, the pass limit at 12 and
    // the order flag at 16. The three zeros after it are the counts of particles, of a second
    // table and of constraints. The counter is the next id to be issued.
    stream.WriteUInt32(counter);
    stream.Write(&tolerance, 8);
    stream.WriteInt32(limit);
    stream.WriteInt32(1);
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    return Drain(stream);
}
} // namespace

TEST(ParticleWorldStep, AWorldAtRestStaysBitForBitUnchanged)
{
    ParticleWorld world(0.001, 32);
    const uint32_t a = world.AddParticle(MakeParticle(2.0, {0.1, 0.2, 0.3}));
    const uint32_t b = world.AddParticle(MakeParticle(3.0, {1.1, -0.7, 4.9}));
    // The rest length is computed from the same coordinates, so the first pass finds nothing to
    // correct and is also the last. Values such as 0.1 have no exact binary form, so a needless
    // correction would be likely to show in the bytes.
    world.AddConstraint(a, b, (Vector3d(1.1, -0.7, 4.9) - Vector3d(0.1, 0.2, 0.3)).Length());
    const std::vector<unsigned char> before = WorldBytes(world);
    world.Step(1.0 / 30);
    EXPECT_EQ(WorldBytes(world), before);
    EXPECT_EQ(world.GetLastPassCount(), 1);
    EXPECT_TRUE(world.GetParticle(a).velocity.IsZero());
    EXPECT_TRUE(world.GetParticle(b).velocity.IsZero());
}

TEST(ParticleWorldStep, ZeroTimeKeepsPositionsAndStopsEveryParticle)
{
    ParticleWorld world(0.001, 32);
    const uint32_t id = world.AddParticle(MakeParticle(1.0, {5, 6, 7}, {1, -2, 3}));
    // A step derives velocity from the distance moved over the time, which has no value for a time
    // of zero; the expected answer is a zero velocity and not a NaN.
    world.Step(0.0);
    EXPECT_EQ(world.GetParticle(id).position, Vector3d(5, 6, 7));
    EXPECT_TRUE(world.GetParticle(id).velocity.IsZero());
}

TEST(ParticleWorldStep, IntegratesDampedVelocityAndDerivesItBack)
{
    ParticleWorld world(0.001, 32);
    Particle particle = MakeParticle(1.0, {0, 0, 0}, {10, 0, -4});
    particle.damping = 0.5;
    const uint32_t id = world.AddParticle(particle);
    world.Step(0.1);
    // Damped first (v - 0.5 v 0.1), then moved by the damped velocity.
    const Particle after = world.GetParticle(id);
    // For x: 10 - 0.5 * 10 * 0.1 = 9.5, and 9.5 * 0.1 = 0.95. For z: -4 + 0.2 = -3.8, and -3.8 *
    // 0.1 = -0.38. Dividing the moves by 0.1 gives the damped velocities back.
    EXPECT_NEAR(after.position.x, 0.95, 1e-12);
    EXPECT_NEAR(after.position.z, -0.38, 1e-12);
    EXPECT_NEAR(after.velocity.x, 9.5, 1e-9);
    EXPECT_NEAR(after.velocity.z, -3.8, 1e-9);
}

TEST(ParticleWorldStep, SlowMovesEndAtRest)
{
    ParticleWorld world(0.001, 32);
    Particle particle = MakeParticle(1.0, {0, 0, 0}, {0.001, 0, 0});
    // The speed of 0.001 is below this, so the particle still makes its move of 0.001 * 0.1 =
    // 0.0001 and only then loses its velocity.
    particle.restSpeed = 0.002;
    const uint32_t id = world.AddParticle(particle);
    world.Step(0.1);
    EXPECT_DOUBLE_EQ(world.GetParticle(id).position.x, 0.0001);
    EXPECT_TRUE(world.GetParticle(id).velocity.IsZero());
}

TEST(ParticleWorldStep, OnePassPullsTwoUnitMassesToOnePointOneApart)
{
    // The limit 0 allows one pass only.
    UnitMassPair pair(2.0, 0.001, 0);
    pair.world.Step(1.0);
    EXPECT_EQ(pair.world.GetLastPassCount(), 1);
    // The pair is 2 apart and should be 1, an error of 1. One pass corrects 0.9 of it, and equal
    // masses take 0.45 each, which leaves the particles 1.1 apart.
    EXPECT_DOUBLE_EQ(pair.world.GetParticle(pair.a).position.x, 0.45);
    EXPECT_DOUBLE_EQ(pair.world.GetParticle(pair.b).position.x, 1.55);
    // The correction shows as velocity: 0.45 over one second.
    EXPECT_DOUBLE_EQ(pair.world.GetParticle(pair.a).velocity.x, 0.45);
}

TEST(ParticleWorldStep, TheHeavierParticleMovesLess)
{
    ParticleWorld world(0.001, 0);
    const uint32_t light = world.AddParticle(MakeParticle(1.0, {0, 0, 0}));
    const uint32_t heavy = world.AddParticle(MakeParticle(3.0, {0, 0, 2}));
    world.AddConstraint(light, heavy, 1.0);
    world.Step(1.0);
    const double lightShift = world.GetParticle(light).position.z;
    const double heavyShift = 2.0 - world.GetParticle(heavy).position.z;
    // The correction of 0.9 is split in inverse proportion to mass: the light particle takes 3/4
    // of it, 0.675, and the heavy one 1/4, 0.225. Mass times shift is then equal on both sides, so
    // the centre of mass stays in place.
    EXPECT_DOUBLE_EQ(lightShift, 3 * 0.9 / 4);
    EXPECT_DOUBLE_EQ(1.0 * lightShift, 3.0 * heavyShift);
}

TEST(ParticleWorldStep, RelaxationPassCounts)
{
    struct Case
    {
        const char* name;
        double distance;
        double tolerance;
        int32_t limit;
        // The pass that finds nothing to move is counted too, so the least is 1. From a distance
        // of 3 the passes meet errors of 2, 0.2, 0.02, 0.002 and 0.0002; the last is within the
        // tolerance and ends the step at five.
        int passes;
    };
    // Each pass leaves a tenth of the error: from 2 it is within 1e-3 after four passes, so the
    // fifth moves nothing; a negative tolerance never settles and ends at the limit plus one.
    const Case cases[] = {
        {"within tolerance", 1.0005, 0.001, 32, 1},
        {"settles", 3.0, 0.001, 32, 5},
        {"never settles", 2.0, -1.0, 32, 33},
        {"small limit", 2.0, -1.0, 3, 4},
    };
    for (const Case& c : cases)
    {
        UnitMassPair pair(c.distance, c.tolerance, c.limit);
        pair.world.Step(0.1);
        EXPECT_EQ(pair.world.GetLastPassCount(), c.passes) << c.name;
    }
}

TEST(ParticleWorldStep, ConstraintsRelaxLastToFirstWhenTheOrderFlagIsZero)
{
    // Three particles in a row, both constraints too long: the one relaxed first pulls the middle.
    ParticleWorld forward(0.001, 0);
    for (int i = 0; i < 3; ++i)
        forward.AddParticle(MakeParticle(1.0, {2.0 * i, 0, 0}));
    // A new world issues ids from 0, so the literals name the particles in the order they were
    // added.
    forward.AddConstraint(0, 1, 1.0);
    forward.AddConstraint(1, 2, 1.0);
    MemoryStream stream(0);
    forward.Save(stream);
    std::vector<unsigned char> bytes = Drain(stream);
    const int32_t zero = 0;
    // The flag is changed in the saved bytes; the rest of the record stays the same, so the two
    // worlds differ in nothing but the order.
    std::memcpy(&bytes[16], &zero, 4); // the order flag
    // These settings are placeholders that the load replaces with the saved ones, among them the
    // limit 0 that allows a single pass.
    ParticleWorld backward(1, 1);
    MemoryStream reversed = StreamOf(bytes);
    ASSERT_TRUE(backward.Load(reversed));

    forward.Step(1.0);
    backward.Step(1.0);
    // Forward: 0-1 moves the middle to 1.55, then 1-2 pulls it on. Backward: the mirror image.
    EXPECT_DOUBLE_EQ(forward.GetParticle(0).position.x, 0.45);
    EXPECT_DOUBLE_EQ(backward.GetParticle(2).position.x, 3.55);
    // Forward, the second constraint finds 4 - 1.55 = 2.45, corrects 0.9 * 1.45 = 1.305 and moves
    // the middle by half of that, 0.6525, to 2.2025. Backward it ends at 2.45 - 0.6525 = 1.7975,
    // and the two add up to 4.
    EXPECT_DOUBLE_EQ(forward.GetParticle(1).position.x, 4.0 - backward.GetParticle(1).position.x);
    EXPECT_NE(forward.GetParticle(1).position.x, 2.0);
}

TEST(ParticleWorldStep, CoincidentParticlesStayFinite)
{
    ParticleWorld world(0.001, 32);
    const uint32_t a = world.AddParticle(MakeParticle(1.0, {1, 1, 1}));
    const uint32_t b = world.AddParticle(MakeParticle(1.0, {1, 1, 1}));
    // The ends are at distance zero, so there is no direction to push along, and dividing by that
    // distance would spread NaN into positions and velocities.
    world.AddConstraint(a, b, 1.0);
    world.Step(1.0 / 30);
    for (uint32_t id : {a, b})
    {
        const Particle p = world.GetParticle(id);
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.velocity.x)) << id;
    }
}

TEST(ParticleWorldBookkeeping, ReaddingAPairMovesItToTheEnd)
{
    ParticleWorld world(0.001, 32);
    const uint32_t a = world.AddParticle(MakeParticle(1.0, {}));
    const uint32_t b = world.AddParticle(MakeParticle(1.0, {}));
    const uint32_t c = world.AddParticle(MakeParticle(1.0, {}));
    world.AddConstraint(a, b, 5.0);
    world.AddConstraint(a, c, 6.0);
    // The pair is recognised with its ends swapped: the old entry goes and the new one is appended
    // with its own order of ends and rest length. The order matters because it is the order of
    // relaxing.
    world.AddConstraint(b, a, 7.0);
    ASSERT_EQ(world.GetConstraintCount(), 2);
    EXPECT_EQ(world.GetConstraint(0).b, c);
    const DistanceConstraint last = world.GetConstraint(1);
    EXPECT_EQ(last.a, b);
    EXPECT_EQ(last.b, a);
    EXPECT_EQ(last.restLength, 7.0);

    // Removing ignores the order of the ends as well, and a pair that does not exist is passed
    // over without an exception, even when its ids were never issued.
    world.RemoveConstraint(c, a);
    world.RemoveConstraint(77, 78);
    EXPECT_EQ(world.GetConstraintCount(), 1);
}

TEST(ParticleWorldBookkeeping, UnissuedIdsThrowAndChangeNothing)
{
    ParticleWorld world(0.001, 32);
    const uint32_t a = world.AddParticle(MakeParticle(1.0, {1, 2, 3}));
    const uint32_t b = world.AddParticle(MakeParticle(1.0, {4, 5, 6}));
    world.AddConstraint(a, b, 2.0);
    const std::vector<unsigned char> before = WorldBytes(world);
    const uint32_t unissued = 9;
    EXPECT_THROW(world.GetParticle(unissued), BadParticleID);
    EXPECT_THROW(world.SetParticle(unissued, MakeParticle(5.0, {})), BadParticleID);
    EXPECT_THROW(world.AddConstraint(a, unissued, 1.0), BadParticleID);
    EXPECT_THROW(world.AddConstraint(unissued, a, 1.0), BadParticleID);
    // A failing re-add of the existing pair does not remove it either.
    EXPECT_THROW(world.AddConstraint(b, unissued, 1.0), BadParticleID);
    EXPECT_THROW(world.GetPosition(unissued), BadParticleID);
    EXPECT_THROW(world.GetVelocity(unissued), BadParticleID);
    EXPECT_THROW(world.SetPosition(unissued, {1, 1, 1}), BadParticleID);
    EXPECT_THROW(world.SetVelocity(unissued, {1, 1, 1}), BadParticleID);
    EXPECT_THROW(world.ApplyImpulse(unissued, {1, 1, 1}), BadParticleID);
    // One comparison at the end covers all the failed calls, including any that might have changed
    // something before throwing.
    EXPECT_EQ(WorldBytes(world), before);
}

// The one-value reads and writes do what GetParticle and SetParticle do with that value, down to the
// bytes of a save: a loaded world's candidate positions, which differ from its positions, included.
TEST(ParticleWorldBookkeeping, OneValueAccessAgreesWithTheWholeParticle)
{
    ParticleWorld source(0.001, 32);
    // Negative zero equals zero in a comparison but differs in its bytes, so it shows whether a
    // velocity is copied untouched.
    source.AddParticle({2.0, {1, 2, 3}, {-0.0, 0.5, 7}, 0.25, 0.125, 200.0});
    // With an infinite mass an impulse divided by the mass is zero, so the velocity must stay
    // finite and unchanged.
    source.AddParticle({std::numeric_limits<double>::infinity(), {-4, 5, 1e-300}, {3, 0, -2}, 0.0, 0.0, 0.0});
    std::vector<unsigned char> record = WorldBytes(source);
    // The candidate of each entry follows its id and four doubles, the counter, settings and count.
    constexpr size_t kEntries = 4 + 8 + 4 + 4 + 4;
    constexpr size_t kEntryBytes = 4 + 13 * 8;
    for (size_t entry = 0; entry < 2; ++entry)
    {
        const double candidate[3] = {9.5, -8.25, double(entry) + 0.5};
        // Within an entry the candidate lies behind the id, four doubles and three more: 4 + 32 +
        // 24 = 60 bytes. With entries starting at 24, the two candidates are at 84 and 192.
        std::memcpy(&record[kEntries + entry * kEntryBytes + 4 + 4 * 8 + 3 * 8], candidate, sizeof candidate);
    }

    const Vector3d value{1.5, -2.25, 1e300};
    const struct
    {
        const char* name;
        // Both members are plain function pointers, so the lambdas in the table must not capture
        // anything.
        void (*one)(ParticleWorld&, uint32_t, const Vector3d&);
        void (*change)(Particle&, const Vector3d&);
    } cases[] = {
        {"position", [](ParticleWorld& w, uint32_t id, const Vector3d& v) { w.SetPosition(id, v); },
         [](Particle& p, const Vector3d& v) { p.position = v; }},
        {"velocity", [](ParticleWorld& w, uint32_t id, const Vector3d& v) { w.SetVelocity(id, v); },
         [](Particle& p, const Vector3d& v) { p.velocity = v; }},
        {"impulse", [](ParticleWorld& w, uint32_t id, const Vector3d& v) { w.ApplyImpulse(id, v); },
         [](Particle& p, const Vector3d& v) { p.velocity += v / p.mass; }},
    };
    for (const auto& c : cases)
    {
        for (uint32_t id : {0u, 1u})
        {
            // Both worlds are loaded afresh for each case and particle, so no change carries over
            // into the next comparison.
            ParticleWorld byOne(0.001, 32);
            ParticleWorld byWhole(0.001, 32);
            MemoryStream one = StreamOf(record);
            MemoryStream whole = StreamOf(record);
            ASSERT_TRUE(byOne.Load(one));
            ASSERT_TRUE(byWhole.Load(whole));
            const Particle before = byWhole.GetParticle(id);
            EXPECT_EQ(byOne.GetPosition(id), before.position);
            EXPECT_EQ(byOne.GetVelocity(id), before.velocity);

            c.one(byOne, id, value);
            Particle changed = before;
            c.change(changed, value);
            byWhole.SetParticle(id, changed);
            // The bytes include the candidate, so whatever SetParticle does to it, the call for
            // one value must do as well, even when it sets only the velocity.
            EXPECT_EQ(WorldBytes(byOne), WorldBytes(byWhole)) << c.name << " of particle " << id;
        }
    }
}

TEST(ParticleWorldBookkeeping, IdsKeepCountingAfterClear)
{
    ParticleWorld world(0.001, 32);
    EXPECT_EQ(world.AddParticle(MakeParticle(1.0, {})), 0u);
    EXPECT_EQ(world.AddParticle(MakeParticle(1.0, {})), 1u);
    world.AddConstraint(0, 1, 1.0);
    // Clearing drops particles and constraints but not the counter. An id kept from before can
    // therefore not turn up as the name of a new particle.
    world.Clear();
    EXPECT_EQ(world.GetConstraintCount(), 0);
    EXPECT_FALSE(world.HasParticle(0));
    EXPECT_EQ(world.AddParticle(MakeParticle(1.0, {})), 2u);
}

TEST(ParticleWorldBookkeeping, SetParticleMovesTheCandidateWithThePosition)
{
    ParticleWorld world(0.001, 32);
    const uint32_t id = world.AddParticle(MakeParticle(1.0, {}));
    world.SetParticle(id, MakeParticle(2.0, {3, 0, 0}));
    // A step without velocity keeps the particle where it was set.
    world.Step(0.1);
    EXPECT_EQ(world.GetParticle(id).position, Vector3d(3, 0, 0));
    EXPECT_EQ(world.GetParticle(id).mass, 2.0);
}

TEST(ParticleWorldBookkeeping, AnExhaustedGeneratorThrowsAndStoresNothing)
{
    // 0xFFFFFFFE is the last id that can be issued. Afterwards the counter stands at 0xFFFFFFFF,
    // which means exhausted and is not given out; the second value starts in that state.
    for (uint32_t counter : {0xFFFFFFFEu, 0xFFFFFFFFu})
    {
        ParticleWorld world(0.001, 32);
        MemoryStream record = StreamOf(EmptyWorldRecord(counter));
        ASSERT_TRUE(world.Load(record));
        if (counter == 0xFFFFFFFEu)
        {
            EXPECT_EQ(world.AddParticle(MakeParticle(1.0, {})), 0xFFFFFFFEu);
        }
        const std::vector<unsigned char> before = WorldBytes(world);
        EXPECT_THROW(world.AddParticle(MakeParticle(1.0, {})), ParticleLimitReached);
        EXPECT_EQ(WorldBytes(world), before);
    }
}

TEST(ParticleWorldSave, RoundTripsExtremeValuesByteForByte)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ParticleWorld world(0.001, 32);
    // Loading an empty record is how the test sets the counter: the three particles get 0xFFFFFFF0
    // to 0xFFFFFFF2, and the next one after loading must get 0xFFFFFFF3.
    MemoryStream counter = StreamOf(EmptyWorldRecord(0xFFFFFFF0u, 0.25, 7));
    ASSERT_TRUE(world.Load(counter));
    const uint32_t a = world.AddParticle({inf, {1, 2, 3}, {nan, 0, -0.0}, 0.35, 0.0001, 200});
    const uint32_t b = world.AddParticle({1e300, {-1e-300, nan, 4}, {5, 6, 7}, 0, 0, -1});
    const uint32_t c = world.AddParticle(MakeParticle(1.0, {8, 9, 10}, {1, 0, 0}));
    world.AddConstraint(b, a, 2.5);
    world.AddConstraint(a, c, nan);
    world.AddConstraint(c, b, 0.5);
    // Outside a step the candidates equal the positions; a record with another keeps it.
    std::vector<unsigned char> bytes = WorldBytes(world);
    // Header 20, particle count 4, three entries of 108, second count 4, constraint count 4 and
    // three constraints of 16 (two ids and a double) make 404 bytes.
    ASSERT_EQ(bytes.size(), 20u + 4 + 3 * 108 + 4 + 4 + 3 * 16);
    const double candidateX = 42.0;
    std::memcpy(&bytes[24 + 4 + 4 * 8 + 3 * 8], &candidateX, 8); // the first particle's candidate x

    ParticleWorld loaded(1, 1);
    MemoryStream stream = StreamOf(bytes);
    ASSERT_TRUE(loaded.Load(stream));
    // Bytes are compared because NaN is unequal to itself, so a comparison of values would fail
    // even on a perfect copy.
    EXPECT_EQ(WorldBytes(loaded), bytes);
    EXPECT_EQ(loaded.GetMaxIterations(), 7);
    ASSERT_EQ(loaded.GetConstraintCount(), 3);
    EXPECT_EQ(loaded.GetConstraint(0).a, b);
    EXPECT_EQ(loaded.GetConstraint(2).a, c);
    EXPECT_EQ(loaded.AddParticle(MakeParticle(1.0, {})), 0xFFFFFFF3u);
}

TEST(ParticleWorldSave, DamagedRecordsAnswerFalseAndLeaveASafeWorld)
{
    ParticleWorld source(0.001, 32);
    const uint32_t a = source.AddParticle(MakeParticle(1.0, {0, 0, 0}, {1, 0, 0}));
    const uint32_t b = source.AddParticle(MakeParticle(1.0, {2, 0, 0}));
    source.AddConstraint(a, b, 1.0);
    const std::vector<unsigned char> good = WorldBytes(source);

    struct Case
    {
        const char* name;
        size_t offset; // where the change goes; the record is cut there when bytes is empty
        std::vector<unsigned char> bytes;
    };
    const size_t particleCount = 20;
    // Two entries of 108 bytes follow the particle count, then the four bytes of the second count,
    // which puts this one at 244. The first constraint starts four bytes later with the id of its
    // first end.
    const size_t constraintCount = 24 + 2 * 108 + 4;
    const Case cases[] = {
        {"cut in the header", 10, {}},
        {"cut in a particle", 30, {}},
        {"cut in the constraints", good.size() - 3, {}},
        {"negative particle count", particleCount, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"particle count beyond the bytes", particleCount, {0x00, 0x00, 0x00, 0x10}},
        {"second table count beyond the bytes", particleCount + 4 + 2 * 108, {0x05, 0, 0, 0}},
        {"huge constraint count", constraintCount, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"constraint names an unknown id", constraintCount + 4, {0x09, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Each case changes its own copy of the good record, so a single fault is tested at a
        // time. Counts are patched with their lowest byte first: 00 00 00 10 reads as 0x10000000
        // particles.
        std::vector<unsigned char> bytes = good;
        if (c.bytes.empty())
            bytes.resize(c.offset);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
        ParticleWorld world(0.001, 32);
        MemoryStream stream = StreamOf(bytes);
        EXPECT_FALSE(world.Load(stream)) << c.name;
        // Every constraint left names particles of the table, so stepping cannot throw.
        for (int i = 0; i < world.GetConstraintCount(); ++i)
            EXPECT_TRUE(world.HasParticle(world.GetConstraint(i).a) &&
                        world.HasParticle(world.GetConstraint(i).b))
                << c.name;
        // A failed load may leave part of the record in the world, but what is left must be
        // consistent enough to step.
        EXPECT_NO_THROW(world.Step(0.1)) << c.name;
    }
}

namespace
{
// Loads into the world the record of three particles of masses 1, 2 and 3 (ids 0, 1, 2, counter 3)
// with their ids replaced by these.
bool LoadRenumbered(ParticleWorld& world, const std::array<uint32_t, 3>& ids)
{
    ParticleWorld source(0.001, 32);
    for (const double mass : {1.0, 2.0, 3.0})
        source.AddParticle(MakeParticle(mass, {mass, 0, 0}));
    std::vector<unsigned char> bytes = WorldBytes(source);
    // The id is the first field of each 108-byte entry. The counter is left at 3, so it can be
    // lower than ids already in the table.
    for (size_t i = 0; i < ids.size(); ++i)
        std::memcpy(&bytes[24 + i * 108], &ids[i], 4);
    MemoryStream stream = StreamOf(bytes);
    return world.Load(stream);
}
} // namespace

TEST(ParticleWorldSave, AnUnorderedTableIsSortedAndKeepsTheLastOfAnId)
{
    ParticleWorld world(0.001, 32);
    ASSERT_TRUE(LoadRenumbered(world, {2, 0, 2}));
    // The masses 1, 2 and 3 arrive under the ids 2, 0 and 2: the second entry becomes particle 0,
    // and the third replaces the first as particle 2.
    EXPECT_EQ(world.GetParticle(0).mass, 2.0);
    EXPECT_EQ(world.GetParticle(2).mass, 3.0);
    EXPECT_FALSE(world.HasParticle(1));
    // The saved counter goes on.
    EXPECT_EQ(world.AddParticle(MakeParticle(4.0, {})), 3u);
}

// A body's ids are consecutive and found by their distance from the first; a loaded table with gaps,
// and an id added into a gap, must still find every particle and no other.
TEST(ParticleWorldBookkeeping, IdsWithGapsFindTheirOwnParticles)
{
    ParticleWorld world(0.001, 32);
    ASSERT_TRUE(LoadRenumbered(world, {1, 4, 5}));
    // The saved counter is 3, so the next particle goes between ids 1 and 4.
    ASSERT_EQ(world.AddParticle(MakeParticle(9.0, {})), 3u);

    // Indexed by id, with 0.0 for an id that has no particle: 1, 4 and 5 come from the record and
    // 3 was just added. The loop thus also tries an id before the first, one in the remaining gap
    // and one past the last.
    const double massOfId[] = {0.0, 1.0, 0.0, 9.0, 2.0, 3.0, 0.0};
    for (uint32_t id = 0; id < 7; ++id)
    {
        EXPECT_EQ(world.HasParticle(id), massOfId[id] != 0.0) << id;
        if (massOfId[id] != 0.0)
            EXPECT_EQ(world.GetParticle(id).mass, massOfId[id]) << id;
        else
            EXPECT_THROW(world.GetParticle(id), BadParticleID) << id;
    }
    // Writing to an id behind a gap must reach that particle and leave its neighbour 5 alone.
    world.SetParticle(4, MakeParticle(8.0, {4, 0, 0}));
    EXPECT_EQ(world.GetParticle(4).mass, 8.0);
    EXPECT_EQ(world.GetParticle(5).mass, 3.0);
}
