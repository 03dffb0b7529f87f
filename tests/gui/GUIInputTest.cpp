// The GUI's input: mouse routing through the capture with clicks, hovering and
// drag and drop, the keyboard with hot keys, exclusive windows and Alt+F10, and
// the window list's show, hide, close and focus rules.
#include "core/Console.h"
#include "engine/InputEvents.h"
#include "gui/GUIApplication.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace InputEvents;

namespace
{
// What the callbacks saw, in order.
std::string& Calls()
{
    // One record is shared by all tests of this file, so the fixture clears it before each test.
    // Callbacks that capture nothing can still reach it through this function.
    static std::string calls;
    return calls;
}

void Record(GUIVisual* component, const char* what)
{
    // A missing component is written as "-", which is how a drop on nothing shows up. Each entry
    // ends with a space, so the expected strings do too.
    Calls() += std::string(component != nullptr ? component->GetName().c_str() : "-") + "." + what + " ";
}

void Watch(GUIVisual* component)
{
    // No doubleClick is set here, and that matters: with none, a click is reported in the tick of
    // the release, while a component that has one holds its click back until the double-click time
    // has passed.
    GUIVisualCallbacks& callbacks = component->GetCallbacks();
    callbacks.click = [](void*, GUIVisual* c) { Record(c, "click"); };
    callbacks.mouseEnter = [](void*, GUIVisual* c) { Record(c, "enter"); };
    callbacks.mouseLeave = [](void*, GUIVisual* c) { Record(c, "leave"); };
    callbacks.leftRelease = [](void*, GUIVisual* c) { Record(c, "release"); };
}

// A screen of two overlapping panels ("b" over "a") in a window.
constexpr const char* kTwoPanels = "[W]\nWidth=400\nHeight=300\nChild=2\nObject1=a\nObject2=b\n"
                                   "[a]\nClass=GUIPanel\nWidth=100\nHeight=100\n"
                                   "[b]\nClass=GUIPanel\nLeft=50\nTop=50\nWidth=100\nHeight=100\n";

// Adds the call record and a keyboard fed by queued SDL events to the screen fixture. A keyboard
// test calls StartKeyboard() once, queues keys with Key(), and runs one tick with KeyTick(). Mouse
// tests need neither.
class GUIInputTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        Calls().clear();
    }
    void TearDown() override
    {
        GUIScreenTest::TearDown();
        // Key events a test queued but did not read would otherwise reach the next test's
        // keyboard.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The keyboard of one tick after the queued key events, then the GUI's keyboard.
    int32_t KeyTick()
    {
        // The input must run first: it turns the queued events into key states, and the GUI then
        // reads those states and may consume them.
        m_input->Update(Input::kKeyboard, kTick);
        return m_gui->ProcessKeyboard();
    }
    void StartKeyboard()
    {
        // An ASSERT leaves only this helper, so the tests call it inside ASSERT_NO_FATAL_FAILURE
        // to stop when the keyboard cannot be made.
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
    }
};

TEST_F(GUIInputTest, OnlyTheTopMostTakesTheClickButBothAreHovered)
{
    GUIWindow* window = LoadShown(kTwoPanels, "W");
    ASSERT_NE(window, nullptr);
    Watch(Find<GUIVisual>(window, "a"));
    Watch(Find<GUIVisual>(window, "b"));
    // The point (75, 75) lies in both panels: "a" covers 0 to 100 and "b" 50 to 150. The front
    // panel is served first, which gives the order of the enters.
    LeftClick(75.0f, 75.0f);
    EXPECT_EQ(Calls(), "b.enter a.enter b.release b.click ");
    // The click was taken: the game sees no button.
    EXPECT_EQ(m_input->GetMouseState().buttons[0], kKeyUp);
    Calls().clear();
    // Still inside the window but outside both panels, so each of them gets its leave.
    MouseTick(300.0f, 250.0f, kKeyUp);
    EXPECT_EQ(Calls(), "b.leave a.leave ");
}

TEST_F(GUIInputTest, TheButtonPressedOnKeepsTheMouseUntilReleased)
{
    GUIWindow* window = LoadShown(kTwoPanels, "W");
    auto* b = Find<GUIVisual>(window, "b");
    Watch(b);
    // Only "b" covers (120, 120), and the press makes it the capture.
    MouseTick(120.0f, 120.0f, kKeyWentDown);
    EXPECT_EQ(m_gui->GetMouseCapture(), b);
    // The pointer is now far outside "b", yet the held button keeps the capture there and no leave
    // is reported.
    MouseTick(350.0f, 250.0f, kKeyHeld);
    EXPECT_EQ(m_gui->GetMouseCapture(), b);
    // The release still counts as a click on "b", although it happens outside it. Only then does
    // the capture pass to the window under the pointer.
    MouseTick(350.0f, 250.0f, kKeyWentUp);
    EXPECT_EQ(Calls(), "b.enter b.release b.click ");
    EXPECT_EQ(m_gui->GetMouseCapture(), window);
}

TEST_F(GUIInputTest, ATransparentComponentLeavesTheClickToTheOneUnderIt)
{
    GUIWindow* window = LoadShown("[W]\nWidth=400\nHeight=300\nChild=2\nObject1=a\nObject2=b\n"
                                  "[a]\nClass=GUIPanel\nWidth=100\nHeight=100\n"
                                  "[b]\nClass=GUIPanel\nWidth=100\nHeight=100\nTransparent=1\n",
                                  "W");
    // Both panels cover the same area with "b" in front. The record holds nothing from "b", so a
    // transparent component is passed over for hovering as well as for clicks.
    Watch(Find<GUIVisual>(window, "a"));
    Watch(Find<GUIVisual>(window, "b"));
    LeftClick(10.0f, 10.0f);
    EXPECT_EQ(Calls(), "a.enter a.release a.click ");
}

TEST_F(GUIInputTest, ADoubleClickReplacesTheWaitingSingleClick)
{
    GUIWindow* window = LoadShown(kTwoPanels, "W");
    auto* a = Find<GUIVisual>(window, "a");
    Watch(a);
    // Having a double-click callback is what makes the single click wait.
    a->GetCallbacks().doubleClick = [](void*, GUIVisual* c) { Record(c, "double"); };
    LeftClick(10.0f, 10.0f);
    EXPECT_EQ(Calls(), "a.enter a.release ");
    // Input flags the double click in the tick the second click ends.
    MouseTick(10.0f, 10.0f, kKeyWentDown);
    // The flag is set by hand, ahead of the releasing tick that consumes it; it reads 0
    // afterwards.
    m_input->GetMouseState().doubleClick[0] = 1;
    MouseTick(10.0f, 10.0f, kKeyWentUp);
    EXPECT_EQ(m_input->GetMouseState().doubleClick[0], 0);
    // A whole second is more than the waiting click needs, so its absence from the record shows
    // that the double click cancelled it. The second release is not reported either.
    Frame(1.0f);
    EXPECT_EQ(Calls(), "a.enter a.release a.double ");
    // Without a second click the first fires one double-click time later.
    Calls().clear();
    LeftClick(10.0f, 10.0f);
    // The double-click time is 0.2 seconds by default: after 0.1 the click still waits, and the
    // next 0.15 takes it past the limit.
    Frame(0.1f);
    EXPECT_EQ(Calls(), "a.release ");
    Frame(0.15f);
    EXPECT_EQ(Calls(), "a.release a.click ");
}

// Drag callbacks: the source allows the drag when its owner says so.
int g_allowDrag = 1;

void WatchDrag(GUIVisual* component)
{
    GUIVisualCallbacks& callbacks = component->GetCallbacks();
    // The answer goes back through the result pointer: 1 allows the drag to start. The acceptDrop
    // callback below answers the same way, and with its constant 0 it refuses whatever it is asked
    // about.
    callbacks.beginDrag = [](void*, GUIVisual* c, int32_t* result, const IntPoint&, GUIDragInfo*)
    {
        Record(c, "begin");
        *result = g_allowDrag;
    };
    callbacks.dropped = [](void*, GUIVisual* c, GUIVisual* target)
    {
        Record(c, "dropped");
        Record(target, "target");
    };
    callbacks.dragCancelled = [](void*, GUIVisual* c) { Record(c, "cancelled"); };
    callbacks.acceptDrop = [](void*, GUIVisual* c, GUIVisual*, int32_t* result)
    {
        Record(c, "accept?");
        *result = 0;
    };
}

TEST_F(GUIInputTest, DragsStartBeyondTheLimitWithinOneTickAndDropByTheirTargets)
{
    GUIWindow* window = LoadShown("[W]\nWidth=400\nHeight=300\nChild=3\nObject1=a\nObject2=b\nObject3=c\n"
                                  "[a]\nClass=GUIPanel\nWidth=100\nHeight=100\n"
                                  "[b]\nClass=GUIPanel\nLeft=200\nWidth=100\nHeight=100\nAutoAccept=1\n"
                                  "[c]\nClass=GUIPanel\nTop=200\nWidth=100\nHeight=100\n",
                                  "W");
    for (const char* name : {"a", "b", "c"})
        WatchDrag(Find<GUIVisual>(window, name));
    g_allowDrag = 1;
    // A slow drag: never more than 2 pixels in one tick.
    MouseTick(10.0f, 10.0f, kKeyWentDown);
    // The pointer travels 10 pixels in all, but each tick reports only 2, which is not beyond the
    // limit of 2. Distance does not add up over ticks, so no drag starts.
    for (int i = 0; i < 5; ++i)
        MouseTick(12.0f + 2.0f * i, 10.0f, kKeyHeld, kKeyUp, 2.0f);
    EXPECT_FALSE(m_gui->IsDragging());
    // Ends the press, so that the first drop below starts from a free button.
    MouseTick(30.0f, 10.0f, kKeyWentUp);

    const struct
    {
        float x;
        float y;
        const char* calls;
    } drops[] = {
        {20.0f, 20.0f, "a.begin a.cancelled "},            // on itself
        {220.0f, 20.0f, "a.begin a.dropped b.target "},    // AutoAccept: nobody asked
        {20.0f, 220.0f, "a.begin c.accept? a.cancelled "}, // refused
        {350.0f, 250.0f, "a.begin a.cancelled "},          // the window does not accept
        {500.0f, 500.0f, "a.begin a.dropped -.target "},   // on nothing
    };
    // Each round presses on "a", moves 3 pixels in one tick to pass the limit, and releases at the
    // drop point. The point (350, 250) is in the window but on no panel, so the window is the
    // target and the drag is cancelled; (500, 500) is outside the window, so the drop is reported
    // with a null target.
    for (const auto& drop : drops)
    {
        Calls().clear();
        MouseTick(10.0f, 10.0f, kKeyWentDown);
        MouseTick(13.0f, 10.0f, kKeyHeld, kKeyUp, 3.0f);
        EXPECT_TRUE(m_gui->IsDragging());
        MouseTick(drop.x, drop.y, kKeyWentUp);
        EXPECT_FALSE(m_gui->IsDragging());
        EXPECT_EQ(Calls(), drop.calls);
    }
}

TEST_F(GUIInputTest, HidingAWindowMidDragForgetsTheSourceUnlessItIsTheHintWindow)
{
    GUIWindow* window = LoadShown(kTwoPanels, "W");
    WatchDrag(Find<GUIVisual>(window, "a"));
    // The name alone makes this window the exception: it is created like "Other" and not by
    // CreateHintWindow().
    GUIWindow* hint = m_gui->CreateWindow("HintWindow", 0);
    GUIWindow* other = m_gui->CreateWindow("Other", 0);
    g_allowDrag = 1;
    MouseTick(10.0f, 10.0f, kKeyWentDown);
    MouseTick(20.0f, 10.0f, kKeyHeld, kKeyUp, 10.0f);
    ASSERT_TRUE(m_gui->IsDragging());
    m_gui->HideWindow(hint, 1);
    EXPECT_NE(m_gui->GetDragSource(), nullptr);
    // The hidden window has nothing to do with the dragged panel, yet hiding it clears the source.
    // A hint window coming and going during a drag must not do that.
    m_gui->HideWindow(other, 0);
    EXPECT_EQ(m_gui->GetDragSource(), nullptr);
    Calls().clear();
    // With the source forgotten, the release ends the drag silently: neither a drop nor a cancel
    // is reported.
    MouseTick(20.0f, 10.0f, kKeyWentUp);
    EXPECT_FALSE(m_gui->IsDragging());
    EXPECT_EQ(Calls(), "");
}

TEST_F(GUIInputTest, ClosingAWindowDuringTheFrameSparesTheOthersAndForgetsPointersIntoIt)
{
    static std::string updated;
    updated.clear();
    // Windows receive other messages too, so only updates are noted. The text is static because
    // the callback captures nothing.
    const auto count = [](void*, GUIComponent* c, const GUIMessage* m)
    {
        if (m->kind == kGUIMessageUpdate)
            updated += std::string(c->GetName().c_str()) + " ";
    };
    for (const char* name : {"one", "two", "three"})
    {
        GUIWindow* window = m_gui->CreateWindow(name, 0);
        window->SetMessageCallback(count);
        m_gui->ShowWindow(window);
    }
    GUIWindow* first = m_gui->FindWindow("one");
    // Gives the GUI a pointer to the window about to be closed, so that the checks below can show
    // it was dropped.
    m_gui->SetFocus(first);
    m_gui->HideWindow(first, 1);
    // Showing a window that is already shown does not enter it twice: "two" is updated once.
    m_gui->ShowWindow(m_gui->FindWindow("two"));
    m_gui->Update(0.1f, -1.0f);
    EXPECT_EQ(updated, "two three ");
    EXPECT_EQ(m_gui->FindWindow("one"), nullptr);
    EXPECT_EQ(m_gui->GetFocus(), nullptr);
    EXPECT_EQ(m_gui->GetMouseCapture(), nullptr);
    // A negative second argument lets the GUI's clock advance by the step; from zero that gives
    // 0.1. The next call passes 5, which replaces the clock's value whatever the step.
    EXPECT_FLOAT_EQ(m_gui->GetTime(), 0.1f);
    m_gui->Update(0.0f, 5.0f);
    EXPECT_FLOAT_EQ(m_gui->GetTime(), 5.0f);
}

TEST_F(GUIInputTest, SystemWindowsAndTheHintWindowAreOnlyHidden)
{
    GUIWindow* system = m_gui->CreateWindow("Sys", kWindowSystem);
    m_gui->CreateWindow("HintWindow", 0);
    m_gui->CreateWindow("Plain", 0);
    m_gui->ShowWindow(system);
    // The argument 1 asks for closing, not just hiding. "Plain" is gone after the next frame,
    // while the system window survives as the same object, only invisible.
    m_gui->HideAllWindows(1);
    Frame();
    EXPECT_EQ(m_gui->FindWindow("Plain"), nullptr);
    ASSERT_EQ(m_gui->FindWindow("Sys"), system);
    EXPECT_FALSE(system->IsVisible());
    EXPECT_NE(m_gui->FindWindow("HintWindow"), nullptr);

    GUIWindow* shown = m_gui->CreateWindow("Shown", 0);
    // Showing a window exclusively also puts the others away, and the hint window is spared there
    // as well.
    m_gui->ShowWindowExclusive(shown, 1);
    Frame();
    EXPECT_NE(m_gui->FindWindow("HintWindow"), nullptr);
    EXPECT_TRUE(shown->IsVisible());
}

TEST_F(GUIInputTest, LoadingAWindowTwiceReusesItAndFocusBringsItToTheFront)
{
    m_folder.WriteFile("w.scr", "[A]\nWidth=10\n[B]\nWidth=20\n");
    int owner = 0;
    // An empty last argument names the window after its section; otherwise it takes the given
    // name, so section "B" is found as "named".
    ASSERT_EQ(m_gui->LoadWindow("w.scr", &owner, "A", ""), 1);
    ASSERT_EQ(m_gui->LoadWindow("w.scr", &owner, "B", "named"), 1);
    GUIWindow* a = m_gui->FindWindow("A");
    // Serves as a mark: a window built afresh from the file would not have this left edge, so
    // finding 3 after the second load proves that the first one was reused.
    a->SetLeft(3);
    ASSERT_EQ(m_gui->LoadWindow("w.scr", nullptr, "A", ""), 1);
    EXPECT_EQ(m_gui->FindWindow("A")->GetLeft(), 3);
    EXPECT_EQ(m_gui->FindWindow("named")->GetWidth(), 20);
    EXPECT_EQ(m_gui->LoadWindow("none.scr", nullptr, "A", ""), 0);
    m_gui->SetFocus(a);
    // The end of the list is the front: focus moves "A" from index 0 to 1, past "named", and
    // SendToBack() returns it to 0.
    EXPECT_EQ(m_gui->IndexOfWindow("A"), 1);
    a->SendToBack();
    EXPECT_EQ(m_gui->IndexOfWindow("A"), 0);
}

// A window closed waits for the next update to be deleted: loaded again meanwhile, it is made anew
// instead of taken back from the list, where it would be deleted under its new owner.
TEST_F(GUIInputTest, AWindowLoadedAgainAfterItsCloseIsANewOne)
{
    m_folder.WriteFile("w.scr", "[A]\nWidth=10\n");
    ASSERT_EQ(m_gui->LoadWindow("w.scr", nullptr, "A", ""), 1);
    GUIWindow* closed = m_gui->FindWindow("A");
    m_gui->HideWindow(closed, 1);
    // A closed window can no longer be found by name, although it stays in the list until the next
    // update.
    EXPECT_EQ(m_gui->FindWindow("A"), nullptr);
    ASSERT_EQ(m_gui->LoadWindow("w.scr", nullptr, "A", ""), 1);
    GUIWindow* again = m_gui->FindWindow("A");
    ASSERT_NE(again, nullptr);
    // The comparison is meaningful only before Frame(): the closed window still occupies its
    // memory, so the new one cannot have been given the same address.
    EXPECT_NE(again, closed);
    Frame();
    EXPECT_EQ(m_gui->FindWindow("A"), again);
    int named = 0;
    // The list is walked directly because a lookup by name skips closed windows and would hide one
    // left behind.
    for (auto it = m_gui->GetWindows().Begin(); it != m_gui->GetWindows().End(); ++it)
        named += (*it)->GetName() == "A" ? 1 : 0;
    EXPECT_EQ(named, 1) << "the closed one went";
}

TEST_F(GUIInputTest, ANestedWindowMovesAmongItsSiblings)
{
    GUIWindow* outer = LoadShown("[W]\nChild=2\nObject1=inner\nObject2=p\n[inner]\nClass=GUIWindow\n"
                                 "[p]\nClass=GUIPanel\n",
                                 "W");
    auto* inner = Find<GUIWindow>(outer, "inner");
    // A window nested in another is ordered among that parent's children, and the result is its
    // new index: it moves from 0 to 1, behind which "p" now stands.
    EXPECT_EQ(inner->BringToFront(), 1);
    EXPECT_EQ(outer->GetChild(1), inner);
    // A window with no parent that the GUI does not list has nothing to be ordered in, hence -1.
    GUIWindow loose{String("loose")};
    EXPECT_EQ(loose.BringToFront(), -1);
}

TEST_F(GUIInputTest, AWindowOfNoSizeCoversTheScreenAndCentresAgainstIt)
{
    GUIWindow* full = LoadShown("[F]\nLeft=5\n", "F");
    // With no width or height in its section the window takes the screen's 800 by 600.
    EXPECT_EQ(full->GetWidth(), 800);
    EXPECT_EQ(full->GetHeight(), 600);
    GUIWindow* centred = LoadShown("[C]\nWidth=200\nHeight=100\nAlign=ALH_CENTER|ALV_CENTER\n", "C");
    // Centring halves the space left over: (800 - 200) / 2 is 300 and (600 - 100) / 2 is 250.
    const IntPoint position = centred->GetScreenPosition();
    EXPECT_EQ(position.x, 300);
    EXPECT_EQ(position.y, 250);
}

TEST_F(GUIInputTest, StyleAndModifierKeywords)
{
    // The keywords are found in any case and with a space, "|" or "+" between them, and their bits
    // add up. From ctrl with shift giving 5 and ctrl with alt giving 3, ctrl is 1, alt 2 and shift
    // 4. A text without modifiers gives 0.
    EXPECT_EQ(ParseWindowStyle("TRANSPARENT SYSTEM_WINDOW"), 9);
    EXPECT_EQ(ParseWindowStyle("DEFAULT"), 0);
    EXPECT_EQ(ParseWindowStyle("transp_key|transp_mouse"), 6);
    EXPECT_EQ(ParseHotKeyModifiers("ctrl+Shift"), 5);
    EXPECT_EQ(ParseHotKeyModifiers("control alt"), 3);
    EXPECT_EQ(ParseHotKeyModifiers(""), 0);
}

TEST_F(GUIInputTest, HotKeysFireOnTheReleaseWithTheirModifiersAndConsumeIt)
{
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    // Hot keys are matched to their actions by name while the window loads, so the actions are
    // registered first. The third hot key names an action this test does not register and is not
    // kept, which leaves two.
    m_gui->RegisterAction([](void*, GUIVisual* c) { Record(c, "F"); }, "A_F");
    m_gui->RegisterAction([](void*, GUIVisual* c) { Record(c, "G"); }, "A_G");
    GUIWindow* window = LoadShown("[W]\nHot_Key1=F\nHot_Key1_Action=A_F\nHot_Key1_Flags=CTRL\n"
                                  "Hot_Key2=F\nHot_Key2_Action=A_G\n"
                                  "Hot_Key3=G\nHot_Key3_Action=A_NONE\n",
                                  "W");
    ASSERT_EQ(window->GetHotKeys().size(), 2u);
    // The press alone runs nothing; the action waits for the release.
    Key(SDL_SCANCODE_F, true);
    KeyTick();
    EXPECT_EQ(Calls(), "");
    // Ctrl and Shift held: the Ctrl hot key ignores the extra Shift, and the release it consumed is
    // seen by no later hot key.
    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_F, false);
    KeyTick();
    EXPECT_EQ(Calls(), "W.F ");
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_F), kKeyUp);
    Calls().clear();
    // Only Ctrl is let go, and Shift stays held. The first hot key now lacks its modifier, so the
    // release reaches the second, which asks for none and ignores the Shift.
    Key(SDL_SCANCODE_LCTRL, false);
    Key(SDL_SCANCODE_F, true);
    KeyTick();
    Key(SDL_SCANCODE_F, false);
    KeyTick();
    EXPECT_EQ(Calls(), "W.G ");
    // A hidden window runs no hot keys.
    Calls().clear();
    m_gui->HideWindow(window, 0);
    Key(SDL_SCANCODE_F, true);
    KeyTick();
    Key(SDL_SCANCODE_F, false);
    KeyTick();
    EXPECT_EQ(Calls(), "");
}

TEST_F(GUIInputTest, AnExclusiveWindowSwallowsEveryKeyAfterItsChildren)
{
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    GUIWindow* window = LoadShown("[W]\nExclusive=1\nChild=1\nObject1=p\n[p]\nClass=GUIPanel\n", "W");
    static int32_t seen = 0;
    // The callback notes the state of the key as the child is given it. The child sees the press,
    // and only afterwards does the exclusive window set the key to up for whoever reads it next.
    Find<GUIVisual>(window, "p")->GetCallbacks().key = [](void*, GUIVisual*, const int32_t* keys)
    { seen = keys[Platform::DIK_A]; };
    Key(SDL_SCANCODE_A, true);
    EXPECT_EQ(KeyTick(), 1);
    EXPECT_EQ(seen, kKeyWentDown);
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_A), kKeyUp);
    // Once hidden, the window swallows nothing, and the press of B stays visible to the game.
    m_gui->HideWindow(window, 0);
    Key(SDL_SCANCODE_B, true);
    KeyTick();
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_B), kKeyWentDown);
}

TEST_F(GUIInputTest, AltF10QuitsWhateverHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    EXPECT_EQ(KeyTick(), 0);
    // Holding Alt and pressing F10 is not enough: the quit comes with the release of F10 while Alt
    // is still down. No window is loaded, so it depends on no focus.
    Key(SDL_SCANCODE_RALT, true);
    Key(SDL_SCANCODE_F10, true);
    KeyTick();
    EXPECT_EQ(m_gui->GetQuit(), 0);
    Key(SDL_SCANCODE_F10, false);
    EXPECT_EQ(KeyTick(), 0);
    EXPECT_EQ(m_gui->GetQuit(), 1);
    EXPECT_EQ(MouseTick(0.0f, 0.0f, kKeyUp), 0);
}

TEST_F(GUIInputTest, TheFocusWindowsHintComponentShowsTheHintUnderTheMouse)
{
    GUIWindow* window =
        LoadShown("[W]\nWidth=400\nHeight=300\nChild=2\nObject1=a\nObject2=tip\nhintComponent=tip\n"
                  "[a]\nClass=GUIPanel\nWidth=100\nHeight=100\nHint=Press me\n"
                  "[tip]\nClass=GUIText\nTop=200\nWidth=100\nHeight=20\n",
                  "W");
    auto* tip = Find<GUIText>(window, "tip");
    ASSERT_EQ(window->GetHintComponent(), tip);
    MouseTick(10.0f, 10.0f, kKeyUp);
    EXPECT_EQ(std::string(tip->GetCaption().c_str()), "Press me");
    // Taking the focus away and giving it back must leave the hint component working: over no
    // component the caption is emptied.
    m_gui->SetFocus(nullptr);
    m_gui->SetFocus(window);
    MouseTick(500.0f, 500.0f, kKeyUp);
    EXPECT_EQ(std::string(tip->GetCaption().c_str()), "");
}

TEST_F(GUIInputTest, TheMouseWaitsForAShownCursor)
{
    LoadShown(kTwoPanels, "W");
    g_Root->Find<MouseControl>()->GetCursor()->Hide();
    // With the cursor hidden the GUI ignores the mouse, and the press is left in the state for the
    // game instead of being consumed.
    EXPECT_EQ(MouseTick(10.0f, 10.0f, kKeyWentDown), 0);
    EXPECT_EQ(m_input->GetMouseState().buttons[0], kKeyWentDown);
}
} // namespace

namespace
{
TEST_F(GUIInputTest, ConsoleVariablesKeepTheirValuesUntilSetAndReachTheirTargets)
{
    Console* console = g_Root->Set(std::make_unique<Console>());
    // The fixture started the GUI before there was a console, so it has to stop and start again to
    // register its variables and commands.
    m_gui->Release();
    // A value the configuration stored before the GUI started is kept.
    console->Execute(String("_gui_hint_delay 3.5"), 1, 1);
    ASSERT_EQ(m_gui->Init(nullptr), 1);
    EXPECT_FLOAT_EQ(m_gui->GetHintDelay(), 3.5f);
    // Registered without stored values, nothing falls to 0.
    EXPECT_FLOAT_EQ(m_input->GetDoubleClickTime(), 0.2f);
    EXPECT_FLOAT_EQ(m_gui->GetHintPause(), 1.0f);
    EXPECT_FLOAT_EQ(m_gui->GetMaxDragOffset(), 2.0f);
    // Setting a variable takes effect at once and in the object that uses it: the double-click
    // time and the repeat delay go to the input, the drag limit to the GUI.
    console->Execute(String("_ui_dclick_time 0.5"), 0, 1);
    console->Execute(String("_gui_max_drag_mouse_offset 6"), 0, 1);
    console->Execute(String("_ui_before_repeat_delay 0.3"), 0, 1);
    EXPECT_FLOAT_EQ(m_input->GetDoubleClickTime(), 0.5f);
    EXPECT_FLOAT_EQ(m_gui->GetMaxDragOffset(), 6.0f);
    EXPECT_FLOAT_EQ(m_input->GetRepeatDelay(), 0.3f);
    EXPECT_NE(console->FindEntry("gui_toggleconsole"), nullptr);
    // Started again, the GUI leaves the variables their values.
    ASSERT_EQ(m_gui->Init(nullptr), 1);
    IndexedList<ConsoleArg> values;
    ASSERT_TRUE(console->GetVariableValues("_ui_dclick_time", values));
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_FLOAT_EQ(values.GetItem(0)->GetFloat(), 0.5f);
    // The release takes the commands and variables out of the console again, which keeps it from
    // holding entries of a stopped GUI.
    m_gui->Release();
    EXPECT_EQ(console->FindEntry("gui_toggleconsole"), nullptr);
    EXPECT_EQ(console->FindEntry("_gui_hint_delay"), nullptr);
}
} // namespace
