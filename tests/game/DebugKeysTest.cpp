/*
 * Feeds made-up key states to PollDebugKeys and checks the two global arrays it changes: switches
 * that are on while a digit is held with Ctrl, and toggles that flip when a digit is let go under
 * Ctrl and Shift. Start has to come first in each test, since its main.ini text decides whether
 * debug mode is on. Each Tick then passes a complete picture of the keyboard.
 */
#include "game/DebugKeys.h"

#include "core/TempFolder.h"
#include "core/VFS.h"
#include "game/MainINI.h"
#include "game/Root.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{
// Key codes used as indices into the table of states. In that table -1 stands for a key going
// down, -2 for held, 1 for let go and 0 for up.
constexpr int32_t kLCtrl = 29;
constexpr int32_t kRCtrl = 157;
constexpr int32_t kLShift = 42;
constexpr int32_t kRShift = 54;
constexpr int32_t kKey1 = 2;
constexpr int32_t kKey8 = 9;
// Digit 0 has the highest code of the digits used here, not the lowest: 1 is code 2, 8 is code 9,
// and 0 is code 11.
constexpr int32_t kKey0 = 11;

class DebugKeysTest : public ::testing::Test
{
protected:
    void Start(const char* mainIni)
    {
        m_folder.WriteFile("main.ini", mainIni);
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        // Files are read through the root's file system.
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
        m_root.Set(std::make_unique<MainINI>());
        // Both arrays are global and would carry values over from the test before.
        for (int i = 0; i < kDebugSwitchCount; ++i)
            g_DebugSwitches[i] = g_DebugToggles[i] = 0;
    }

    // One tick with these keys in these states, every other key up.
    void Tick(const std::vector<std::pair<int32_t, int32_t>>& keys)
    {
        std::array<int32_t, 256> states{};
        for (const auto& [code, state] : keys)
            states[code] = state;
        PollDebugKeys([&states](int32_t code) { return states[code]; });
    }

    // The root is a member of the fixture, so the global pointer must not outlive it.
    void TearDown() override { g_Root = nullptr; }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    Root m_root;
};

TEST_F(DebugKeysTest, NothingChangesWithoutDebugMode)
{
    Start("");
    // With debug mode on, these two ticks would flip toggle 1, so they show that the mode alone
    // holds the keys back.
    Tick({{kLCtrl, -2}, {kLShift, -2}, {kKey1, -1}});
    Tick({{kLCtrl, -2}, {kLShift, -2}, {kKey1, 1}});
    for (int i = 0; i < kDebugSwitchCount; ++i)
    {
        EXPECT_EQ(g_DebugSwitches[i], 0);
        EXPECT_EQ(GetDebugToggle(i), 0);
    }
}

TEST_F(DebugKeysTest, ControlHoldsAndControlShiftFlipsOnRelease)
{
    Start("[GAME]\nDebugMode=1\n");
    // The rows run in order and toggle 8 carries over between them: the left-hand keys flip it to
    // 1 in the third row, and the right-hand keys flip it back to 0 in the fourth.
    const struct
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> keys;
        int32_t hold8;
        int32_t toggle8;
    } ticks[] = {
        {"Ctrl and 8 go down", {{kLCtrl, -1}, {kKey8, -1}}, 1, 0},
        {"both held, Shift goes down", {{kLCtrl, -2}, {kKey8, -2}, {kLShift, -1}}, 1, 0},
        {"8 let go under Ctrl+Shift flips", {{kLCtrl, -2}, {kLShift, -2}, {kKey8, 1}}, 0, 1},
        {"the right-hand keys work alike", {{kRCtrl, -2}, {kRShift, -2}, {kKey8, 1}}, 0, 0},
        {"a release after Shift is up does not flip", {{kRCtrl, -2}, {kKey8, 1}}, 0, 0},
        {"Ctrl let go while 8 is held clears the hold", {{kKey8, -2}}, 0, 0},
    };
    for (const auto& tick : ticks)
    {
        SCOPED_TRACE(tick.what);
        Tick(tick.keys);
        EXPECT_EQ(g_DebugSwitches[8], tick.hold8);
        EXPECT_EQ(GetDebugToggle(8), tick.toggle8);
    }
    // Two digits count in the same tick, one held and one just going down.
    Tick({{kRCtrl, -2}, {kKey0, -2}, {kKey1, -1}});
    EXPECT_EQ(g_DebugSwitches[0], 1) << "the 0 key is digit 0";
    EXPECT_EQ(g_DebugSwitches[1], 1);
    // Neither 10 nor -1 belongs to a digit key, and both must read as 0.
    EXPECT_EQ(GetDebugToggle(10), 0);
    EXPECT_EQ(GetDebugToggle(-1), 0);
}
} // namespace
