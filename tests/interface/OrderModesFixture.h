#pragma once
// The modes of the mouse gestures in the picking world: the keyboard's device on
// SDL's event queue (a modifier counts once its own key event has gone down, the
// input layer reads no modifier flags of other keys), the mouse's buttons and
// movement set directly, and the player's flights led by ships that record the
// AI commands the orders hand them.
#include "tests/forces/FlightFixture.h"
#include "tests/interface/PickingWorldFixture.h"
#include "tests/interface/RecordingModes.h"

#include "ai/CommandKinds.h"
#include "core/Console.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "interface/HullKinds.h"
#include "interface/InterfaceModeStack.h"

#include <SDL.h>

class OrderModesTest : public PickingWorldTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PickingWorldTest::SetUp());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Input& input = *Root::GetInput();
        ASSERT_TRUE(input.Init(nullptr, nullptr));
        ASSERT_TRUE(input.CreateDevice(Input::kKeyboard, 0));
        input.AcquireDevices(true);
        m_face->InitActions();
        Root::GetConsole()->Execute("_ui_move_range_h 5000", 0, 1);
        Root::GetConsole()->Execute("_ui_focus_range 5000", 0, 1);
        Root::GetConsole()->Execute("_ui_selection_range 5000", 0, 1);
        Root::GetConsole()->Execute("_ui_attack_range 5000", 0, 1);
    }
    void TearDown() override
    {
        // The modes give their orders as they go, while the ships still exist.
        Modes().Clear();
        m_face->ClearSelection();
        PickingWorldTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    InterfaceModeStack& Modes() { return m_face->GetModes(); }
    // The mouse on the pixel the point is drawn at.
    void AimAtPoint(const Vector3& point)
    {
        Vector3 screen;
        m_world->GetCamera()->WorldToScreen(point, screen);
        AimAt(screen.x * 160.0f, screen.y * 120.0f);
    }

    // A ship of the player's group in a flight of its own that records the commands it is handed;
    // the player does not see it, so the picks pass through it.
    RecordingShip* OwnShip(const Vector3& place)
    {
        auto* ship = new RecordingShip();
        ship->SetMeshName("fighter_a");
        EXPECT_TRUE(ship->Init());
        ship->AssignUID();
        ship->SetPosition(place, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot("Hero"));
        m_ownGroup->GetOrCreateFlight(HashString())->AddShip(ship);
        m_hulls.push_back(ship);
        return ship;
    }

    // A key goes down or up in this tick's keyboard.
    static void Key(SDL_Scancode key, bool down)
    {
        InputEvents::Key(key, down);
        Root::GetInput()->Update(Input::kKeyboard, InputEvents::kTick);
    }
    // The key went down and up: released in this tick.
    static void Release(SDL_Scancode key)
    {
        InputEvents::Key(key, true);
        Key(key, false);
    }
    static MouseState& Mouse() { return Root::GetInput()->GetMouseState(); }
    static void Button(int32_t button, int32_t state) { Mouse().buttons[button] = state; }
    // This tick's mouse movement, the cursor moving with it.
    static void Move(float dx, float dy)
    {
        Mouse().dx = dx;
        Mouse().dy = dy;
        Mouse().x += dx;
        Mouse().y += dy;
    }
    // One dispatch of the modes; the movement is this tick's only.
    void Dispatch()
    {
        Modes().HandleInput(InputEvents::kTick);
        Mouse().dx = 0.0f;
        Mouse().dy = 0.0f;
    }

    // A press and release that moves 2 pixels in all, ending on the pixel; the selector's hold of
    // an earlier pick is let go first.
    void ClickAt(float x, float y)
    {
        AimAt(x - 2.0f, y - 2.0f);
        m_selector->Reset();
        Button(0, kKeyWentDown);
        Move(1.0f, 1.0f);
        Dispatch();
        Button(0, kKeyHeld);
        Move(1.0f, 1.0f);
        Dispatch();
        Button(0, kKeyWentUp);
        Dispatch();
    }
    // The click on the object (a portal on its rim).
    void Click(BaseCarcass* target)
    {
        const float rim = target->IsKindOf(HullKinds::kPortal) ? 0.45f * target->GetSize() : 0.0f;
        AimAtPoint(target->GetPosition() + Vector3(rim, 0.0f, 0.0f));
        ClickAt(Mouse().x, Mouse().y);
    }
    // A box from the pixel (50, 30) to (110, 90), around the middle of the screen.
    void DrawBox()
    {
        AimAt(47.0f, 27.0f);
        Button(0, kKeyWentDown);
        Dispatch();
        Button(0, kKeyHeld);
        Move(3.0f, 3.0f);
        Dispatch();
        Move(60.0f, 60.0f);
        Dispatch();
        Button(0, kKeyWentUp);
        Dispatch();
    }
    static int32_t CursorCell() { return Root::GetMouseControl()->GetCursor()->GetAdditionCell(); }

    // The last command of the kind the ship was handed, null for none.
    template <class Kind> static Kind* Last(const RecordingShip& ship)
    {
        const std::vector<Kind*> sent = ship.Received<Kind>();
        return sent.empty() ? nullptr : sent.back();
    }
};
