// The blast of a rocket: seven equal parts to the hulls its sphere meets, the
// radius cap of AI.ini, the hulls it leaves out, its end at the first update,
// and its record.

#include "ai/AIParameters.h"
#include "ships/HullFixture.h"
#include "ships/physics/Explosion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A rock that writes down every splash part it takes.
class SplashRecorder final : public SpaceCarcass
{
public:
    // The part is written down before the base class applies it, so the part that destroys the
    // hull is counted too. The base result is passed on, and the hull takes damage like any other.
    float TakeSplashDamage(float amount, const Vector3& direction) override
    {
        parts.push_back(amount);
        directions.push_back(direction);
        return SpaceCarcass::TakeSplashDamage(amount, direction);
    }

    // Entries with the same index in both lists come from the same call.
    std::vector<float> parts;
    std::vector<Vector3> directions;
};

class SplashBlastTest : public HullFixture
{
protected:
    // The maximum is set before the current hit points, so the current value does not stand above
    // the maximum in between.
    SplashRecorder* Recorder(const Vector3& position, float hitPoints)
    {
        auto* hull = Make<SplashRecorder>(position);
        hull->SetMaxHitPoints(hitPoints);
        hull->SetHitPoints(hitPoints);
        return hull;
    }
    // Only sets the blast up; the damage is dealt when the caller runs Init. The radius is capped
    // here, so a test must set the AI parameter before calling this.
    static Explosion* Blast(const Vector3& centre, float radius, float damage, GameObject* source = nullptr)
    {
        auto* blast = new Explosion();
        EXPECT_EQ(blast->Setup(centre, radius, damage, source), 1);
        return blast;
    }
};

TEST_F(SplashBlastTest, SevenEqualPartsReachEachHullTheSphereMeetsUntilItIsDestroyed)
{
    // The cap is far above the radius of 7 used here, so it plays no part in the result.
    g_AIParameters->m_splashDamageMaxRadius = 500.0f;
    // Rocks of radius 1: the sphere of radius 7 meets the first three and misses the last.
    SplashRecorder* sturdy = Recorder({5.0f, 0.0f, 0.0f}, 1000.0f);
    // The hull's centre is 6 away, inside the sphere. Its 50 hit points fall to 30, then 10, and
    // the third part of 20 destroys it, so the remaining four are not handed to it.
    SplashRecorder* frail = Recorder({0.0f, 0.0f, -6.0f}, 50.0f);
    SplashRecorder* atCentre = Recorder({0.0f, 0.05f, 0.0f}, 1000.0f);
    // At distance 9 it lies beyond 7 + 1, the blast's radius plus its own.
    SplashRecorder* beyond = Recorder({9.0f, 0.0f, 0.0f}, 1000.0f);

    // The damage of 140 splits into seven parts of 20. The sturdy hull takes them all and keeps
    // 1000 - 140 = 860.
    Explosion* blast = Blast(Vector3::kZero, 140.0f * 0.05f, 140.0f);
    EXPECT_FLOAT_EQ(blast->GetRadius(), 7.0f);
    EXPECT_EQ(blast->Init(), 1);

    const struct
    {
        const char* what;
        SplashRecorder* hull;
        size_t parts;
        float hitPointsLeft;
        Vector3 direction;
    } cases[] = {
        {"eligible in all seven parts", sturdy, 7, 860.0f, {1.0f, 0.0f, 0.0f}},
        {"destroyed by the third part", frail, 3, 0.0f, {0.0f, 0.0f, -1.0f}},
        {"centre within 0.1 of the blast's", atCentre, 0, 1000.0f, {}},
        {"outside the sphere", beyond, 0, 1000.0f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This check must be fatal, because the loop below indexes the recorded lists up to the
        // expected count.
        ASSERT_EQ(c.hull->parts.size(), c.parts);
        for (size_t i = 0; i < c.parts; ++i)
        {
            EXPECT_NEAR(c.hull->parts[i], 20.0f, 1e-4f);
            EXPECT_NEAR(c.hull->directions[i].x, c.direction.x, 1e-6f);
            EXPECT_NEAR(c.hull->directions[i].z, c.direction.z, 1e-6f);
        }
        EXPECT_NEAR(c.hull->GetHitPoints(), c.hitPointsLeft, 1e-3f);
    }
    EXPECT_TRUE(frail->IsDead());
}

// The smaller of the asked radius and the cap wins: 250 against a cap of 200 gives 200, while 150
// stays. A cap of 0 brings any radius down to 0.
TEST_F(SplashBlastTest, TheRadiusIsCappedByTheAIParameterAndAMissingKeyLeavesZero)
{
    const struct
    {
        float cap;
        float asked;
        float radius;
    } cases[] = {
        {200.0f, 5000.0f * 0.05f, 200.0f},
        {200.0f, 150.0f, 150.0f},
        {0.0f, 250.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        g_AIParameters->m_splashDamageMaxRadius = c.cap;
        Explosion* blast = Blast(Vector3::kZero, c.asked, 5000.0f);
        EXPECT_FLOAT_EQ(blast->GetRadius(), c.radius) << c.cap << " " << c.asked;
        blast->Kill();
    }
    // Radius 0 still meets a hull whose sphere holds the centre, outside the 0.1 skip.
    SplashRecorder* touching = Recorder({0.5f, 0.0f, 0.0f}, 1000.0f);
    // The cap is still 0 from the last case, so the asked 250 becomes 0. The hull sits 0.5 from
    // the centre with a radius of 1, so it contains the centre, and 0.5 is past the skip distance.
    Blast(Vector3::kZero, 250.0f, 70.0f)->Init();
    EXPECT_EQ(touching->parts.size(), 7u);
}

// The blast must not keep a pointer to a dead shooter, and its damage does not depend on one: 1000
// - 70 leaves 930. The shooter stands 100 away, out of reach of the blast.
TEST_F(SplashBlastTest, ADeadSourceIsDroppedAndTheBlastStillHurts)
{
    g_AIParameters->m_splashDamageMaxRadius = 500.0f;
    SplashRecorder* victim = Recorder({3.0f, 0.0f, 0.0f}, 1000.0f);
    SpaceCarcass* shooter = Make({100.0f, 0.0f, 0.0f});
    Explosion* blast = Blast(Vector3::kZero, 7.0f, 70.0f, shooter);
    EXPECT_EQ(blast->GetSource(), shooter);
    shooter->Kill();
    EXPECT_EQ(blast->GetSource(), nullptr);
    blast->Init();
    EXPECT_NEAR(victim->GetHitPoints(), 930.0f, 1e-3f);
}

TEST_F(SplashBlastTest, ABlastGoesAtItsFirstUpdateWhetherOrNotItHitAnything)
{
    g_AIParameters->m_splashDamageMaxRadius = 500.0f;
    Explosion* blast = Blast({500.0f, 0.0f, 0.0f}, 7.0f, 70.0f);
    // Init deals the damage but leaves the blast alive; the layer pass below ends it and moves it
    // to the trash layer.
    blast->Init();
    EXPECT_FALSE(blast->IsDead());
    LayerManager* layers = Root::Find<LayerManager>();
    layers->UpdatePass2(1.0f / 30.0f);
    EXPECT_TRUE(blast->IsDead());
    EXPECT_TRUE(blast->IsInLayer(*layers->GetLayer(LAYER_GAMETRASH)));
}

// A load restores the values without dealing damage, as that happens only in Init, which is not
// called here for either blast.
TEST_F(SplashBlastTest, ALoadedBlastKeepsItsValuesNeverBlastsAndSavesTheSameBytes)
{
    // With the cap at the largest float, the equally large radius passes through Setup unchanged.
    // The extreme values show that the record keeps floats exactly.
    g_AIParameters->m_splashDamageMaxRadius = std::numeric_limits<float>::max();
    SplashRecorder* near = Recorder({2.0f, 0.0f, 0.0f}, 1000.0f);
    const float huge = std::numeric_limits<float>::max();
    Explosion* blast = Blast({-1e30f, 0.0f, 1e-30f}, huge, -huge);
    MemoryStream stream(0);
    ASSERT_TRUE(blast->SaveState(stream));
    const std::vector<unsigned char> bytes = Drain(stream);

    auto* copy = new Explosion();
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(copy->LoadState(in));
    EXPECT_EQ(copy->GetUniqID(), blast->GetUniqID());
    EXPECT_EQ(copy->GetRadius(), huge);
    EXPECT_EQ(copy->GetDamage(), -huge);
    EXPECT_EQ(copy->GetCentre().x, -1e30f);
    MemoryStream out(0);
    ASSERT_TRUE(copy->SaveState(out));
    EXPECT_EQ(Drain(out), bytes);

    Root::Find<LayerManager>()->UpdatePass2(1.0f / 30.0f);
    EXPECT_TRUE(copy->IsDead());
    // The hull is well within the radius, so an empty list shows that neither loading nor updating
    // dealt any damage.
    EXPECT_TRUE(near->parts.empty());

    // Every cut of the record answers false.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        // Each pass gives a new blast only the first bytes of the record, from none up to all but
        // the last. It is killed afterwards because a failed load does not remove it.
        auto* truncated = new Explosion();
        MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
        EXPECT_FALSE(truncated->LoadState(part)) << cut;
        truncated->Kill();
    }
}
} // namespace
