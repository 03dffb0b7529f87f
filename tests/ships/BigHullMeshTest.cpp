// The meshes of the big hulls and of the rescue pod: they keep to their bounds, and the carrier
// has the points that its turrets, tractor beams and hangar gate are looked up by, with room in
// its bay for a fighter.

#include "core/Vector3.h"
#include "engine/MeshObject.h"
#include "ships/WeaponFixture.h"
#include "ships/weapons/TurretModule.h"
#include "tools/imd/BigHullMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace
{
float Length(const ImdWriter::Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

ImdWriter::Vec3 Minus(const ImdWriter::Vec3& a, const ImdWriter::Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Collisions and sweeps trust the bounds: every vertex lies in the outer sphere, and so does
// every sub-sphere.
TEST(BigHullMeshTest, EveryVertexAndSubSphereLiesInsideTheOuterSphere)
{
    const struct
    {
        const char* name;
        ImdWriter::Mesh mesh;
    } cases[] = {
        {"mothership_a", ImdWriter::MothershipMesh()},
        {"mothership_a_destroyed", ImdWriter::MothershipWreckMesh()},
        {"station_a", ImdWriter::StationMesh()},
        {"station_a_wreck", ImdWriter::StationWreckMesh()},
        {"rescue_pod_a", ImdWriter::RescuePodMesh()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.mesh.hasBounds);
        const ImdWriter::Sphere& outer = c.mesh.bounds;
        for (const ImdWriter::Part& part : c.mesh.parts)
        {
            ASSERT_LT(static_cast<int32_t>(part.material), static_cast<int32_t>(c.mesh.materials.size()));
            for (const ImdWriter::Vertex& vertex : part.vertices)
                ASSERT_LE(Length(Minus(vertex.position, outer.centre)), outer.radius);
        }
        for (const ImdWriter::Sphere& sub : c.mesh.subSpheres)
            EXPECT_LE(Length(Minus(sub.centre, outer.centre)) + sub.radius, outer.radius + 1e-4f);
    }
    // The big hulls dwarf a fighter; the pod is smaller than one.
    const float fighter = ImdWriter::FighterMesh().bounds.radius;
    EXPECT_GT(ImdWriter::MothershipMesh().bounds.radius, 10.0f * fighter);
    EXPECT_GT(ImdWriter::StationMesh().bounds.radius, 10.0f * fighter);
    EXPECT_LT(ImdWriter::RescuePodMesh().bounds.radius, fighter);
}

class CarrierMeshTest : public WeaponFixture
{
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteMesh("mothership_a", ImdWriter::MothershipMesh());
        WriteMesh("barrels_a", ImdWriter::BarrelsMesh());
        ShipValues values;
        values.values["mesh_name"] = "mothership_a";
        // No guns or rockets; three systems and two turrets.
        const int holder[5] = {0, 0, 0, 3, 2};
        std::copy(std::begin(holder), std::end(holder), values.holder);
        WriteCarcasses(ShipElement("TestShip", "carrier", values));
        LoadWeapons(WeaponElement("TurretModule", "turret_a", "turret_a",
                                  {{"azimuth_rotation_speed", "360"}, {"rise_angle_rotation_speed", "360"}},
                                  BulletElement()));
    }
};

// The tractor beams point away from the hull on either flank, and the hangar gate leads from
// its outer point to its inner one through the bay with a fighter's room from every sub-sphere.
TEST_F(CarrierMeshTest, TheBeamsPointOutwardsAndAFighterPassesTheGate)
{
    TestShip* carrier = MakeShip(Vector3::kZero, "carrier");
    ASSERT_NE(carrier, nullptr);
    const MeshObject* mesh = carrier->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->IsLoaded());

    int32_t beams = 0;
    for (int32_t i = 0; i < mesh->GetRefPoints().GetCount(); ++i)
    {
        const RefPoint* point = mesh->GetRefPoints().GetItem(i);
        if (!point->IsType(RefPoint::kTractorBeam))
            continue;
        ++beams;
        const Transform place = point->GetTransform();
        const Vector3 beam = place.rotation.GetAxisZ();
        EXPECT_GT(beam.x * place.position.x, 0.99f * std::fabs(place.position.x)) << point->GetName().c_str();
    }
    EXPECT_EQ(beams, 2);

    const RefPoint* inner = mesh->FindRefPointByType(RefPoint::kHangarIn);
    const RefPoint* outer = mesh->FindRefPointByType(RefPoint::kHangarOut);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_FALSE(outer->GetParameter("Dispatcher").IsEmpty());
    const float fighter = ImdWriter::FighterMesh().bounds.radius;
    EXPECT_GT(outer->GetTransform().GetScale().x / 2.0f, fighter);
    const Vector3 from = outer->GetTransform().position;
    const Vector3 to = inner->GetTransform().position;
    EXPECT_GT(from.z, mesh->GetBounds().outer.radius * 0.8f) << "the gate opens before the bow";
    for (int step = 0; step <= 20; ++step)
    {
        const Vector3 at = from + (to - from) * (static_cast<float>(step) / 20.0f);
        for (const BoundingSphere& sub : mesh->GetBounds().subSpheres)
            EXPECT_GT((at - sub.centre).Length(), sub.radius + fighter) << step;
    }
    EXPECT_EQ(LoggedText().find("dublicate"), std::string::npos);
}

// The two turret places take a turret each, sized to the hull and standing on its deck, and a
// turret so scaled still points its barrels at what it aims at.
TEST_F(CarrierMeshTest, BothTurretPlacesTakeATurretThatAimsTrue)
{
    TestShip* carrier = MakeShip(Vector3::kZero, "carrier");
    ASSERT_NE(carrier, nullptr);
    auto* fore = dynamic_cast<TurretModule*>(Fit(*carrier, "turret_a", "fore"));
    auto* aft = dynamic_cast<TurretModule*>(Fit(*carrier, "turret_a", "aft"));
    ASSERT_NE(fore, nullptr);
    ASSERT_NE(aft, nullptr);
    BaseModule* third = Module("turret_a");
    EXPECT_FALSE(carrier->AttachModule(third, nullptr, true));
    third->Kill();
    for (TurretModule* turret : {fore, aft})
    {
        turret->Update(0.01f);
        ASSERT_EQ(turret->GetBarrelCount(), 3);
        const Vector3 barrels = turret->GetBarrelsTransform().position;
        EXPECT_GT(turret->GetModulePoint().GetWorldPosition().y, 6.5f);
        for (const Vector3& offset : {Vector3(60, 30, 80), Vector3(-90, 20, -40), Vector3(10, 70, 50)})
        {
            turret->AimAt(barrels + offset, 1.0f);
            const Vector3 forward = turret->GetModulePoint().GetWorldOrientation().GetAxisZ();
            EXPECT_LT(AngleBetweenVectors(forward, offset), 0.02f)
                << offset.x << " " << offset.y << " " << offset.z;
        }
    }
}
} // namespace
