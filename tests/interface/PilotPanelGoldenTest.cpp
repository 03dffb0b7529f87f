// The pilot strip drawn offscreen over a plain background: flight panels with
// their entries selected and not, the pilot menu open over an entry, the
// special column with a recharging action and a busy system module, bars at 0,
// 75 and 100 %, and the mothership's panel.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/interface/PilotPanelFixture.h"
#include "tests/pilots/SpecialTestClasses.h"

#include "engine/render/RenderDevice.h"
#include "pilots/SpecialsManager.h"
#include "ships/SystemModule.h"

#include <gtest/gtest.h>

// Sets up small groups of fighters, brings the strip to a known state and compares the offscreen
// picture with a stored golden image. Each test seats its pilots first, rebuilds the strip from
// the group, ticks it with zero time so that colours, bars and captions take their values, and
// hands the scene to StripMatches. State that the tick reads, such as damage, credits or a running
// recharge, has to be set before that tick.
class PilotPanelGoldenTest : public PilotPanelTest
{
protected:
    // The GUI laid out and drawn twice over the background, as the program's frames draw it.
    ::testing::AssertionResult StripMatches(const char* name)
    {
        GUIApplication& gui = *Root::GetGUIApplication();
        Engine3D& engine = *Root::Find<Engine3D>();
        RenderDevice& device = *engine.GetDevice();
        // Both passes clear the target first, so the compared picture holds the second pass alone,
        // whose layout started from a frame that was already drawn once.
        for (int draw = 0; draw < 2; ++draw)
        {
            gui.Update(0.0f, -1.0f);
            device.Clear(0xFF283040);
            device.BeginScene();
            gui.Draw();
            device.EndScene();
        }
        return MatchesGolden(engine, name);
    }
    // Armour and shields at the share of their maxima.
    static void Damage(ShipCarcass* ship, float share)
    {
        ship->SetHitPoints(ship->GetMaxHitPoints() * share);
        ship->SetEnergy(ship->GetMaxEnergy() * share);
    }
};

TEST_F(PilotPanelGoldenTest, FlightPanelsSelectedAndNot)
{
    Fighter("Alpha", "Hero");
    Fighter("Alpha", "Wing1");
    ShipCarcass* beta = Fighter("Beta", "Wing2");
    Fighter("Gamma", "Wing1");
    m_panel->Rebuild();
    Root::GetGameInterface()->SelectObject(beta);
    // The flight's update comes between the selection and the strip's tick, so the tick finds the
    // flight with its selection already taken in.
    Flight("Beta")->Update(0.0f);
    m_panel->Tick(0.0f);
    EXPECT_TRUE(StripMatches("pilot_strip_flights_selected_and_not"));
}

TEST_F(PilotPanelGoldenTest, ThePilotMenuOpenOverAnEntry)
{
    Fighter("Alpha", "Hero");
    ShipCarcass* wing = Fighter("Alpha", "Wing1");
    Refit(wing, "ams_std");
    m_panel->Rebuild();
    m_panel->Tick(0.0f);
    m_panel->OpenPilotMenu(EntryOf(wing));
    EXPECT_TRUE(StripMatches("pilot_strip_pilot_menu_open"));
}

TEST_F(PilotPanelGoldenTest, TheSpecialColumnWithARechargingActionAndABusyModule)
{
    ShipCarcass* ship = Fighter("Alpha", "Hero");
    BaseModule* booster = Refit(ship, "engine_booster");
    m_folder.WriteFile("DATA/GAME/test_specials.xml",
                       "<Specials><TestBoost><internal_name>boost_1</internal_name><name>Boost</name><level>1</level>"
                       "<charges>2</charges><description>d</description><icon>White</icon><auraFX>glow</auraFX>"
                       "<rechargeTime>5</rechargeTime><upgrade_cost>30</upgrade_cost><boost>1.5</boost>"
                       "</TestBoost></Specials>");
    SpecialsManager& specials = *Root::GetSpecialsManager();
    const std::unique_ptr<XML::XMLDocument> document = specials.LoadDocument("DATA\\GAME\\test_specials.xml");
    ASSERT_TRUE(specials.LoadSpecials(document.get()));
    ASSERT_TRUE(ship->GetPilot()->GetSpecialActions().Add(*specials.GetDefinitions()[0]));
    m_panel->Rebuild();
    ASSERT_TRUE(m_panel->ShowSpecialButtons(true));
    BaseSpecialAction* boost = ship->GetPilot()->GetSpecialActions().FindByType(kActionBoost);
    ASSERT_TRUE(static_cast<SimpleSpecialAction*>(boost)->Use());
    // Recharging takes 5 seconds in the description above; 2.3 seconds in, 2.7 remain, so the
    // button is caught between empty and ready.
    boost->Update(2.3f);
    booster->GetLimitedUse()->Activate();
    m_panel->Tick(0.0f);
    EXPECT_TRUE(StripMatches("pilot_strip_special_column_recharging_and_busy"));
}

TEST_F(PilotPanelGoldenTest, BarsAtNoneThreeQuartersAndFull)
{
    const std::pair<const char*, float> pilots[] = {{"Hero", 0.0f}, {"Wing1", 0.75f}, {"Wing2", 1.0f}};
    for (const auto& [pilot, share] : pilots)
        Damage(Fighter("Alpha", pilot), share);
    m_panel->Rebuild();
    m_panel->Tick(0.0f);
    for (const auto& flightPanel : m_panel->GetFlightPanels())
    {
        const auto& entries = flightPanel->GetEntries();
        ASSERT_EQ(entries.size(), 3u);
        // Entry 1 is Wing1, damaged to 0.75 of his maximum, so his bar reads 75 while his
        // neighbours stand at 0 and 100.
        EXPECT_EQ(entries[1]->GetArmorBar()->value, 75);
    }
    EXPECT_TRUE(StripMatches("pilot_strip_bars_0_75_100"));
}

TEST_F(PilotPanelGoldenTest, TheMothershipPanel)
{
    // A fighter is enough here: the flight's name, not the kind of ship, gives the entry its
    // mothership panel.
    Damage(Fighter("Mothership", "Hero"), 0.75f);
    Fighter("Alpha", "Wing1");
    // Set before the tick, because the panel writes its credits caption then.
    m_player->SetCredits(12500);
    m_panel->Rebuild();
    m_panel->Tick(0.0f);
    EXPECT_TRUE(StripMatches("pilot_strip_mothership_panel"));
}
