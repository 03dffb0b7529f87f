// The leave-hangar button of a pilot heading home: it launches the mothership's
// slot whose ship the entry's pilot flies, and only that one.
#include "tests/interface/PilotPanelFixture.h"

#include "ai/HangarImplementation.h"
#include "forces/PilotHolder.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"

#include <gtest/gtest.h>

class LeaveHangarTest : public PilotPanelTest
{
protected:
    // The demo's mothership in the player's flight "Mothership".
    BigShip* Mothership()
    {
        auto* mothership = dynamic_cast<BigShip*>(Root::GetModuleManager()->CreateCarcass("mothership"));
        EXPECT_NE(mothership, nullptr);
        if (mothership == nullptr)
            return nullptr;
        mothership->SetPilot(Root::GetPilotManager()->CreatePilot("Wing1"));
        Flight("Mothership")->AddShip(mothership);
        m_hulls.push_back(mothership);
        return mothership;
    }
};

TEST_F(LeaveHangarTest, TheButtonLaunchesTheSlotOfTheEntrysPilot)
{
    BigShip* mothership = Mothership();
    ASSERT_NE(mothership, nullptr);
    ASSERT_EQ(m_player->GetHangar(), mothership->GetHangar());
    BigShipHangar& hangar = *mothership->GetHangar();
    ShipCarcass* stays = Fighter("Alpha", "Hero");
    ShipCarcass* leaves = Fighter("Alpha", "Wing2");
    ASSERT_EQ(hangar.DockShip(stays, 1), 1);
    ASSERT_EQ(hangar.DockShip(leaves, 1), 1);
    m_panel->Rebuild();
    auto* entry = static_cast<PilotButton*>(EntryOf(leaves));
    ASSERT_NE(entry, nullptr);
    entry->SetTask(PilotHolder::kTaskToBase);
    entry->GetAssignButton()->Click();
    EXPECT_EQ(hangar.IndexOf(leaves), -1);
    EXPECT_EQ(hangar.IndexOf(stays), 0);
    EXPECT_EQ(hangar.GetImplementation()->GetLaunchQueueLength(), 1);
}
