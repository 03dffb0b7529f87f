// The drop-down console and its edit line: typing with mask, limit and editing
// keys, the slide, full height, running and refusing typed lines, the console
// keys; and the screen log's messages.
#include "gui/GUIConsole.h"
#include "core/Console.h"
#include "engine/InputEvents.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIEdit.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUITextureRect.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace InputEvents;

namespace
{
// What the console's test command ran with and what the edits reported, in order.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

int SayCommand(Console&, IndexedList<ConsoleArg>& args)
{
    Heard().push_back(std::string("say ") +
                      (args.GetItem(0) != nullptr ? args.GetItem(0)->ToString().c_str() : ""));
    return 1;
}

// Keeps what the console prints while a test looks at it instead of the window.
class PrintedLines final : public ConsoleWindow
{
public:
    void AddText(const String& text) override { lines.emplace_back(text.c_str()); }
    void ClearText() override {}
    std::vector<std::string> lines;
};

class GUIConsoleTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        Heard().clear();
        m_console = g_Root->Set(std::make_unique<Console>());
        ConsoleArgList args;
        args.Add(kConsoleString, "what", 0);
        m_console->RegisterCommand("say", &SayCommand, args);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
        // The test's clock: a held key repeats only when a test moves it.
        s_now = 100.0;
        m_input->SetClock([] { return s_now; });
    }
    void TearDown() override
    {
        // The edit's font holds a texture of the root's texture manager.
        m_edit.reset();
        GUIScreenTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The console window from a screen text, installed as the console's window.
    GUIConsole* MakeConsole(const std::string& extra = "")
    {
        INIFile scr;
        EXPECT_TRUE(ParseINI(scr, "[GameConsole]\nVisible=0\nPrompt=>\nScreenSize=0.5\n" + extra +
                                      "[font]\nFontName=middle\n"));
        EXPECT_EQ(m_gui->CreateConsole(&scr, nullptr), 1);
        return m_gui->GetConsole();
    }

    // An edit read from the keys of section [E].
    GUIEdit* MakeEdit(const std::string& keys)
    {
        INIFile ini;
        EXPECT_TRUE(ParseINI(ini, "[E]\n" + keys));
        m_edit = std::make_unique<GUIEdit>(String("E"));
        EXPECT_EQ(m_edit->Init(&ini, "E", 0), 0);
        m_edit->SetChangeCallback([](void*, GUIEdit*, const String& text)
                                  { Heard().push_back("change " + std::to_string(text.c_str()[0])); });
        return m_edit.get();
    }

    // One tick of the keyboard after the queued events, handed to the edit.
    void EditTick()
    {
        m_input->Update(Input::kKeyboard, kTick);
        GUIMessage message;
        message.kind = kGUIMessageKeyboard;
        message.parameter.keyStates = m_input->GetKeyStates();
        m_edit->HandleMessage(&message);
    }
    // A key going down with its text, which the edit takes in that tick.
    void PressKey(SDL_Scancode key, const char* utf8)
    {
        Type(key, utf8);
        EditTick();
    }
    void ReleaseKey(SDL_Scancode key)
    {
        Key(key, false);
        EditTick();
    }
    void TypeKey(SDL_Scancode key, const char* utf8)
    {
        PressKey(key, utf8);
        ReleaseKey(key);
    }
    // The same through the GUI's keyboard.
    void Tap(SDL_Scancode key, Uint16 mod = KMOD_NONE)
    {
        Key(key, true, mod);
        KeyTick();
        Key(key, false, mod);
        KeyTick();
    }
    void KeyTick()
    {
        m_input->Update(Input::kKeyboard, kTick);
        m_gui->ProcessKeyboard();
    }
    std::string EditText() const { return m_gui->GetConsole()->GetEdit()->GetCaption().c_str(); }

    // Types the Latin letters of a word through the GUI's keyboard, one pass a tick of tickMs on
    // the test's clock: each key goes down with its letter, stays down holdMs and comes up, and
    // the next goes down gapMs later (before, when negative). Ends two ticks after the last key.
    void TypeOnTicks(const std::string& word, int holdMs, int gapMs, int tickMs)
    {
        struct KeyEvent
        {
            int ms;
            char letter;
            bool down;
        };
        std::vector<KeyEvent> events;
        // Off the ticks, as a player's keys are.
        int at = 3;
        for (const char letter : word)
        {
            events.push_back({at, letter, true});
            events.push_back({at + holdMs, letter, false});
            at += holdMs + gapMs;
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const KeyEvent& a, const KeyEvent& b) { return a.ms < b.ms; });
        size_t next = 0;
        for (int now = 0; now <= events.back().ms + 2 * tickMs; now += tickMs)
        {
            for (; next < events.size() && events[next].ms <= now; ++next)
            {
                const auto key = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (std::tolower(events[next].letter) - 'a'));
                if (events[next].down)
                    Type(key, std::string(1, events[next].letter).c_str());
                else
                    Key(key, false);
            }
            s_now = 1000.0 + now / 1000.0;
            KeyTick();
        }
    }

    static inline double s_now = 0.0;
    Console* m_console = nullptr;
    std::unique_ptr<GUIEdit> m_edit;
};

TEST_F(GUIConsoleTest, TheMaskDecidesWhichCharactersAreTyped)
{
    const struct
    {
        const char* keys;
        SDL_Scancode key;
        const char* utf8;
        const char* caption;
    } cases[] = {
        {"InputMask=0123456789\n", SDL_SCANCODE_1, "1", "1"},
        {"InputMask=0123456789\n", SDL_SCANCODE_A, "a", ""},
        {"InputMask=0123456789\nInvertMask=1\n", SDL_SCANCODE_1, "1", ""},
        {"InputMask=0123456789\nInvertMask=1\n", SDL_SCANCODE_A, "a", "a"},
        // A CP1251 letter lies above 127 and is typed like any other.
        {"", SDL_SCANCODE_G, "П", "\xCF"},
        {"MaxLength=3\nCaption=abc\n", SDL_SCANCODE_D, "d", "abc"},
    };
    for (const auto& c : cases)
    {
        Heard().clear();
        GUIEdit* edit = MakeEdit(c.keys);
        TypeKey(c.key, c.utf8);
        EXPECT_EQ(std::string(edit->GetCaption().c_str()), c.caption) << c.keys << c.utf8;
        // Only a typed character is reported.
        EXPECT_EQ(Heard().size(), std::string(c.caption).size() == 1 ? 1u : 0u) << c.keys << c.utf8;
    }
}

// The runs of equal characters of a text, each character with its count.
std::vector<std::pair<char, size_t>> Runs(const std::string& text)
{
    std::vector<std::pair<char, size_t>> runs;
    for (const char c : text)
    {
        if (runs.empty() || runs.back().first != c)
            runs.emplace_back(c, 0);
        ++runs.back().second;
    }
    return runs;
}

TEST_F(GUIConsoleTest, EditsTakeEveryTypedCharacterOnceAtAnyTickLengthAndHold)
{
    const struct
    {
        const char* word;
        int holdMs;
        int gapMs;
    } typings[] = {
        {"Rookie", 1, 400},   {"Rookie", 10, 400},  {"Rookie", 30, 400},  {"Rookie", 80, 400},
        {"Rookie", 150, 400}, {"Rookie", 200, 400}, {"Rookie", 260, 400}, {"Rookie", 400, 400},
        {"Rookie", 600, 400}, {"Rookie", 1, 10},    {"Rookie", 30, 10},   {"Rookie", 80, 10},
        {"Rookie", 200, 10},  {"Rookie", 600, 10},
        // Each key goes down before the one before it comes up.
        {"Kestrane", 60, -30},
    };
    const int tickLengths[] = {5, 16, 33, 50, 100};
    const int delay = static_cast<int>(std::lround(m_input->GetRepeatDelay() * 1000.0f));
    const int interval = static_cast<int>(std::lround(m_input->GetRepeatInterval() * 1000.0f));
    // The characters of a key held that long: its own, then one at the repeat delay and one
    // every interval after, while it is still down.
    const auto characters = [&](int heldMs) { return heldMs < delay ? 1 : 2 + (heldMs - delay) / interval; };

    GUIConsole* console = MakeConsole();
    GUIWindow* window = LoadShown("[Profile]\nWidth=200\nHeight=40\nChild=1\nObject1=Name\n"
                                  "[Name]\nClass=GUIEdit\nWidth=180\nHeight=16\n",
                                  "Profile");
    ASSERT_NE(window, nullptr);
    for (const bool intoConsole : {false, true})
    {
        if (intoConsole)
        {
            ASSERT_EQ(m_gui->ShowConsole(true), 1);
        }
        GUIEdit* edit = intoConsole ? console->GetEdit() : Find<GUIEdit>(window, "Name");
        ASSERT_NE(edit, nullptr);
        for (const int tickMs : tickLengths)
        {
            for (const auto& typing : typings)
            {
                SCOPED_TRACE(std::string(intoConsole ? "console" : "profile name") + ", " +
                             std::to_string(tickMs) + " ms ticks, " + typing.word + " held " +
                             std::to_string(typing.holdMs) + " ms, " + std::to_string(typing.gapMs) + " ms apart");
                edit->SetCaption(String());
                edit->SetCursorPos(0);
                TypeOnTicks(typing.word, typing.holdMs, typing.gapMs, tickMs);
                const std::string typed = edit->GetCaption().c_str();
                if (typing.holdMs <= delay)
                {
                    EXPECT_EQ(typed, typing.word);
                    continue;
                }
                // A held key repeats. The ticks see its press and its release up to a tick late, so
                // the repeats of a hold's last ticks may be missing, but never is there one too many.
                std::string fewest;
                std::string most;
                for (const char letter : std::string(typing.word))
                {
                    fewest += std::string(characters(typing.holdMs - 2 * tickMs - 1), letter);
                    most += std::string(characters(typing.holdMs - 1), letter);
                }
                const auto got = Runs(typed);
                const auto low = Runs(fewest);
                const auto high = Runs(most);
                bool between = got.size() == high.size();
                for (size_t run = 0; between && run < got.size(); ++run)
                    between = got[run].first == high[run].first && got[run].second >= low[run].second &&
                              got[run].second <= high[run].second;
                EXPECT_TRUE(between) << typed << " is not between " << fewest << " and " << most;
            }
        }
    }
}

TEST_F(GUIConsoleTest, BackspaceAndDeleteEditAroundTheCursor)
{
    GUIEdit* edit = MakeEdit("Caption=abc\nMaxLength=3\n");
    EXPECT_EQ(edit->GetCursorPos(), 3);
    // At the length limit Backspace still works.
    TypeKey(SDL_SCANCODE_BACKSPACE, "");
    EXPECT_STREQ(edit->GetCaption().c_str(), "ab");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"change 9"}));
    // Delete at the end changes nothing but is still reported.
    TypeKey(SDL_SCANCODE_DELETE, "");
    EXPECT_STREQ(edit->GetCaption().c_str(), "ab");
    EXPECT_EQ(Heard().back(), "change 8");
    // Home, then Backspace at 0: nothing, not reported; Delete removes the first character.
    TypeKey(SDL_SCANCODE_HOME, "");
    EXPECT_EQ(edit->GetCursorPos(), 0);
    Heard().clear();
    TypeKey(SDL_SCANCODE_BACKSPACE, "");
    EXPECT_STREQ(edit->GetCaption().c_str(), "ab");
    EXPECT_TRUE(Heard().empty());
    TypeKey(SDL_SCANCODE_DELETE, "");
    EXPECT_STREQ(edit->GetCaption().c_str(), "b");
    // A caption set by code puts the cursor at its end at the next update.
    edit->SetCaption(String("hello"));
    edit->Update(0.0f);
    EXPECT_EQ(edit->GetCursorPos(), 5);
}

TEST_F(GUIConsoleTest, TheCursorStopsBlinkingWhileAnEditingKeyComes)
{
    GUIEdit* edit = MakeEdit("CursorFlashDelay=0.5\n");
    edit->Update(0.5f);
    EXPECT_FALSE(edit->IsCursorShown());
    PressKey(SDL_SCANCODE_LEFT, "");
    EXPECT_EQ(edit->GetCursorFlashDelay(), 0.0f);
    edit->Update(5.0f);
    EXPECT_TRUE(edit->IsCursorShown());
    // A message without an editing key: blinking every 1.0 s.
    ReleaseKey(SDL_SCANCODE_LEFT);
    EXPECT_EQ(edit->GetCursorFlashDelay(), 1.0f);
    edit->Update(0.5f);
    EXPECT_TRUE(edit->IsCursorShown());
    edit->Update(0.5f);
    EXPECT_FALSE(edit->IsCursorShown());
}

TEST_F(GUIConsoleTest, TheConsoleSlidesInGrowingStepsAndRestsAtItsShare)
{
    GUIConsole* console = MakeConsole("Speed=2.0\n");
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetTop(), -600);
    EXPECT_FALSE(m_gui->IsConsoleOpen());
    m_gui->ToggleConsole(false);
    EXPECT_TRUE(m_gui->IsConsoleOpen());
    // Steps of 2.0, 2.2, 2.42, 2.662, 2.93, 3.22, each cut to whole pixels; a short update waits.
    const int expected[] = {-598, -596, -594, -592, -590, -587};
    for (const int top : expected)
    {
        m_gui->Update(0.005f, -1.0f);
        m_gui->Update(0.01f, -1.0f);
        EXPECT_EQ(console->GetTop(), top);
    }
    for (int i = 0; i < 200 && console->GetSlideState() != GUIConsole::kAtRest; ++i)
        m_gui->Update(0.01f, -1.0f);
    EXPECT_EQ(console->GetTop(), -300);
    EXPECT_TRUE(console->IsVisible());

    m_gui->ToggleConsole(false);
    for (int i = 0; i < 200 && console->GetSlideState() != GUIConsole::kAtRest; ++i)
        m_gui->Update(0.01f, -1.0f);
    EXPECT_EQ(console->GetTop(), -600);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FALSE(m_gui->IsConsoleOpen());
}

TEST_F(GUIConsoleTest, CtrlAltDownFillsTheScreenAndClosingRestoresTheShare)
{
    GUIConsole* console = MakeConsole();
    m_gui->ShowConsole(true);
    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_LALT, true);
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(console->GetScreenSize(), 1.0f);
    m_gui->Update(0.0f, -1.0f);
    EXPECT_EQ(console->GetTop(), 0);
    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(console->GetScreenSize(), 0.5f);
    Tap(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_LCTRL, false);
    Key(SDL_SCANCODE_LALT, false);
    KeyTick();
    m_gui->HideConsole(true);
    EXPECT_EQ(console->GetScreenSize(), 0.5f);
}

TEST_F(GUIConsoleTest, ReturnEchoesAndRunsTheLineOrRefusesMarkup)
{
    GUIConsole* console = MakeConsole();
    PrintedLines printed;
    m_console->SetWindow(&printed);
    m_gui->ShowConsole(true);
    const struct
    {
        const char* typed;
        std::vector<std::string> printed;
        std::vector<std::string> heard;
    } cases[] = {
        {"say hi", {"</color:1 1 1/>>say hi</color:1 1 .1/>"}, {"say hi"}},
        {"", {}, {}},
        {"say </color:1 0 0/>",
         {"|</color:1 .2 .2/>  Illegal symbols",
          "@tab@You cannot use a combination of symbols </color:1 1 1/>'< /'</color:1 .2 .2/>,</color:1 1 "
          "1/>'/ >'</color:1 .2 .2/> and </color:1 1 1/>'@ t a b @'</color:1 .2 .2/> in console expressions "
          "- ",
          "@tab@these sequences are preserved for internal use and cannot be correctly displayed on the "
          "console screen.||",
          "</color:1 1 .1/>"},
         {}},
        {"say a@tab@b", {}, {}},
    };
    for (const auto& c : cases)
    {
        printed.lines.clear();
        Heard().clear();
        console->GetEdit()->SetCaption(String(c.typed));
        Tap(SDL_SCANCODE_RETURN);
        if (std::string(c.typed).find("@tab@") == std::string::npos)
            EXPECT_EQ(printed.lines, c.printed) << c.typed;
        else
            EXPECT_EQ(printed.lines.size(), 4u) << c.typed;
        EXPECT_EQ(Heard(), c.heard) << c.typed;
        EXPECT_EQ(EditText(), "") << c.typed;
    }
    m_console->SetWindow(console);
}

TEST_F(GUIConsoleTest, TheArrowKeysWalkHistoryNamesAndOutput)
{
    GUIConsole* console = MakeConsole();
    m_gui->ShowConsole(true);
    for (const char* line : {"say one", "say two"})
    {
        console->GetEdit()->SetCaption(String(line));
        Tap(SDL_SCANCODE_RETURN);
    }
    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(EditText(), "say two");
    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(EditText(), "say one");
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(EditText(), "say two");

    // Shift+Up takes the next name and the Up key, so the history stays where it was.
    console->GetEdit()->SetCaption(String("say"));
    Key(SDL_SCANCODE_LSHIFT, true);
    Tap(SDL_SCANCODE_UP);
    Key(SDL_SCANCODE_LSHIFT, false);
    KeyTick();
    EXPECT_EQ(EditText(), m_console->NextName(String("say")).c_str());
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_UP), kKeyUp);

    // Tab completes a name; Escape empties the line.
    console->GetEdit()->SetCaption(String("sa"));
    m_console->GetCompleter().Invalidate();
    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(EditText(), "say ");
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(EditText(), "");

    // The output holds the two echoes and what was added; clearing empties it.
    for (int i = 0; i < 3; ++i)
        console->AddText(String("line"));
    EXPECT_EQ(console->GetOutput()->GetLayout().GetLineCount(), 5);
    console->ClearOutput();
    EXPECT_EQ(console->GetOutput()->GetLayout().GetLineCount(), 0);
}

TEST_F(GUIConsoleTest, PrintedTextIsCutAt511CharactersAndNeverFormatted)
{
    GUIConsole* console = MakeConsole();
    console->AddText(String(std::string(600, 'x').c_str()));
    console->AddText(String("100% %s %n"));
    const TextLayout& layout = console->GetOutput()->GetLayout();
    ASSERT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetLine(0).runs[0]->text.GetLength(), 511);
    EXPECT_STREQ(layout.GetLine(1).runs[0]->text.c_str(), "100% %s %n");
}

TEST_F(GUIConsoleTest, TheColourVariablesColourTheBackgroundAndTheText)
{
    GUIConsole* console = MakeConsole("Texture=White\n");
    ASSERT_NE(console->GetTexture(), nullptr);
    m_console->Execute(String("gui_con_color 1 0 0"), 0, 0);
    EXPECT_EQ(console->GetTexture()->GetColor().ToARGB(), Color(1.0f, 0.0f, 0.0f, 1.0f).ToARGB());
    m_console->Execute(String("gui_con_color 0 1 0 0.5"), 0, 0);
    EXPECT_EQ(console->GetTexture()->GetColor().ToARGB(), Color(0.0f, 1.0f, 0.0f, 0.5f).ToARGB());
    m_console->Execute(String("gui_con_fontcolor 0 0 1"), 0, 0);
    EXPECT_EQ(console->GetEdit()->GetFont()->GetColor().ToARGB(), Color(0.0f, 0.0f, 1.0f, 1.0f).ToARGB());
    EXPECT_EQ(console->GetPrompt()->GetFont()->GetColor().ToARGB(), Color(0.0f, 0.0f, 1.0f, 1.0f).ToARGB());
}

TEST_F(GUIConsoleTest, ScreenLogMessagesStackAgeAndGo)
{
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[L]\nFontName=middle\nlifeTime=2\nmaxVisibleItems=3\nHeight=100\n"));
    GUIScreenLog log(String("L"));
    EXPECT_EQ(log.Init(&ini, "L", 0), 0);
    EXPECT_EQ(log.GetTexture(), nullptr);
    log.AddMessage(String("one|two"), 0.0f);
    ASSERT_EQ(log.GetMessageCount(), 2);
    EXPECT_STREQ(log.GetMessageText(0).c_str(), "one");
    EXPECT_STREQ(log.GetMessageText(1).c_str(), "two");
    EXPECT_EQ(log.GetMessageLife(0), 2.0f);
    log.AddMessage(String("long"), 5.0f);
    log.AddMessage(String("newest"), 0.0f);
    // Only the newest three stay.
    ASSERT_EQ(log.GetMessageCount(), 3);
    EXPECT_STREQ(log.GetMessageText(0).c_str(), "two");
    // A pause does not age them; time does.
    log.Update(0.0f);
    EXPECT_EQ(log.GetMessageCount(), 3);
    log.Update(2.0f);
    ASSERT_EQ(log.GetMessageCount(), 1);
    EXPECT_STREQ(log.GetMessageText(0).c_str(), "long");
}
} // namespace
