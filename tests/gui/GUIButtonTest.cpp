// Buttons: the states the mouse and the inputs drive, the picture and caption
// look of each, the checked look, the press repeat and the bound key.
#include "gui/GUIButton.h"
#include "engine/InputEvents.h"
#include "gui/GUIFont.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace InputEvents;

namespace
{
// Button callbacks are lambdas that capture nothing, so they reach the record through this
// function. The string outlives a single test, which is why SetUp empties it.
std::string& ButtonCalls()
{
    static std::string calls;
    return calls;
}

// A window with one button "b" at (10, 10), 100 x 40, a picture for every state and a caption;
// the extra keys go into the button's section.
std::string ButtonScreen(const std::string& keys)
{
    // Section [b] comes last so that the appended keys fall into it; a caller's keys must be whole
    // lines ending in a newline. Each state has its own caption colour, so a look with the right
    // picture but the wrong colour still shows up.
    return "[W]\nWidth=400\nHeight=300\nChild=1\nObject1=b\n"
           "[b]\nClass=GUIButton\nLeft=10\nTop=10\nWidth=100\nHeight=40\nCaption=OK\n"
           "Texture=pic_n\nHiLight_Texture=pic_h\nDown_Texture=pic_d\nGray_Texture=pic_g\n"
           "Check_Texture=pic_c\nFontColor=0 0 1\nHiLight_FColor=1 1 0\nDown_FColor=0 1 1\n"
           "Gray_FColor=0.5 0.5 0.5\nCheck_FColor=1 0 0\n" +
           keys;
}

class GUIButtonTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function; the wrapper makes
        // this one stop too.
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ButtonCalls().clear();
    }
    void TearDown() override
    {
        GUIScreenTest::TearDown();
        // SDL's event queue belongs to the whole process, so events left over here would reach the
        // next test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Returns null when the window does not load, so callers assert on the result before using it.
    // The callbacks are set before the Frame, and the test starts only after that Frame has run.
    GUIButton* Load(const std::string& keys = "")
    {
        GUIWindow* window = LoadShown(ButtonScreen(keys), "W");
        if (window == nullptr)
            return nullptr;
        auto* button = Find<GUIButton>(window, "b");
        button->GetCallbacks().click = [](void*, GUIVisual*) { ButtonCalls() += "click "; };
        button->SetRepeatCallback([](void*, GUIVisual*) { ButtonCalls() += "repeat "; });
        Frame();
        return button;
    }

    // The picture the button shows now and the caption colour that look gave.
    static std::string Look(GUIButton& button)
    {
        // Pictures are told apart by address: the state picture is compared with each of the
        // button's own pictures. Null is tested first, because a picture that is not there would
        // otherwise match a null state picture.
        const GUITextureRect* picture = button.GetStateTexture();
        std::string name = picture == nullptr                        ? "none"
                           : picture == button.GetTexture()          ? "normal"
                           : picture == button.GetHighlightTexture() ? "highlight"
                           : picture == button.GetPressedTexture()   ? "pressed"
                           : picture == button.GetDisabledTexture()  ? "disabled"
                           : picture == button.GetCheckedTexture()   ? "checked"
                                                                     : "other";
        const Color& c = button.GetCaption()->GetFont()->GetColor();
        char colour[32];
        // One decimal is enough for the colours used here and keeps float noise out of the
        // comparison: Gray_FColor gives " 0.5 0.5 0.5".
        std::snprintf(colour, sizeof colour, " %.1f %.1f %.1f", c.r, c.g, c.b);
        return name + colour;
    }

    void KeyTick()
    {
        // Update must run first: it brings the key states up to date, and ProcessKeyboard then
        // acts on them.
        m_input->Update(Input::kKeyboard, kTick);
        m_gui->ProcessKeyboard();
    }
    // The ASSERT macros return only from this function, so tests call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void StartKeyboard()
    {
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
    }
};

TEST_F(GUIButtonTest, TheMouseDrivesTheStatesAndEachStateItsLook)
{
    GUIButton* button = Load();
    ASSERT_NE(button, nullptr);
    // Each row is one mouse tick at y = 30. The button spans x from 10 to 110, so 50 is over it,
    // while 300 is off it but still inside the 400 wide window. The rows build on each other: the
    // release counts only because the press came before it.
    const struct
    {
        float x;
        int32_t left;
        int32_t state;
        const char* look;
    } steps[] = {
        {50.0f, kKeyUp, GUIButton::kHighlighted, "highlight 1.0 1.0 0.0"},
        {50.0f, kKeyWentDown, GUIButton::kPressed, "pressed 0.0 1.0 1.0"},
        {50.0f, kKeyHeld, GUIButton::kPressed, "pressed 0.0 1.0 1.0"},
        {50.0f, kKeyWentUp, GUIButton::kHighlighted, "highlight 1.0 1.0 0.0"},
        {300.0f, kKeyUp, GUIButton::kNormal, "normal 0.0 0.0 1.0"},
    };
    for (const auto& step : steps)
    {
        MouseTick(step.x, 30.0f, step.left);
        EXPECT_EQ(button->GetState(), step.state) << step.x << " " << step.left;
        EXPECT_EQ(Look(*button), step.look) << step.x << " " << step.left;
    }
    // Hover, press, hold, release and leaving add up to a single click.
    EXPECT_EQ(ButtonCalls(), "click ");
}

TEST_F(GUIButtonTest, SwitchedOffInputDisablesTheButtonUntilItIsOnAgain)
{
    GUIButton* button = Load();
    ASSERT_NE(button, nullptr);
    // The new state and look are checked after a Frame, not straight after the switch.
    button->SetInputEnabled(0);
    Frame();
    EXPECT_EQ(button->GetState(), GUIButton::kDisabled);
    EXPECT_EQ(Look(*button), "disabled 0.5 0.5 0.5");
    // A disabled button ignores the mouse.
    MouseTick(50.0f, 30.0f, kKeyWentDown);
    MouseTick(50.0f, 30.0f, kKeyWentUp);
    EXPECT_EQ(button->GetState(), GUIButton::kDisabled);
    EXPECT_EQ(ButtonCalls(), "");
    button->SetInputEnabled(1);
    Frame();
    // The pointer was last put over the button, yet it comes back as normal and not as
    // highlighted.
    EXPECT_EQ(button->GetState(), GUIButton::kNormal);
}

TEST_F(GUIButtonTest, TheCheckedLookOverridesEveryEnabledState)
{
    GUIButton* button = Load("Checked=1\n");
    ASSERT_NE(button, nullptr);
    // The states are set directly, without mouse or Frame, so the look has to follow SetState at
    // once.
    for (const int32_t state : {GUIButton::kNormal, GUIButton::kHighlighted, GUIButton::kPressed})
    {
        button->SetState(state);
        EXPECT_EQ(Look(*button), "checked 1.0 0.0 0.0") << state;
    }
    // Checked is still on here, so this shows that the disabled look ranks above the checked one.
    button->SetInputEnabled(0);
    Frame();
    EXPECT_EQ(Look(*button), "disabled 0.5 0.5 0.5");
}

TEST_F(GUIButtonTest, HoldingRepeatsAfterTheDelayWhileInsideAndThenGivesNoClick)
{
    GUIButton* button = Load("press_delay_before=0.5\npress_interval=0.25\n");
    ASSERT_NE(button, nullptr);
    MouseTick(50.0f, 30.0f, kKeyUp);
    MouseTick(50.0f, 30.0f, kKeyWentDown);
    // The first repeat needs 0.25 + 0.25 = 0.5, the whole delay; the next needs 0.125 + 0.125 =
    // 0.25, one interval. All the times are exact binary fractions, so the sums hit the limits
    // without rounding.
    const struct
    {
        float x;
        float step;
        const char* calls;
    } steps[] = {
        {50.0f, 0.25f, ""},
        {50.0f, 0.25f, "repeat "}, // the delay has run out
        {50.0f, 0.125f, "repeat "},
        {50.0f, 0.125f, "repeat repeat "},
        {300.0f, 0.25f, "repeat repeat "}, // outside: nothing
        {50.0f, 0.25f, "repeat repeat repeat "},
    };
    for (const auto& step : steps)
    {
        // The mouse tick comes before Update, so the time that passes is judged by the pointer's
        // new place.
        MouseTick(step.x, 30.0f, kKeyHeld);
        m_gui->Update(step.step, -1.0f);
        EXPECT_EQ(ButtonCalls(), step.calls) << step.x << " " << step.step;
    }
    MouseTick(50.0f, 30.0f, kKeyWentUp);
    // The release is over the button, where it would normally click, but a press that has repeated
    // gives none.
    EXPECT_EQ(ButtonCalls(), "repeat repeat repeat ");
    EXPECT_FALSE(button->IsRepeatActive());

    // A press shorter than the delay is one click and no repeat.
    ButtonCalls().clear();
    MouseTick(50.0f, 30.0f, kKeyWentDown);
    m_gui->Update(0.25f, -1.0f);
    MouseTick(50.0f, 30.0f, kKeyWentUp);
    // Had the press still counted, 0.25 + 0.5 would be past the delay of 0.5 and a repeat would
    // follow the click.
    m_gui->Update(0.5f, -1.0f);
    EXPECT_EQ(ButtonCalls(), "click ");
}

TEST_F(GUIButtonTest, ABoundKeyClicksOnItsReleaseOnlyWithAClickCallback)
{
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    GUIButton* button = Load("Key=SPACE\n");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetKeyCode(), Platform::DIK_SPACE);
    Key(SDL_SCANCODE_SPACE, true);
    KeyTick();
    // The press alone does nothing; the click belongs to the release.
    EXPECT_EQ(ButtonCalls(), "");
    Key(SDL_SCANCODE_SPACE, false);
    KeyTick();
    EXPECT_EQ(ButtonCalls(), "click ");
    // The release was taken.
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_SPACE), kKeyUp);

    // Without a click callback the button leaves the release alone, so the key still reads as just
    // released after ProcessKeyboard.
    button->GetCallbacks().click = nullptr;
    Key(SDL_SCANCODE_SPACE, true);
    KeyTick();
    Key(SDL_SCANCODE_SPACE, false);
    KeyTick();
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_SPACE), kKeyWentUp);
}

TEST_F(GUIButtonTest, ReturnIsAlsoClickedByTheNumericPadEnterWithoutTakingIt)
{
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    // The pad's Enter works only for a button bound to RETURN, not for one bound to SPACE. An
    // unknown key name behaves like no key at all.
    const struct
    {
        const char* keys;
        SDL_Scancode pressed;
        const char* calls;
    } cases[] = {
        {"Key=RETURN\n", SDL_SCANCODE_KP_ENTER, "click "},
        {"Key=RETURN\n", SDL_SCANCODE_RETURN, "click "},
        {"Key=SPACE\n", SDL_SCANCODE_KP_ENTER, ""},
        {"Key=NO_SUCH_KEY\n", SDL_SCANCODE_RETURN, ""},
        {"", SDL_SCANCODE_RETURN, ""},
    };
    for (const auto& c : cases)
    {
        ButtonCalls().clear();
        // The earlier case's button must be gone before the next key press, or it could answer too
        // and add a click of its own.
        m_gui->HideAllWindows(1);
        Frame();
        // The screen is read anew, not taken from the cache.
        m_gui->GetScreenCache().Clear();
        ASSERT_NE(Load(c.keys), nullptr);
        Key(c.pressed, true);
        KeyTick();
        Key(c.pressed, false);
        KeyTick();
        EXPECT_EQ(ButtonCalls(), c.calls) << c.keys << " " << c.pressed;
        if (c.pressed == SDL_SCANCODE_KP_ENTER)
        {
            // This holds whether or not the button clicked: the pad key's release stays readable
            // in both rows that press it.
            EXPECT_EQ(m_input->GetKeyState(Platform::DIK_NUMPADENTER), kKeyWentUp);
        }
    }
}

TEST_F(GUIButtonTest, PicturesTakeTheirColourKeysAndTheSelectionTheirColour)
{
    GUIButton* button = Load("HiLight_Color=1 0 0 1\nImage_Texture=pic_i\nImage_Color=0 1 0 0.5\n");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetImage(), nullptr);
    // Colours are compared in packed form, so both sides go through the same conversion and float
    // rounding does not matter.
    EXPECT_EQ(button->GetHighlightTexture()->GetColor().ToARGB(), Color(1.0f, 0.0f, 0.0f, 1.0f).ToARGB());
    EXPECT_EQ(button->GetImage()->GetColor().ToARGB(), Color(0.0f, 1.0f, 0.0f, 0.5f).ToARGB());
    // Without its colour key a picture stays white.
    EXPECT_EQ(button->GetPressedTexture()->GetColor().ToARGB(), Color(1.0f, 1.0f, 1.0f, 1.0f).ToARGB());
    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    // Only the normal and disabled pictures are selected; the highlight picture must keep the red
    // from its key.
    button->SetTextureColor(blue, GUIButton::PictureSelection{.normal = true, .disabled = true});
    EXPECT_EQ(button->GetTexture()->GetColor().ToARGB(), blue.ToARGB());
    EXPECT_EQ(button->GetDisabledTexture()->GetColor().ToARGB(), blue.ToARGB());
    EXPECT_EQ(button->GetHighlightTexture()->GetColor().ToARGB(), Color(1.0f, 0.0f, 0.0f, 1.0f).ToARGB());
}
} // namespace
