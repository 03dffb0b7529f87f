/*
 * Feeds SDL events into the queue and checks what the input layer reports after each update. Key
 * and button states move from tick to tick, so the tests are mostly sequences: push events, run a
 * tick, read the state. The interval passed to each update is fixed, and typed text is timed by a
 * replaceable clock, so the key repeat timing does not depend on how fast the tests run. Further
 * tests cover the cursor, refused device requests, the key name table and its mapping to SDL
 * codes.
 */
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/InputKeys.h"

#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/VFS.h"
#include "platform/dinput/DirectInput.h"
#include "platform/dinput/DirectInputKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init has to come first: creating a device on an input without it fails.
        ASSERT_TRUE(m_input.Init(nullptr, nullptr));
        ASSERT_TRUE(m_input.CreateDevice(Input::kKeyboard, 0));
        ASSERT_TRUE(m_input.CreateDevice(Input::kMouse, 0));
        // The clock is static and keeps its value between tests, so each one starts it again at
        // 100.
        s_now = 100.0;
        m_input.SetClock([] { return s_now; });
    }
    // The SDL queue is shared by the whole process; events left in it would reach the next test's
    // devices.
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    bool Tick()
    {
        // Both results are stored before they are combined. Written as one && expression, a failed
        // keyboard update would skip the mouse.
        const bool keyboard = m_input.Update(Input::kKeyboard, kTick);
        const bool mouse = m_input.Update(Input::kMouse, kTick);
        return keyboard && mouse;
    }
    // Returns the text alone and drops the four editing-key flags. The read consumes the text, so
    // a second call in the same tick gives an empty string.
    std::string ReadText()
    {
        String text;
        bool backspace = false, del = false, left = false, right = false;
        EXPECT_TRUE(m_input.ReadText(text, backspace, del, left, right));
        return text.c_str();
    }

    // Static so that the lambda given to SetClock needs no capture.
    static inline double s_now = 0.0;
    Input m_input;
};

TEST_F(InputTest, KeyStatesMoveThroughTheTicks)
{
    const struct
    {
        const char* name;
        // Events pushed before each tick: +1 press, -1 release, 0 nothing, 2 both.
        std::vector<int> events;
        // The states are -1 for went down, -2 for held, 1 for went up and 0 for up. A press and
        // release within one tick reads 1, so the key press is not lost.
        std::vector<int32_t> states;
    } cases[] = {
        {"held three ticks", {1, 0, 0, -1, 0}, {-1, -2, -2, 1, 0}},
        {"pressed and released in one tick", {2, 0}, {1, 0}},
        {"pressed again after a release", {1, -1, 1, 0}, {-1, 1, -1, -2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (size_t tick = 0; tick < c.events.size(); ++tick)
        {
            // The press is pushed before the release, so that a 2 ends with the key up.
            if (c.events[tick] == 1 || c.events[tick] == 2)
                Key(SDL_SCANCODE_Q, true);
            if (c.events[tick] == -1 || c.events[tick] == 2)
                Key(SDL_SCANCODE_Q, false);
            ASSERT_TRUE(Tick());
            EXPECT_EQ(m_input.GetKeyState(Platform::DIK_Q), c.states[tick]) << "tick " << tick;
        }
        // Returns the key to rest for the next case: after a held key, the first tick reads went
        // up and the second up.
        Key(SDL_SCANCODE_Q, false);
        Tick();
        Tick();
    }
}

TEST_F(InputTest, AClearedKeyReadsUpForTheRestOfTheTickAndHeldAfter)
{
    Key(SDL_SCANCODE_SPACE, true);
    Tick();
    ASSERT_EQ(m_input.GetKeyState(Platform::DIK_SPACE), kKeyWentDown);
    // Clearing hides the key for the current tick only. It is still down, so the next tick reads
    // held and not a second press.
    m_input.ClearKey(Platform::DIK_SPACE);
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_SPACE), kKeyUp);
    Tick();
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_SPACE), kKeyHeld);
}

TEST_F(InputTest, EveryKeyReadsUpWhileTheWindowIsInactive)
{
    Key(SDL_SCANCODE_W, true);
    Tick();
    m_input.AcquireDevices(false);
    // Pressed while inactive, to show that new presses are hidden as well as the one from before.
    Key(SDL_SCANCODE_E, true);
    Tick();
    EXPECT_FALSE(m_input.IsActive());
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_W), kKeyUp);
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_E), kKeyUp);

    EXPECT_EQ(m_input.AcquireDevices(true), 0u);
    Key(SDL_SCANCODE_R, true);
    Tick();
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_R), kKeyWentDown);
}

TEST_F(InputTest, CapsLockReadsHeldWhileItsToggleIsOn)
{
    // The modifier carried by the event, not the key's own position, decides the state: the key is
    // released at once but reads held while the toggle is on.
    Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
    Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
    // No new events arrive during these ticks, so the state has to persist by itself.
    for (int tick = 0; tick < 3; ++tick)
    {
        Tick();
        EXPECT_EQ(m_input.GetKeyState(Platform::DIK_CAPITAL), kKeyHeld) << tick;
    }
    // Any keyboard event reports the toggle; this one says it went off.
    Key(SDL_SCANCODE_A, true);
    Tick();
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_CAPITAL), kKeyUp);
}

TEST_F(InputTest, AKeyDownIsNotReportedTwiceWhenTheReadFails)
{
    Key(SDL_SCANCODE_D, true);
    Tick();
    ASSERT_EQ(m_input.GetKeyState(Platform::DIK_D), kKeyWentDown);
    // Losing the focus makes the next keyboard read fail. The state must still move on from went
    // down to held, or the same press would be acted on twice.
    Focus(false);
    EXPECT_FALSE(m_input.Update(Input::kKeyboard, kTick));
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_D), kKeyHeld);

    Focus(true);
    // The keyboard is acquired again after the focus returns and before the next update reads it.
    EXPECT_EQ(m_input.AcquireDevice(Input::kKeyboard), Platform::DI_OK);
    Key(SDL_SCANCODE_F, true);
    EXPECT_TRUE(m_input.Update(Input::kKeyboard, kTick));
    EXPECT_EQ(m_input.GetKeyState(Platform::DIK_F), kKeyWentDown);
}

TEST_F(InputTest, ASecondClickWithinTheDoubleClickTimeIsADoubleClick)
{
    const struct
    {
        const char* name;
        // Idle ticks after the first click's own tick. At 1/30 s a tick, the second click comes 3
        // ticks (0.1 s) later when quick and 9 ticks (0.3 s) later when slow.
        int ticksBetween;
        bool doubleClick;
    } cases[] = {
        {"quick", 2, true},
        {"slow", 8, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool seen = false;
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
        Tick();
        EXPECT_EQ(m_input.GetMouseState().buttons[0], kKeyWentUp);
        for (int tick = 0; tick < c.ticksBetween; ++tick)
        {
            Tick();
            seen |= m_input.GetDoubleClick(0);
        }
        EXPECT_FALSE(seen) << "the first click of a pair";
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
        Tick();
        // The double click shows one tick after the tick that receives the second click, hence two
        // ticks before the check.
        Tick();
        EXPECT_EQ(m_input.GetDoubleClick(0), c.doubleClick);
        EXPECT_FALSE(m_input.GetDoubleClick(1));
        Tick();
        EXPECT_FALSE(m_input.GetDoubleClick(0)) << "the flag lasts one tick";
        // Lets a third of a second pass, so that the next case's first click does not pair with
        // this one's last.
        for (int tick = 0; tick < 10; ++tick)
            Tick();
    }
}

TEST_F(InputTest, ButtonsMapLeftRightMiddle)
{
    // SDL numbers the middle button before the right one, while the buttons array has right at 1
    // and middle at 2.
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_MIDDLE, true);
    Tick();
    // A reference to the live state: the checks after the next Tick see the new values through it.
    const MouseState& mouse = m_input.GetMouseState();
    EXPECT_EQ(mouse.buttons[0], kKeyUp);
    EXPECT_EQ(mouse.buttons[1], kKeyWentDown);
    EXPECT_EQ(mouse.buttons[2], kKeyWentDown);
    m_input.ClearMouseButton(1);
    EXPECT_EQ(mouse.buttons[1], kKeyUp);
    Tick();
    EXPECT_EQ(mouse.buttons[1], kKeyHeld);
}

TEST_F(InputTest, EveryWheelNotchOfATickCountsInBothDirections)
{
    const struct
    {
        std::vector<int> notches;
        float wheel;
    } cases[] = {
        {{1, 1}, 240.0f}, {{-1, -1}, -240.0f}, {{1, 1, -1}, 120.0f}, {{3}, 360.0f}, {{}, 0.0f},
    };
    for (const auto& c : cases)
    {
        for (int notches : c.notches)
            Wheel(notches);
        Tick();
        EXPECT_FLOAT_EQ(m_input.GetMouseState().wheel, c.wheel) << c.notches.size();
    }
    m_input.SetWheelScale(0.5f);
    Wheel(1);
    Tick();
    EXPECT_FLOAT_EQ(m_input.GetMouseState().wheel, 60.0f);
}

TEST_F(InputTest, TheCursorIsClampedAndTellsWhichCoordinateWas)
{
    // The two sizes differ on purpose: the raw position is limited by the screen, the cursor by
    // the smaller back buffer.
    InputScreen screen;
    screen.screenWidth = 1024;
    screen.screenHeight = 768;
    screen.backBufferWidth = 800;
    screen.backBufferHeight = 600;
    m_input.SetScreen(screen);
    MouseState& mouse = m_input.GetMouseState();
    ASSERT_EQ(mouse.flags,
              MouseState::kApplyMovement | MouseState::kCollectMovement | MouseState::kClampToBackBuffer);

    Motion(900, 100);
    Tick();
    EXPECT_FLOAT_EQ(mouse.dx, 900.0f);
    EXPECT_FLOAT_EQ(mouse.rawX, 900.0f);
    EXPECT_FLOAT_EQ(mouse.x, 800.0f);
    EXPECT_FLOAT_EQ(mouse.y, 100.0f);
    // Only x was cut, from 900 to 800, so only its flag is set; y = 100 lies within range.
    EXPECT_EQ(mouse.flags & (MouseState::kClampedX | MouseState::kClampedY), MouseState::kClampedX);

    // The raw position never leaves the screen.
    Motion(500, -300);
    Tick();
    // 900 + 500 is cut to 1024, and 100 - 300 to 0.
    EXPECT_FLOAT_EQ(mouse.rawX, 1024.0f);
    EXPECT_FLOAT_EQ(mouse.rawY, 0.0f);

    // Clamping to the clip rectangle stops one pixel short of its far edges.
    mouse.flags = (mouse.flags & ~MouseState::kClampToBackBuffer) | MouseState::kClampToClipRect;
    m_input.SetMouseClipRect(10, 20, 100, 50);
    Motion(0, 400);
    Tick();
    // The rectangle starts at (10, 20) and measures 100 by 50, so its last pixel is (10 + 100 - 1,
    // 20 + 50 - 1). The raw position (1024, 400) lies beyond both.
    EXPECT_FLOAT_EQ(mouse.x, 109.0f);
    EXPECT_FLOAT_EQ(mouse.y, 69.0f);
    EXPECT_EQ(mouse.flags & (MouseState::kClampedX | MouseState::kClampedY),
              MouseState::kClampedX | MouseState::kClampedY);
}

TEST_F(InputTest, APositionSetFromOutsideIsTakenOverAtTheNextUpdate)
{
    MouseState& mouse = m_input.GetMouseState();
    mouse.x = 300.0f;
    mouse.y = 200.0f;
    // The flag makes the update copy x and y into the raw position.
    mouse.flags |= MouseState::kPositionSet;
    Motion(50, 50); // not collected in the tick that takes the position over
    Tick();
    EXPECT_FLOAT_EQ(mouse.rawX, 300.0f);
    EXPECT_FLOAT_EQ(mouse.y, 200.0f);
    EXPECT_FLOAT_EQ(mouse.dx, 0.0f);
    // The update clears the flag, so the takeover happens once and movement counts again from the
    // next tick.
    EXPECT_EQ(mouse.flags & MouseState::kPositionSet, 0);
    Motion(5, -5);
    Tick();
    EXPECT_FLOAT_EQ(mouse.x, 305.0f);
    EXPECT_FLOAT_EQ(mouse.y, 195.0f);
}

TEST_F(InputTest, TypedTextComesWithThePressThenRepeatsAfterTheDelayAtTheInterval)
{
    // Repeats fall due 0.2 s after the press and every 0.05 s from there: 100.20, 100.25, 100.30
    // and so on. The schedule runs from the press and not from the tick that noticed it, so the
    // tick at 100.27 does not push the next repeat beyond 100.30.
    const struct
    {
        double now;
        // Events pushed before the tick: +1 press, -1 release, 2 both.
        int events;
        const char* text;
    } ticks[] = {
        {100.0, 1, "a"}, // in the tick of the press
        {100.1, 0, ""},
        {100.21, 0, "a"}, // the delay
        {100.23, 0, ""},
        {100.27, 0, "a"},     // the interval
        {100.46, 0, "aaaa"},  // a long tick catches up on 100.30, 100.35, 100.40 and 100.45
        {100.52, -1, ""},     // released before the tick that found 100.50 due
        {100.6, 2, "a"},      // pressed and released within one tick
        {100.7, 0, ""},
        {101.0, 0, ""},
    };
    for (const auto& tick : ticks)
    {
        if (tick.events == 1 || tick.events == 2)
            Type(SDL_SCANCODE_A, "a");
        if (tick.events == -1 || tick.events == 2)
            Key(SDL_SCANCODE_A, false);
        s_now = tick.now;
        Tick();
        EXPECT_EQ(ReadText(), tick.text) << tick.now;
        // The second read comes back empty because the first one consumed the text.
        EXPECT_EQ(ReadText(), "") << "a tick's text is read once";
    }
}

TEST_F(InputTest, TypedLatinAndCyrillicLettersArriveAsCp1251InTheOrderTyped)
{
    // The key codes do not match the letters, as on a Cyrillic layout: the characters come from
    // the text events. Each two-byte UTF-8 letter becomes one CP1251 byte, so D0 B0 turns into E0
    // and D0 99 into C9.
    Type(SDL_SCANCODE_F, "\xD0\xB0"); // Cyrillic small a
    Type(SDL_SCANCODE_Q, "\xD0\x99"); // Cyrillic capital short i
    Type(SDL_SCANCODE_B, "B");        // shifted Latin
    Type(SDL_SCANCODE_F1, "x");       // a key that types nothing
    // Backspace is reported through its flag and adds no character to the text.
    Key(SDL_SCANCODE_BACKSPACE, true);
    Tick();
    String text;
    bool backspace = false, del = false, left = false, right = false;
    m_input.ReadText(text, backspace, del, left, right);
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(std::string(text.c_str()), "\xE0\xC9"
                                         "B");
    EXPECT_TRUE(backspace);
    EXPECT_FALSE(del || left || right);
}

TEST_F(InputTest, DevicesAreMadeOnceAndOnlyForKnownIds)
{
    // SetUp has already done all three, so each repeat must be refused.
    EXPECT_FALSE(m_input.Init(nullptr, nullptr));
    EXPECT_FALSE(m_input.CreateDevice(Input::kKeyboard, 0));
    EXPECT_FALSE(m_input.CreateDevice(Input::kMouse, 0));
    EXPECT_EQ(m_input.DikToVirtualKey(Platform::DIK_A), 0x41);
    // Zero means no virtual key, both for an invalid code and for F1, which gets no mapping here.
    EXPECT_EQ(m_input.DikToVirtualKey(-1), 0);
    EXPECT_EQ(m_input.DikToVirtualKey(Platform::DIK_F1), 0);

    Input withoutObject;
    EXPECT_FALSE(withoutObject.CreateDevice(Input::kKeyboard, 0));
    EXPECT_EQ(withoutObject.DikToVirtualKey(Platform::DIK_A), 0) << "no keyboard";
    // An update for a device that was not created has nothing to read, and that counts as success.
    EXPECT_TRUE(withoutObject.Update(Input::kKeyboard, kTick));
}

TEST(InputLogTest, AnUnknownDeviceIdIsLogged)
{
    TempFolder folder;
    VFS vfs{folder.Path().c_str()};
    // The virtual file system is set up before LogOpen, and the log then appears in the temporary
    // folder.
    ASSERT_TRUE(vfs.Init(nullptr));
    ASSERT_TRUE(vfs.Mount("DATA", "DAT"));
    LogOpen("LOGfile.txt");
    {
        Input input;
        ASSERT_TRUE(input.Init(nullptr, nullptr));
        EXPECT_FALSE(input.CreateDevice(2, 0));
    }
    // The log is closed before it is read, so that its text has reached the file.
    LogClose();
    EXPECT_NE(folder.ReadFile("LOGfile.txt")
                  .find("----- Input::CreateDevice FAILED: deviceID = 2 - UNCKNOWN DEVICE ID -----\n\n"),
              std::string::npos);
}

TEST(KeyNameTest, NamesGiveTheirScanCodes)
{
    // Case does not matter and the DIK_ prefix is optional, but spaces are not trimmed. An empty
    // name, a bare prefix and NONE all give -1.
    const struct
    {
        const char* name;
        int32_t code;
    } cases[] = {
        {"space", 57}, {"SPACE", 57}, {"DIK_SPACE", 57}, {"PgUp", 201},        {"dik_pgdn", 209},
        {"LALT", 56},  {"F1", 59},    {"", -1},          {"DIK_NONE", -1},     {"NONE", -1},
        {"Q ", -1},    {"DIK_", -1},  {"escape", 1},     {"MEDIASELECT", 237},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << '"' << c.name << '"';
}

TEST_F(InputTest, EveryNamedKeyCanBePressedThroughSdl)
{
    // Keys of Japanese keyboards that SDL does not report.
    const std::vector<int32_t> unreachable = {Platform::DIK_UNDERLINE, Platform::DIK_UNLABELED,
                                              Platform::DIK_WAKE};
    for (const KeyName& key : GetKeyNames())
    {
        // Entries with code -1 stand for no key, so there is nothing to press.
        if (key.code == -1 ||
            std::find(unreachable.begin(), unreachable.end(), key.code) != unreachable.end())
            continue;
        SCOPED_TRACE(key.name);
        const int32_t scancode = Platform::DirectInput8::DikToScancode(key.code);
        ASSERT_NE(scancode, 0);
        // The mapping must return to the same code, or the press would show up under another key.
        EXPECT_EQ(Platform::DirectInput8::ScancodeToDik(scancode), key.code);
        Key(static_cast<SDL_Scancode>(scancode), true);
        m_input.Update(Input::kKeyboard, kTick);
        // Caps Lock follows its toggle, and this event carries no modifier, so the key would not
        // read as pressed.
        if (key.code != Platform::DIK_CAPITAL)
        {
            EXPECT_EQ(m_input.GetKeyState(key.code), kKeyWentDown);
        }
        // Releasing the key and updating keeps it from staying down while the remaining names are
        // tried.
        Key(static_cast<SDL_Scancode>(scancode), false);
        m_input.Update(Input::kKeyboard, kTick);
    }
}
} // namespace
