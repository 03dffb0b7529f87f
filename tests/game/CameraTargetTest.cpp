/*
 * Checks the position, radius, orientation, validity and out-of-date flag of fixed, single and
 * group camera targets while the scene objects behind them move, vanish or are invalidated. The
 * single and group targets reach their objects through target points. The checks depend on their
 * order, since querying a target can bring it up to date or drop points from it.
 */
#include "game/CameraTarget.h"

#include "tests/game/CameraFixture.h"

#include <memory>

namespace
{
using CameraTargetTest = CameraFixture;

// A scene object of that radius at the position.
std::unique_ptr<SceneObject> MakeObject(const Vector3& position, float radius)
{
    auto object = std::make_unique<SceneObject>();
    object->GetBounds().outer.radius = radius;
    object->SetPosition(position);
    return object;
}

TEST_F(CameraTargetTest, AFixedTargetIsOutOfDateExactlyOnce)
{
    FixedCameraTarget target({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(target.IsOutOfDate());
    EXPECT_EQ(target.GetPosition().z, 3.0f);
    EXPECT_FALSE(target.IsOutOfDate());
    EXPECT_TRUE(target.IsValid());
    // The first argument is w. Starting from 1 shows that a refused GetOrientation leaves the
    // caller's value alone.
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(target.GetOrientation(rotation));
    EXPECT_EQ(rotation.w, 1.0f);
}

TEST_F(CameraTargetTest, ASingleTargetTakesItsObjectsRadiusWithinTheRange)
{
    // The object's radius is held between 0.0001 and 1000: 5000 comes back as 1000, 0 as 0.0001,
    // and 12.5 unchanged.
    const std::pair<float, float> cases[] = {{5000.0f, 1000.0f}, {0.0f, 0.0001f}, {12.5f, 12.5f}};
    for (const auto& [radius, expected] : cases)
    {
        auto ship = MakeObject({0.0f, 0.0f, 0.0f}, radius);
        SingleCameraTarget target(std::make_unique<SceneObjectTargetPoint>(*ship));
        EXPECT_FLOAT_EQ(target.GetRadius(), expected) << radius;
    }
}

TEST_F(CameraTargetTest, ASingleTargetFollowsItsObjectAndItsRotation)
{
    auto ship = MakeObject({1.0f, 2.0f, 3.0f}, 5.0f);
    SingleCameraTarget target(std::make_unique<SceneObjectTargetPoint>(*ship));
    EXPECT_TRUE(target.IsOutOfDate());
    EXPECT_EQ(target.GetPosition().x, 1.0f);
    EXPECT_FALSE(target.IsOutOfDate());

    // Moving the object raises the flag again after the position had been read.
    ship->SetPosition({10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(target.IsOutOfDate());
    EXPECT_EQ(target.GetPosition().x, 10.0f);

    // A turn of 0.5 about Y has y = sin(0.25), about 0.247, so a rotation without any turn would
    // not pass.
    const Quaternion turned = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.5f);
    ship->SetRotation(turned);
    Quaternion rotation;
    ASSERT_TRUE(target.GetOrientation(rotation));
    EXPECT_FLOAT_EQ(rotation.y, turned.y);
}

TEST_F(CameraTargetTest, APointOutlivesItsObjectButNotItsMarker)
{
    auto ship = MakeObject({4.0f, 0.0f, 0.0f}, 5.0f);
    auto point = std::make_unique<SceneObjectTargetPoint>(*ship);
    // Kept because the target takes over the point; it may be used only as long as the target
    // lives.
    SceneObjectTargetPoint* followed = point.get();
    SingleCameraTarget target(std::move(point));
    // The ship goes; its marker is not the ship's to delete and keeps the point where it was.
    ship.reset();
    EXPECT_TRUE(target.IsValid());
    EXPECT_EQ(target.GetPosition().x, 4.0f);
    // With the object gone there is no radius left to report, although the position is still
    // known.
    EXPECT_EQ(followed->GetRadius(), 0.0f);

    // A deleted marker leaves the point invalid.
    delete followed->GetMarker();
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(followed->GetMarker(), nullptr);
    Quaternion rotation;
    EXPECT_FALSE(target.GetOrientation(rotation));
}

TEST_F(CameraTargetTest, AGroupCentresOnItsPointsAndHoldsTheirRadii)
{
    auto first = MakeObject({0.0f, 0.0f, 0.0f}, 1.0f);
    auto second = MakeObject({10.0f, 0.0f, 0.0f}, 2.0f);
    GroupCameraTarget group;
    EXPECT_FALSE(group.IsValid());
    auto* point = new SceneObjectTargetPoint(*first);
    EXPECT_TRUE(group.Add(point));
    // Adding the same point twice is refused, so the count below is 2 after three calls.
    EXPECT_FALSE(group.Add(point));
    EXPECT_TRUE(group.Add(new SceneObjectTargetPoint(*second)));
    EXPECT_EQ(group.GetPointCount(), 2);

    // The centre lies halfway, at (0 + 10) / 2 = 5. The radius must reach the far side of each
    // object: 5 + 1 = 6 for the first and 5 + 2 = 7 for the second, so 7 wins.
    EXPECT_FLOAT_EQ(group.GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(group.GetRadius(), 7.0f);
    EXPECT_FALSE(group.IsOutOfDate());

    second->SetPosition({20.0f, 0.0f, 0.0f});
    EXPECT_TRUE(group.IsOutOfDate());
    // With the second object at 20 the centre moves to 10, and the radius becomes 10 + 2 = 12.
    EXPECT_FLOAT_EQ(group.GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(group.GetRadius(), 12.0f);
}

TEST_F(CameraTargetTest, AGroupDropsInvalidPointsAndStaysWhereItWasWhenNoneIsLeft)
{
    auto first = MakeObject({0.0f, 0.0f, 0.0f}, 1.0f);
    auto second = MakeObject({10.0f, 0.0f, 0.0f}, 1.0f);
    GroupCameraTarget group;
    auto* a = new SceneObjectTargetPoint(*first);
    auto* b = new SceneObjectTargetPoint(*second);
    group.Add(a);
    group.Add(b);
    EXPECT_FLOAT_EQ(group.GetPosition().x, 5.0f);

    // No object has moved, yet losing a point also makes the group out of date. Only the second
    // point then counts, so the centre jumps from 5 to 10.
    a->Invalidate();
    EXPECT_TRUE(group.IsOutOfDate());
    EXPECT_FLOAT_EQ(group.GetPosition().x, 10.0f);
    EXPECT_EQ(group.GetPointCount(), 1);

    // With the last point gone there is nothing to average; the group keeps its last centre of 10
    // and radius of 1 but reports itself invalid.
    b->Invalidate();
    EXPECT_FLOAT_EQ(group.GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(group.GetRadius(), 1.0f);
    EXPECT_FALSE(group.IsValid());
    Quaternion rotation;
    EXPECT_FALSE(group.GetOrientation(rotation));
}
} // namespace
