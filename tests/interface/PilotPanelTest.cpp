// The battle screen's pilot strip over the demo's fighters: which flights and
// pilots it shows and in which colours, where it lays them out, what the
// group's messages make it do, the pilot menu's items and tasks, the drops that
// move pilots between flights, and the bars with their hints.
#include "tests/interface/PilotPanelFixture.h"

#include "core/LocalizationManager.h"
#include "core/MemoryStream.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "forces/Control.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "game/ObjectLinkResolver.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "interface/battle/MothershipPanel.h"
#include "pilots/PilotManager.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/FighterCarcasses.h"

#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "interface/ShipSelection.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

// Drives the strip through its own calls, the group's messages and the callbacks of its GUI
// components, then reads the outcome back from the panels, flights and pilots. Fighters join their
// flights first and a rebuild, called directly or run by a tick on a dirty strip, makes the
// entries from them. Since a rebuild may replace entries, tests look them up again by ship after
// it. The two long tests at the end apply steps one after another to a single world, write the
// kept strip down as text, make the strip anew and demand the same text.
TEST_F(PilotPanelTest, FlightsAndPilotsWithoutShipsGetNoPanel)
{
    ShipCarcass* lead = Fighter("Alpha");
    // Two different gaps are tried: Alpha has one pilot with a ship and one without, Empty has a
    // pilot and no ship at all. Together they must give one panel with one entry.
    Flight("Alpha")->AddPilot(Root::GetPilotManager()->CreatePilot("Wing2"));
    Flight("Empty")->AddPilot(Root::GetPilotManager()->CreatePilot("Wing2"));
    EXPECT_EQ(m_panel->Rebuild(), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Alpha"});
    ASSERT_EQ(m_panel->GetFlightPanels()[0]->GetEntries().size(), 1u);
    EXPECT_EQ(m_panel->GetFlightPanels()[0]->GetEntries()[0]->GetShip(), lead);
}

TEST_F(PilotPanelTest, ColourIndicesFollowTheGroupOrderAndTheMothershipFlightGetsItsOwnEntry)
{
    // Mothership stands second on purpose: were it moved to the front, the order check below would
    // fail. Nine flights run past the seven colours that belong to a single index.
    const char* names[] = {"Flight1", "Mothership", "Flight2", "F4", "F5", "F6", "F7", "F8", "F9"};
    for (const char* name : names)
        Fighter(name);
    m_panel->Rebuild();
    // The fighter leading "Mothership" is no big ship, so no flight is the mothership's and none
    // moves to the left.
    EXPECT_EQ(Shown(), std::vector<std::string>(std::begin(names), std::end(names)));
    // Index 0 takes ColorGroupBase, indices 1 to 6 take ColorGroup1 to ColorGroup6, and from 7 on
    // the unselected colour serves, so F8 and F9 share it. The place in the group decides, not the
    // name: Mothership at index 1 gets ColorGroup1 like any flight there.
    const char* colours[] = {"ColorGroupBase", "ColorGroup1", "ColorGroup2",       "ColorGroup3",       "ColorGroup4",
                             "ColorGroup5",    "ColorGroup6", "ColorGroupNoSelect", "ColorGroupNoSelect"};
    for (int32_t i = 0; i < 9; ++i)
    {
        FlightPanel* flightPanel = m_panel->FindFlightPanel(i);
        ASSERT_NE(flightPanel, nullptr) << i;
        EXPECT_STREQ(flightPanel->GetFlight()->GetName().c_str(), names[i]);
        EXPECT_TRUE(SameColor(flightPanel->GetComponent()->GetTexture()->GetColor(),
                              g_StandartColors->GetColor(colours[i])))
            << i;
    }
    // One past the last flight answers null, so a caller can ask for a number without checking the
    // count first.
    EXPECT_EQ(m_panel->FindFlightPanel(9), nullptr);
    const auto& mothership = m_panel->FindFlightPanel(1)->GetEntries();
    ASSERT_EQ(mothership.size(), 1u);
    // The flight's name alone picks the entry's class: the same demo fighter gets a
    // MothershipPanel here and a PilotButton in Flight1.
    EXPECT_NE(dynamic_cast<MothershipPanel*>(mothership[0].get()), nullptr);
    EXPECT_STREQ(mothership[0]->GetComponent()->GetName().c_str(), "pPilotBasePanel");
    EXPECT_NE(dynamic_cast<PilotButton*>(m_panel->FindFlightPanel(0)->GetEntries()[0].get()), nullptr);
}

// The demo's mothership, flown by its captain in the flight "Mothership", puts that flight first
// with the mothership's panel.
TEST_F(PilotPanelTest, TheMothershipsFlightComesFirst)
{
    // Alpha joins the group first, so the group's own order would show it first; the expected
    // order below can come only from moving the mothership's flight.
    Fighter("Alpha");
    auto* mothership = static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcass("mothership"));
    ASSERT_NE(mothership, nullptr);
    mothership->SetPilot(Root::GetPilotManager()->CreatePilot("Captain"));
    mothership->GetPilot()->SetLocationState(GamePilot::kLocationInSpace);
    Flight("Mothership")->AddShip(mothership);
    m_hulls.push_back(mothership);
    // This is what sets the case apart from a fighter leading a flight of that name: the player
    // must know the hull as his mothership, or the flight would stay at its place in the group.
    ASSERT_EQ(m_player->GetMothership(), mothership);
    m_panel->Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Mothership", "Alpha"}));
    const auto& entries = m_panel->GetFlightPanels()[0]->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(dynamic_cast<MothershipPanel*>(entries[0].get()), nullptr);
    EXPECT_EQ(entries[0]->GetShip(), mothership);
}

TEST_F(PilotPanelTest, FlightPanelsLieFourPixelsApartWithTheirEntriesThreeInside)
{
    Fighter("Alpha");
    Fighter("Alpha");
    Fighter("Beta");
    m_panel->Rebuild();
    const auto& panels = m_panel->GetFlightPanels();
    ASSERT_EQ(panels.size(), 2u);
    ASSERT_EQ(panels[0]->GetEntries()[0]->GetComponent()->GetWidth(), 60) << "the description's entry width";
    // Two entries of 60 with a border of 3 on each side make 3 + 60 + 60 + 3 = 126. The next panel
    // starts 4 further on, at 130, and its single entry needs 3 + 60 + 3 = 66.
    const struct
    {
        int32_t left;
        int32_t width;
    } expected[] = {{0, 126}, {130, 66}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(panels[i]->GetComponent()->GetLeft(), expected[i].left) << i;
        EXPECT_EQ(panels[i]->GetComponent()->GetWidth(), expected[i].width) << i;
        EXPECT_EQ(panels[i]->GetComponent()->GetHeight(), 86 + 3) << i;
    }
    // Entries touch each other: the first covers 3 to 63 and the second begins right there, so the
    // border of 3 is not repeated between them.
    EXPECT_EQ(panels[0]->GetEntries()[1]->GetComponent()->GetLeft(), 63);
}

TEST_F(PilotPanelTest, RebuildsReuseThePooledPanels)
{
    Fighter("Alpha");
    Fighter("Alpha");
    Fighter("Mothership");
    Fighter("Beta");
    // Collects the components of flight panels and entries and sorts the pointers, so the
    // comparison asks whether the same pooled set is in use and not which pilot got which panel.
    const auto components = [this]
    {
        std::vector<GUIComponent*> shown;
        for (const auto& flightPanel : m_panel->GetFlightPanels())
        {
            shown.push_back(flightPanel->GetComponent());
            for (const auto& entry : flightPanel->GetEntries())
                shown.push_back(entry->GetComponent());
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    m_panel->Rebuild();
    const std::vector<GUIComponent*> first = components();
    // Alpha, Mothership and Beta give three flight panels, and 2 + 1 + 1 ships give four entries.
    ASSERT_EQ(first.size(), 3u + 4u);
    // Panels made afresh beside the pooled ones would raise the root's child count from rebuild to
    // rebuild even if the shown set looked right, so both are held constant.
    const int32_t children = m_root->GetChildCount();
    for (int i = 0; i < 3; ++i)
    {
        m_panel->Rebuild();
        EXPECT_EQ(components(), first) << "rebuild " << i;
        EXPECT_EQ(m_root->GetChildCount(), children) << "rebuild " << i;
    }
}

TEST_F(PilotPanelTest, TheGroupsMessagesSetTheDirtyBitsTheTickClears)
{
    Fighter("Alpha");
    m_panel->Rebuild();
    // Pairs each message kind with the exact bits it must raise. Kinds 1, 7 and 10 must raise
    // none, which guards against rebuilding on messages that change nothing the strip shows.
    const struct
    {
        int32_t kind;
        uint32_t bits;
    } rows[] = {{2, PilotPanel::kRecolour}, {3, PilotPanel::kRebuild}, {4, PilotPanel::kRebuild},
                {5, PilotPanel::kRebuild},  {6, PilotPanel::kRebuild}, {7, 0},
                {8, PilotPanel::kStatus},   {9, PilotPanel::kRebuild}, {10, 0},
                {11, PilotPanel::kRebuild}, {1, 0}};
    for (const auto& row : rows)
    {
        // The message goes in through the group and not the strip, so the row also proves that the
        // strip listens to the player's group.
        ForceMessage message(row.kind);
        m_group->ProcessMessage(&message);
        EXPECT_EQ(m_panel->GetDirtyFlags(), row.bits) << "kind " << row.kind;
        // Clearing here matters for the next row too: the flags are compared for equality, so a
        // bit left over from one kind would fail the following one.
        m_panel->Tick(0.0f);
        EXPECT_EQ(m_panel->GetDirtyFlags(), 0u) << "kind " << row.kind;
    }
    // A new member is shown at the next tick.
    Fighter("Alpha");
    // Nobody calls Rebuild this time. Joining the flight must have marked the strip by itself, and
    // this tick turns the mark into a second entry.
    m_panel->Tick(0.0f);
    EXPECT_EQ(m_panel->GetFlightPanels()[0]->GetEntries().size(), 2u);
}

TEST_F(PilotPanelTest, SelectedShipsShowTheirFlightsColour)
{
    ShipCarcass* alpha = Fighter("Alpha");
    ShipCarcass* beta = Fighter("Beta");
    m_panel->Rebuild();
    Root::GetGameInterface()->SelectObject(beta);
    // The order is selection, flight update, strip tick. The tick comes last so that it recolours
    // from a flight that already knows it is selected.
    Flight("Beta")->Update(0.0f);
    m_panel->Tick(0.0f);
    auto colourOf = [this](ShipCarcass* ship) { return EntryOf(ship)->GetComponent()->GetTexture()->GetColor(); };
    // Beta is the second flight, index 1, hence ColorGroup1. Entries differ from their flight's
    // panel in this: an unselected flight's panel keeps its index colour, while its entries fall
    // back to the unselected one.
    EXPECT_TRUE(SameColor(colourOf(beta), g_StandartColors->GetColor("ColorGroup1")));
    EXPECT_TRUE(SameColor(colourOf(alpha), g_StandartColors->GetColor("ColorGroupNoSelect")));
}

TEST_F(PilotPanelTest, TheMenuEnablesAndColoursTheTasksThePilotCanTake)
{
    ShipCarcass* lead = Fighter("Alpha");
    ShipCarcass* wing = Fighter("Alpha");
    ShipCarcass* alone = Fighter("Solo");
    Refit(wing, "ams_std");
    m_panel->Rebuild();
    GUIPopupMenu* menu = Menu();
    // Read before any menu is opened, so it is the colour from the menu's description. Every item
    // read later must have either this colour or yellow.
    const Color normal = menu->GetItem(1)->GetFontColor(GUIButton::kDisabled);
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    // Each digit is the item of that index: leader, attack, defence, AMS, stealth, repair. For the
    // leader "011000" offers attack and defence and "100000" paints the leader item. The wingman's
    // "101100" has a 1 at index 3 because his ship was refitted with ams_std; the leader's ship
    // was not, so his AMS item stays off.
    const struct
    {
        ShipCarcass* ship;
        const char* enabled;  // items 0..5
        const char* coloured; // items in yellow
    } rows[] = {
        {lead, "011000", "100000"},
        {wing, "101100", "010000"},
        // A lone pilot leads and takes no other task; the attack item shows yellow.
        {alone, "100000", "010000"},
    };
    for (const auto& row : rows)
    {
        m_panel->OpenPilotMenu(EntryOf(row.ship));
        EXPECT_TRUE(menu->IsVisible());
        std::string enabled;
        std::string coloured;
        for (int32_t i = 0; i < 6; ++i)
        {
            GUIPopupMenuItem* item = menu->GetItem(i);
            enabled += item->IsMouseInputEnabled() ? '1' : '0';
            // The same button state is read for every item, the one the normal colour was taken
            // from, so the comparison does not depend on which items are enabled.
            const Color colour = item->GetFontColor(GUIButton::kDisabled);
            coloured += SameColor(colour, yellow) ? '1' : '0';
            EXPECT_TRUE(SameColor(colour, yellow) || SameColor(colour, normal)) << i;
        }
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_EQ(coloured, row.coloured);
        auto* assign = static_cast<PilotButton*>(EntryOf(row.ship))->GetAssignButton();
        EXPECT_TRUE(assign->IsChecked());
        // Closing must take back the button's check along with the menu, and it gives the next row
        // a closed menu to start from.
        m_panel->ClosePilotMenu();
        EXPECT_FALSE(assign->IsChecked());
        EXPECT_FALSE(menu->IsVisible());
    }
}

TEST_F(PilotPanelTest, TheAssignButtonOfTheOpenMenuClosesIt)
{
    ShipCarcass* lead = Fighter("Alpha");
    ShipCarcass* wing = Fighter("Alpha");
    m_panel->Rebuild();
    auto* leadAssign = static_cast<PilotButton*>(EntryOf(lead))->GetAssignButton();
    auto* wingAssign = static_cast<PilotButton*>(EntryOf(wing))->GetAssignButton();
    leadAssign->Click();
    EXPECT_EQ(m_panel->GetMenuTarget(), EntryOf(lead));
    // The menu is not closed in between: it passes straight from one entry to the other, and the
    // first button must lose its check although it was not clicked again.
    wingAssign->Click();
    EXPECT_EQ(m_panel->GetMenuTarget(), EntryOf(wing)) << "another entry takes the menu";
    EXPECT_FALSE(leadAssign->IsChecked());
    // The second click on the button that holds the menu closes it, where a click on another
    // entry's button moved it.
    wingAssign->Click();
    EXPECT_EQ(m_panel->GetMenuTarget(), nullptr);
    EXPECT_FALSE(wingAssign->IsChecked());
    EXPECT_FALSE(Menu()->IsVisible());
    // A rebuild takes the entries away, and the menu with them.
    leadAssign->Click();
    // The menu's target is a pointer to an entry, so it must not outlive a rebuild that may hand
    // the entry's panel to another pilot or drop the entry.
    m_panel->Rebuild();
    EXPECT_EQ(m_panel->GetMenuTarget(), nullptr);
    EXPECT_FALSE(Menu()->IsVisible());
}

TEST_F(PilotPanelTest, ANewTaskForTheLeaderHandsTheLeadToAnotherFirst)
{
    ShipCarcass* lead = Fighter("Alpha");
    ShipCarcass* wing = Fighter("Alpha");
    m_panel->Rebuild();
    ASSERT_EQ(EntryOf(lead)->GetTask(), PilotHolder::kTaskLeader);
    m_panel->OpenPilotMenu(EntryOf(lead));
    // Item 2 is defence. A leader cannot keep the lead and take it, so the flight must first get
    // another leader; with two ships in Alpha that can only be the wingman.
    Menu()->GetItem(2)->Click();
    EXPECT_EQ(Flight("Alpha")->GetLeaderShip(), wing);
    EXPECT_EQ(EntryOf(lead)->GetTask(), PilotHolder::kTaskDefence);
    EXPECT_EQ(m_panel->GetMenuTarget(), nullptr) << "the item closed the menu";
    // The click only asks for a rebuild and leaves it to the next tick, which is why the entry
    // could still be looked up and read just above.
    EXPECT_NE(m_panel->GetDirtyFlags() & PilotPanel::kRebuild, 0u);
    // The leader item makes him lead again.
    m_panel->Tick(0.0f);
    // The tick has rebuilt the strip, so the entry is looked up again instead of being kept from
    // before.
    m_panel->OpenPilotMenu(EntryOf(lead));
    Menu()->GetItem(0)->Click();
    EXPECT_EQ(Flight("Alpha")->GetLeaderShip(), lead);
}

TEST_F(PilotPanelTest, DropsMovePilotsBetweenFlights)
{
    ShipCarcass* lone = Fighter("Flight1");
    ShipCarcass* a = Fighter("Alpha");
    ShipCarcass* b = Fighter("Alpha");
    ShipCarcass* c = Fighter("Alpha");
    m_panel->Rebuild();
    // Calls the component's drop directly, without a mouse drag, then ticks so that the rebuild it
    // asked for runs and the next drop starts from current entries.
    auto drop = [this](ShipCarcass* ship, GUIVisual* target) {
        GUIVisual* dragged = EntryOf(ship)->GetComponent();
        dragged->Dropped(target);
        m_panel->Tick(0.0f);
    };
    // The only pilot of a flight stays where he is.
    drop(lone, m_root);
    EXPECT_EQ(lone->GetFlight(), Flight("Flight1"));
    // One of three makes the flight of the lowest free "Flight%d" number.
    drop(a, m_root);
    // Flight1 is taken by the lone pilot, so 2 is the first number free. Had the numbering counted
    // flights instead, the two existing ones would have led to a 3.
    EXPECT_STREQ(a->GetFlight()->GetName().c_str(), "Flight2");
    EXPECT_EQ(Flight("Alpha")->GetShipCount(), 2);
    EXPECT_NE(Flight("Alpha")->GetLeaderShip(), nullptr) << "the flight without its leader elects one";
    // Onto another's entry: he joins that pilot's flight.
    drop(b, EntryOf(lone)->GetComponent());
    // Dropping on an entry means the flight of its pilot, not a swap: the lone pilot stays and now
    // has company, while Alpha is down to its last ship.
    EXPECT_EQ(b->GetFlight(), Flight("Flight1"));
    EXPECT_EQ(c->GetFlight(), Flight("Alpha"));
    // The strip follows the group's order, so the flight made by the drop stands last although its
    // number would sort before Alpha by count.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Flight1", "Alpha", "Flight2"}));
    EXPECT_EQ(m_panel->FindFlightPanel(0)->GetEntries().size(), 2u);
}

TEST_F(PilotPanelTest, TheBarsShowTheShipsArmourAndShieldsInPercent)
{
    ShipCarcass* ship = Fighter("Alpha");
    m_panel->Rebuild();
    PilotEntry* entry = EntryOf(ship);
    // Percentages and hint figures are cut, not rounded: 150 of 200 gives 75 and 30 of 120 gives
    // 25, but 99.9 of 100 and 119.9 of 120 both show 99, with 99 and 119 in the hint. A bar
    // therefore reads 100 only when nothing is missing. Both bars carry the same combined hint.
    const struct
    {
        float armor;
        float maxArmor;
        float energy;
        int32_t armorValue;
        int32_t shieldValue;
        const char* hint;
    } rows[] = {
        {150.0f, 200.0f, 30.0f, 75, 25, "Armour 150/200 |Shields 30/120 "},
        {99.9f, 100.0f, 119.9f, 99, 99, "Armour 99/100 |Shields 119/120 "},
        // The display lowers a shield energy above the maximum.
        {100.0f, 100.0f, 200.0f, 100, 100, "Armour 100/100 |Shields 120/120 "},
        // A maximum of 0 shows an empty bar.
        {0.0f, 0.0f, 0.0f, 0, 0, "Armour 0/0 |Shields 0/120 "},
    };
    for (const auto& row : rows)
    {
        ship->SetMaxHitPoints(row.maxArmor);
        ship->SetHitPoints(row.armor);
        // The shield's maximum is the hull's "max_energy" with its shield module.
        ASSERT_EQ(ship->GetMaxEnergy(), 120.0f);
        ship->SetEnergy(row.energy);
        m_panel->Tick(0.0f);
        EXPECT_EQ(entry->GetArmorBar()->value, row.armorValue) << row.hint;
        EXPECT_EQ(entry->GetShieldBar()->value, row.shieldValue) << row.hint;
        EXPECT_STREQ(entry->GetArmorBar()->GetHint().c_str(), row.hint);
        EXPECT_STREQ(entry->GetShieldBar()->GetHint().c_str(), row.hint);
        // The third row stores 200, so this holds the ship's own energy to the maximum and not
        // just the bar drawn from it.
        EXPECT_LE(ship->GetEnergy(), 120.0f);
    }
    // A ship that is gone empties the bars and keeps the last hint (the entry's own tick: the
    // strip's next tick rebuilds without it).
    ship->Kill();
    entry->Tick(0.0f);
    EXPECT_EQ(entry->GetArmorBar()->value, 0);
    EXPECT_EQ(entry->GetShieldBar()->value, 0);
    // The text is the one left by the last row: with no ship to read, the entry sets the bars but
    // writes no new hint.
    EXPECT_STREQ(entry->GetArmorBar()->GetHint().c_str(), "Armour 0/0 |Shields 0/120 ");
}

TEST_F(PilotPanelTest, TheMothershipPanelWritesTheCreditsOnlyWhenTheyChange)
{
    ShipCarcass* ship = Fighter("Mothership");
    m_panel->Rebuild();
    auto* entry = dynamic_cast<MothershipPanel*>(EntryOf(ship));
    ASSERT_NE(entry, nullptr);
    auto* credits = static_cast<GUIText*>(entry->GetComponent()->FindChild("lbCredits", true));
    ASSERT_NE(credits, nullptr);
    // Zero is the telling first value: a panel that took 0 as already written would leave the
    // description's caption standing.
    m_player->SetCredits(0);
    m_panel->Tick(0.0f);
    EXPECT_STREQ(credits->GetCaption().c_str(), "0") << "the first tick always writes";
    m_player->SetCredits(1500);
    m_panel->Tick(0.0f);
    EXPECT_STREQ(credits->GetCaption().c_str(), "1500");
    // Changes the caption behind the panel's back. The credits still stand at 1500, the amount
    // written last, so the mark survives unless the tick writes regardless of change.
    credits->SetCaption(String("mark"));
    m_panel->Tick(0.0f);
    EXPECT_STREQ(credits->GetCaption().c_str(), "mark") << "unchanged credits are not written again";
    // The mothership's panel names its armour bar differently from a lookup by a common name, so
    // the accessor must lead to this very component.
    EXPECT_EQ(entry->GetArmorBar(), entry->GetComponent()->FindChild("barArmorBase", true));
    EXPECT_EQ(entry->GetArmorBar()->value, 100);
}

TEST_F(PilotPanelTest, ARebuildLeavesTheWingmensOrdersAlone)
{
    Fighter("Alpha");
    ShipCarcass* wing = Fighter("Alpha");
    PilotHolder* holder = Flight("Alpha")->FindHolderByPilot(wing->GetPilot());
    ASSERT_NE(holder, nullptr);
    holder->SetTask(PilotHolder::kTaskDefence);
    const PilotAI* ai = wing->GetPilot()->GetAI();
    ASSERT_NE(ai, nullptr);
    // The strategy's class stands for the order the AI is carrying out. It is read once under the
    // task and once after the stop, so the two can be told apart.
    const int32_t defending = ai->GetStrategyClassID();
    // The player stops him; the strip shows his task again, it does not give it again.
    CommandStop stop(1);
    wing->OnCommand(&stop);
    const int32_t stopped = ai->GetStrategyClassID();
    // Without this the final comparison would prove nothing: a rebuild that gave the task again
    // would end at the same strategy as one that did not.
    ASSERT_NE(stopped, defending);
    m_panel->Rebuild();
    // Two rebuilds cover both ways: the first makes the entries, the second finds them already
    // there. Neither may pass the task on to the AI.
    m_panel->Rebuild();
    EXPECT_EQ(ai->GetStrategyClassID(), stopped);
    EXPECT_EQ(holder->GetTask(), PilotHolder::kTaskDefence);
    // The holder still has his task and the hint names it, although the AI no longer follows it;
    // what is shown comes from the holder and not from the current strategy.
    EXPECT_STREQ(static_cast<PilotButton*>(EntryOf(wing))->GetAssignButton()->GetHint().c_str(), "Task: Defend");
}

namespace
{
// The handler is a plain function and cannot capture a test's locals, so the senders are gathered
// here. A test must clear the list before it counts.
std::vector<GUIVisual*> g_recalls;
void RecordRecall(void*, GUIVisual* sender)
{
    g_recalls.push_back(sender);
}
} // namespace

TEST_F(PilotPanelTest, TheDockAllButtonRunsTheRegisteredRecallAction)
{
    ShipCarcass* ship = Fighter("Mothership");
    m_panel->Rebuild();
    PilotEntry* entry = EntryOf(ship);
    ASSERT_NE(entry, nullptr);
    auto* dockAll = static_cast<GUIButton*>(entry->GetComponent()->FindChild("btDockAll", true));
    ASSERT_NE(dockAll, nullptr);
    g_recalls.clear();
    dockAll->Click();
    EXPECT_TRUE(g_recalls.empty()) << "no action of the name, nothing to run";

    // Whatever handler holds the name is the button's: the button and the action's hot keys
    // recall the flights by one path.
    ASSERT_EQ(Root::GetGUIApplication()->RegisterAction(&RecordRecall, "A_GOTOHANGAR_ALL"), 1);
    // The button is the same one as before, with no rebuild since the action was registered. The
    // handler is thus found by name at the time of the click and not stored when the panel is
    // made.
    dockAll->Click();
    EXPECT_EQ(g_recalls, std::vector<GUIVisual*>{dockAll});
}

TEST_F(PilotPanelTest, EntryClicksSelectToggleAndAlternateTheFocus)
{
    ShipCarcass* lead = Fighter("Alpha");
    Fighter("Alpha");
    ShipCarcass* beta = Fighter("Beta");
    m_panel->Rebuild();
    Input& input = *Root::GetInput();
    ASSERT_TRUE(input.Init(nullptr, nullptr));
    // Shift and Alt are read from the input's keyboard, so the device has to exist and be acquired
    // before a key can count as held.
    ASSERT_TRUE(input.CreateDevice(Input::kKeyboard, 0));
    input.AcquireDevices(true);
    // The key event alone changes nothing the strip can see; the update that follows takes it into
    // the keyboard's state. Both steps are needed before the next click.
    auto hold = [&input](SDL_Scancode key, bool down) {
        InputEvents::Key(key, down);
        input.Update(Input::kKeyboard, InputEvents::kTick);
    };
    // Runs the callback that the strip stored in the entry's component, with the host as owner, so
    // the test needs no mouse position.
    auto click = [this](ShipCarcass* ship) {
        GUIVisual* component = EntryOf(ship)->GetComponent();
        component->GetCallbacks().click(m_host.get(), component);
    };
    ShipSelection& selection = Root::GetGameInterface()->GetSelection();
    // Joins the places of Alpha and Beta in the selection, with -1 for a flight that is not in it.
    // "-10" reads as Alpha absent and Beta first, "10" as Alpha second and Beta first, "0-1" as
    // Alpha first and Beta absent.
    auto selected = [&selection, this]() {
        return std::to_string(selection.IndexOf(Flight("Alpha"))) + std::to_string(selection.IndexOf(Flight("Beta")));
    };
    click(beta);
    EXPECT_EQ(selected(), "-10");
    hold(SDL_SCANCODE_LSHIFT, true);
    click(lead);
    EXPECT_EQ(selected(), "10") << "Shift adds the flight";
    // With Beta gone Alpha moves up from place 1 to place 0, so the selection closes the gap.
    click(beta);
    EXPECT_EQ(selected(), "0-1") << "and takes it away";
    hold(SDL_SCANCODE_LSHIFT, false);
    // A double click, or Alt with a click, flips the flight's single-focus flag and selects.
    ShipFlight& alpha = *Flight("Alpha");
    const int32_t flag = alpha.GetDisplayFlag();
    // Moves the selection to Beta, so that the double click on Alpha's leader has a selection to
    // change and not just a flag.
    click(beta);
    GUIVisual* leadPanel = EntryOf(lead)->GetComponent();
    leadPanel->GetCallbacks().doubleClick(m_host.get(), leadPanel);
    EXPECT_NE(alpha.GetDisplayFlag(), flag);
    EXPECT_EQ(selected(), "0-1");
    hold(SDL_SCANCODE_RALT, true);
    click(lead);
    // The second flip brings back the first value, so the flag alternates between two states and
    // Alt with a click does the same as a double click.
    EXPECT_EQ(alpha.GetDisplayFlag(), flag);
    hold(SDL_SCANCODE_RALT, false);
    // An entry whose ship is gone does nothing.
    GUIVisual* betaPanel = EntryOf(beta)->GetComponent();
    beta->Kill();
    betaPanel->GetCallbacks().click(m_host.get(), betaPanel);
    EXPECT_EQ(selected(), "0-1");
}

TEST_F(PilotPanelTest, ARebuildKeepsThePicturesOfAPooledEntryAndRemakesThoseThatChange)
{
    ShipCarcass* raider = Fighter("Alpha", "raider_ace");
    ShipCarcass* hero = Fighter("Beta", "Hero");
    // Holds the picture objects themselves. Equal pointers mean that a picture was kept, which two
    // pictures of the same texture would not show.
    struct Pictures
    {
        GUITextureRect* portrait;
        GUITextureRect* sign;
        GUITextureRect* task;
    };
    const auto picturesOf = [this](ShipCarcass* ship)
    {
        auto* entry = static_cast<PilotButton*>(EntryOf(ship));
        auto* portrait = FindChildOfKind<GUIVisual>(entry->GetComponent(), "pPilotImg", kClassGUIVisual);
        return Pictures{portrait->GetTexture(), entry->GetSpecialButton()->GetImage(),
                        entry->GetAssignButton()->GetImage()};
    };
    const auto textureOf = [](const GUITextureRect* picture)
    {
        const GUITexture* texture = picture != nullptr ? picture->GetPartTexture(0) : nullptr;
        return std::string(texture != nullptr ? texture->GetName().c_str() : "(none)");
    };
    // Gives the texture name of a face picture made for the comparison. The name is copied into a
    // string, so the result does not depend on that picture living on.
    const auto faceOf = [&textureOf](ShipCarcass* ship)
    { return textureOf(Root::GetPilotManager()->GetPilotFaceImage(ship->GetPilot(), 1).get()); };
    // The two faces must differ, or the check after the panel changes hands could not tell a stale
    // portrait from the right one.
    ASSERT_NE(faceOf(raider), faceOf(hero));

    m_panel->Rebuild();
    const Pictures first = picturesOf(hero);
    m_panel->Rebuild();
    const Pictures again = picturesOf(hero);
    EXPECT_EQ(again.portrait, first.portrait);
    EXPECT_EQ(again.sign, first.sign);
    EXPECT_EQ(again.task, first.task);

    // A new task makes its picture; the next rebuild keeps that one.
    EntryOf(hero)->SetTask(PilotHolder::kTaskAttack);
    const Pictures attacking = picturesOf(hero);
    EXPECT_EQ(textureOf(attacking.task), "taskattack.dds_tex_desc");
    m_panel->Rebuild();
    // The picture object is the one made by the task change: a rebuild compares before it makes
    // pictures and leaves those that still fit.
    EXPECT_EQ(picturesOf(hero).task, attacking.task);
    EXPECT_EQ(textureOf(picturesOf(hero).task), "taskattack.dds_tex_desc");

    // With the raider gone the hero's entry takes the pooled panel that showed the raider: it
    // shows the hero's face and his task, not the raider's.
    ASSERT_NE(EntryOf(raider), nullptr);
    GUIVisual* raidersPanel = EntryOf(raider)->GetComponent();
    // Panel and task are noted before the raider leaves, since his entry cannot be looked up
    // afterwards; the name is copied because the picture may be replaced.
    const std::string raidersTask = textureOf(picturesOf(raider).task);
    Flight("Alpha")->RemoveShip(raider);
    m_panel->Rebuild();
    // Confirms that the panel really changed hands. Alpha has no ship left, so Beta is now the
    // first flight shown and draws the panel that served the raider.
    ASSERT_EQ(EntryOf(hero)->GetComponent(), raidersPanel);
    EXPECT_EQ(textureOf(picturesOf(hero).portrait), faceOf(hero));
    EXPECT_EQ(textureOf(picturesOf(hero).task), "taskattack.dds_tex_desc");
    // Shows that the raider's task picture was another one, so the line above could not have
    // passed on a leftover.
    EXPECT_NE(raidersTask, "taskattack.dds_tex_desc");
}

namespace
{
std::string TextureOf(const GUITextureRect* picture)
{
    // "-" stands for no picture and "?" for a picture without a texture. The part count is asked
    // before part 0 is touched, and the colour is added so that a missed recolouring changes the
    // text.
    if (picture == nullptr)
        return "-";
    const GUITexture* texture = picture->GetPartCount() > 0 ? picture->GetPartTexture(0) : nullptr;
    const Color& c = picture->GetColor();
    return std::string(texture != nullptr ? texture->GetName().c_str() : "?") + " " + std::to_string(c.r) +
           " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// What the player sees of a component and its tree and what its clicks do, a line a shown
// component.
void Describe(GUIComponent* component, const void* strip, int depth, std::string& out)
{
    // A hidden visual is left out with its whole subtree, so stale values inside hidden widgets do
    // not count as a difference.
    if (component->IsKindOf(kClassGUIVisual) && !static_cast<GUIVisual*>(component)->IsVisible())
        return;
    // Indents by two spaces a level, which keeps the tree's shape in the text. The owner data is
    // reduced to "strip" or "other", so a component still wired to something else shows as a
    // changed word.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + component->GetClassName().c_str() + " " +
           component->GetName().c_str() + (component->GetOwnerData() == strip ? " strip" : " other");
    if (component->IsKindOf(kClassGUIVisual))
    {
        auto* visual = static_cast<GUIVisual*>(component);
        const GUIVisualCallbacks& calls = visual->GetCallbacks();
        char line[256];
        // Callbacks are compared by their addresses. That holds because both texts come from one
        // run of the program; such a text must not be stored as an expected value.
        std::snprintf(line, sizeof line, " at %d,%d %dx%d input %d calls %p %p %p %p %p %p",
                      visual->GetLeft(), visual->GetTop(), visual->GetWidth(), visual->GetHeight(),
                      visual->IsMouseInputEnabled(), reinterpret_cast<void*>(calls.click),
                      reinterpret_cast<void*>(calls.rightClick), reinterpret_cast<void*>(calls.doubleClick),
                      reinterpret_cast<void*>(calls.beginDrag), reinterpret_cast<void*>(calls.dropped),
                      reinterpret_cast<void*>(calls.acceptDrop));
        out += line;
        out += " hint '" + std::string(visual->GetHint().c_str()) + "' picture " +
               TextureOf(visual->GetTexture());
    }
    if (component->IsKindOf(kClassGUIButton))
    {
        auto* button = static_cast<GUIButton*>(component);
        out += std::string(" checked ") + (button->IsChecked() ? "1" : "0") + " image " +
               TextureOf(button->GetImage());
    }
    if (component->IsKindOf(kClassGUIText))
        out += " caption '" + std::string(static_cast<GUIText*>(component)->GetCaption().c_str()) + "'";
    if (component->IsKindOf(kClassGUIProgressBar))
        out += " value " + std::to_string(static_cast<GUIProgressBar*>(component)->value);
    out += "\n";
    // Children follow in child order, so two trees with the same components in another order give
    // different texts.
    for (int32_t i = 0; i < component->GetChildCount(); ++i)
        Describe(component->GetChild(i), strip, depth + 1, out);
}

// Every entry shows the panel its pooled holder holds now.
void ExpectEntriesOnTheirPanels(const PilotPanel& strip, const char* what)
{
    for (const auto& flightPanel : strip.GetFlightPanels())
    {
        // Compares pointers, because two pooled panels can look alike and the text comparison
        // would then miss an entry that stayed on the wrong one.
        for (const auto& entry : flightPanel->GetEntries())
            EXPECT_EQ(entry->GetComponent(), entry->GetHolder()->component) << what;
    }
}
} // namespace

TEST_F(PilotPanelTest, ARebuildAfterPilotsChangeTheirPlacesShowsWhatOneMakingTheEntriesAnewShows)
{
    // Alpha's three pilots come from different database entries, so a change of places alters the
    // text. Gamma is there to be renamed, Delta to receive a pilot, and Epsilon to lose its ships
    // in three ways: ejection, a kill and a plain delete.
    ShipCarcass* lead = Fighter("Alpha", "Hero");
    ShipCarcass* wing = Fighter("Alpha", "raider_ace");
    ShipCarcass* third = Fighter("Alpha", "Wing1");
    ShipCarcass* lone = Fighter("Beta", "Hero");
    Fighter("Gamma");
    Fighter("Delta");
    // Each leaves the flight its own way in the last steps.
    auto* ejecting = static_cast<Interceptor*>(Fighter("Epsilon"));
    ASSERT_TRUE(ejecting->IsKindOf(Interceptor::GetStaticClassID()));
    ShipCarcass* forsaken = Fighter("Epsilon");
    ShipCarcass* deleted = Fighter("Epsilon");
    // Fly no ship until a step seats them.
    GamePilot* spare = Root::GetPilotManager()->CreatePilot("raider_ace");
    ASSERT_NE(spare, nullptr);
    GamePilot* idle = Root::GetPilotManager()->CreatePilot("Wing1");
    ASSERT_NE(idle, nullptr);
    auto* idleShip = static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
    ASSERT_NE(idleShip, nullptr);
    m_hulls.push_back(idleShip);
    // The level's resolver binds the members a read record names.
    ASSERT_NE(g_ObjectLinkResolver, nullptr);
    // Written by one step and read by the one after it, so it must outlive both and stands outside
    // the table.
    MemoryStream record(0);
    // A flight the strip does not show: the player's group is not its parent.
    ShipFlight* pirates =
        Root::GetTeamManager()->GetOrCreateTeam("Pirates")->GetOrCreateGroup(HashString())->GetOrCreateFlight(
            HashString());
    // Each step changes which pilots the flights show, or in which order; the rebuild of the next
    // tick must show what a strip made anew shows after it.
    const struct
    {
        const char* what;
        // Runs in table order on the world the earlier rows left. The first row takes the wingman
        // off his ship and the second puts him back, so moving or dropping a row can break the
        // ones after it.
        std::function<void()> change;
    } steps[] = {
        {"a wingman off his ship", [&] { wing->GetPilot()->SetShip(nullptr); }},
        {"the wingman back on it", [&] { wing->GetPilot()->SetShip(wing); }},
        {"a wingman out of the flight and back as its last member",
         [&]
         {
             // Who flies does not change here, only the order: removing and adding again moves him
             // to the end of the flight. A rebuild that compared sets of pilots and not sequences
             // would miss it.
             GamePilot* pilot = wing->GetPilot();
             Flight("Alpha")->RemovePilot(pilot);
             Flight("Alpha")->AddPilot(pilot);
         }},
        {"a ship taken over by a pilot of no flight", [&] { third->SetPilot(spare); }},
        {"the lead handed to the last member", [&] { Flight("Alpha")->SetLeader(third->GetPilot()); }},
        {"a pilot moved to the other flight",
         [&]
         {
             GamePilot* pilot = lead->GetPilot();
             Flight("Alpha")->RemovePilot(pilot);
             Flight("Beta")->AddPilot(pilot);
         }},
        {"a task given after the flight's record was written",
         [&]
         {
             // The record is written before the task changes, so it holds the earlier task, and
             // reading it in the next step has to bring that one back to the screen.
             ASSERT_TRUE(Flight("Beta")->SaveState(record));
             Flight("Beta")->FindHolderByPilot(lone->GetPilot())->SetTask(PilotHolder::kTaskDefence);
         }},
        {"the flight's record read back, which makes its members anew",
         [&]
         {
             ShipFlight* beta = Flight("Beta");
             ASSERT_TRUE(beta->LoadState(record));
             // Reading leaves the members as names; this binds them. The loop below uses each
             // member's pilot without a null check, so it has to come after.
             g_ObjectLinkResolver->ResolveAll();
             // As the members' own records would, which name their flight.
             for (auto member = beta->MembersBegin(); member != beta->MembersEnd(); ++member)
                 (*member)->GetPilot()->SetFlight(beta);
         }},
        {"the lone pilot's flight emptied", [&] { Flight("Beta")->RemovePilot(lone->GetPilot()); }},
        {"a ship destroyed", [&] { wing->Kill(); }},
        {"a flight renamed Mothership", [&] { Flight("Gamma")->SetName("Mothership"); }},
        {"that flight given its name back", [&] { Flight("Mothership")->SetName("Gamma"); }},
        // The demo's map script has an ejected pilot killed.
        {"a pilot ejected", [&] { ejecting->EjectPilot(); }},
        // As a ship's record read back in place may leave it: the ship names no pilot, yet the
        // pilot still names the ship, and it dies without telling him.
        {"a ship destroyed under a pilot it no longer names",
         [&]
         {
             forsaken->ForgetPilot(forsaken->GetPilot());
             forsaken->Kill();
         }},
        {"a ship's modules all taken off",
         [&]
         {
             // The modules are gathered first and removed afterwards, because taking them off
             // during the walk would change the arrays being walked.
             std::vector<BaseModule*> fitted;
             deleted->ForEachModule(-1, [&fitted](BaseModule& module) { fitted.push_back(&module); });
             for (BaseModule* module : fitted)
             {
                 ASSERT_TRUE(deleted->RemoveModule(module));
                 module->Kill();
             }
         }},
        // No module dies with it.
        {"that bare ship deleted alive under its pilot",
         [&]
         {
             // Taken out of the list first, so that the fixture keeps no pointer to the ship
             // deleted on the next line.
             std::erase(m_hulls, deleted);
             delete deleted;
         }},
        {"a pilot without a ship joins a flight", [&] { Flight("Delta")->AddPilot(idle); }},
        // The flight he flew for still holds him, and hears nothing of what he does from now on.
        {"that pilot taken by a flight of another side", [&] { pirates->AddPilot(idle); }},
        {"that pilot seated in a ship", [&] { idleShip->SetPilot(idle); }},
    };
    const auto rebuild = [this]
    {
        // Marks and ticks instead of calling Rebuild, which is the path a group message takes
        // through the strip.
        m_panel->MarkDirty(PilotPanel::kRebuild);
        m_panel->Tick(0.1f);
    };
    // The entries in their order: a pooled entry's panel may come back under its flight's panel
    // after its neighbours, which changes no place it is drawn at.
    const auto screen = [this]
    {
        std::string out;
        for (const auto& flightPanel : m_panel->GetFlightPanels())
        {
            const GUIVisual* panel = flightPanel->GetComponent();
            out += "flight at " + std::to_string(panel->GetLeft()) + " width " + std::to_string(panel->GetWidth()) +
                   " picture " + TextureOf(panel->GetTexture()) + "\n";
            for (const auto& entry : flightPanel->GetEntries())
                Describe(entry->GetComponent(), m_panel.get(), 1, out);
        }
        Describe(Menu(), m_panel.get(), 0, out);
        return out;
    };
    // Gives the first step entries to start from; otherwise its rebuild would make everything new
    // and have nothing to keep.
    rebuild();
    for (const auto& step : steps)
    {
        step.change();
        rebuild();
        ExpectEntriesOnTheirPanels(*m_panel, step.what);
        const std::string kept = screen();

        // Done and Init empty the strip but leave the same PilotPanel object, so the owner check
        // in Describe means the same in both texts. The strip made here is also the one the next
        // step starts from.
        m_panel->Done();
        ASSERT_EQ(m_panel->Init(), 1);
        rebuild();
        EXPECT_EQ(screen(), kept) << step.what;
    }
}

TEST_F(PilotPanelTest, ARebuildThatKeepsTheEntriesShowsWhatOneMakingThemAnewShows)
{
    ShipCarcass* lead = Fighter("Alpha", "Hero");
    ShipCarcass* wing = Fighter("Alpha", "raider_ace");
    ShipCarcass* lone = Fighter("Beta");
    Fighter("Mothership");
    const auto screen = [this]
    {
        std::string out;
        for (const auto& flightPanel : m_panel->GetFlightPanels())
            Describe(flightPanel->GetComponent(), m_panel.get(), 0, out);
        Describe(Menu(), m_panel.get(), 0, out);
        return out;
    };
    // Lists the entry objects and not their components: components are pooled and return after any
    // rebuild, so only the entries tell kept from made anew.
    const auto entries = [this]
    {
        std::vector<const PilotEntry*> made;
        for (const auto& flightPanel : m_panel->GetFlightPanels())
        {
            for (const auto& entry : flightPanel->GetEntries())
                made.push_back(entry.get());
        }
        return made;
    };
    // Held across several steps, which works because those that use it leave the wingman in Alpha;
    // a step that took him out would need a new lookup.
    PilotHolder* wingHolder = Flight("Alpha")->FindHolderByPilot(wing->GetPilot());
    ASSERT_NE(wingHolder, nullptr);
    // Lends its portrait, sign and call sign to a kept pilot (its stored values); it flies no ship.
    GamePilot* lender = Root::GetPilotManager()->CreatePilot("Hero");
    ASSERT_NE(lender, nullptr);
    // The lender must differ from the wingman in face, sign and call sign, or lending his looks
    // would change nothing that the entry could fail to show.
    ASSERT_NE(lender->GetFaceTexture(), wing->GetPilot()->GetFaceTexture());
    ASSERT_NE(lender->GetSignTexture(), wing->GetPilot()->GetSignTexture());
    ASSERT_NE(lender->GetCallsign(), wing->GetPilot()->GetCallsign());
    // The wingman's own looks in his records, read back later.
    GamePilot* wingman = wing->GetPilot();
    // Filled by the step that takes the guns off and read by the next one, which fits the same
    // modules again; the test holds them in between.
    std::vector<BaseModule*> takenGuns;
    MemoryStream fullRecord(0);
    // Both records are written before the first step runs, so they carry the wingman's own looks
    // and reading them back undoes what the lender gave him.
    ASSERT_TRUE(wingman->SaveState(fullRecord));
    MemoryStream minimalRecord(0);
    ASSERT_TRUE(wingman->MinimalSaveState(minimalRecord));
    // Each step changes what the entries show but not which pilots fly where: the rebuild of the
    // strip's next tick keeps the entries and must show what entries made anew show after it.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing changed", [] {}},
        {"a task given outside the strip", [&] { wingHolder->SetTask(PilotHolder::kTaskDefence); }},
        {"a pilot sent home", [&] { wingHolder->SetTask(PilotHolder::kTaskToBase); }},
        // His new pictures are new picture objects: they take his grey and his flight's colour too.
        {"the pilot at home with another portrait and sign", [&] { wing->GetPilot()->AssignFrom(*lender); }},
        {"a flight selected", [&] { Root::GetGameInterface()->SelectObject(lead); }},
        // The entries' pictures are recoloured by the selection's tick first, the rebuild after it.
        {"another flight selected and recoloured at a tick",
         [&]
         {
             Root::GetGameInterface()->SelectObject(lone);
             Flight("Beta")->Update(0.0f);
             m_panel->Tick(0.0f);
         }},
        {"the selected flight's colour redefined",
         [&] { g_StandartColors->SetColor("ColorGroup1", Color(0.25f, 0.5f, 0.75f, 1.0f)); }},
        {"the colour of the unselected redefined",
         [&] { g_StandartColors->SetColor("ColorGroupNoSelect", Color(0.5f, 0.25f, 0.125f, 1.0f)); }},
        {"the selection cleared and recoloured at a tick",
         [&]
         {
             Root::GetGameInterface()->ClearSelection();
             Flight("Beta")->Update(0.0f);
             m_panel->Tick(0.0f);
         }},
        {"a damaged ship and new credits",
         [&]
         {
             lone->SetHitPoints(lone->GetMaxHitPoints() / 2.0f);
             m_player->SetCredits(m_player->GetCredits() + 250);
         }},
        {"a ship's guns taken off",
         [&]
         {
             ModuleArray* guns = lone->FindArrayForClass(ClassID(17));
             ASSERT_NE(guns, nullptr);
             while (guns->GetCount() > 0)
             {
                 // Record 0 is taken each time because removal shortens the array. The module is
                 // noted before it is removed, and a failed removal ends the step, which also
                 // keeps the loop from running forever.
                 takenGuns.push_back(guns->GetRecord(0)->GetModule());
                 ASSERT_TRUE(lone->RemoveModule(takenGuns.back()));
             }
             // A ship without guns would make this step and the next one changes in name only.
             ASSERT_FALSE(takenGuns.empty());
         }},
        {"its guns fitted again",
         [&]
         {
             for (BaseModule* gun : takenGuns)
                 ASSERT_TRUE(lone->AttachModule(gun, nullptr, false));
             ASSERT_TRUE(lone->HasGuns());
         }},
        {"the special columns shown", [&] { m_panel->ShowSpecialButtons(true); }},
        {"the pilot menu open", [&] { m_panel->OpenPilotMenu(EntryOf(lone)); }},
        {"the special columns closed and the pilot back",
         [&]
         {
             m_panel->ShowSpecialButtons(false);
             wingHolder->SetTask(PilotHolder::kTaskAttack);
         }},
        {"the pilot sent home by his docking", [&] { wingHolder->SetToBase(); }},
        {"his docking cancelled", [&] { wingHolder->RestoreTask(); }},
        // What the entry shows of a pilot changes with his looks, however they are read.
        {"his own record read back",
         [&]
         {
             ASSERT_TRUE(wingman->LoadState(fullRecord));
             g_ObjectLinkResolver->ResolveAll();
         }},
        {"another pilot's description read", [&] { ASSERT_TRUE(wingman->ReadXML(lender->GetXMLElement())); }},
        // It seats him in a ship made anew from the record, which his entry then shows.
        {"his own minimal record read back", [&] { ASSERT_TRUE(wingman->MinimalLoadState(minimalRecord)); }},
        {"his values set back to their defaults", [&] { wingman->RestoreDefaults(); }},
    };
    const auto rebuild = [this]
    {
        m_panel->MarkDirty(PilotPanel::kRebuild);
        m_panel->Tick(0.1f);
    };
    rebuild();
    for (const auto& step : steps)
    {
        step.change();
        // Taken after the change and before the rebuild, so the comparison below judges what the
        // rebuild alone does to the entries.
        const std::vector<const PilotEntry*> before = entries();
        rebuild();
        // Same objects in the same order: none of these steps alters who flies where, so the
        // rebuild has to refresh the entries in place.
        ASSERT_EQ(entries(), before) << step.what << ": the entries are kept";
        ExpectEntriesOnTheirPanels(*m_panel, step.what);
        const std::string kept = screen();

        m_panel->Done();
        ASSERT_EQ(m_panel->Init(), 1);
        rebuild();
        // Makes sure the strip compared next really has new entries; otherwise the last check
        // would hold the kept strip against itself.
        ASSERT_NE(entries(), before);
        EXPECT_EQ(screen(), kept) << step.what;
    }
}
