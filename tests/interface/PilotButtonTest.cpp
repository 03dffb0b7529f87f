// A pilot's entry in the strip: the task button's picture, hint and the
// leave-hangar turn of task 4, the guns and rockets icons, and the special
// column with its stacking by kind, charges and recharge seconds, busy system
// modules, the pilots it cannot open for and the complex action's target mode.
#include "tests/interface/PilotPanelFixture.h"
#include "tests/pilots/SpecialTestClasses.h"

#include "forces/PilotHolder.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/InterfaceModeStack.h"
#include "interface/battle/SpecialButtons.h"
#include "pilots/SpecialsManager.h"
#include "ships/SystemModule.h"
#include "ships/weapons/RocketModule.h"

#include <gtest/gtest.h>

// Checks one pilot's entry in the battle strip through its real GUI controls: a test adds
// fighters, gives them specials or modules, rebuilds the strip, and then clicks buttons and reads
// back hints, captions, positions and enabled states. Pilots learn specials through an XML file
// that goes through the game's own loader, so the buttons show loaded definitions. Changes made to
// a ship or action after the rebuild mostly reach the entry at the panel's next tick, which the
// tests call with a zero step to refresh without passing time.
class PilotButtonTest : public PilotPanelTest
{
protected:
    // Looks the entry up afresh on each call, so it can be used again after a rebuild. The cast is
    // unchecked: the ship must have an entry in the strip.
    PilotButton* ButtonOf(ShipCarcass* ship) { return static_cast<PilotButton*>(EntryOf(ship)); }
    // The pilot learns the tests' boost (recharging in 5 s, two charges) and, with finesse, a
    // second simple action; with hack, the complex one.
    void Learn(ShipCarcass* ship, bool finesse, bool hack = false)
    {
        // All the test actions share these parameters and differ only in names and boost, so a
        // difference between their buttons cannot come from charges or recharge time.
        const std::string params = "<level>1</level><charges>2</charges><description>d</description>"
                                   "<icon>White</icon><auraFX>glow</auraFX><rechargeTime>5</rechargeTime>"
                                   "<upgrade_cost>30</upgrade_cost>";
        std::string xml = "<Specials><TestBoost><internal_name>boost_1</internal_name><name>Boost</name>" + params +
                          "<boost>1.5</boost></TestBoost>";
        if (finesse)
            xml += "<TestFinesse><internal_name>finesse_1</internal_name><name>Finesse</name>" + params +
                   "<boost>1</boost></TestFinesse>";
        if (hack)
            xml += "<TestHack><internal_name>hack_1</internal_name><name>Hack</name>" + params + "</TestHack>";
        xml += "</Specials>";
        SpecialsManager& specials = *Root::GetSpecialsManager();
        // The file has to be written before the manager is asked for it. The two paths name the
        // same file, once with forward slashes and once with backslashes.
        m_folder.WriteFile("DATA/GAME/test_specials.xml", xml);
        const std::unique_ptr<XML::XMLDocument> document = specials.LoadDocument("DATA\\GAME\\test_specials.xml");
        ASSERT_TRUE(specials.LoadSpecials(document.get()));
        // Adds every definition the manager holds, not just those named by the flags, so the
        // button counts in the tests rely on it holding only the specials written here. A failed
        // ASSERT leaves only this helper, and the calling test runs on.
        for (const auto& definition : specials.GetDefinitions())
            ASSERT_TRUE(ship->GetPilot()->GetSpecialActions().Add(*definition));
    }
    // Folds visibility and text into one string: a missing info text and an invisible one both
    // read "hidden", so a caller can check either state with one comparison.
    static std::string TimeInfoText(SpecialButtonBase& button)
    {
        GUIText* info = button.GetTimeInfo();
        return info != nullptr && info->IsVisible() ? info->GetCaption().c_str() : "hidden";
    }
};

TEST_F(PilotButtonTest, TheTaskButtonShowsTheTaskAndTask4TurnsItIntoLeaveHangar)
{
    // The three ships cover the tasks given at a rebuild: one alone in its flight, the first of a
    // flight of two, and the second, who attacks.
    ShipCarcass* alone = Fighter("Solo");
    ShipCarcass* lead = Fighter("Alpha");
    ShipCarcass* wing = Fighter("Alpha");
    m_panel->Rebuild();
    const struct
    {
        ShipCarcass* ship;
        int32_t task; // 0: the task the entry was built with
        const char* hint;
        bool enabled;
    } rows[] = {
        {alone, 0, "Task: Alone", true},
        {lead, 0, "Task: Leader", true},
        {wing, 0, "Task: Attack", true},
        {wing, PilotHolder::kTaskDefence, "Task: Defend", true},
        {wing, PilotHolder::kTaskToBase, "Leave the hangar", false},
        {wing, PilotHolder::kTaskAttack, "Task: Attack", true},
    };
    // The rows depend on their order, since the last four share the wingman's entry. He goes from
    // attack to defence, then to base and back to attack, so the last row proves that the hint,
    // the shade and the input are restored.
    for (const auto& row : rows)
    {
        PilotButton* entry = ButtonOf(row.ship);
        // Rows with task 0 set nothing and so check what the rebuild alone gave the entry.
        if (row.task != 0)
            entry->SetTask(row.task);
        GUIButton* assign = entry->GetAssignButton();
        EXPECT_STREQ(assign->GetHint().c_str(), row.hint);
        ASSERT_NE(assign->GetImage(), nullptr) << row.hint;
        EXPECT_TRUE(SameColor(assign->GetImage()->GetColor(), entry->GetFlightPanel()->GetColor())) << row.hint;
        if (row.task != 0)
        {
            EXPECT_EQ(entry->GetTask(), row.task) << "the holder takes the task";
        }
        // Heading to base disables the entry as a whole but not its task button, which must still
        // take the click to leave the hangar.
        EXPECT_EQ(entry->GetComponent()->IsMouseInputEnabled(), row.enabled) << row.hint;
        EXPECT_TRUE(assign->IsMouseInputEnabled()) << row.hint;
        // A disabled entry has its portrait darkened to half: the to-base row expects 0.5, 0.5,
        // 0.5 with full opacity, the others plain white.
        const float shade = row.enabled ? 1.0f : 0.5f;
        auto* portrait = static_cast<GUIVisual*>(entry->GetComponent()->FindChild("pPilotImg", true));
        ASSERT_NE(portrait->GetTexture(), nullptr) << "the pilot's face";
        EXPECT_TRUE(SameColor(portrait->GetTexture()->GetColor(), Color(shade, shade, shade, 1.0f))) << row.hint;
        // While he heads home his task button opens no menu.
        assign->Click();
        EXPECT_EQ(m_panel->GetMenuTarget() != nullptr, row.enabled) << row.hint;
        // Closes the menu this row may have opened. If it stayed open after the defence row, the
        // to-base row would find a menu target it did not cause.
        m_panel->ClosePilotMenu();
    }
}

TEST_F(PilotButtonTest, TheIconsShowGunsAndRocketsAndFollowTheShipsModules)
{
    ShipCarcass* ship = Fighter("Alpha");
    m_panel->Rebuild();
    GUIVisual* guns = static_cast<GUIVisual*>(EntryOf(ship)->GetComponent()->FindChild("pStatGuns", true));
    GUIVisual* rockets = static_cast<GUIVisual*>(EntryOf(ship)->GetComponent()->FindChild("pStatRockets", true));
    EXPECT_TRUE(guns->IsVisible());
    EXPECT_EQ(guns->GetLeft(), 1);
    EXPECT_FALSE(rockets->IsVisible()) << "the demo's fighter carries no launcher";
    // Taking the guns off tells the flight, and the strip's next tick hides the icon.
    ModuleArray* gunArray = ship->FindArrayForClass(ClassID(17));
    ASSERT_NE(gunArray, nullptr);
    // Always takes the first record, as the array shrinks with each removal. The ASSERT also keeps
    // the loop from running forever when a module refuses to come off.
    while (gunArray->GetCount() > 0)
        ASSERT_TRUE(ship->RemoveModule(gunArray->GetRecord(0)->GetModule()));
    // The icon follows at the tick and needs no second rebuild.
    m_panel->Tick(0.0f);
    EXPECT_FALSE(guns->IsVisible());
}

TEST_F(PilotButtonTest, TheColumnStacksTheSystemsAboveTheActionsFiveApart)
{
    ShipCarcass* ship = Fighter("Alpha");
    Learn(ship, true);
    Refit(ship, "engine_booster");
    m_panel->Rebuild();
    PilotButton* entry = ButtonOf(ship);
    EXPECT_TRUE(m_panel->ShowSpecialButtons(true));
    // The strip's own button must show the same state as the column, although the column was
    // opened by a call and not by a click.
    EXPECT_TRUE(static_cast<GUIButton*>(m_root->FindChild("btShowSpecial", true))->IsChecked());
    ASSERT_TRUE(entry->GetSpecialPanel()->IsVisible());
    EXPECT_TRUE(entry->GetSpecialButton()->IsChecked());
    const auto& buttons = entry->GetSpecialButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // From the bottom: the first action, the second, a gap, the system module.
    const struct
    {
        int32_t kind;
        // Measured down from the panel's top, so the lowest button has the largest value. Buttons
        // of one kind are 30 apart, 65 to 35, and a change of kind adds 5, 35 to 0.
        int32_t top;
    } expected[] = {{SpecialButtonBase::kSpecial, 65}, {SpecialButtonBase::kSpecial, 35}, {SpecialButtonBase::kSystem, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buttons[i]->GetKind(), expected[i].kind) << i;
        EXPECT_EQ(buttons[i]->GetComponent()->GetTop(), expected[i].top) << i;
    }
    // The pilot's actions come in the order of their types.
    EXPECT_STREQ(buttons[0]->GetComponent()->GetHint().c_str(), "finesse_1");
    // Three rows of 30 and one gap of 5 make 95. With its top at -97 the panel ends at -2, so a
    // taller column has to grow upwards.
    EXPECT_EQ(entry->GetSpecialPanel()->GetHeight(), 95);
    EXPECT_EQ(entry->GetSpecialPanel()->GetTop(), -97);
    EXPECT_EQ(entry->GetSpecialPanel()->GetLeft(), entry->GetSpecialButton()->GetLeft());
    // Hiding keeps the buttons; a rebuild of the column reuses their pooled GUI buttons.
    GUIButton* first = buttons[0]->GetComponent();
    m_panel->ShowSpecialButtons(false);
    EXPECT_FALSE(entry->GetSpecialPanel()->IsVisible());
    EXPECT_FALSE(entry->GetSpecialButton()->IsChecked());
    EXPECT_EQ(entry->GetSpecialButtons().size(), 3u);
    entry->RebuildSpecial();
    EXPECT_EQ(entry->GetSpecialButtons()[0]->GetComponent(), first);
    // Three children, not six: the rebuild took the old buttons off the panel before it put them
    // back.
    EXPECT_EQ(entry->GetSpecialPanel()->GetChildCount(), 3);
}

// The strip on the demo's battle screen at its size.
class PilotButtonDemoScreenTest : public PilotButtonTest
{
protected:
    // Replaces the base set-up instead of adding to it, so the strip is started once, on this
    // screen file and at 800 by 600.
    void SetUp() override { StartStrip(800, 600, "DATA\\GUI\\GameWindow2.scr"); }
};

TEST_F(PilotButtonDemoScreenTest, AnOpenColumnLeavesTheScreenLogClear)
{
    // More than any pilot of the demo opens: two actions and a system module.
    ShipCarcass* ship = Fighter("Alpha");
    // Gives two actions, which with the booster below make the tallest column of these tests,
    // three buttons in two kinds.
    Learn(ship, true);
    Refit(ship, "engine_booster");
    m_panel->Rebuild();
    ASSERT_TRUE(m_panel->ShowSpecialButtons(true));
    // The dynamic cast gives null both when the control is missing and when it is of another type,
    // so the next check covers both.
    auto* log = dynamic_cast<GUIVisual*>(m_root->FindChild("logMainInfo", true));
    ASSERT_NE(log, nullptr);
    // Positions on the screen are compared because the buttons and the log hang under different
    // parents, and their own left and top values would not share an origin.
    const IntPoint logAt = log->GetScreenPosition();
    const auto& buttons = ButtonOf(ship)->GetSpecialButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& button : buttons)
    {
        GUIButton& face = *button->GetComponent();
        const IntPoint at = face.GetScreenPosition();
        // Two rectangles are apart when one lies wholly to the right, left, below or above the
        // other. Touching edges count as apart: a button at 70 with height 30 clears a log that
        // starts at 100.
        const bool apart = at.x >= logAt.x + log->GetWidth() || at.x + face.GetWidth() <= logAt.x ||
                           at.y >= logAt.y + log->GetHeight() || at.y + face.GetHeight() <= logAt.y;
        EXPECT_TRUE(apart) << "a button at " << at.x << ", " << at.y << ", the log from " << logAt.y << " to "
                           << logAt.y + log->GetHeight();
    }
}

TEST_F(PilotButtonTest, TheColumnStaysClosedForAPilotOffHisShipOrWithoutAnything)
{
    ShipCarcass* bare = Fighter("Alpha");
    ShipCarcass* docked = Fighter("Beta");
    // The docked pilot does have an action, so his column can stay closed only because of where he
    // is, not because it would be empty.
    Learn(docked, false);
    m_panel->Rebuild();
    // The demo fighter's modules have nothing to switch.
    EXPECT_FALSE(ButtonOf(bare)->ShowSpecial());
    EXPECT_FALSE(ButtonOf(bare)->GetSpecialPanel()->IsVisible());
    EXPECT_FALSE(ButtonOf(bare)->GetSpecialButton()->IsChecked());
    docked->GetPilot()->SetLocationState(GamePilot::kLocationInBase);
    // Clicks instead of calling ShowSpecial, to check that a refused click also leaves the button
    // released.
    ButtonOf(docked)->GetSpecialButton()->Click();
    EXPECT_FALSE(ButtonOf(docked)->GetSpecialPanel()->IsVisible());
    EXPECT_FALSE(ButtonOf(docked)->GetSpecialButton()->IsChecked());
    auto* showSpecial = static_cast<GUIButton*>(m_root->FindChild("btShowSpecial", true));
    EXPECT_TRUE(m_panel->ShowSpecialButtons(true)) << "the checker found the button";
    EXPECT_FALSE(showSpecial->IsChecked()) << "no column opened";
    docked->GetPilot()->SetLocationState(GamePilot::kLocationInSpace);
    m_panel->ShowSpecialButtons(true);
    // One open column is enough for the strip's button to stay checked; the bare fighter still has
    // nothing to show.
    EXPECT_TRUE(showSpecial->IsChecked());
    // With every column shown, an entry's "btSpecial" closes them all.
    ButtonOf(docked)->GetSpecialButton()->Click();
    // Closing from a single entry also ends the strip's show-all state, not just that entry's
    // column.
    EXPECT_FALSE(m_panel->IsShowingSpecial());
    EXPECT_FALSE(ButtonOf(docked)->GetSpecialPanel()->IsVisible());
}

TEST_F(PilotButtonTest, AColumnItsOwnButtonOpenedClosesAtARebuildAsInAnEntryMadeAnew)
{
    ShipCarcass* ship = Fighter("Alpha");
    Learn(ship, false);
    m_panel->Rebuild();
    PilotButton* entry = ButtonOf(ship);
    // Opened from the entry alone, so the strip itself is not in its show-all state when it
    // rebuilds.
    entry->GetSpecialButton()->Click();
    ASSERT_TRUE(entry->GetSpecialPanel()->IsVisible());
    ASSERT_TRUE(entry->GetSpecialButton()->IsChecked());
    m_panel->Rebuild();
    ASSERT_EQ(ButtonOf(ship), entry) << "the entry is kept";
    // The strip shows no columns: closed, and its button released.
    EXPECT_FALSE(entry->GetSpecialPanel()->IsVisible());
    EXPECT_FALSE(entry->GetSpecialButton()->IsChecked());
    // Unlike hiding, which keeps the buttons, this rebuild empties the column, and the next click
    // has to fill it again.
    EXPECT_TRUE(entry->GetSpecialButtons().empty());
    entry->GetSpecialButton()->Click();
    EXPECT_TRUE(entry->GetSpecialPanel()->IsVisible());
    EXPECT_TRUE(entry->GetSpecialButton()->IsChecked());
    EXPECT_EQ(entry->GetSpecialButtons().size(), 1u);
}

TEST_F(PilotButtonTest, ARechargingActionShowsItsWholeSecondsAboveItsCharges)
{
    ShipCarcass* ship = Fighter("Alpha");
    Learn(ship, false);
    m_panel->Rebuild();
    PilotButton* entry = ButtonOf(ship);
    ASSERT_TRUE(entry->ShowSpecial());
    SpecialButtonBase& button = *entry->GetSpecialButtons()[0];
    GUIText* caption = button.GetComponent()->GetCaption();
    EXPECT_STREQ(caption->GetCaption().c_str(), "2");
    // The offset of the charges text: 10 when it stands alone, 17 while the seconds are shown
    // above it.
    EXPECT_EQ(caption->GetTextDY(), 10);
    EXPECT_EQ(TimeInfoText(button), "hidden");
    EXPECT_TRUE(button.GetComponent()->IsMouseInputEnabled());
    // Using the action spends one of its two charges and starts the recharge of 5 s.
    button.GetComponent()->Click();
    BaseSpecialAction* boost = ship->GetPilot()->GetSpecialActions().FindByType(kActionBoost);
    ASSERT_EQ(boost->GetCharges(), 1);
    const struct
    {
        float step;
        const char* seconds;
        int32_t dy;
    } rows[] = {{2.3f, "2", 17}, {1.8f, "hidden", 10}};
    for (const auto& row : rows)
    {
        // Only the action's own clock is moved; the zero tick that follows makes the button read
        // it.
        boost->Update(row.step);
        m_panel->Tick(0.0f);
        EXPECT_EQ(TimeInfoText(button), row.seconds);
        EXPECT_EQ(caption->GetTextDY(), row.dy);
        EXPECT_STREQ(caption->GetCaption().c_str(), "1");
        // Holds in the second row too: hidden seconds do not mean the action is ready. The last
        // step, of 1 s, uses up the remaining 0.9.
        EXPECT_FALSE(button.GetComponent()->IsMouseInputEnabled()) << "recharging";
    }
    boost->Update(1.0f);
    m_panel->Tick(0.0f);
    EXPECT_TRUE(button.GetComponent()->IsMouseInputEnabled());
}

TEST_F(PilotButtonTest, ABusySystemModuleWaitsAndLeavesTheColumnWhenSpent)
{
    ShipCarcass* ship = Fighter("Alpha");
    auto* booster = Refit(ship, "engine_booster");
    m_panel->Rebuild();
    PilotButton* entry = ButtonOf(ship);
    ASSERT_TRUE(entry->ShowSpecial());
    ASSERT_EQ(entry->GetSpecialButtons().size(), 1u);
    SpecialButtonBase& button = *entry->GetSpecialButtons()[0];
    EXPECT_EQ(TimeInfoText(button), "hidden");
    button.GetComponent()->Click();
    ASSERT_NE(booster->GetLimitedUse()->IsActivated(), 0);
    // No tick lies between the click and these checks, so the click itself has to refresh the
    // button.
    EXPECT_FALSE(button.GetComponent()->IsMouseInputEnabled());
    // The expected text comes from the module's remaining time, cut to whole seconds, so the test
    // does not depend on how long the booster runs.
    EXPECT_EQ(TimeInfoText(button), std::to_string(static_cast<int>(booster->GetLimitedUse()->GetRemainingTime())));
    // Spent, the module leaves the ship and dies; the column drops its button at the next tick.
    for (int i = 0; i < 200 && !booster->IsDead(); ++i)
        Tick();
    // The loop above stops after 200 ticks at the latest, so a booster that never dies fails here
    // instead of hanging the test.
    ASSERT_TRUE(booster->IsDead());
    m_panel->Tick(0.0f);
    EXPECT_TRUE(entry->GetSpecialButtons().empty() || EntryOf(ship) != entry);
}

TEST_F(PilotButtonTest, AComplexActionWaitsForItsTargetInTheSpecialMode)
{
    ShipCarcass* ship = Fighter("Alpha");
    // Without finesse and with hack the pilot has two actions, the boost and the complex one.
    Learn(ship, false, true);
    m_panel->Rebuild();
    PilotButton* entry = ButtonOf(ship);
    ASSERT_TRUE(entry->ShowSpecial());
    ASSERT_EQ(entry->GetSpecialButtons().size(), 2u);
    // The hack's type sorts after the boost's.
    entry->GetSpecialButtons()[1]->GetComponent()->Click();
    EXPECT_EQ(Root::GetGameInterface()->GetModes().GetTopKind(), 25);
    // No target is ever given, so the waiting mode is taken off the stack before the test ends.
    Root::GetGameInterface()->GetModes().Clear();
}

TEST_F(PilotButtonTest, ADragCarriesThePortraitAndARightClickAsksForTheLevelUpScreen)
{
    ShipCarcass* ship = Fighter("Alpha");
    m_panel->Rebuild();
    GUIVisual* panel = EntryOf(ship)->GetComponent();
    GUIDragInfo info;
    ASSERT_TRUE(panel->BeginDrag(IntPoint{10, 10}, &info));
    ASSERT_NE(info.picture, nullptr);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 64);
    // The hot spot is half of 64, the picture's middle, even though the drag began at 10, 10.
    EXPECT_EQ(info.hotSpotX, 32);
    EXPECT_EQ(info.hotSpotY, 32);
    // The level-up screen has no class yet, so it never opens.
    panel->RightClick();
    // With no screen to open, the log line is the only sign that the right click was handled.
    EXPECT_NE(Entries().find("Pilot::OnRClick: activeWindow is not GW_LEVELUP2!\n"), std::string::npos);
}

TEST_F(PilotButtonTest, ALauncherTopsTheColumnShowsItsRocketsAndSwitchesLaunching)
{
    ShipCarcass* ship = Fighter("Alpha");
    Refit(ship, "engine_booster");
    auto* launcher = static_cast<RocketModule*>(Root::GetModuleManager()->CreateModule("missile_pod_a"));
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(ship->AttachModule(launcher, nullptr, false));
    m_panel->Rebuild();
    auto* rockets = static_cast<GUIVisual*>(EntryOf(ship)->GetComponent()->FindChild("pStatRockets", true));
    EXPECT_TRUE(rockets->IsVisible());
    PilotButton* entry = ButtonOf(ship);
    ASSERT_TRUE(entry->ShowSpecial());
    const auto& buttons = entry->GetSpecialButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->GetKind(), SpecialButtonBase::kSystem);
    EXPECT_EQ(buttons[1]->GetKind(), SpecialButtonBase::kRocket);
    EXPECT_EQ(buttons[1]->GetComponent()->GetTop(), 0);
    // The launcher was fitted last yet sits on top at 0, and the booster follows at 35: one row of
    // 30 and the gap of 5 between kinds.
    EXPECT_EQ(buttons[0]->GetComponent()->GetTop(), 35);

    GUIButton* button = buttons[1]->GetComponent();
    auto* info = static_cast<GUIText*>(button->FindChild("pRocketEnabledInfo", true));
    ASSERT_NE(info, nullptr);
    const struct
    {
        bool enabled;
        const char* shown;
    } rows[] = {{true, "On"}, {false, "Off"}, {true, "On"}};
    for (const auto& row : rows)
    {
        // Each row checks first and clicks afterwards, so a row sees the effect of the click
        // before it. The rocket count stays at 4 whether launching is on or off.
        EXPECT_EQ(launcher->IsLaunchEnabled(), row.enabled);
        EXPECT_EQ(button->IsChecked(), row.enabled);
        EXPECT_STREQ(info->GetCaption().c_str(), row.shown);
        EXPECT_STREQ(button->GetCaption()->GetCaption().c_str(), "4");
        // The third click leaves launching off, which is why it has to be enabled again before the
        // shot below.
        button->Click();
    }
    // The last rocket away, the launcher tells the flight that the ship's modules changed: the strip
    // hides the rockets icon, and the empty launcher leaves the column.
    launcher->EnableLaunch();
    // With a single rocket left, one launch empties the launcher.
    launcher->SetRocketCount(1);
    BaseCarcass* target = Root::GetModuleManager()->CreateCarcass("asteroid_a");
    ASSERT_NE(target, nullptr);
    // Places the target 300 straight ahead, along the ship's own forward axis.
    target->SetPosition(ship->GetPosition() + ship->GetOrientation().GetAxisZ() * 300.0f, true);
    launcher->SetTarget(target, WeaponModule::kMissileAttack, 0);
    // Updates only the launcher, for at most 200 steps of 0.05 s, which is 10 s, and stops as soon
    // as the rocket is gone.
    for (int i = 0; i < 200 && launcher->GetRocketCount() > 0; ++i)
        launcher->Update(0.05f);
    EXPECT_EQ(launcher->GetRocketCount(), 0);
    m_panel->Tick(0.0f);
    EXPECT_FALSE(rockets->IsVisible());
    // The button that remains is the booster's.
    EXPECT_EQ(entry->GetSpecialButtons().size(), 1u);
    launcher->ClearTarget();
}
