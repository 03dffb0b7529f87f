// The two item tests of the player's mothership over the hold fixture's player: whether a name is in the
// mothership's hold, or names a ship docked in its hangar, against the present flag; neither raises an event.

#include "ships/hulls/FighterCarcasses.h"
#include "tests/script/HoldFixture.h"
#include "triggers/ObjectTriggers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace
{
class ItemTriggerTest : public HoldFixture
{
protected:
    void SetUp() override
    {
        HoldFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Root::Find<LayerManager>()->CreateLayer(LAYER_TRIGGERS, nullptr, nullptr, false, false, false);
        Trigger::SetEventReceiver(
            [this](std::unique_ptr<TriggerEvent>)
            {
                ++m_events;
                return 0;
            });
    }
    void TearDown() override
    {
        Trigger::SetEventReceiver(nullptr);
        m_triggers.clear();
        HoldFixture::TearDown();
    }

    // A new active trigger of the kind looking for the item.
    template <class Kind> Kind* Watch(const char* item, int32_t present)
    {
        auto* trigger = new Kind();
        trigger->AssignUID();
        trigger->SetItem(HashString(item), present);
        trigger->SetPassive(0);
        m_triggers.emplace_back(trigger);
        return trigger;
    }

    int m_events = 0;

private:
    std::vector<std::unique_ptr<Trigger>> m_triggers;
};

// What a poll makes of a name the mothership holds ("shield" in the hold, "interceptor" in the
// hangar) or does not, by present flag: 1 asks for it to be there, anything else for it to be
// missing.
struct ItemCase
{
    bool held;
    int32_t present;
    int32_t state;
};
constexpr ItemCase kItemCases[] = {
    {true, 1, 1},  {true, 0, 0},  {true, 2, 0},   {true, INT_MIN, 0},
    {false, 1, 0}, {false, 0, 1}, {false, -1, 1},
};

TEST_F(ItemTriggerTest, TheHoldTestComparesTheFindingWithThePresentFlag)
{
    BigShip* mothership = Mothership();
    ASSERT_TRUE(mothership->GetInventory()->AddModuleWithName("shield", 2));
    for (const ItemCase& c : kItemCases)
    {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", present " << c.present);
        // Any letter case finds the stored name.
        auto* trigger = Watch<TriggerItemInInventory>(c.held ? "SHIELD" : "jammer", c.present);
        EXPECT_EQ(trigger->UpdateTriggerState(3.0f), 1);
        EXPECT_EQ(trigger->GetState(), c.state);
        EXPECT_EQ(trigger->GetPassive(), 0);
    }

    // A passive trigger is polled all the same, and the state follows the hold.
    auto* shield = Watch<TriggerItemInInventory>("shield", 1);
    shield->SetPassive(1);
    shield->UpdateTriggerState(3.0f);
    EXPECT_EQ(shield->GetState(), 1);
    mothership->GetInventory()->RemoveModuleWithName("shield", 2)->Kill();
    shield->UpdateTriggerState(3.0f);
    EXPECT_EQ(shield->GetState(), 0);
    EXPECT_EQ(m_events, 0);
}

TEST_F(ItemTriggerTest, WithoutAMothershipTheHoldTestKeepsItsState)
{
    // A big ship outside the flight "Mothership" holds the item in vain.
    ASSERT_TRUE(NewBigShip("raider")->GetInventory()->AddModuleWithName("shield", 1));
    auto* missing = Watch<TriggerItemInInventory>("jammer", 0);
    EXPECT_EQ(missing->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(missing->GetState(), 0);
    auto* held = Watch<TriggerItemInInventory>("shield", 1);
    EXPECT_EQ(held->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(held->GetState(), 0);
    EXPECT_EQ(m_events, 0);
}

TEST_F(ItemTriggerTest, TheHangarTestLooksForADockedShipOfTheName)
{
    BigShip* mothership = Mothership();
    auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
    ASSERT_NE(fighter, nullptr);
    ASSERT_EQ(mothership->GetHangar()->DockShip(fighter, 1), 1);
    for (const ItemCase& c : kItemCases)
    {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", present " << c.present);
        auto* trigger = Watch<TriggerItemInHungar>(c.held ? "interceptor" : "ghost", c.present);
        EXPECT_EQ(trigger->UpdateTriggerState(3.0f), 1);
        EXPECT_EQ(trigger->GetState(), c.state);
        EXPECT_EQ(trigger->GetPassive(), 0);
    }

    // A passive trigger is not polled; a dead ship is docked no more.
    auto* docked = Watch<TriggerItemInHungar>("interceptor", 1);
    docked->UpdateTriggerState(3.0f);
    ASSERT_EQ(docked->GetState(), 1);
    fighter->Kill();
    docked->SetPassive(1);
    EXPECT_EQ(docked->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(docked->GetState(), 1);
    docked->SetPassive(0);
    EXPECT_EQ(docked->UpdateTriggerState(3.0f), 1);
    EXPECT_EQ(docked->GetState(), 0);
    EXPECT_EQ(m_events, 0);
}
} // namespace
