// The order modes on the running game's interface: the right click's modifier table, the box-order
// modes' click, box, cancel and removal, escort's and the special action's choices, the move
// modes' two stages and the height drag, and the playing-area clamp. Each order is read back from
// the commands the selected flight's leader was handed.
#include "tests/interface/OrderModesFixture.h"

#include "core/Rand.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "interface/HoverTracker.h"
#include "interface/OrderModes.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/GamePilot.h"

#include <string>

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
        case Target::kNone: break;
        case Target::kHostile: object = Fighter(at, m_enemies); break;
        case Target::kNeutral: object = Fighter(at, m_neutrals); break;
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
    const struct
    {
        bool alt, ctrl;
        Target target;
        Order order;
        int32_t engage;
    } rows[] = {
        {false, false, Target::kNone, Order::kMove, 0},
        {false, false, Target::kHostile, Order::kMove, 1},
        {false, false, Target::kNeutral, Order::kMove, 0},
        {false, true, Target::kNone, Order::kMove, 1},
        {false, true, Target::kHostile, Order::kAttack, 0},
        {false, true, Target::kNeutral, Order::kAttack, 0},
        {true, false, Target::kNone, Order::kMove, 0},
        {true, true, Target::kNone, Order::kMove, 1},
        {true, false, Target::kHostile, Order::kApproach, 1},
        {true, true, Target::kNeutral, Order::kApproach, 0},
        {true, false, Target::kPortal, Order::kPortal, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "alt " << row.alt << " ctrl " << row.ctrl << " target "
                                        << static_cast<int>(row.target));
        BaseCarcass* object = PlaceTarget(row.target, kPoint);
        Key(SDL_SCANCODE_LALT, row.alt);
        Key(SDL_SCANCODE_RCTRL, row.ctrl);
        m_lead->received.clear();
        ASSERT_TRUE(Modes().Push(kModeContextOrder));
        SeedRand(3);
        Dispatch();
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
} // namespace
