// Message boxes: sized to their text, one button for a notice and two for a
// question, Enter and Escape answering through the result callback, the pause
// and the focus taken and given back, the window gone at the next frame, and
// missing files.
#include "engine/InputEvents.h"
#include "engine/render/RenderDevice.h"
#include "game/Game.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The callback is a plain function without access to the fixture, so the answers are gathered in
// this shared string. It outlives a test and is cleared in SetUp.
std::string& Answers()
{
    static std::string answers;
    return answers;
}

// Writes "owner:1 " for owner "owner" and value 1. The trailing blank keeps repeated answers
// apart, so a callback run twice shows up in an exact comparison. The owner must be null or a
// zero-terminated string; null is replaced by a word because a std::string cannot be built from a
// null pointer.
void RecordAnswer(void* owner, int32_t value)
{
    Answers() += (owner != nullptr ? static_cast<const char*>(owner) : "null") + std::string(":") +
                 std::to_string(value) + " ";
}

// The array is not const because the owner is passed as void*, to which a pointer to const does
// not convert.
char g_boxOwner[] = "owner";

class GUIMessageBoxTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        // The root takes ownership of both objects and the fixture keeps plain pointers for its
        // checks. The game holds the pause depth and the interface holds the mode stack.
        m_game = g_Root->Set(std::make_unique<Game>());
        m_face = g_Root->Set(std::make_unique<GameInterface>());
        // A mode below the box's modal one lets the tests see that closing a box returns to
        // exactly what was there before.
        m_face->GetModes().Push(kModeMainMenu);
        Answers().clear();
    }

    // This is kept out of SetUp because the test of missing files must run without it. It uses
    // ASSERT macros, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop when it fails.
    void StartScreen()
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        // The system pictures the game reads with its system windows.
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
        // The screen's 320 pixels limit the width of a wide box, and this window is the one that
        // gets the focus back after an answer.
        m_screen = LoadShown("[Screen]\nWidth=320\nHeight=240\n", "Screen");
        ASSERT_NE(m_screen, nullptr);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
    }

    // The box window shown last, and its parts.
    GUIWindow* Box() const
    {
        // The loop keeps the last match instead of stopping at the first, so with two boxes open
        // it returns the newer one. The result is null when no box is left.
        GUIWindow* last = nullptr;
        for (auto it = m_gui->GetWindows().Begin(); it != m_gui->GetWindows().End(); ++it)
        {
            if ((*it)->GetName().Find("MESSAGE_BOX_WND_") >= 0)
                last = *it;
        }
        return last;
    }
    // A box must be open, since the result of Box() is used unchecked. The cast is unchecked too,
    // so the caller has to name the part's real class.
    template <class Part> Part* BoxPart(const char* name) const
    {
        return static_cast<Part*>(Box()->FindChild(name, true));
    }

    // A key pressed and released over two ticks.
    void PressKey(SDL_Scancode key)
    {
        // The GUI reads the keyboard after each input update, so it sees the key go down and then
        // up. No key is left held for the next case.
        InputEvents::Key(key, true);
        m_input->Update(Input::kKeyboard, InputEvents::kTick);
        m_gui->ProcessKeyboard();
        InputEvents::Key(key, false);
        m_input->Update(Input::kKeyboard, InputEvents::kTick);
        m_gui->ProcessKeyboard();
    }

    Game* m_game = nullptr;
    GameInterface* m_face = nullptr;
    GUIWindow* m_screen = nullptr;
};

TEST_F(GUIMessageBoxTest, TheBoxFitsItsTextBetween200PixelsAndTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    ASSERT_EQ(m_gui->ShowMessageBox("T", "Short", 1, &RecordAnswer, g_boxOwner), 1);
    auto* panel = BoxPart<GUIPanel>("pInfo");
    auto* label = BoxPart<GUIText>("lbText");
    // The short text needs less room than the smallest box, so the panel stays at 200 pixels.
    EXPECT_EQ(panel->GetWidth(), 200);
    EXPECT_EQ(panel->GetHeight(), label->GetTextHeight() + 120);
    EXPECT_EQ(label->GetLineCount(), 1);
    ASSERT_EQ(m_gui->ShowMessageBox("T",
                                    "A message much wider than this small screen can show on one line, "
                                    "so that it has to wrap",
                                    1, &RecordAnswer, g_boxOwner),
              1);
    panel = BoxPart<GUIPanel>("pInfo");
    label = BoxPart<GUIText>("lbText");
    // The wide text is limited by the screen: the label gets 320 - 80 = 240 pixels and the panel
    // 320 - 60 = 260. The text then wraps, and the panel's height follows the wrapped text plus
    // the same 120.
    EXPECT_EQ(label->GetWidth(), 320 - 80);
    EXPECT_EQ(panel->GetWidth(), 320 - 60);
    EXPECT_GT(label->GetLineCount(), 1);
    EXPECT_EQ(panel->GetHeight(), label->GetTextHeight() + 120);
    // Each box has a name of its own and its own pause.
    EXPECT_NE(Box()->GetName().Find("MESSAGE_BOX_WND_T_2"), -1);
    // The first box was never closed, so both pauses count. One sweep has to end both, or the game
    // would stay paused.
    EXPECT_EQ(m_game->GetPauseDepth(), 2);
    m_gui->CloseMessageBoxes();
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    Frame();
    EXPECT_EQ(Box(), nullptr);
}

// A box closed with every other window (as a state's change closes them) ends its pause once; its
// later close, or a second sweep, ends nothing more.
TEST_F(GUIMessageBoxTest, ABoxClosedWithTheOtherWindowsEndsItsPauseOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    ASSERT_EQ(m_gui->ShowMessageBox("T", "Fatal", 1, &RecordAnswer, g_boxOwner), 1);
    GUIWindow* box = Box();
    m_gui->HideAllWindows(0);
    EXPECT_EQ(m_game->GetPauseDepth(), 1) << "only hidden, the box still holds the game";
    // With 0 the windows are only hidden; with 1 they are closed, and this is the call that ends
    // the pause.
    m_gui->HideAllWindows(1);
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    // The pointer is still usable because no frame has run since the box was closed, and closed
    // windows stay in the list until then. The depth is already 0 here, so each of these three
    // calls must leave it alone.
    m_gui->CloseMessageBox(box);
    m_gui->CloseMessageBoxes();
    m_gui->HideAllWindows(1);
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_FALSE(m_game->IsPaused());
}

TEST_F(GUIMessageBoxTest, EnterAnswersYesAndEscapeNo)
{
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    const struct
    {
        SDL_Scancode key;
        const char* answer;
    } cases[] = {{SDL_SCANCODE_RETURN, "owner:1 "}, {SDL_SCANCODE_ESCAPE, "owner:2 "}};
    // Both cases run on the same screen, so the checks at the end of the first are also the
    // starting conditions of the second: mode, focus and pause restored, and the old box gone.
    for (const auto& c : cases)
    {
        Answers().clear();
        ASSERT_EQ(m_gui->ShowMessageBox("Question", "Really?", 2, &RecordAnswer, g_boxOwner), 1);
        GUIWindow* box = Box();
        auto* yes = BoxPart<GUIButton>("bt1");
        auto* no = BoxPart<GUIButton>("bt2");
        EXPECT_TRUE(yes->IsVisible());
        EXPECT_TRUE(no->IsVisible());
        EXPECT_EQ(yes->GetKeyCode(), Platform::DIK_RETURN);
        EXPECT_EQ(no->GetKeyCode(), Platform::DIK_ESCAPE);
        EXPECT_EQ(yes->GetLeft(), 40);
        EXPECT_STREQ(no->GetHint().c_str(), "#UI_NoHint");
        EXPECT_EQ(m_gui->GetFocus(), box);
        EXPECT_TRUE(m_game->IsPaused());
        EXPECT_EQ(m_face->GetModes().GetTopKind(), kModeModalWindow);
        m_gui->Update(0.0f, -1.0f);
        PressKey(c.key);
        // The exact match shows that the callback ran once and with the right value: 1 for the
        // first button, 2 for the second.
        EXPECT_EQ(Answers(), c.answer);
        EXPECT_FALSE(box->IsVisible());
        EXPECT_EQ(m_game->GetPauseDepth(), 0);
        EXPECT_FALSE(m_game->IsPaused());
        EXPECT_EQ(m_face->GetModes().GetTopKind(), kModeMainMenu);
        // The count shows that the modal mode was taken off the stack and not just covered by
        // another main menu mode.
        EXPECT_EQ(m_face->GetModes().GetCount(), 1);
        EXPECT_EQ(m_gui->GetFocus(), m_screen);
        // The window goes at the next frame.
        EXPECT_NE(Box(), nullptr);
        Frame();
        EXPECT_EQ(Box(), nullptr);
    }
}

TEST_F(GUIMessageBoxTest, ANoticeCentresItsOneButton)
{
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    // The splash is put up only so that the check below can show that opening a box removes it.
    ASSERT_EQ(m_gui->ShowSplashScreen("init00"), 1);
    ASSERT_EQ(m_gui->ShowMessageBox("#UI_Autosave", "Saved", 1, nullptr, nullptr), 1);
    EXPECT_EQ(m_gui->GetSplash(), nullptr);
    auto* ok = BoxPart<GUIButton>("bt1");
    EXPECT_TRUE(ok->IsVisible());
    EXPECT_FALSE(BoxPart<GUIButton>("bt2")->IsVisible());
    EXPECT_EQ(ok->GetAlign(), 161);
    // The single button is placed by its alignment, so its offset is 0 and not the 40 that the
    // first button of a question has.
    EXPECT_EQ(ok->GetLeft(), 0);
    EXPECT_EQ(ok->GetValue(), 1);
    EXPECT_STREQ(ok->GetHint().c_str(), "#UI_CloseHint");
    // A kind of its own keeps the description's buttons: none shown.
    ASSERT_EQ(m_gui->ShowMessageBox("#SYS_Loading", "#SYS_InitializingGame", 0, nullptr, nullptr), 1);
    EXPECT_FALSE(BoxPart<GUIButton>("bt1")->IsVisible());
    EXPECT_FALSE(BoxPart<GUIButton>("bt2")->IsVisible());
    m_gui->CloseMessageBoxes();
}

TEST_F(GUIMessageBoxTest, MissingFilesShowNothing)
{
    // Without the demo data there is neither "ingamemenu.def" nor "Info.scr".
    EXPECT_EQ(m_gui->ShowMessageBox("T", "Text", 1, &RecordAnswer, nullptr), 0);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_NE(LinesWith("ReadTextureFile ERROR"), "");
}

TEST_F(GUIMessageBoxTest, TheBoxHidesWhatLiesUnderIt)
{
    // A question over a menu must not show the menu's items through it.
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    ASSERT_EQ(m_gui->ShowMessageBox("Title", "Leave the game?", 2, nullptr, nullptr), 1);
    m_gui->Update(0.0f, -1.0f);
    auto* panel = BoxPart<GUIVisual>("pInfo");
    const IntPoint at = panel->GetScreenPosition();
    std::vector<uint8_t> shown[2];
    // The same box is drawn over black and then over white. Any pixel that lets the background
    // through differs between the two pictures.
    const uint32_t under[2] = {0xFF000000, 0xFFFFFFFF};
    for (int i = 0; i < 2; ++i)
    {
        RenderDevice& device = *m_engine->GetDevice();
        device.Clear(under[i]);
        device.BeginScene();
        m_gui->Draw();
        device.EndScene();
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = ReadBack(*m_engine, width, height);
        for (int y = at.y; y < at.y + panel->GetHeight(); ++y)
        {
            for (int x = at.x; x < at.x + panel->GetWidth(); ++x)
            {
                // The picture has four bytes per pixel, row after row: with a width of 320, x = 3
                // and y = 2 start at (2 * 320 + 3) * 4 = 2572. Three bytes are copied and the
                // alpha is left out, so only the visible colour is compared.
                const size_t pixel = (static_cast<size_t>(y) * width + x) * 4;
                shown[i].insert(shown[i].end(), rgba.begin() + pixel, rgba.begin() + pixel + 3);
            }
        }
    }
    // Two empty captures would also be equal, so this check keeps the comparison from passing on
    // nothing.
    EXPECT_FALSE(shown[0].empty());
    EXPECT_TRUE(shown[0] == shown[1]) << "the box's pixels change with what lies under it";
    m_gui->CloseMessageBoxes();
}

TEST_F(GUIMessageBoxTest, ANoticeAndAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(StartScreen());
    for (int kind : {1, 2})
    {
        ASSERT_EQ(m_gui->ShowMessageBox("Title", kind == 1 ? "A notice for you" : "Leave the game?", kind,
                                        nullptr, nullptr),
                  1);
        m_gui->Update(0.0f, -1.0f);
        RenderDevice& device = *m_engine->GetDevice();
        device.Clear(0xFF283040);
        device.BeginScene();
        m_gui->Draw();
        device.EndScene();
        EXPECT_TRUE(
            MatchesGolden(*m_engine, kind == 1 ? "gui_message_box_notice" : "gui_message_box_question"));
        m_gui->CloseMessageBoxes();
        // A closed box stays in the window list until the next frame. Running one here removes the
        // notice before the question is opened.
        Frame();
    }
}
} // namespace
