// The pilot AI's weapon services drive the ship's own guns through their controls.

#include "ai/PilotAI.h"
#include "ships/WeaponFixture.h"

#include <gtest/gtest.h>

namespace
{
// Two small guns fitted to one ship show whether the pilot AI's weapon calls act on both. SetUp
// builds the guns, runs one update on each and fetches the AI. The tests then give orders through
// the AI and read target and mode back from the guns, or compare its aim point with the one a gun
// gives itself.
class WeaponServicesTest : public WeaponFixture
{
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it is checked here
        // before its objects are used.
        ASSERT_FALSE(HasFatalFailure());
        LoadWeapons(WeaponElement("SmallGun", "gun", "", {}, BulletElement()));
        m_left = ArmedShip<SmallGun>("gun", "Left");
        m_right = dynamic_cast<SmallGun*>(Fit(*m_ship, "gun", "Right"));
        ASSERT_NE(m_right, nullptr);
        m_left->Update(0.0f);
        m_right->Update(0.0f);
        m_ai = m_ship->GetPilot()->GetAI();
        ASSERT_NE(m_ai, nullptr);
    }

    SmallGun* m_left = nullptr;
    SmallGun* m_right = nullptr;
    PilotServices* m_ai = nullptr;
};

TEST_F(WeaponServicesTest, TargetsAndModesReachEveryGunAndStopLetsGo)
{
    SpaceCarcass* ahead = Rock(Vector3(0.0f, 0.0f, 100.0f));
    SpaceCarcass* aside = Rock(Vector3(100.0f, 0.0f, 0.0f));

    m_ai->SetWeaponTarget(ahead, WeaponModule::kAttack);
    for (SmallGun* gun : {m_left, m_right})
    {
        EXPECT_EQ(gun->GetTarget(), ahead);
        EXPECT_EQ(gun->GetMode(), WeaponModule::kAttack);
        EXPECT_TRUE(gun->IsEngaged());
    }

    m_ai->SetGunTarget(aside, WeaponModule::kSilent);
    for (SmallGun* gun : {m_left, m_right})
    {
        EXPECT_EQ(gun->GetTarget(), aside);
        EXPECT_EQ(gun->GetMode(), WeaponModule::kSilent);
    }

    // The ship carries no launcher: the guns keep their orders.
    m_ai->SetRocketTarget(ahead, WeaponModule::kMissileAttack);
    EXPECT_EQ(m_left->GetTarget(), aside);
    EXPECT_EQ(m_left->GetMode(), WeaponModule::kSilent);

    m_ai->StopWeapons();
    for (SmallGun* gun : {m_left, m_right})
    {
        EXPECT_EQ(gun->GetTarget(), nullptr);
        EXPECT_FALSE(gun->IsEngaged());
    }
}

TEST_F(WeaponServicesTest, TheAimPointIsTheLastGunsThatHasOne)
{
    // A marker value: a distance of 0 from it shows that a call returning 0 wrote nothing to the
    // point.
    const Vector3 untouched(7.0f, 7.0f, 7.0f);
    Vector3 point = untouched;
    EXPECT_EQ(m_ai->GetWeaponAimPoint(&point), 0.0f);
    EXPECT_EQ((point - untouched).Length(), 0.0f);

    SpaceCarcass* rock = Rock(Vector3(0.0f, 0.0f, 100.0f));
    // Only the left gun has a target, so the right gun, having no point, must not clear the left
    // one's.
    m_left->SetTarget(rock, WeaponModule::kAttack, 0);
    Vector3 expected;
    ASSERT_EQ(m_left->GetAimPoint(expected), 1.0f);
    EXPECT_EQ(m_ai->GetWeaponAimPoint(&point), 1.0f);
    EXPECT_EQ((point - expected).Length(), 0.0f);

    m_ai->SetWeaponTarget(rock, WeaponModule::kAttack);
    ASSERT_EQ(m_right->GetAimPoint(expected), 1.0f);
    EXPECT_EQ(m_ai->GetWeaponAimPoint(&point), 1.0f);
    EXPECT_EQ((point - expected).Length(), 0.0f);

    // A dead target leaves no gun with a point.
    rock->Kill();
    // Put the marker back, or the point left from the last call would hide a stray write.
    point = untouched;
    EXPECT_EQ(m_ai->GetWeaponAimPoint(&point), 0.0f);
    EXPECT_EQ((point - untouched).Length(), 0.0f);
}
} // namespace
