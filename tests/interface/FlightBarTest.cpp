// The battle screen's flight bar over the picking world: a screen of nothing but
// the bar's list panel, the player's group seeing pirates (war), traders
// (neutral) and allies (friends) through its radar. Entries follow the group's
// contact refreshes; their layout, order, ship frames, clicks and the camera's
// peek; the pool of panels the bar reuses.
#include "tests/interface/OrderModesFixture.h"

#include "gui/GUIPanel.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/battle/FlightBar.h"
#include "tests/interface/BattleScreenHost.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;

constexpr const char* kBarScreen = R"([FlightBarScreen]
Left=0
Top=0
Width=160
Height=120
Child=1
Object1=pFlightBarListPanel

[pFlightBarListPanel]
Class=GUIPanel
Left=0
Top=0
Width=160
Height=120
)";

class FlightBarTest : public OrderModesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OrderModesTest::SetUp());
        m_gui = Root::GetGUIApplication();
        ASSERT_TRUE(GUIInit(m_world.get()));
        ASSERT_EQ(m_gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\common.def"), 1);
        m_folder.WriteFile("FlightBarScreen.scr", kBarScreen);
        ASSERT_TRUE(m_gui->LoadWindow("FlightBarScreen.scr", nullptr, "FlightBarScreen", "FlightBarScreen"));
        m_root = m_gui->FindWindow("FlightBarScreen");
        ASSERT_NE(m_root, nullptr);
        m_gui->ShowWindow(m_root);
        m_gui->SetFocus(m_root);
        m_host = std::make_unique<BattleScreenHost>(m_root);
        m_bar = std::make_unique<FlightBar>(m_host.get());
        ASSERT_EQ(m_bar->Init(), 1);
        m_allies = NewTeam("Allies")->GetOrCreateGroup(HashString("AllyGroup"));
        const int32_t friends = kRelationFriend;
        Root::GetDiplomacyManager()->SetTeamRelation(GetPlayerTeamName(), HashString("Allies"), &friends, true);
    }
    void TearDown() override
    {
        m_bar.reset();
        m_host.reset();
        OrderModesTest::TearDown();
    }

    // A flight of that many fighters in the group, seen by the player (through its radar: they are
    // behind the camera, out of the pictures).
    ShipFlight* Contact(ShipGroup* group, int ships)
    {
        ShipFlight* flight = nullptr;
        for (int i = 0; i < ships; ++i)
        {
            ShipCarcass* ship = Fighter(Vector3(static_cast<float>(i) * 30.0f, 0.0f, -300.0f), group);
            if (flight == nullptr)
                flight = ship->GetFlight();
            else
                flight->AddShip(ship);
        }
        return flight;
    }
    static std::vector<ShipCarcass*> ShipsOf(ShipFlight* flight)
    {
        IndexedList<ShipCarcass> list;
        flight->CollectShips(list);
        std::vector<ShipCarcass*> ships;
        for (auto it = list.Begin(); it != list.End(); ++it)
            ships.push_back(*it);
        return ships;
    }
    // The group's AI control refreshes its contact list (the period passes) and tells the group;
    // then one tick of the bar.
    void ContactRefresh()
    {
        m_ownGroup->GetVisibleList();
        m_ownGroup->GetAIControl()->Update(1000.0f);
        m_bar->Tick(kTick);
    }
    // The flights of the entries, top to bottom.
    std::vector<ShipFlight*> Listed() const
    {
        std::vector<ShipFlight*> flights;
        for (int32_t i = 0; i < m_bar->GetEntryCount(); ++i)
            flights.push_back(m_bar->GetEntry(i)->GetFlight());
        return flights;
    }
    FlightBarFlight* EntryOf(ShipFlight* flight) const
    {
        for (int32_t i = 0; i < m_bar->GetEntryCount(); ++i)
        {
            if (m_bar->GetEntry(i)->GetFlight() == flight)
                return m_bar->GetEntry(i);
        }
        return nullptr;
    }
    static std::string CountShown(const FlightBarFlight& entry)
    {
        return entry.GetPanel()->GetCaption()->GetCaption().c_str();
    }
    // The picture of the named component under the component; null without either.
    static GUITextureRect* PictureOf(GUIComponent* component, const char* name)
    {
        auto* visual = dynamic_cast<GUIVisual*>(component->FindChild(name, true));
        return visual != nullptr ? visual->GetTexture() : nullptr;
    }
    static std::vector<int32_t> FrameLefts(const FlightBarFlight& entry)
    {
        std::vector<int32_t> lefts;
        for (int32_t i = 0; i < entry.GetShipCount(); ++i)
            lefts.push_back(entry.GetShip(i)->GetFrame()->GetLeft());
        return lefts;
    }
    // A callback of the entry's panel, called as the GUI calls it.
    void Fire(GUIVisualCallback GUIVisualCallbacks::*callback, FlightBarFlight& entry)
    {
        GUIPanel* panel = entry.GetPanel();
        (panel->GetCallbacks().*callback)(panel->GetOwner(), panel);
    }
    bool Peeking() { return m_face->GetCameraModes().IsPeeking(); }

    GUIApplication* m_gui = nullptr;
    GUIWindow* m_root = nullptr;
    std::unique_ptr<BattleScreenHost> m_host;
    std::unique_ptr<FlightBar> m_bar;
    ShipGroup* m_allies = nullptr;
};

TEST_F(FlightBarTest, ListsTheOtherTeamsFlightsAfterAContactRefreshFriendsThenEnemiesThenNeutrals)
{
    ShipFlight* traders = Contact(m_neutrals, 1);
    ShipFlight* pirates = Contact(m_enemies, 2);
    ShipFlight* allies = Contact(m_allies, 1);
    ShipFlight* morePirates = Contact(m_enemies, 1);
    // The player's own flight is seen too, and never listed.
    m_seen.push_back(OwnShip(Vector3(0.0f, 0.0f, 100.0f)));

    // Nothing before the group's contact refresh.
    m_bar->Tick(kTick);
    EXPECT_EQ(m_bar->GetEntryCount(), 0);

    ContactRefresh();
    EXPECT_EQ(Listed(), (std::vector<ShipFlight*>{allies, pirates, morePirates, traders}));
    EXPECT_EQ(m_bar->GetDirty(), 0u);
    // Stacked from the top, each panel under the one before.
    int32_t top = 0;
    for (int32_t i = 0; i < m_bar->GetEntryCount(); ++i)
    {
        const GUIPanel* panel = m_bar->GetEntry(i)->GetPanel();
        EXPECT_EQ(panel->GetTop(), top) << i;
        EXPECT_TRUE(panel->IsVisible());
        top += panel->GetHeight();
    }
    // Each entry shows its ship count, its ships' pictures and the leader's portrait, tinted by
    // the relation.
    const FlightBarFlight& pirateEntry = *EntryOf(pirates);
    EXPECT_EQ(CountShown(pirateEntry), "2");
    ASSERT_EQ(pirateEntry.GetShipCount(), 2);
    EXPECT_NE(PictureOf(pirateEntry.GetShip(0)->GetFrame(), "pFlightBarShipImage"), nullptr);
    EXPECT_NE(PictureOf(pirateEntry.GetPanel(), "pFlightBarImage"), nullptr);
    EXPECT_EQ(pirateEntry.GetPanel()->GetTexture()->GetColor().ToARGB(), pirates->GetRelationColor().ToARGB());
    EXPECT_NE(pirates->GetRelationColor().ToARGB(), allies->GetRelationColor().ToARGB());
}

TEST_F(FlightBarTest, EntriesOfEqualRelationKeepTheirOrderAcrossRelationChanges)
{
    ShipFlight* first = Contact(m_enemies, 1);
    ShipFlight* traders = Contact(m_neutrals, 1);
    ShipFlight* second = Contact(m_enemies, 1);
    OwnShip(Vector3::kZero);
    ContactRefresh();
    ASSERT_EQ(Listed(), (std::vector<ShipFlight*>{first, second, traders}));

    // The traders become friends: the player's group hears of the change and re-sorts at its next
    // tick, the pirates keeping their order.
    const int32_t friends = kRelationFriend;
    Root::GetDiplomacyManager()->SetRelation(HashString("TraderGroup"), GetPlayerGroupName(), &friends, true);
    m_ownGroup->UpdatePlayerRelation();
    EXPECT_EQ(m_bar->GetDirty(), FlightBar::kResort);
    m_bar->Tick(kTick);
    EXPECT_EQ(Listed(), (std::vector<ShipFlight*>{traders, first, second}));
    EXPECT_EQ(EntryOf(traders)->GetPanel()->GetTexture()->GetColor().ToARGB(), traders->GetRelationColor().ToARGB());
    EXPECT_EQ(m_bar->GetDirty(), 0u);
}

TEST_F(FlightBarTest, WidthAndOffsetFollowTheStateAndTheShipCount)
{
    ShipFlight* four = Contact(m_enemies, 4);
    ContactRefresh();
    FlightBarFlight& entry = *EntryOf(four);
    EXPECT_EQ(FrameLefts(entry), (std::vector<int32_t>{25, 60, 95, 130}));
    const struct
    {
        int32_t state;
        int32_t left;
    } rows[] = {
        {FlightBarFlight::kCollapsed, 140},
        {FlightBarFlight::kHalfOpen, 105},
        {FlightBarFlight::kExpanded, 0},
    };
    for (const auto& row : rows)
    {
        entry.SetState(row.state);
        entry.LayOut();
        EXPECT_EQ(entry.GetPanel()->GetWidth(), 165) << row.state;
        EXPECT_EQ(entry.GetPanel()->GetLeft(), row.left) << row.state;
    }
    // New entries come collapsed; the keys open and close them all.
    EXPECT_EQ(EntryOf(four)->GetState(), FlightBarFlight::kExpanded);
    ShipFlight* one = Contact(m_neutrals, 1);
    ContactRefresh();
    EXPECT_EQ(EntryOf(one)->GetState(), FlightBarFlight::kCollapsed);
    EXPECT_EQ(EntryOf(one)->GetPanel()->GetLeft(), 35);
    m_bar->SetAllExpanded(true);
    EXPECT_EQ(EntryOf(one)->GetPanel()->GetLeft(), 0);
    m_bar->SetAllExpanded(false);
    EXPECT_EQ(EntryOf(one)->GetPanel()->GetLeft(), 35);
    EXPECT_EQ(EntryOf(four)->GetPanel()->GetLeft(), 140);
}

TEST_F(FlightBarTest, OnTheDemosBattleScreenAnEntryShowsJustItsOpenPartAtTheScreensEdge)
{
    // Nothing clips the list panel's children: the screen's right edge must be the panel's, or a
    // closed entry shows the start of its first ship frame, cut off by the edge.
    ASSERT_TRUE(m_gui->LoadWindow("DATA\\GUI\\GameWindow2.scr", nullptr, "GameWindow2", ""));
    GUIWindow* screen = m_gui->FindWindow("GameWindow2");
    ASSERT_NE(screen, nullptr);
    BattleScreenHost host(screen);
    FlightBar bar(&host);
    ASSERT_EQ(bar.Init(), 1);
    ShipFlight* raiders = Contact(m_enemies, 3);
    ContactRefresh();
    bar.Tick(kTick);
    ASSERT_EQ(bar.GetEntryCount(), 1);
    FlightBarFlight& entry = *bar.GetEntry(0);
    ASSERT_EQ(entry.GetFlight(), raiders);
    const struct
    {
        int32_t state;
        int32_t open;
    } rows[] = {
        {FlightBarFlight::kCollapsed, 25},
        {FlightBarFlight::kHalfOpen, 60},
        {FlightBarFlight::kExpanded, 130},
    };
    for (const auto& row : rows)
    {
        entry.SetState(row.state);
        entry.LayOut();
        GUIPanel& panel = *entry.GetPanel();
        const int32_t left = panel.GetScreenPosition().x;
        EXPECT_EQ(std::min(left + panel.GetWidth(), screen->GetWidth()) - left, row.open) << row.state;
    }
}

TEST_F(FlightBarTest, LostShipsCloseTheGapAndTheLastOneTakesTheEntryAtTheNextTick)
{
    ShipFlight* three = Contact(m_enemies, 3);
    ShipFlight* lone = Contact(m_enemies, 1);
    ContactRefresh();
    ASSERT_EQ(Listed(), (std::vector<ShipFlight*>{three, lone}));

    const std::vector<ShipCarcass*> ships = ShipsOf(three);
    ships[1]->Kill();
    Tick();
    m_bar->Tick(kTick);
    const FlightBarFlight& entry = *EntryOf(three);
    EXPECT_EQ(CountShown(entry), "2");
    EXPECT_EQ(FrameLefts(entry), (std::vector<int32_t>{25, 60}));
    EXPECT_EQ(entry.GetPanel()->GetWidth(), 95);

    // The first entry goes with its last ship; the other moves up.
    ships[0]->Kill();
    ships[2]->Kill();
    Tick();
    m_bar->Tick(kTick);
    EXPECT_EQ(Listed(), (std::vector<ShipFlight*>{lone}));
    EXPECT_EQ(EntryOf(lone)->GetPanel()->GetTop(), 0);
}

// What a click did: the orders the player's selected ship was handed, the camera's targets and
// the entry's state.
class FlightBarClickTest : public FlightBarTest
{
protected:
    std::string Outcome(const RecordingShip& own, const FlightBarFlight& entry, int32_t stateBefore,
                        ShipFlight* target)
    {
        const std::vector<ShipCarcass*> ships = ShipsOf(target);
        const auto name = [&ships](GameObject* object)
        {
            for (size_t i = 0; i < ships.size(); ++i)
            {
                if (ships[i] == object)
                    return "ship" + std::to_string(i);
            }
            return std::string("other");
        };
        std::string outcome;
        for (CommandAttack* attack : own.Received<CommandAttack>())
            outcome += "attack " + name(attack->GetTarget()) + "; ";
        for (CommandEscort* escort : own.Received<CommandEscort>())
            outcome += "escort " + name(escort->GetTarget()) + "; ";
        CameraModeController& cameras = m_face->GetCameraModes();
        if (cameras.GetTargetCount() > 0)
        {
            outcome += "focus";
            for (ShipCarcass* ship : ships)
                outcome += cameras.HasTarget(ship) ? " " + name(ship) : "";
            outcome += "; ";
        }
        if (entry.GetState() != stateBefore)
            outcome += "state " + std::to_string(entry.GetState()) + "; ";
        return outcome.empty() ? "nothing" : outcome;
    }
};

TEST_F(FlightBarClickTest, EachClickGivesItsCall)
{
    RecordingShip* own = OwnShip(Vector3(0.0f, 0.0f, 50.0f));
    ShipFlight* pirates = Contact(m_enemies, 2);
    ShipFlight* traders = Contact(m_neutrals, 2);
    ShipFlight* allies = Contact(m_allies, 2);
    ContactRefresh();
    ASSERT_EQ(m_bar->GetEntryCount(), 3);

    constexpr SDL_Scancode kNoKey = SDL_SCANCODE_UNKNOWN;
    const struct
    {
        const char* what;
        SDL_Scancode key;
        bool selected;
        GUIVisualCallback GUIVisualCallbacks::*callback;
        ShipFlight* target;
        const char* outcome;
    } rows[] = {
        {"Alt: the camera views the flight", SDL_SCANCODE_LALT, true, &GUIVisualCallbacks::click, pirates,
         "focus ship0 ship1; "},
        {"right Alt too", SDL_SCANCODE_RALT, false, &GUIVisualCallbacks::click, traders, "focus ship0 ship1; "},
        {"Ctrl with a selection: attack every ship", SDL_SCANCODE_LCTRL, true, &GUIVisualCallbacks::click,
         pirates, "attack ship0; attack ship1; "},
        {"Ctrl without a selection: nothing", SDL_SCANCODE_RCTRL, false, &GUIVisualCallbacks::click, pirates,
         "nothing"},
        {"plain click: open", kNoKey, true, &GUIVisualCallbacks::click, allies, "state 1; "},
        {"right Ctrl: attack every ship, even of neutrals", SDL_SCANCODE_LCTRL, true,
         &GUIVisualCallbacks::rightClick, traders, "attack ship0; attack ship1; "},
        {"right click at war: attack the leader", kNoKey, true, &GUIVisualCallbacks::rightClick, pirates,
         "attack ship0; "},
        {"right click at a neutral: escort the leader", kNoKey, true, &GUIVisualCallbacks::rightClick, traders,
         "escort ship0; "},
        {"right click at a friend: escort the leader", kNoKey, true, &GUIVisualCallbacks::rightClick, allies,
         "escort ship0; "},
    };
    for (const auto& row : rows)
    {
        m_face->ClearSelection();
        if (row.selected)
            Select(own);
        m_face->GetCameraModes().ClearTargets();
        own->received.clear();
        if (row.key != kNoKey)
            Key(row.key, true);
        FlightBarFlight& entry = *EntryOf(row.target);
        const int32_t before = entry.GetState();
        Fire(row.callback, entry);
        if (row.key != kNoKey)
            Key(row.key, false);
        EXPECT_EQ(Outcome(*own, entry, before, row.target), row.outcome) << row.what;
    }

    // A plain click closes an open entry and opens a half-open one.
    FlightBarFlight& entry = *EntryOf(allies);
    Fire(&GUIVisualCallbacks::click, entry);
    EXPECT_EQ(entry.GetState(), FlightBarFlight::kCollapsed);
    entry.SetState(FlightBarFlight::kHalfOpen);
    Fire(&GUIVisualCallbacks::click, entry);
    EXPECT_EQ(entry.GetState(), FlightBarFlight::kExpanded);
    EXPECT_EQ(entry.GetPanel()->GetLeft(), 0);
}

class FlightBarPeekTest : public FlightBarTest
{
protected:
    // The GUI takes the mouse only while the cursor is shown.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FlightBarTest::SetUp());
        Root::GetMouseControl()->GetCursor()->Show();
    }
    // The bar's ticks over that time, a quarter of a second each.
    void Rest(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.25f)
            m_bar->Tick(0.25f);
    }
    // The GUI's mouse at the screen point.
    void MouseAt(float x, float y)
    {
        MouseState& mouse = Mouse();
        mouse.x = x;
        mouse.y = y;
        for (int32_t& button : mouse.buttons)
            button = kKeyUp;
        m_gui->Update(0.0f, -1.0f);
        m_gui->ProcessMouse();
    }
};

TEST_F(FlightBarPeekTest, RestingOnAnEntryForASecondPeeksUntilTheMouseLeaves)
{
    ShipFlight* pirates = Contact(m_enemies, 2);
    ShipFlight* traders = Contact(m_neutrals, 1);
    ContactRefresh();
    FlightBarFlight* pirateEntry = EntryOf(pirates);
    FlightBarFlight* traderEntry = EntryOf(traders);
    // The closed entries show their tabs at the screen's right edge: the pirates' from y 0 to 36,
    // the traders' under it.
    MouseAt(145.0f, 10.0f);
    EXPECT_FLOAT_EQ(pirateEntry->GetHoverTimer(), 1.0f);
    Rest(0.75f);
    EXPECT_FALSE(Peeking());
    EXPECT_EQ(FlightBarFlight::GetPeeking(), nullptr);
    Rest(0.25f);
    EXPECT_TRUE(Peeking());
    EXPECT_EQ(FlightBarFlight::GetPeeking(), pirateEntry);
    // The peek keeps the camera's mode and targets.
    EXPECT_EQ(m_face->GetCameraModes().GetTargetCount(), 0);

    // Onto the traders' tab: the pirates' peek ends at once; the traders' comes a second later.
    MouseAt(145.0f, 50.0f);
    EXPECT_FALSE(Peeking());
    EXPECT_EQ(pirateEntry->GetHoverTimer(), 0.0f);
    Rest(1.0f);
    EXPECT_EQ(FlightBarFlight::GetPeeking(), traderEntry);

    // Off the bar's entries before a second has passed: no peek.
    MouseAt(20.0f, 110.0f);
    EXPECT_FALSE(Peeking());
    MouseAt(145.0f, 10.0f);
    Rest(0.75f);
    MouseAt(20.0f, 110.0f);
    Rest(2.0f);
    EXPECT_FALSE(Peeking());
    EXPECT_EQ(FlightBarFlight::GetPeeking(), nullptr);
}

TEST_F(FlightBarPeekTest, ASecondEntryEndsTheFirstPeekAndAFocusedFlightIsNotPeekedAt)
{
    ShipFlight* pirates = Contact(m_enemies, 2);
    ShipFlight* traders = Contact(m_neutrals, 1);
    ContactRefresh();
    FlightBarFlight& pirateEntry = *EntryOf(pirates);
    FlightBarFlight& traderEntry = *EntryOf(traders);
    Fire(&GUIVisualCallbacks::mouseEnter, pirateEntry);
    Rest(1.0f);
    ASSERT_EQ(FlightBarFlight::GetPeeking(), &pirateEntry);
    Fire(&GUIVisualCallbacks::mouseEnter, traderEntry);
    Rest(1.0f);
    EXPECT_EQ(FlightBarFlight::GetPeeking(), &traderEntry);
    EXPECT_TRUE(Peeking());

    // A double click ends the peek and focuses the camera on the flight.
    Fire(&GUIVisualCallbacks::doubleClick, pirateEntry);
    EXPECT_EQ(FlightBarFlight::GetPeeking(), nullptr);
    EXPECT_FALSE(Peeking());
    EXPECT_TRUE(m_face->GetCameraModes().HasTarget(pirates->GetLeaderShip()));
    // The flight the camera follows already: resting on it turns nothing.
    Fire(&GUIVisualCallbacks::mouseEnter, pirateEntry);
    Rest(1.0f);
    EXPECT_EQ(FlightBarFlight::GetPeeking(), nullptr);
    EXPECT_FALSE(Peeking());
    // An entry that goes while it peeks gives the camera back.
    Fire(&GUIVisualCallbacks::mouseEnter, traderEntry);
    Rest(1.0f);
    ASSERT_TRUE(Peeking());
    for (ShipCarcass* ship : ShipsOf(traders))
        ship->Kill();
    Tick();
    m_bar->Tick(kTick);
    EXPECT_EQ(m_bar->GetEntryCount(), 1);
    EXPECT_FALSE(Peeking());
    EXPECT_EQ(FlightBarFlight::GetPeeking(), nullptr);
}

TEST_F(FlightBarTest, ThePoolDoesNotGrowOverRebuildsNorForTheNextBar)
{
    for (int i = 0; i < 3; ++i)
        Contact(m_enemies, 5);
    const std::vector<BaseCarcass*> all = m_seen;
    ContactRefresh();
    ASSERT_EQ(m_bar->GetEntryCount(), 3);
    const int32_t pool = m_bar->GetPoolSize();
    EXPECT_EQ(pool, 3 + 15);
    // Flights come and go from the contact list: the panels and frames are reused.
    for (int i = 0; i < 100; ++i)
    {
        m_seen.assign(all.begin(), all.begin() + (i % 2 == 0 ? 5 : 15));
        ContactRefresh();
        ASSERT_EQ(m_bar->GetEntryCount(), i % 2 == 0 ? 1 : 3) << i;
    }
    EXPECT_EQ(m_bar->GetPoolSize(), pool);

    // The next level's bar takes the panels and frames this one left.
    m_bar.reset();
    m_bar = std::make_unique<FlightBar>(m_host.get());
    ASSERT_EQ(m_bar->Init(), 1);
    EXPECT_EQ(m_bar->GetPoolSize(), pool);
    for (int32_t i = 0; i < m_bar->GetListPanel()->GetChildCount(); ++i)
        EXPECT_FALSE(static_cast<GUIVisual*>(m_bar->GetListPanel()->GetChild(i))->IsVisible()) << i;
    ContactRefresh();
    EXPECT_EQ(m_bar->GetEntryCount(), 3);
    EXPECT_EQ(m_bar->GetPoolSize(), pool);
    EXPECT_EQ(m_bar->GetListPanel()->GetSubtreeCount(), 1 + pool * 2);
}

TEST_F(FlightBarTest, ABrokenOrMissingDescriptionShowsNoEntryAndLogsOnce)
{
    Contact(m_enemies, 1);
    Contact(m_neutrals, 1);
    const struct
    {
        const char* what;
        const char* text;
    } rows[] = {
        {"the panel's section is no panel", "[pFlightBar]\nClass=GUIText\n"},
        {"no file", nullptr},
    };
    for (const auto& row : rows)
    {
        const std::filesystem::path file = m_folder.Path() / "DATA" / "GUI" / "Dynamic" / "GWFlights.scr";
        if (row.text != nullptr)
            m_folder.WriteFile("DATA/GUI/Dynamic/GWFlights.scr", row.text);
        else
            std::filesystem::remove(file);
        ASSERT_EQ(m_bar->Init(), 1);
        const size_t mark = m_folder.ReadFile("LOGfile.txt").size();
        ContactRefresh();
        ContactRefresh();
        EXPECT_EQ(m_bar->GetEntryCount(), 0) << row.what;
        EXPECT_EQ(m_bar->GetPoolSize(), 0) << row.what;
        EXPECT_EQ(m_bar->GetListPanel()->GetChildCount(), 0) << row.what;
        const std::string log = m_folder.ReadFile("LOGfile.txt").substr(mark);
        const std::string line = "FlightBar: cannot make 'pFlightBar'";
        const size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << row.what << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << row.what << "\n" << log;
    }
}

// The entries over the empty scene: an open friend of two ships, a half-open enemy of three and a
// closed neutral, each tinted by its relation.
TEST_F(FlightBarTest, GoldenEntriesInEachStateAndRelation)
{
    ShipFlight* allies = Contact(m_allies, 2);
    ShipFlight* pirates = Contact(m_enemies, 3);
    Contact(m_neutrals, 1);
    ContactRefresh();
    ASSERT_EQ(m_bar->GetEntryCount(), 3);
    for (const auto& [flight, state] :
         {std::pair{allies, FlightBarFlight::kExpanded}, std::pair{pirates, FlightBarFlight::kHalfOpen}})
    {
        EntryOf(flight)->SetState(state);
        EntryOf(flight)->LayOut();
    }
    m_gui->Update(0.0f, -1.0f);
    EXPECT_TRUE(FrameMatches("flight_bar_entries_by_state_and_relation"));
}
} // namespace
