// The order modes on the running game's interface: the right click's modifier table, the box-order
// modes' click, box, cancel and removal, escort's and the special action's choices, the move
// modes' two stages and the height drag, and the playing-area clamp. Each order is read back from
// the commands the selected flight's leader was handed.
#include "tests/interface/OrderModesFixture.h"

#include "core/Rand.h"
#include "effects/PlaneSymbol.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "gui/GUIButton.h"
#include "gui/GUIWindow.h"
#include "interface/GameWindow.h"
#include "interface/GameWindowManager.h"
#include "interface/HoverTracker.h"
#include "interface/HullKinds.h"
#include "interface/OrderModes.h"
#include "interface/OrderVisuals.h"
#include "interface/battle/ButtonChecker.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/GamePilot.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;

// The sides of the objects the orders point at.
enum class Target
{
    kNone,
    kHostile,
    kNeutral,
    kPortal,
};

class OrderModeTest : public OrderModesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OrderModesTest::SetUp());
        m_lead = OwnShip(kCentre);
        Select(m_lead);
        ASSERT_FALSE(m_face->GetSelection().IsEmpty());
        // What the flight told its leader when it formed.
        m_lead->received.clear();
    }

    // An object of the side at the point, with the cursor on it (a portal is a ring: on its rim);
    // null and the cursor on the empty point for none.
    BaseCarcass* PlaceTarget(Target target, const Vector3& at)
    {
        BaseCarcass* object = nullptr;
        switch (target)
        {
        case Target::kNone:
            break;
        case Target::kHostile:
            object = Fighter(at, m_enemies);
            break;
        case Target::kNeutral:
            object = Fighter(at, m_neutrals);
            break;
        case Target::kPortal:
            object = Hull("gate_a", at);
            m_seen.push_back(object);
            m_ownGroup->GetAIControl()->SetDirty();
            break;
        }
        const float rim = target == Target::kPortal ? 0.45f * object->GetSize() : 0.0f;
        AimAtPoint(at + Vector3(rim, 0.0f, 0.0f));
        m_selector->Reset();
        return object;
    }
    // Whether the order drew the acknowledgement's random number: the next number is then the
    // second of the seeded sequence.
    static bool Acknowledged(uint32_t seed)
    {
        const int drawn = Rand();
        SeedRand(seed);
        Rand();
        return drawn == Rand();
    }

    // The ring markers in the line layer.
    static std::vector<RingMarker*> Rings()
    {
        std::vector<RingMarker*> rings;
        const Layer* layer = Root::GetLayerManager()->GetLayer(LAYER_LINEOBJECTS);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            if (auto* ring = dynamic_cast<RingMarker*>(link->item))
                rings.push_back(ring);
        }
        return rings;
    }
    static std::vector<RingMarker*> NewRings(const std::vector<RingMarker*>& before)
    {
        std::vector<RingMarker*> rings;
        for (RingMarker* ring : Rings())
        {
            if (std::find(before.begin(), before.end(), ring) == before.end())
                rings.push_back(ring);
        }
        return rings;
    }
    // 'r' or 'g' by the colour of the marker's first ring, spawned by its first period.
    static char RingColour(RingMarker& marker)
    {
        marker.UpdatePass2(marker.GetPeriod());
        const CircleLine* ring = marker.GetRing(0);
        if (ring == nullptr)
            return '?';
        const Color colour = ring->GetColor();
        // The segments keep their colour in bytes: 0.7 comes back as 178 / 255.
        const auto near = [](float value, float expected) { return std::fabs(value - expected) < 0.01f; };
        if (near(colour.r, 0.7f) && near(colour.g, 0.0f))
            return 'r';
        return near(colour.g, 0.7f) && near(colour.r, 0.0f) ? 'g' : '?';
    }

    // The selection's flight stands on the plane y = -20; the orders' point lies on it ahead.
    static constexpr Vector3 kCentre{-10.0f, -20.0f, 100.0f};
    static constexpr Vector3 kPoint{20.0f, -20.0f, 140.0f};
    RecordingShip* m_lead = nullptr;
};

// A move's target up to the picking precision of the cursor's pixel.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(OrderModeTest, TheRightClickOrdersByItsModifiersAndTarget)
{
    enum class Order
    {
        kMove,     // a formation move to the point in the plane under the cursor
        kAttack,   // an attack on the object
        kApproach, // a move to the object, acknowledged
        kPortal,   // a move to the portal without an acknowledgement
    };
    // The ring marks the point of a move, or the object ordered: red for a move that fights on
    // its way and for an approach to a hostile ship, green otherwise.
    const struct
    {
        bool alt, ctrl;
        Target target;
        Order order;
        int32_t engage;
        char ring;
    } rows[] = {
        {false, false, Target::kNone, Order::kMove, 0, 'g'},
        {false, false, Target::kHostile, Order::kMove, 1, 'r'},
        {false, false, Target::kNeutral, Order::kMove, 0, 'g'},
        {false, true, Target::kNone, Order::kMove, 1, 'r'},
        {false, true, Target::kHostile, Order::kAttack, 0, 'g'},
        {false, true, Target::kNeutral, Order::kAttack, 0, 'g'},
        {true, false, Target::kNone, Order::kMove, 0, 'g'},
        {true, true, Target::kNone, Order::kMove, 1, 'r'},
        {true, false, Target::kHostile, Order::kApproach, 1, 'r'},
        {true, true, Target::kNeutral, Order::kApproach, 0, 'g'},
        {true, false, Target::kPortal, Order::kPortal, 0, 'g'},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "alt " << row.alt << " ctrl " << row.ctrl << " target "
                                        << static_cast<int>(row.target));
        BaseCarcass* object = PlaceTarget(row.target, kPoint);
        Key(SDL_SCANCODE_LALT, row.alt);
        Key(SDL_SCANCODE_RCTRL, row.ctrl);
        m_lead->received.clear();
        const std::vector<RingMarker*> before = Rings();
        ASSERT_TRUE(Modes().Push(kModeContextOrder));
        SeedRand(3);
        Dispatch();
        const std::vector<RingMarker*> rings = NewRings(before);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(RingColour(*rings[0]), row.ring);
        ExpectNear(rings[0]->GetPosition(),
                   object != nullptr && row.order != Order::kMove ? object->GetPosition() : kPoint);
        EXPECT_EQ(Modes().GetCount(), 0) << "one tick after the button came up";
        const bool acknowledged = Acknowledged(3);
        CommandManeuver* move = Last<CommandManeuver>(*m_lead);
        CommandAttack* attack = Last<CommandAttack>(*m_lead);
        switch (row.order)
        {
        case Order::kMove:
            ASSERT_NE(move, nullptr);
            ExpectNear(move->GetPosition(), kPoint);
            EXPECT_EQ(move->GetEngage(), row.engage);
            EXPECT_EQ(attack, nullptr);
            break;
        case Order::kAttack:
            ASSERT_NE(attack, nullptr);
            EXPECT_EQ(attack->GetTarget(), object);
            EXPECT_EQ(move, nullptr);
            break;
        case Order::kApproach:
        case Order::kPortal:
        {
            // The leader stops short of the object on the way to it.
            ASSERT_NE(move, nullptr);
            const Vector3 way = object->GetPosition() - kCentre;
            const Vector3 went = move->GetPosition() - kCentre;
            EXPECT_NEAR(went.GetNormalized().Dot(way.GetNormalized()), 1.0f, 1e-4f);
            EXPECT_LT(went.Length(), way.Length());
            EXPECT_EQ(move->GetEngage(), row.engage);
            break;
        }
        }
        EXPECT_EQ(acknowledged, row.order != Order::kPortal);
        if (object != nullptr)
            object->Kill();
    }
    Key(SDL_SCANCODE_LALT, false);
    Key(SDL_SCANCODE_RCTRL, false);
}

TEST_F(OrderModeTest, ARightClickAfterTheHoverRestTakesTheModifiersToo)
{
    // The hover answers a right click on an object it rested on before the order mode would.
    const struct
    {
        bool alt, ctrl;
        Target target;
        bool attack;
    } rows[] = {
        {true, false, Target::kHostile, false},
        {false, true, Target::kNeutral, true},
        {true, true, Target::kNeutral, false},
    };
    HoverTracker& hover = m_face->GetHover();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "alt " << row.alt << " ctrl " << row.ctrl);
        BaseCarcass* object = PlaceTarget(row.target, kPoint);
        Key(SDL_SCANCODE_RALT, row.alt);
        Key(SDL_SCANCODE_LCTRL, row.ctrl);
        m_lead->received.clear();
        hover.Update(0.5f);
        ASSERT_EQ(hover.GetHovered(), object);
        hover.Update(0.5f);
        Button(kRight, kKeyWentUp);
        hover.Update(0.1f);
        EXPECT_EQ(Mouse().buttons[kRight], kKeyUp) << "the click is used up";
        const CommandAttack* attack = Last<CommandAttack>(*m_lead);
        const CommandManeuver* approach = Last<CommandManeuver>(*m_lead);
        EXPECT_EQ(attack != nullptr, row.attack);
        EXPECT_EQ(approach != nullptr, !row.attack);
        object->Kill();
    }
    Key(SDL_SCANCODE_RALT, false);
    Key(SDL_SCANCODE_LCTRL, false);
}

TEST_F(OrderModeTest, TheRightClickWaitsForTheButton)
{
    PlaceTarget(Target::kNone, kPoint);
    Button(kRight, kKeyHeld);
    ASSERT_TRUE(Modes().Push(kModeContextOrder));
    Dispatch();
    EXPECT_EQ(Modes().GetTopKind(), kModeContextOrder);
    EXPECT_TRUE(m_lead->received.empty());
    Button(kRight, kKeyWentUp);
    Dispatch();
    EXPECT_EQ(Mouse().buttons[kRight], kKeyUp) << "the release is used up";
    EXPECT_EQ(Modes().Find(kModeContextOrder), nullptr);
    ASSERT_NE(Last<CommandManeuver>(*m_lead), nullptr);
}

// The box-order modes, each with the cursor symbol it shows and what its click and its box order.
class BoxOrderTest : public OrderModeTest
{
protected:
    // The orders the leader was handed, as "attack 0 missile 1 escort 2 move", numbering the
    // targets by their place in m_targets.
    std::string Orders() const
    {
        std::string orders;
        for (const std::unique_ptr<Command>& command : m_lead->received)
        {
            const char* word = nullptr;
            if (command->GetClassID() == CommandAttack::GetStaticClassID())
                word = "attack";
            else if (command->GetClassID() == CommandAttackMissle::GetStaticClassID())
                word = "missile";
            else if (command->GetClassID() == CommandEscort::GetStaticClassID())
                word = "escort";
            else if (command->GetClassID() == CommandManeuver::GetStaticClassID())
            {
                orders += "move ";
                continue;
            }
            if (word == nullptr)
                continue;
            GameObject* target = static_cast<TargetCommand*>(command.get())->GetTarget();
            const auto at = std::find(m_targets.begin(), m_targets.end(), target);
            orders += std::string(word) + " " + std::to_string(at - m_targets.begin()) + " ";
        }
        return orders;
    }
    // A hostile, a neutral and a second hostile and neutral, all near the middle of the screen.
    void PlaceTargets()
    {
        m_targets = {Fighter({0.0f, 0.0f, 60.0f}, m_enemies), Fighter({4.0f, 3.0f, 60.0f}, m_neutrals),
                     Fighter({-4.0f, -3.0f, 60.0f}, m_enemies), Fighter({4.0f, -3.0f, 60.0f}, m_neutrals)};
    }
    // The mode of the kind started as its key or its press starts it.
    void Start(int32_t kind)
    {
        if (kind == kModeAttackBox)
            Button(kLeft, kKeyHeld);
        ASSERT_TRUE(Modes().Push(kind));
    }
    std::vector<BaseCarcass*> m_targets;
};

struct BoxOrderRow
{
    int32_t kind;
    int32_t cell;
    // The target clicked, by its place in the targets, and the orders of the click and of the box.
    int32_t clicked;
    const char* click;
    const char* box;
};

const BoxOrderRow kBoxOrderRows[] = {
    // An attack takes whatever was clicked, the box its hostile ships.
    {kModeAttackBox, -1, 1, "attack 1 ", "attack 2 attack 0 "},
    {kModeAttack, 4, 1, "attack 1 ", "attack 2 attack 0 "},
    {kModeMissileAttack, 6, 0, "missile 0 ", "missile 2 missile 0 "},
    // An escort takes no hostile ship; of a box only the first neutral the selector found.
    {kModeEscort, 14, 0, "", "escort 3 "},
    {kModeEscort, 14, 3, "escort 3 ", "escort 3 "},
};

TEST_F(BoxOrderTest, AClickOrdersTheObjectAndABoxItsTargets)
{
    PlaceTargets();
    for (const BoxOrderRow& row : kBoxOrderRows)
    {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " clicked " << row.clicked);
        m_lead->received.clear();
        Start(row.kind);
        EXPECT_EQ(CursorCell(), row.cell);
        Click(m_targets[static_cast<size_t>(row.clicked)]);
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(Orders(), row.click);
        EXPECT_EQ(CursorCell(), -1);

        m_lead->received.clear();
        Start(row.kind);
        DrawBox();
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(Orders(), row.box);
    }
}

TEST_F(BoxOrderTest, AKeyModeWaitsForThePressAndForgetsTheMovesBeforeIt)
{
    PlaceTargets();
    Start(kModeAttack);
    // Movement while the button is up counts nothing, however long.
    for (int i = 0; i < 3; ++i)
    {
        Move(2.0f, 0.0f);
        Dispatch();
    }
    ASSERT_EQ(Modes().GetTopKind(), kModeAttack);
    Click(m_targets[0]);
    EXPECT_EQ(Orders(), "attack 0 ");

    // The press's own mode ends at once when the button is up.
    m_lead->received.clear();
    AimAtPoint(m_targets[2]->GetPosition());
    m_selector->Reset();
    Button(kLeft, kKeyUp);
    ASSERT_TRUE(Modes().Push(kModeAttackBox));
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    EXPECT_EQ(Orders(), "attack 2 ");
}

TEST_F(BoxOrderTest, EscapeCancelsAndAHigherModeEndsTheGestureWithItsOrder)
{
    PlaceTargets();
    for (const int32_t kind : {kModeAttack, kModeMissileAttack, kModeEscort})
    {
        SCOPED_TRACE(kind);
        m_lead->received.clear();
        Start(kind);
        AimAtPoint(m_targets[1]->GetPosition());
        m_selector->Reset();
        Button(kLeft, kKeyWentDown);
        Dispatch();
        Release(SDL_SCANCODE_ESCAPE);
        Dispatch();
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(Root::GetInput()->GetKeyState(Platform::DIK_ESCAPE), kKeyUp) << "the key is used up";
        EXPECT_EQ(CursorCell(), -1);
        EXPECT_EQ(Orders(), "");
    }
    // A window over the mode halfway through the click: the click's order for what is under the
    // cursor then.
    Start(kModeAttack);
    Button(kLeft, kKeyWentDown);
    Dispatch();
    ASSERT_TRUE(Modes().Push(kModeWindow));
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(Orders(), "attack 1 ");
    Modes().Clear();
}

TEST_F(BoxOrderTest, ACancelledBoxIsTakenBackFromTheSelector)
{
    PlaceTargets();
    Start(kModeAttack);
    AimAt(47.0f, 27.0f);
    Button(kLeft, kKeyWentDown);
    Dispatch();
    Button(kLeft, kKeyHeld);
    Move(40.0f, 40.0f);
    Dispatch();
    Release(SDL_SCANCODE_ESCAPE);
    Dispatch();
    ASSERT_EQ(Modes().GetCount(), 0);
    // The mode and its box are gone: the selector has no box to look into.
    IndexedList<GameObject> found;
    m_selector->SelectBox(found, 0.0f);
    EXPECT_EQ(found.GetCount(), 0);
    EXPECT_EQ(Orders(), "");
}

TEST_F(BoxOrderTest, ARightDragTurnsTheCameraAboveTheMode)
{
    std::string log;
    InstallMode(Modes(), kModeCameraRotate, 0, log);
    PlaceTargets();
    Start(kModeMissileAttack);
    Button(kRight, kKeyHeld);
    Move(3.0f, 0.0f);
    Dispatch();
    EXPECT_EQ(Kinds(Modes()), "16 7");
    EXPECT_EQ(Mouse().buttons[kRight], kKeyUp);
    // The mode goes on under the camera's turn.
    Modes().PopIfTop(kModeCameraRotate);
    Click(m_targets[2]);
    EXPECT_EQ(Orders(), "missile 2 ");
}

// A special action that records the ships it was used on.
class RecordingSpecial final : public ComplexSpecialAction
{
public:
    const ClassID& GetClassID() const override { return ComplexSpecialAction::GetStaticClassID(); }
    std::unique_ptr<BaseSpecialAction> Clone() const override { return nullptr; }
    SpecialActionType GetType() const override { return kActionHackShip; }
    String GetTypeName() const override { return "RecordingSpecial"; }
    SpecializationKind GetSpecialization() const override { return kSpecializationHacker; }
    bool Use(ShipCarcass* target) override
    {
        used.push_back(target);
        return true;
    }
    std::vector<ShipCarcass*> used;
};

TEST_F(BoxOrderTest, ASpecialActionNeedsItsLivePilotAndAShip)
{
    PlaceTargets();
    BaseCarcass* portal = Hull("gate_a", {100.0f, 0.0f, 300.0f});
    m_seen.push_back(portal);
    AimAtPoint(portal->GetPosition() + Vector3(0.45f * portal->GetSize(), 0.0f, 0.0f));
    ASSERT_EQ(m_selector->PickObject(false), portal) << "the portal's rim is under the cursor";
    GamePilot* gone = Root::GetPilotManager()->CreatePilot("Hero");
    RecordingSpecial special;
    enum class Pilot
    {
        kLive,
        kDead,
        kNoAction,
        kLevelReleased,
    };
    const struct
    {
        Pilot pilot;
        BaseCarcass* clicked; // null: a box
        std::vector<ShipCarcass*> used;
    } rows[] = {
        {Pilot::kLive, m_targets[1], {static_cast<ShipCarcass*>(m_targets[1])}},
        {Pilot::kLive, portal, {}},
        // The first ship of the box, whatever its side.
        {Pilot::kLive, nullptr, {static_cast<ShipCarcass*>(m_targets[3])}},
        {Pilot::kDead, m_targets[1], {}},
        {Pilot::kNoAction, m_targets[1], {}},
        {Pilot::kLevelReleased, m_targets[1], {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "pilot " << static_cast<int>(row.pilot) << " box " << (row.clicked == nullptr));
        special.used.clear();
        Start(kModeSpecialTarget);
        EXPECT_EQ(CursorCell(), 10);
        auto* mode = dynamic_cast<SpecialTargetMode*>(Modes().GetTop());
        ASSERT_NE(mode, nullptr);
        mode->SetSpecial(row.pilot == Pilot::kDead ? gone : m_lead->GetPilot(),
                         row.pilot == Pilot::kNoAction ? nullptr : &special);
        if (row.pilot == Pilot::kDead)
            gone->Kill();
        if (row.pilot == Pilot::kLevelReleased)
            Modes().NotifyLevelReleased();
        if (row.clicked != nullptr)
            Click(row.clicked);
        else
            DrawBox();
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(special.used, row.used);
    }
}

// The battle screen as far as the order modes see it: its order buttons and their checker.
class OrderButtonsWindow final : public GameWindow
{
public:
    OrderButtonsWindow()
        : GameWindow(GW_GAMEWINDOW2), m_buttons(String("BattleScreen")), m_checker(&m_buttons)
    {
        for (const char* name : {"btAttack", "btMissileAttack", "btEscort", "btMove"})
            (new GUIButton(String(name)))->SetParent(&m_buttons);
    }
    bool Show() override { return true; }
    void PushMode() override {}
    void PopMode() override {}
    ButtonChecker* InterfaceQuery17() override { return &m_checker; }
    // The names of the buttons shown pressed.
    std::string Pressed() const
    {
        std::string pressed;
        for (int32_t i = 0; i < m_buttons.GetChildCount(); ++i)
        {
            const auto* button = static_cast<const GUIButton*>(m_buttons.GetChild(i));
            if (button->IsChecked())
                pressed += std::string(button->GetName().c_str()) + " ";
        }
        return pressed;
    }

private:
    GUIWindow m_buttons;
    ButtonChecker m_checker;
};

TEST_F(OrderModeTest, TheBattleScreenShowsTheOrderModesButtonPressedWhileItLives)
{
    GameWindowManager& windows = m_face->GetWindows();
    windows.SetCreator(GW_GAMEWINDOW2, [] { return std::make_unique<OrderButtonsWindow>(); });
    auto* screen = dynamic_cast<OrderButtonsWindow*>(windows.OpenWindow(GW_GAMEWINDOW2, false));
    ASSERT_NE(screen, nullptr);
    const struct
    {
        int32_t kind;
        const char* pressed;
    } rows[] = {
        {kModeAttack, "btAttack "}, {kModeMissileAttack, "btMissileAttack "},
        {kModeEscort, "btEscort "}, {kModeMove, "btMove "},
        {kModeSpecialTarget, ""},   {kModeAttackBox, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.kind);
        if (row.kind == kModeAttackBox)
            Button(kLeft, kKeyHeld);
        ASSERT_TRUE(Modes().Push(row.kind));
        EXPECT_EQ(screen->Pressed(), row.pressed);
        // Escape, or the press's own end, releases it.
        if (row.kind == kModeAttackBox)
            Button(kLeft, kKeyUp);
        else
            Release(SDL_SCANCODE_ESCAPE);
        Dispatch();
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(screen->Pressed(), "");
    }
    // The move's second stage keeps the button pressed until its order.
    AimAtPoint(kPoint);
    ASSERT_TRUE(Modes().Push(kModeMove));
    Button(kLeft, kKeyWentUp);
    Dispatch();
    ASSERT_EQ(Kinds(Modes()), "12");
    EXPECT_EQ(screen->Pressed(), "btMove ");
    Button(kLeft, kKeyWentUp);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    EXPECT_EQ(screen->Pressed(), "");
    windows.CloseAll();
}

class MoveModeTest : public OrderModeTest
{
protected:
    static uint32_t CursorColor()
    {
        return Root::GetMouseControl()->GetCursor()->GetSprite()->GetCornerColor(0, 0);
    }
    static constexpr uint32_t kWhite = 0xFFFFFFFF;
    static constexpr uint32_t kRed = 0xFFFF0000;
};

TEST_F(MoveModeTest, TheTwoClickMoveGoesToTheRaisedPointWithFlagZero)
{
    ASSERT_NE(Root::GetMouseControl()->GetCursor()->GetSprite(), nullptr);
    ASSERT_TRUE(Modes().PopToOrPush(kModeMove));
    EXPECT_EQ(CursorCell(), 7);
    AimAtPoint(kPoint);
    Key(SDL_SCANCODE_LCTRL, true);
    Dispatch();
    EXPECT_EQ(CursorColor(), kRed) << "Ctrl shows red";
    // The range ring around the selection reaches the point under the cursor.
    const auto* first = dynamic_cast<MoveMode*>(Modes().GetTop());
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->GetCircle().GetRadius(), 50.0f, 0.5f);
    EXPECT_EQ(first->GetCircle().GetColor().ToARGB(), kRed);
    Button(kLeft, kKeyWentUp);
    Dispatch();
    // The height stage takes over with its symbol; the first stage's end came before its start.
    EXPECT_EQ(Kinds(Modes()), "12");
    EXPECT_EQ(Mouse().buttons[kLeft], kKeyUp);
    EXPECT_EQ(CursorCell(), 7);
    const auto* height = dynamic_cast<MoveHeightMode*>(Modes().GetTop());
    ASSERT_NE(height, nullptr);
    ExpectNear(height->GetOffset(), kPoint - Vector3(kCentre.x, kPoint.y, kCentre.z));
    // Pointing 15 higher above the first click's point raises the target; x and z stay.
    AimAtPoint(kPoint + Vector3(0.0f, 15.0f, 0.0f));
    Dispatch();
    EXPECT_EQ(CursorColor(), kRed);
    ASSERT_NE(height->GetMarker(), nullptr);
    EXPECT_NEAR(height->GetMarker()->GetHeight(), 15.0f, 0.5f);
    EXPECT_NEAR(height->GetCircle().GetRadius(), 50.0f, 0.5f);
    const std::vector<RingMarker*> before = Rings();
    Button(kLeft, kKeyWentUp);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    const CommandManeuver* move = Last<CommandManeuver>(*m_lead);
    ASSERT_NE(move, nullptr);
    ExpectNear(move->GetPosition(), kPoint + Vector3(0.0f, 15.0f, 0.0f));
    EXPECT_EQ(move->GetEngage(), 0) << "whatever Ctrl showed";
    const std::vector<RingMarker*> rings = NewRings(before);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RingColour(*rings[0]), 'g');
    EXPECT_EQ(CursorCell(), -1);
    EXPECT_EQ(CursorColor(), kWhite) << "the cursor takes its own colour back";
    Key(SDL_SCANCODE_LCTRL, false);
}

TEST_F(MoveModeTest, EscapeEndsEitherStageWithoutAMove)
{
    AimAtPoint(kPoint);
    ASSERT_TRUE(Modes().Push(kModeMove));
    Release(SDL_SCANCODE_ESCAPE);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);

    ASSERT_TRUE(Modes().Push(kModeMove));
    Button(kLeft, kKeyWentUp);
    Dispatch();
    ASSERT_EQ(Modes().GetTopKind(), kModeMoveHeight);
    // The height marker had drawn the cursor at the raised target: it goes back to the mouse.
    Mouse().flags &= ~MouseState::kPositionSet;
    Release(SDL_SCANCODE_ESCAPE);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    EXPECT_NE(Mouse().flags & MouseState::kPositionSet, 0);
    EXPECT_EQ(CursorCell(), -1);
    EXPECT_TRUE(m_lead->received.empty());

    // Without a selection the first stage ends by itself.
    ASSERT_TRUE(Modes().Push(kModeMove));
    m_face->ClearSelection();
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
}

TEST_F(MoveModeTest, TheHeightDragKeepsItsPointInThePlane)
{
    AimAtPoint(kPoint);
    Button(kRight, kKeyHeld);
    ASSERT_TRUE(Modes().Push(kModeMoveHeightDrag));
    // Only the height follows the mouse while the button is held.
    AimAtPoint({-40.0f, 5.0f, 140.0f});
    Dispatch();
    EXPECT_EQ(Modes().GetTopKind(), kModeMoveHeightDrag);
    const auto* drag = dynamic_cast<MoveHeightDragMode*>(Modes().GetTop());
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->GetMarker(), nullptr);
    EXPECT_NEAR(drag->GetMarker()->GetHeight(), 25.0f, 0.5f) << "from the selection's height -20 to 5";
    const std::vector<RingMarker*> before = Rings();
    EXPECT_TRUE(m_lead->received.empty());
    Button(kRight, kKeyWentUp);
    Key(SDL_SCANCODE_LCTRL, true);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    EXPECT_EQ(Mouse().buttons[kRight], kKeyUp);
    const CommandManeuver* move = Last<CommandManeuver>(*m_lead);
    ASSERT_NE(move, nullptr);
    ExpectNear(move->GetPosition(), {kPoint.x, 5.0f, kPoint.z});
    EXPECT_EQ(move->GetEngage(), 1) << "Ctrl at the release";
    const std::vector<RingMarker*> rings = NewRings(before);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(RingColour(*rings[0]), 'r');
    Key(SDL_SCANCODE_LCTRL, false);
}

TEST(PlayingAreaTest, TargetsBeyondTheBorderComeBackOnTheirWay)
{
    // Half-width (2 x 100 + 800) / 2 = 500, half-depth (2 x 100 + 600) / 2 = 400.
    const PlayingArea area{100.0f, 800.0f, 600.0f, 1.0f};
    const struct
    {
        Vector3 target, centre, clamped;
        float divisor;
    } rows[] = {
        {{100.0f, 0.0f, 100.0f}, {}, {100.0f, 0.0f, 100.0f}, 1.0f},
        {{1000.0f, 50.0f, 0.0f}, {}, {500.0f, 25.0f, 0.0f}, 1.0f},
        {{-1000.0f, 0.0f, 200.0f}, {}, {-500.0f, 0.0f, 100.0f}, 1.0f},
        // The width first, then the depth of what is left.
        {{1000.0f, 0.0f, 1600.0f}, {}, {250.0f, 0.0f, 400.0f}, 1.0f},
        {{100.0f, 0.0f, -900.0f}, {100.0f, 0.0f, 100.0f}, {100.0f, 0.0f, -400.0f}, 1.0f},
        // Straight beyond the centre's own coordinate: that coordinate alone goes to the border.
        {{600.0f, 10.0f, 0.0f}, {600.0f, 0.0f, 50.0f}, {500.0f, 10.0f, 0.0f}, 1.0f},
        {{0.0f, 0.0f, -450.0f}, {30.0f, 5.0f, -450.0f}, {0.0f, 0.0f, -400.0f}, 1.0f},
        // The map's scale divides the area.
        {{500.0f, 0.0f, 0.0f}, {}, {250.0f, 0.0f, 0.0f}, 2.0f},
    };
    for (const auto& row : rows)
    {
        PlayingArea scaled = area;
        scaled.scaleDivisor = row.divisor;
        const Vector3 clamped = ClampToPlayingArea(row.target, row.centre, scaled);
        SCOPED_TRACE(testing::Message() << row.target.x << "," << row.target.z);
        ExpectNear(clamped, row.clamped, 1e-3f);
    }
}
} // namespace
