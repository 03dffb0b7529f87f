// The pilot AI's reads and pushes of several body particles at once against the same reads and
// pushes one particle at a time, on the real body of a piloted ship.

#include "ai/AIFixture.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "pilots/SpecialTestClasses.h"
#include "ships/physics/KinematicCarcass.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using BodyServicesJinx = TestEffect<9954, kActionJinxed>;

class PilotAIBodyServicesTest : public AIFixture
{
protected:
    // The body's record, which holds its pending impulses.
    static std::vector<unsigned char> BodyRecord(ShipCarcass& ship)
    {
        MemoryStream out(0);
        EXPECT_TRUE(ship.GetBody().Save(out));
        return Drain(out);
    }
    static void ExpectSame(const Vector3& batched, const Vector3& single)
    {
        EXPECT_EQ(batched.x, single.x);
        EXPECT_EQ(batched.y, single.y);
        EXPECT_EQ(batched.z, single.z);
    }
    // Every outer particle pushed its own way.
    static constexpr std::array<Vector3, 6> kPushes = {
        Vector3(0.5f, 1.0f, -2.0f), Vector3(-0.25f, 3.0f, 1.0f), Vector3(4.0f, -1.5f, 0.125f),
        Vector3(-3.0f, 0.75f, 2.5f), Vector3(1.25f, -2.0f, -0.5f), Vector3(0.0f, 2.25f, -3.5f)};
};

TEST_F(PilotAIBodyServicesTest, ParticleStatesReadAtOnceAreTheSingleAnswers)
{
    TestShip* ship = PilotedShip("ace", Vector3(3.0f, -2.0f, 7.0f));
    PilotAI& ai = AIOf(*ship);
    // Moving and turning, so that no particle shares another's position or velocity.
    ai.ApplyForce(Vector3(0.0f, 2.0f, 1.0f), 1);
    ai.ApplyForce(Vector3(1.5f, 0.0f, 0.0f), 5);
    Tick(1.0f / 30.0f);
    PilotAI shipless;

    // Every particle, out of order and one twice.
    constexpr std::array<int, 8> kParticles = {6, 0, 3, 1, 5, 2, 4, 0};
    for (PilotAI* reader : {&ai, &shipless})
    {
        SCOPED_TRACE(reader == &ai ? "piloted ship" : "no ship");
        std::array<PilotServices::ParticleState, kParticles.size()> states;
        reader->GetParticleStates(kParticles, states);
        for (size_t i = 0; i < kParticles.size(); ++i)
        {
            SCOPED_TRACE(kParticles[i]);
            ExpectSame(states[i].position, reader->GetParticlePosition(kParticles[i]));
            ExpectSame(states[i].velocity, reader->GetParticleVelocity(kParticles[i]));
        }
    }
    EXPECT_FALSE(ai.GetParticleVelocity(1).IsZero());
}

// The impulses pending on the body after the six pushes at once equal those of the six single
// pushes; a pilot whose control is blocked and an AI without a ship push nothing.
TEST_F(PilotAIBodyServicesTest, OuterPushesAtOnceAreTheSinglePushes)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    KinematicCarcass& body = ship->GetBody();
    body.ClearImpulses();
    const std::vector<unsigned char> unpushed = BodyRecord(*ship);
    for (int i = 0; i < 6; ++i)
        ai.ApplyForce(kPushes[i], i + 1);
    const std::vector<unsigned char> single = BodyRecord(*ship);
    EXPECT_NE(single, unpushed);
    body.ClearImpulses();
    ai.ApplyOuterForces(kPushes);
    EXPECT_EQ(BodyRecord(*ship), single);

    body.ClearImpulses();
    ship->GetPilot()->AddSpecialImplementation(std::make_unique<BodyServicesJinx>(10.0f));
    ai.ApplyOuterForces(kPushes);
    EXPECT_EQ(BodyRecord(*ship), unpushed);

    PilotAI shipless;
    shipless.ApplyOuterForces(kPushes);
}
} // namespace
