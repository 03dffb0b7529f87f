// The velocity a hull keeps for its askers: after every kind of change of its body, made by the hull
// or by anyone holding the body, it is exactly the body's centre velocity narrowed.

#include "ships/HullFixture.h"
#include "ships/physics/KinematicCarcass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using HullVelocityTest = HullFixture;

// One hull goes through a table of body changes, and after each the velocity the hull reports is
// compared with the one its body holds. The changes are applied in turn to the same hull and are
// not undone between rows, so each row starts from the state the earlier ones left and the order
// of the table is part of the test. A second hull, built first, supplies the record that the last
// row loads.
TEST_F(HullVelocityTest, TheKeptVelocityFollowsEveryChangeOfTheBody)
{
    // Moving and ticking this hull before its record is taken gives the record a velocity of its
    // own, so loading it later is a real change for the hull under test.
    SpaceCarcass* other = Make({40, 0, 0}, 6.0f);
    other->GetBody().SetVelocity({0, 2, -1});
    other->Update(1.0f / 30);
    const std::vector<unsigned char> otherRecord = FullRecord(*other);

    struct Change
    {
        const char* name;
        std::function<void(SpaceCarcass&)> apply;
    };
    // Some rows go through the hull and some straight to its body, where the hull's own methods
    // are not called. Values such as 0.2 have no exact float form, so the narrowing matters too.
    const Change changes[] = {
        {"fresh", [](SpaceCarcass&) {}},
        {"a velocity given to the body", [](SpaceCarcass& hull) { hull.GetBody().SetVelocity({3, -1, 2}); }},
        {"a tick", [this](SpaceCarcass&) { Tick(1.0f / 30); }},
        {"pushes off the centre and a tick",
         [this](SpaceCarcass& hull)
         {
             hull.AddImpulse({0.5f, 0, 0}, 1);
             hull.ApplyImpulseAtPosition({0, 4, 0}, {0, 0, -5});
             Tick(1.0f / 30);
         }},
        {"a long tick", [this](SpaceCarcass&) { Tick(0.1f); }},
        {"the centre pushed at once", [](SpaceCarcass& hull) { hull.GetBody().ApplyImpulseToParticle({1, 0, 0.2}, 0); }},
        {"the centre's velocity set", [](SpaceCarcass& hull) { hull.GetBody().SetParticleVelocity(0, {-2, 5, 1}); }},
        {"more damping and a tick",
         [](SpaceCarcass& hull)
         {
             hull.GetBody().SetDamping(3.0);
             hull.Update(1.0f / 30);
         }},
        {"placed by the hull", [](SpaceCarcass& hull) { hull.SetPosition({10, -2, 5}, false); }},
        {"turned by the hull", [](SpaceCarcass& hull) { hull.SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisY, 2.0f), true); }},
        {"a new mass and a push",
         [](SpaceCarcass& hull)
         {
             hull.SetMass(42.0f);
             hull.GetBody().ApplyImpulseToParticle({0, 0, 21}, 0);
         }},
        {"made inactive", [](SpaceCarcass& hull) { hull.SetActive(false, true); }},
        {"active and pushed",
         [](SpaceCarcass& hull)
         {
             hull.SetActive(true, true);
             hull.GetBody().SetVelocity({1, 1, 1});
         }},
        {"placed at rest by the body", [](SpaceCarcass& hull) { hull.GetBody().Place({1, 1, 1}, Quaternion::kIdentity); }},
        {"another hull's record loaded",
         [&otherRecord](SpaceCarcass& hull)
         {
             MemoryStream stream = StreamOf(otherRecord);
             EXPECT_TRUE(hull.LoadState(stream));
         }},
    };
    SpaceCarcass* hull = Make({0, 0, 0}, 5.0f);
    for (const Change& change : changes)
    {
        // Asking before the change, with the answer dropped, makes the hull hold a value from
        // before it. Without this call a stale value could go unnoticed, because the first
        // question would come after the change.
        hull->GetPhysicsVelocity();
        change.apply(*hull);
        const Vector3 kept = hull->GetPhysicsVelocity();
        const Vector3 body = hull->GetBody().GetVelocity().ToVector3();
        // Comparing bytes is stricter than comparing floats: a result off by the last bit fails,
        // and so does 0 against -0.
        EXPECT_EQ(std::memcmp(&kept, &body, sizeof(Vector3)), 0)
            << change.name << ": kept (" << kept.x << ", " << kept.y << ", " << kept.z << "), body (" << body.x
            << ", " << body.y << ", " << body.z << ")";
    }
}
