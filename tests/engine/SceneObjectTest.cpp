#include "engine/SceneObject.h"

#include "core/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
const Quaternion kQuarterTurnY =
    Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f);

// Counts its deletions and the change flags it is told of.
class ProbeObject : public SceneObject
{
public:
    explicit ProbeObject(int* deletions = nullptr) : m_deletions(deletions) {}
    ~ProbeObject() override
    {
        if (m_deletions != nullptr)
            ++*m_deletions;
    }
    void OnTransformChanged(int32_t flags) override
    {
        lastChange = flags;
        ++changes;
    }

    int32_t lastChange = 0;
    int changes = 0;

private:
    int* m_deletions;
};

// The objects of the subtree as its walks meet them (all of kind none here), the root first.
std::vector<SceneObject*> Walk(SceneObject& root)
{
    IndexedList<SceneObject> list;
    root.CollectByKind(kSceneKindNone, list);
    std::vector<SceneObject*> objects;
    for (int i = 0; i < list.GetCount(); ++i)
        objects.push_back(list.GetItem(i));
    return objects;
}

Matrix4 Translation(const Vector3& position)
{
    return Transform(position, Quaternion::kIdentity).ToMatrix();
}

TEST(SceneObjectTest, WorldValuesFollowTheParentChainAndAreRebuiltAfterAChange)
{
    SceneObject root;
    auto* child = new SceneObject();
    auto* grandchild = new SceneObject();
    root.AttachChild(child, 1);
    child->AttachChild(grandchild, 1);
    root.SetPosition({10.0f, 0.0f, 0.0f});
    child->SetPosition({0.0f, 0.0f, 1.0f});
    grandchild->SetPosition({0.0f, 0.0f, 2.0f});
    ExpectVectorNear(grandchild->GetWorldPosition(), {10.0f, 0.0f, 3.0f});
    const Transform recorded = grandchild->GetPreviousTransform();

    // A quarter turn about y takes +z to +x: the whole subtree swings round the root.
    root.SetRotation(kQuarterTurnY);
    ExpectVectorNear(child->GetWorldPosition(), {11.0f, 0.0f, 0.0f});
    ExpectVectorNear(grandchild->GetWorldPosition(), {13.0f, 0.0f, 0.0f});
    ExpectSameRotation(grandchild->GetWorldRotation(), kQuarterTurnY);
    ExpectMatrixNear(grandchild->GetWorldMatrix(), grandchild->GetWorldTransform().ToMatrix());
    // The previous transforms belong to the start of the tick and stay.
    ExpectVectorNear(grandchild->GetPreviousTransform().position, recorded.position);

    // Scale of a parent reaches positions and scales below it.
    root.SetScale({2.0f, 2.0f, 2.0f});
    ExpectVectorNear(grandchild->GetWorldPosition(), {16.0f, 0.0f, 0.0f});
    ExpectVectorNear(grandchild->GetWorldScale(), {2.0f, 2.0f, 2.0f});

    // Detached, the child's local transform becomes its world placement.
    EXPECT_TRUE(root.DetachChild(child));
    EXPECT_FALSE(root.DetachChild(child));
    ExpectVectorNear(grandchild->GetWorldPosition(), {0.0f, 0.0f, 3.0f});
    delete child;
}

TEST(SceneObjectTest, SettersTellTheObjectAndItsChildrenWhatChanged)
{
    ProbeObject parent;
    auto* child = new ProbeObject();
    parent.AttachChild(child, 1);
    const struct
    {
        void (*change)(SceneObject&);
        int32_t own;
        int32_t child;
    } cases[] = {
        {[](SceneObject& o) {
             o.SetPosition({1.0f, 2.0f, 3.0f});
         },
         2, 2},
        {[](SceneObject& o) { o.SetRotation(kQuarterTurnY); }, 4, 6},
        {[](SceneObject& o) {
             o.SetScale({2.0f, 1.0f, 1.0f});
         },
         8, 10},
        {[](SceneObject& o) { o.SetLocalTransform(Transform::kIdentity); }, 14, 14},
        {[](SceneObject& o) {
             o.SetPositionAndRotation({1.0f, 2.0f, 3.0f}, kQuarterTurnY);
         },
         6, 6},
    };
    for (const auto& c : cases)
    {
        parent.changes = 0;
        child->changes = 0;
        c.change(parent);
        EXPECT_EQ(parent.lastChange, c.own);
        EXPECT_EQ(child->lastChange, c.child);
        // One change, told once.
        EXPECT_EQ(parent.changes, 1);
        EXPECT_EQ(child->changes, 1);
    }
}

TEST(SceneObjectTest, PositionAndRotationTogetherPlaceTheSubtreeAsOneAfterTheOther)
{
    // Two like trees under a turned and scaled parent, with an offset child under the moved object.
    struct Tree
    {
        Tree()
        {
            top.SetRotation(Quaternion::FromAxisAngle({0.3f, 0.8f, 0.1f}, 0.7f));
            top.SetScale({1.5f, 1.5f, 1.5f});
            top.AttachChild(moved, 1);
            moved->AttachChild(below, 1);
            below->SetPosition({0.25f, -3.0f, 7.0f});
            below->GetWorldTransform();
        }
        SceneObject top;
        SceneObject* moved = new SceneObject();
        SceneObject* below = new SceneObject();
    } apart, together;
    const Vector3 position{12.5f, -0.75f, 3.125f};
    const Quaternion rotation = Quaternion::FromAxisAngle({0.6f, 0.0f, 0.8f}, 1.3f);
    apart.moved->SetPosition(position);
    apart.moved->SetRotation(rotation);
    together.moved->SetPositionAndRotation(position, rotation);
    for (const auto& [one, two] :
         {std::pair{apart.moved, together.moved}, std::pair{apart.below, together.below}})
    {
        const Transform& a = one->GetWorldTransform();
        const Transform& b = two->GetWorldTransform();
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof(Quaternion)), 0);
        EXPECT_FALSE(two->IsUnchangedSinceRecord());
    }
}

TEST(SceneObjectTest, ObjectsInterpolateBetweenTicksOnlyAfterMovingSinceTheirRecord)
{
    SceneObject world;
    auto* object = new SceneObject();
    object->SetPosition({1.0f, 0.0f, 0.0f});
    world.AttachChild(object, 1);
    // New objects are snapped: drawn where they are until their first record.
    object->SetPosition({2.0f, 0.0f, 0.0f});
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), Translation({2.0f, 0.0f, 0.0f}));

    object->SetPosition({1.0f, 0.0f, 0.0f});
    world.RecordPreviousTransforms();
    EXPECT_TRUE(object->IsUnchangedSinceRecord());
    EXPECT_FALSE(object->IsUnchangedForTick());
    object->SetPosition({3.0f, 0.0f, 0.0f});
    EXPECT_FALSE(object->IsUnchangedSinceRecord());
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), Translation({2.0f, 0.0f, 0.0f}));
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), Translation({2.0f, 0.0f, 0.0f}));
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.25f), Translation({1.5f, 0.0f, 0.0f}));
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.0f), Translation({1.0f, 0.0f, 0.0f}));
    // A move between two frames at the same t must not give the cached matrix back.
    object->SetPosition({5.0f, 0.0f, 0.0f});
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.0f), Translation({1.0f, 0.0f, 0.0f}));
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), Translation({3.0f, 0.0f, 0.0f}));

    // Still through two records: unchanged for a whole tick, drawn in place.
    world.RecordPreviousTransforms();
    world.RecordPreviousTransforms();
    EXPECT_TRUE(object->IsUnchangedForTick());
    ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), Translation({5.0f, 0.0f, 0.0f}));
    object->SetPosition({6.0f, 0.0f, 0.0f});
    EXPECT_FALSE(object->IsUnchangedForTick());
    EXPECT_FALSE(object->IsUnchangedSinceRecord());
}

TEST(SceneObjectTest, ARecordReachesEveryObjectOfAWideDeepTree)
{
    // More children than the record looks ahead over, each over generations deeper than it asks for,
    // of one to three children each, and now and then a long list inside a subtree asked for: the
    // walk that runs ahead of the record must not lose any.
    SceneObject world;
    for (int i = 0; i < 12; ++i)
    {
        SceneObject* parent = &world;
        for (int generation = 0; generation < 6; ++generation)
        {
            SceneObject* first = nullptr;
            const int siblings = generation == 2 && i % 4 == 0 ? 9 : 1 + (i + generation) % 3;
            for (int sibling = 0; sibling < siblings; ++sibling)
            {
                auto* child = new SceneObject();
                child->SetPosition({float(i), float(generation), float(sibling)});
                parent->AttachChild(child, 1);
                first = first != nullptr ? first : child;
            }
            parent = first;
        }
    }
    world.RecordPreviousTransforms();
    world.SetPosition({0.0f, 0.0f, 100.0f});
    world.RecordPreviousTransforms();
    for (SceneObject* object : Walk(world))
    {
        EXPECT_TRUE(object->IsUnchangedSinceRecord());
        ExpectVectorNear(object->GetPreviousTransform().position, object->GetWorldPosition());
        ExpectMatrixNear(object->GetInterpolatedMatrix(0.5f), object->GetWorldMatrix());
    }
}

TEST(SceneObjectTest, AnObjectWhosePreviousTransformWasNeverAskedForSkipsItsFirstInterpolation)
{
    SceneObject loose;
    loose.RecordPreviousTransforms();
    loose.SetPosition({4.0f, 0.0f, 0.0f});
    ExpectMatrixNear(loose.GetInterpolatedMatrix(0.5f), Translation({4.0f, 0.0f, 0.0f}));
    loose.RecordPreviousTransforms();
    loose.SetPosition({8.0f, 0.0f, 0.0f});
    ExpectMatrixNear(loose.GetInterpolatedMatrix(0.5f), Translation({6.0f, 0.0f, 0.0f}));
}

TEST(SceneObjectTest, SnappingDrawsTheObjectAndItsChildrenInPlace)
{
    SceneObject parent;
    auto* child = new SceneObject();
    parent.AttachChild(child, 1);
    child->SetPosition({0.0f, 1.0f, 0.0f});
    parent.RecordPreviousTransforms();
    parent.SetPosition({10.0f, 0.0f, 0.0f});
    ExpectMatrixNear(child->GetInterpolatedMatrix(0.5f), Translation({5.0f, 1.0f, 0.0f}));

    parent.SnapTransform();
    EXPECT_TRUE(child->IsSnapped());
    ExpectMatrixNear(parent.GetInterpolatedMatrix(0.5f), Translation({10.0f, 0.0f, 0.0f}));
    ExpectMatrixNear(child->GetInterpolatedMatrix(0.5f), Translation({10.0f, 1.0f, 0.0f}));
    ExpectVectorNear(child->GetPreviousTransform().position, {10.0f, 1.0f, 0.0f});
    parent.RecordPreviousTransforms();
    EXPECT_FALSE(child->IsSnapped());
}

TEST(SceneObjectTest, AChildAttachedToAMovingParentInterpolatesWithIt)
{
    SceneObject world;
    auto* ship = new SceneObject();
    world.AttachChild(ship, 1);
    auto* turret = new SceneObject();
    turret->SetPosition({0.0f, 2.0f, 0.0f});
    world.AttachChild(turret, 1);
    world.RecordPreviousTransforms();
    ship->SetPosition({10.0f, 0.0f, 0.0f});
    // Moved from the still world onto the ship that moved in this tick: the turret takes
    // the ship's previous placement and travels with it.
    ship->AttachChild(turret, 1);
    ExpectVectorNear(turret->GetPreviousTransform().position, {0.0f, 2.0f, 0.0f});
    ExpectMatrixNear(turret->GetInterpolatedMatrix(0.5f), Translation({5.0f, 2.0f, 0.0f}));

    // A parent that stood still leaves the child's previous transform as it was.
    auto* dock = new SceneObject();
    world.AttachChild(dock, 1);
    dock->SetPosition({0.0f, 0.0f, 7.0f});
    world.RecordPreviousTransforms();
    auto* crane = new SceneObject();
    crane->SetPosition({1.0f, 0.0f, 0.0f});
    crane->GetPreviousTransform();
    dock->AttachChild(crane, 1);
    ExpectVectorNear(crane->GetPreviousTransform().position, {1.0f, 0.0f, 0.0f});
    // One that never had a previous transform takes its current placement.
    auto* hook = new SceneObject();
    dock->AttachChild(hook, 1);
    ExpectVectorNear(hook->GetPreviousTransform().position, {0.0f, 0.0f, 7.0f});
}

TEST(SceneObjectTest, ConstantMotionMovesOneTickShareAtEveryRecord)
{
    SceneObject world;
    auto* drifting = new SceneObject();
    world.AttachChild(drifting, 1);
    drifting->SetConstantMotion(Transform({3.0f, 0.0f, 0.0f}, Quaternion::kIdentity));
    for (int tick = 1; tick <= 3; ++tick)
    {
        world.RecordPreviousTransforms();
        EXPECT_FALSE(drifting->IsUnchangedSinceRecord());
        ExpectVectorNear(drifting->GetWorldPosition(), {0.1f * float(tick), 0.0f, 0.0f});
    }
    ExpectMatrixNear(drifting->GetInterpolatedMatrix(0.5f), Translation({0.25f, 0.0f, 0.0f}));
}

TEST(SceneObjectTest, PitchTurnsAboutTheObjectsOwnXAxis)
{
    SceneObject object;
    object.SetRotation(kQuarterTurnY);
    object.Pitch(std::numbers::pi_v<float> / 2.0f);
    // Yawed a quarter turn, the object's x axis is world -z; pitching keeps it there and
    // turns the forward axis (world +x) down to world -y.
    ExpectVectorNear(object.GetWorldRotation().GetAxisX(), {0.0f, 0.0f, -1.0f});
    ExpectVectorNear(object.GetWorldRotation().GetAxisZ(), {0.0f, -1.0f, 0.0f});
}

TEST(SceneObjectTest, NamesMatchByPrefixAndKindsAreCollectedInPreOrder)
{
    SceneObject root;
    root.SetName("AURAFX main");
    root.SetKind(kSceneKindAura);
    auto* a = new SceneObject();
    a->SetName("hull AURAFX");
    a->SetKind(kSceneKindMesh);
    auto* b = new SceneObject();
    b->SetName("AURAFX second");
    b->SetKind(kSceneKindAura);
    auto* c = new SceneObject();
    c->SetName("AURAFX third");
    c->SetKind(kSceneKindMesh);
    root.AttachChild(a, 1);
    root.AttachChild(c, 1);
    a->AttachChild(b, 1);

    IndexedList<SceneObject> found;
    root.FindByName("AURAFX", found);
    ASSERT_EQ(found.GetCount(), 3);
    EXPECT_EQ(found.GetItem(0), &root);
    EXPECT_EQ(found.GetItem(1), b);
    EXPECT_EQ(found.GetItem(2), c);

    IndexedList<SceneObject> meshes;
    root.CollectByKind(kSceneKindMesh, meshes);
    ASSERT_EQ(meshes.GetCount(), 2);
    EXPECT_EQ(meshes.GetItem(0), a);
    EXPECT_EQ(meshes.GetItem(1), c);
}

TEST(SceneObjectTest, BoundingSpheresMergeByKindAndFollowMoves)
{
    SceneObject ship;
    ship.SetKind(kSceneKindMesh);
    ship.GetBounds().outer = {2.0f, {0.0f, 0.0f, 1.0f}};
    ship.SetPosition({10.0f, 0.0f, 0.0f});
    auto* module = new SceneObject();
    module->SetKind(kSceneKindMesh);
    module->GetBounds().outer = {1.0f, {}};
    module->SetPosition({0.0f, 5.0f, 0.0f});
    ship.AttachChild(module, 1);

    // No object of the kind: a point at the world position.
    const BoundingSphere none = ship.GetBoundingSphere(kSceneKindLight);
    EXPECT_EQ(none.radius, 0.0f);
    ExpectVectorNear(none.centre, {10.0f, 0.0f, 0.0f});

    const BoundingSphere merged = ship.GetBoundingSphere(kSceneKindMesh);
    ExpectVectorNear(merged.centre, {10.0f, 0.0f, 1.0f});
    EXPECT_NEAR(merged.radius, std::sqrt(26.0f) + 1.0f, 1e-5f);

    // Moving the child voids the parent's merged sphere.
    module->SetPosition({0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(ship.GetBoundingSphere(kSceneKindMesh).radius, 2.0f, 1e-5f);

    // A scaled object grows its sphere by the largest scale magnitude, mirrored or not.
    SceneObject scaled;
    scaled.GetBounds().outer = {1.0f, {1.0f, 0.0f, 0.0f}};
    scaled.SetScale({2.0f, -3.0f, 1.0f});
    BoundingSphere own;
    ExpectVectorNear(scaled.GetOwnWorldSphere(own), {2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(own.radius, 3.0f, 1e-6f);
}

SceneObject* g_home = nullptr;
SceneObject* HomeUnlessItself(const SceneObject& releasing)
{
    return &releasing == g_home ? nullptr : g_home;
}

TEST(SceneObjectTest, ReleasingChildrenDeletesOwnedOnesAndRehomesTheOthersInPlace)
{
    for (const bool withHome : {false, true})
    {
        SCOPED_TRACE(withHome ? "with a home" : "without a home");
        SceneObject world;
        g_home = &world;
        SceneObject::SetReleasedChildHome(withHome ? HomeUnlessItself : nullptr);

        int deletions = 0;
        auto* parent = new ProbeObject(&deletions);
        parent->SetPosition({5.0f, 0.0f, 0.0f});
        parent->AttachChild(new ProbeObject(&deletions), 1);
        auto* kept = new ProbeObject(&deletions);
        kept->SetOwnedByParent(false);
        kept->SetPosition({0.0f, 1.0f, 0.0f});
        parent->AttachChild(kept, 1);
        parent->AttachChild(new ProbeObject(&deletions), 1);

        parent->ReleaseChildren(false);
        EXPECT_EQ(deletions, 2);
        EXPECT_TRUE(parent->GetChildren().empty());
        EXPECT_EQ(Walk(*parent), std::vector<SceneObject*>{parent});
        EXPECT_EQ(Walk(world),
                  withHome ? (std::vector<SceneObject*>{&world, kept}) : std::vector<SceneObject*>{&world});
        EXPECT_EQ(kept->GetParent(), withHome ? &world : nullptr);
        ExpectVectorNear(kept->GetWorldPosition(), {5.0f, 1.0f, 0.0f});

        // The home releasing its own children only detaches them.
        world.ReleaseChildren(false);
        EXPECT_EQ(kept->GetParent(), nullptr);
        delete kept;
        delete parent;
        EXPECT_EQ(deletions, 4);
        SceneObject::SetReleasedChildHome(nullptr);
    }
}

TEST(SceneObjectTest, DeletingAChildTakesItOutOfItsParent)
{
    SceneObject parent;
    auto* child = new SceneObject();
    parent.AttachChild(child, 1);
    parent.AttachChild(child, 1);
    EXPECT_EQ(parent.GetChildren(), std::vector<SceneObject*>{child});
    delete child;
    EXPECT_TRUE(parent.GetChildren().empty());
}

TEST(SceneObjectTest, DetachingAChildLeavesTheOthersInTheirOrderWhereverItStood)
{
    // Each step detaches the child that stood at an index of the children of the moment: the last,
    // the first, and places between.
    const int detachAt[] = {8, 0, 3, 1, 3, 2, 0, 0, 0};
    SceneObject parent;
    SceneObject stranger;
    std::vector<SceneObject*> expected;
    for (int i = 0; i < 9; ++i)
    {
        expected.push_back(new SceneObject());
        parent.AttachChild(expected.back(), 1);
    }
    for (const int index : detachAt)
    {
        SCOPED_TRACE(testing::Message() << "detach at " << index);
        SceneObject* child = expected[static_cast<size_t>(index)];
        EXPECT_FALSE(stranger.DetachChild(child));
        EXPECT_TRUE(parent.DetachChild(child));
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_FALSE(parent.DetachChild(child));
        delete child;
        expected.erase(expected.begin() + index);
        EXPECT_EQ(parent.GetChildren(), expected);
        // The walks over the subtree meet the children in the same order.
        std::vector<SceneObject*> walked{&parent};
        walked.insert(walked.end(), expected.begin(), expected.end());
        EXPECT_EQ(Walk(parent), walked);
    }
    EXPECT_TRUE(parent.GetChildren().empty());
}
} // namespace
