// The grid keeps up with a hull's reach when a mesh hanging under the hull's
// own mesh comes, turns or goes while the hull itself stays put, and with the
// hull's place when its mesh is moved behind its back: the queries near the new
// reach answer as the walk of the whole layer does, whatever moves, turns and
// leavings come between two queries.

#include "core/MathUtil.h"
#include "engine/MeshObject.h"
#include "ships/HullFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using GridReachTest = HullFixture;

// A mesh whose one sub-sphere sits 40 along x from the mesh's origin, as a turret's barrels sit off the
// point they turn about.
ImdWriter::Mesh ArmMesh()
{
    ImdWriter::Mesh mesh = BallMesh(6.0f);
    mesh.bounds = {{40.0f, 0.0f, 0.0f}, 6.0f};
    mesh.subSpheres = {{{40.0f, 0.0f, 0.0f}, 6.0f}};
    return mesh;
}

// What the queries about one point answer: the hulls whose bounds hold it within a small radius, the
// hulls touching a small sphere there, the hull a thin
// ray down through it meets, and the hull and distance of a small sphere moved down through it (a
// moving sphere meets a hull only within the hull's own sphere, so that one finds no mesh under it).
struct Probe
{
    std::vector<BaseCarcass*> inSphere;
    std::vector<BaseCarcass*> touching;
    BaseCarcass* ray = nullptr;
    BaseCarcass* traced = nullptr;
    float traceDistance = 0.0f;

    bool operator==(const Probe&) const = default;
};

Probe Ask(CollisionManager& collision, const Vector3& point)
{
    Probe probe;
    IndexedList<BaseCarcass> list;
    const auto listed = [&list]
    {
        std::vector<BaseCarcass*> hulls;
        for (int i = 0; i < list.GetCount(); ++i)
            hulls.push_back(list.GetItem(i));
        return hulls;
    };
    collision.GetCarcassesInSphere(list, 0.5f, point);
    probe.inSphere = listed();
    collision.GetCarcassesTouchingSphere(list, 2.0f, point);
    probe.touching = listed();
    const Vector3 above = point + Vector3(0.0f, 50.0f, 0.0f);
    probe.ray = collision.IntersectRay(above, {0.0f, -1.0f, 0.0f}, nullptr);
    CollisionHit hit;
    collision.TraceRay(1.0f, above, {0.0f, -100.0f, 0.0f}, hit, UniqID());
    probe.traced = hit.other;
    probe.traceDistance = hit.distance;
    return probe;
}

TEST_F(GridReachTest, AHullIsFoundWhereItNowReachesAfterEveryKindOfChange)
{
    WriteMesh("arm", ArmMesh());
    struct Case
    {
        const char* name;
        // Hangs meshes under the hull's mesh before the hull is filed; the mesh the change acts on.
        std::function<MeshObject*(MeshObject& hullMesh)> prepare;
        // Brings a mesh of the hull to 80 along x from where the hull stood, in the next cell.
        std::function<void(MeshObject& part, BaseCarcass& hull, BaseCarcass& other)> change;
        // Whether the hull's own mesh gets there, which the sphere of its bounds follows.
        bool hullMoves;
    };
    const auto hang = [](MeshObject& parent, const char* mesh, const Vector3& pivot, float turn)
    {
        auto* part = new MeshObject(mesh);
        part->SetPosition(pivot);
        part->SetRotation(Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, turn));
        parent.AttachChild(part, 1);
        return part;
    };
    // Pointing back at the hull's centre from 40 out: the hull reaches little further than the arm.
    const auto foldedArm = [&hang](MeshObject& hullMesh) { return hang(hullMesh, "arm", {40, 0, 0}, kPi); };
    const Case cases[] = {
        {"a mesh attached off centre", [](MeshObject&) { return new MeshObject("arm"); },
         [](MeshObject& part, BaseCarcass& hull, BaseCarcass&)
         {
             part.SetPosition({40.0f, 0.0f, 0.0f});
             hull.GetMesh()->AttachChild(&part, 1);
         },
         false},
        {"a mesh turned about its own pivot", foldedArm,
         [](MeshObject& part, BaseCarcass&, BaseCarcass&) { part.SetRotation(Quaternion::kIdentity); }, false},
        {"a mesh turned by its spin", foldedArm,
         [](MeshObject& part, BaseCarcass&, BaseCarcass&)
         {
             part.StartSpin(0.0f, kPi, 0.0f);
             part.UpdatePass2(1.0f);
         },
         false},
        {"a mesh moved out", [&hang](MeshObject& hullMesh) { return hang(hullMesh, "rock", {0, 0, 0}, 0.0f); },
         [](MeshObject& part, BaseCarcass&, BaseCarcass&) { part.SetPosition({80.0f, 0.0f, 0.0f}); }, false},
        {"a mesh taken from another hull", [](MeshObject&) { return new MeshObject("arm"); },
         [](MeshObject& part, BaseCarcass& hull, BaseCarcass& other)
         {
             part.SetPosition({40.0f, 0.0f, 0.0f});
             other.GetMesh()->AttachChild(&part, 1);
             // The other hull is filed with the arm, then gives it up.
             other.SetPosition(other.GetPosition(), true);
             hull.GetMesh()->AttachChild(&part, 1);
         },
         false},
        {"the hull's mesh moved to the next cell by another hand", [](MeshObject& hullMesh) { return &hullMesh; },
         [](MeshObject& part, BaseCarcass&, BaseCarcass&)
         { part.SetPosition(part.GetLocalTransform().position + Vector3(80.0f, 0.0f, 0.0f)); },
         true},
    };
    float row = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case well inside a cell of its own, far from the others.
        row += 1000.0f;
        const Vector3 place(60.0f, 20.0f, row);
        const Vector3 reached = place + Vector3(80.0f, 0.0f, 0.0f);
        SpaceCarcass* hull = Make(place);
        SpaceCarcass* other = Make(place - Vector3(300.0f, 0.0f, 0.0f));
        MeshObject* part = c.prepare(*hull->GetMesh());
        // Filed with the meshes it has now.
        hull->SetPosition(place, true);
        Probe before[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            m_collision->SetBroadPhase(pass == 0);
            before[pass] = Ask(*m_collision, reached);
        }
        EXPECT_EQ(before[1].ray, nullptr) << "nothing reaches there yet";
        EXPECT_EQ(before[0], before[1]);
        c.change(*part, *hull, *other);
        Probe after[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            m_collision->SetBroadPhase(pass == 0);
            after[pass] = Ask(*m_collision, reached);
        }
        m_collision->SetBroadPhase(true);
        EXPECT_EQ(after[1].inSphere, c.hullMoves ? std::vector<BaseCarcass*>{hull} : std::vector<BaseCarcass*>{});
        EXPECT_EQ(after[1].touching, std::vector<BaseCarcass*>{hull}) << "the walk of the layer finds the mesh";
        EXPECT_EQ(after[1].ray, hull);
        EXPECT_EQ(after[0], after[1]);
    }
}

// Three hulls in cells of their own, each with an arm that turns between folded back onto the hull and
// held out into the next cell. The steps of a tick act on them in turn (turning an arm lists its hull
// to be placed again, moving a hull places it at once, a hull may go while listed), then every hull is
// asked where it stands and where its arm reaches out to, with the broad phase on and off.
TEST_F(GridReachTest, TheHullsToPlaceAgainAreFollowedThroughMovesTurnsAndLeavings)
{
    WriteMesh("arm", ArmMesh());
    enum class Step
    {
        TurnOut,
        Fold,
        Move,
        Forget
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<Step, int>> steps;
    };
    const Case cases[] = {
        {"a hull moved and its arm turned out in one tick", {{Step::Move, 0}, {Step::TurnOut, 0}}},
        {"an arm turned out, then its hull moved", {{Step::TurnOut, 0}, {Step::Move, 0}}},
        {"a hull placed, then listed again",
         {{Step::TurnOut, 0}, {Step::Fold, 0}, {Step::Move, 0}, {Step::TurnOut, 0}}},
        {"a hull forgotten while listed between others",
         {{Step::TurnOut, 0}, {Step::TurnOut, 1}, {Step::TurnOut, 2}, {Step::Forget, 1}}},
        // Folding the folded arm lists the hull all the same.
        {"the first listed forgotten, the last placed after another was listed",
         {{Step::TurnOut, 0},
          {Step::Fold, 1},
          {Step::TurnOut, 2},
          {Step::Forget, 0},
          {Step::Move, 1},
          {Step::TurnOut, 1},
          {Step::Move, 2}}},
    };
    float row = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        struct Hull
        {
            SpaceCarcass* carcass;
            MeshObject* arm;
            bool out;
        };
        std::vector<Hull> hulls;
        for (int i = 0; i < 3; ++i)
        {
            row += 1000.0f;
            SpaceCarcass* carcass = Make(Vector3(60.0f, 20.0f, row));
            auto* arm = new MeshObject("arm");
            arm->SetPosition({40.0f, 0.0f, 0.0f});
            arm->SetRotation(Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, kPi));
            carcass->GetMesh()->AttachChild(arm, 1);
            carcass->SetPosition(carcass->GetPosition(), true);
            hulls.push_back({carcass, arm, false});
        }
        // Every hull filed and nothing listed before the steps.
        Ask(*m_collision, Vector3::kZero);
        for (const auto& [step, index] : c.steps)
        {
            Hull& hull = hulls[static_cast<size_t>(index)];
            switch (step)
            {
            case Step::TurnOut:
                hull.arm->SetRotation(Quaternion::kIdentity);
                hull.out = true;
                break;
            case Step::Fold:
                hull.arm->SetRotation(Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, kPi));
                hull.out = false;
                break;
            case Step::Move:
                hull.carcass->SetPosition(hull.carcass->GetPosition() + Vector3(0.0f, 200.0f, 0.0f), false);
                break;
            case Step::Forget:
                delete hull.carcass;
                hull.carcass = nullptr;
                break;
            }
        }
        for (const Hull& hull : hulls)
        {
            if (hull.carcass == nullptr)
                continue;
            for (const bool armEnd : {false, true})
            {
                const Vector3 point =
                    hull.carcass->GetPosition() + (armEnd ? Vector3(80.0f, 0.0f, 0.0f) : Vector3::kZero);
                Probe probes[2];
                for (int pass = 0; pass < 2; ++pass)
                {
                    m_collision->SetBroadPhase(pass == 0);
                    probes[pass] = Ask(*m_collision, point);
                }
                m_collision->SetBroadPhase(true);
                EXPECT_EQ(probes[1].ray, !armEnd || hull.out ? hull.carcass : nullptr) << "the walk of the layer";
                EXPECT_EQ(probes[0], probes[1]);
            }
        }
    }
}

// A hull that moves or grows without leaving its cells: the queries about where it now reaches find
// it, and no longer find it where it was, whichever way the change came.
TEST_F(GridReachTest, AHullChangedWithinItsCellsIsFoundWhereItNowReaches)
{
    WriteMesh("boulder", BallMesh(12.0f));
    struct Case
    {
        const char* name;
        void (*change)(BaseCarcass& hull);
        // Where the hull reaches after the change, from its first place.
        Vector3 reached;
        // Whether the hull reaches its first place no longer.
        bool leaves;
    };
    const Case cases[] = {
        {"moved by its hull", [](BaseCarcass& hull) { hull.SetPosition(hull.GetPosition() + Vector3(20, 0, 0), true); },
         {20, 0, 0}, true},
        {"its mesh moved by another hand",
         [](BaseCarcass& hull)
         {
             MeshObject& mesh = *hull.GetMesh();
             mesh.SetPosition(mesh.GetLocalTransform().position + Vector3(0, 0, 20));
         },
         {0, 0, 20}, true},
        {"a larger mesh hung under its own",
         [](BaseCarcass& hull)
         {
             auto* part = new MeshObject("boulder");
             part->SetPosition({0, 0, 8});
             hull.GetMesh()->AttachChild(part, 1);
         },
         {0, 0, 18}, false},
    };
    float row = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Near the low corner of a cell, with room for the change before the next one (the rays of the
        // probes come down along y).
        row += 1024.0f;
        const Vector3 place(25.0f, 25.0f, row + 20.0f);
        SpaceCarcass* hull = Make(place);
        for (const bool changed : {false, true})
        {
            if (changed)
                c.change(*hull);
            for (const bool first : {true, false})
            {
                const Vector3 point = first ? place : place + c.reached;
                Probe probes[2];
                for (int pass = 0; pass < 2; ++pass)
                {
                    m_collision->SetBroadPhase(pass == 0);
                    probes[pass] = Ask(*m_collision, point);
                }
                m_collision->SetBroadPhase(true);
                const bool there = first ? !(changed && c.leaves) : changed;
                EXPECT_EQ(probes[1].ray, there ? hull : nullptr) << "the walk of the layer";
                EXPECT_EQ(probes[0], probes[1]);
            }
        }
    }
}
} // namespace
