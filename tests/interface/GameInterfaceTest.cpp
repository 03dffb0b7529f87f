// The game interface: the tick's order and its early exits, the console settings,
// the rows of the program-wide modes, and the component container of the windows.
#include "core/MemoryStream.h"
#include "engine/InputEvents.h"
#include "engine/KeyMapTable.h"
#include "core/INIFile.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "interface/SystemModes.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/interface/InterfaceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace InputEvents;

namespace
{
// A mode that lets the world's key actions fire, as the battle mode does.
class GameKeysMode final : public InterfaceMode
{
public:
    // The reference is kept, not copied, so the mode and the window installed by the fixture
    // append to one string and their order can be read from it.
    explicit GameKeysMode(std::string& log) : InterfaceMode(kModeSelectBox), m_log(log) {}
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float, PassBits*) override
    {
        m_log += "8.input ";
        // The enabling lasts for the current tick only, so the mode repeats it on each call. Once
        // the mode is popped, the next tick no longer fires the group.
        Root::GetKeyMapTable()->EnableGroups(kKeyGroupGame);
    }

private:
    std::string& m_log;
};

int& QuitRuns()
{
    // The console command is a plain function that cannot capture the fixture, so the count lives
    // in a static. It outlasts a single test, and a test that reads it must first set it to 0.
    static int runs = 0;
    return runs;
}

int RecordQuit(Console&, IndexedList<ConsoleArg>&)
{
    ++QuitRuns();
    return 1;
}

// Sets up one key action per group, G for the game group and H for the global one, plus a mode and
// a window that log their calls. A test then sees from the actions and the log how far a tick got.
class GameInterfaceTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base's own SetUp. The wrapper makes
        // this one stop too, before it uses members that were not set up.
        ASSERT_NO_FATAL_FAILURE(InterfaceTest::SetUp());
        // The SDL event queue belongs to the whole process, so key events left by an earlier test
        // would otherwise be read as this test's input.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
        // A tick does nothing while the input is inactive, so without this call the tests that
        // expect log entries would find an empty log.
        m_input->AcquireDevices(true);
        ASSERT_TRUE(m_keys->AddAction("act_game", "", kKeyGroupGame));
        ASSERT_TRUE(m_keys->AddAction("act_global", "", kKeyGroupGlobal));
        m_keys->SetBinding(Platform::DIK_G, "ui_exec_action act_game", 0);
        m_keys->SetBinding(Platform::DIK_H, "ui_exec_action act_global", 1);
        Modes().SetCreator(kModeSelectBox, [this] { return std::make_unique<GameKeysMode>(m_log); });
        InstallWindow(Windows(), GW_BASEWINDOW2, {}, m_log);
    }
    void TearDown() override
    {
        // The base goes first, so that the flush also drops events raised while it shuts down.
        InterfaceTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // G and H released in this tick's keyboard.
    void ReleaseKeys()
    {
        // Press and release each get their own Update. The first makes the keys count as down, and
        // only then can the second report them as released, which is the state the bindings are
        // tested with.
        Key(SDL_SCANCODE_G, true);
        Key(SDL_SCANCODE_H, true);
        m_input->Update(Input::kKeyboard, kTick);
        Key(SDL_SCANCODE_G, false);
        Key(SDL_SCANCODE_H, false);
        m_input->Update(Input::kKeyboard, kTick);
    }
};

TEST_F(GameInterfaceTest, TheTickRunsTheModesThenTheBoundKeysThenTheTopWindow)
{
    Windows().OpenWindow(GW_BASEWINDOW2, false);
    // Kind 17 of the window lies below the mode that lets the world's keys fire.
    ASSERT_TRUE(Modes().Push(kModeSelectBox));
    // Opening the window and pushing the mode may have logged already; from here on the log holds
    // just the one tick.
    m_log.clear();
    ReleaseKeys();
    m_face->UpdateTick(kTick);
    EXPECT_EQ(m_log, "8.input 5.tick ");
    // The test also clears the action, which the second half relies on: there act_game must read
    // false, not still be set from this tick.
    EXPECT_TRUE(m_keys->TestAndClearAction("act_game"));
    EXPECT_TRUE(m_keys->TestAndClearAction("act_global"));

    // Without a mode that enables it, the world's group does not fire; the global group does.
    Modes().PopIfTop(kModeSelectBox);
    m_log.clear();
    ReleaseKeys();
    m_face->UpdateTick(kTick);
    EXPECT_EQ(m_log, "5.tick ");
    EXPECT_FALSE(m_keys->TestAndClearAction("act_game"));
    EXPECT_TRUE(m_keys->TestAndClearAction("act_global"));
}

TEST_F(GameInterfaceTest, NothingTicksWhileTheInputIsInactiveOrFrozen)
{
    Windows().OpenWindow(GW_BASEWINDOW2, false);
    ASSERT_TRUE(Modes().Push(kModeSelectBox));
    m_log.clear();
    // Both early exits share one log. The first tick runs frozen with active devices, the second
    // unfrozen with released devices, so each tick has just one reason to stop. The mode and the
    // window are both in place, so either would show up in the log if it ran.
    m_face->FreezeInput();
    ReleaseKeys();
    m_face->UpdateTick(kTick);
    m_face->UnfreezeInput();
    m_input->AcquireDevices(false);
    m_face->UpdateTick(kTick);
    EXPECT_EQ(m_log, "");
    EXPECT_FALSE(m_keys->TestAndClearAction("act_global"));
}

// What is typed into the console is no key of the game's; the mouse stays the game's.
TEST_F(GameInterfaceTest, AnOpenConsoleTakesTheKeysButNotTheMouse)
{
    INIFile scr;
    ASSERT_TRUE(ParseINI(scr, "[GameConsole]\nVisible=0\nScreenSize=0.5\n[font]\nFontName=middle\n"));
    ASSERT_EQ(m_gui->CreateConsole(&scr, nullptr), 1);
    // The closed state has to come first: the console is created hidden, the second pass opens it,
    // and it stays open until the end of the test.
    for (const bool open : {false, true})
    {
        SCOPED_TRACE(open);
        if (open)
            m_gui->ShowConsole(true);
        ASSERT_EQ(m_gui->IsConsoleOpen(), open);
        Key(SDL_SCANCODE_G, true);
        m_input->Update(Input::kKeyboard, kTick);
        ASSERT_TRUE(IsKeyStateDown(m_input->GetKeyState(Platform::DIK_G)));
        // Written straight into the state after the keyboard update, so the tick is the only step
        // left that could change it.
        m_input->GetMouseState().buttons[0] = kKeyHeld;
        m_face->UpdateTick(kTick);
        // Closed, G is still down after the tick; open, the tick has cleared it, so later readers
        // of the key state in the same tick see no key.
        EXPECT_EQ(IsKeyStateDown(m_input->GetKeyState(Platform::DIK_G)), !open);
        EXPECT_EQ(m_input->GetMouseState().buttons[0], kKeyHeld);
        Key(SDL_SCANCODE_G, false);
        m_input->Update(Input::kKeyboard, kTick);
    }
    m_gui->HideConsole(true);
}

TEST_F(GameInterfaceTest, ConsoleSettings)
{
    m_face->InitActions();
    struct Case
    {
        const char* line;
        // Reads the value that took effect in the interface or the input, which can differ from
        // what the console variable shows. The lambdas capture nothing, so they convert to this
        // plain pointer.
        float (*stored)(const GameInterface&, const Input&);
        float expected;
        // What the variable reads afterwards: only the sensitivities are written back.
        const char* variable;
        const char* reads;
    };
    // Out-of-range values are handled in three ways. The mouse sensitivity is limited at both
    // ends: 50 becomes 10 and 0 becomes 0.01. A negative selection or attack range becomes 0. A
    // move range of 0 or less falls back to its default, 300 for _ui_move_range_h and 150 for
    // _ui_move_range_v, while 40 is taken as it is.
    const Case cases[] = {
        {"mouse_sensitivity 50", [](const GameInterface&, const Input& i) { return i.GetMouseScale(); },
         10.0f, "mouse_sensitivity", "10.0000"},
        {"mouse_sensitivity 0", [](const GameInterface&, const Input& i) { return i.GetMouseScale(); }, 0.01f,
         "mouse_sensitivity", "0.0100"},
        {"wheel_sensitivity 2.5", [](const GameInterface&, const Input& i) { return i.GetWheelScale(); },
         2.5f, "wheel_sensitivity", "2.5000"},
        {"invert_mouse 1", [](const GameInterface&, const Input& i) { return float(i.GetInvertMouse()); },
         1.0f, "invert_mouse", "TRUE"},
        {"mouse_scrolling 1",
         [](const GameInterface& f, const Input&) { return float(f.IsMouseScrolling()); }, 1.0f,
         "mouse_scrolling", "TRUE"},
        {"_ui_selection_range -5", [](const GameInterface& f, const Input&) { return f.GetSelectionRange(); },
         0.0f, "_ui_selection_range", "-5.0000"},
        {"_ui_focus_range 800", [](const GameInterface& f, const Input&) { return f.GetFocusRange(); },
         800.0f, "_ui_focus_range", "800.0000"},
        {"_ui_attack_range -1", [](const GameInterface& f, const Input&) { return f.GetAttackRange(); }, 0.0f,
         "_ui_attack_range", "-1.0000"},
        {"_ui_move_range_h 0", [](const GameInterface& f, const Input&) { return f.GetMoveRangeH(); }, 300.0f,
         "_ui_move_range_h", "0.0000"},
        {"_ui_move_range_v -2", [](const GameInterface& f, const Input&) { return f.GetMoveRangeV(); },
         150.0f, "_ui_move_range_v", "-2.0000"},
        {"_ui_move_range_v 40", [](const GameInterface& f, const Input&) { return f.GetMoveRangeV(); }, 40.0f,
         "_ui_move_range_v", "40.0000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The rows run in order on the same console and interface, so each line replaces what the
        // row before it left. That is how -2 followed by 40 shows that the fallback does not
        // stick.
        m_console->Execute(c.line, 0, 1);
        EXPECT_FLOAT_EQ(c.stored(*m_face, *m_input), c.expected);
        IndexedList<ConsoleArg> values;
        ASSERT_TRUE(m_console->GetVariableValues(c.variable, values));
        ASSERT_EQ(values.GetCount(), 1);
        EXPECT_STREQ(values.GetItem(0)->ToString().c_str(), c.reads);
    }
    // Release has to take the variables out of the console again, since the console is still there
    // afterwards.
    m_face->Release();
    EXPECT_FALSE(m_console->Contains("mouse_sensitivity"));
    EXPECT_FALSE(m_console->Contains("_ui_move_range_v"));
}

TEST_F(GameInterfaceTest, SettingsWithoutStoredValuesKeepTheCurrentOnesAndStoredOnesApply)
{
    m_input->SetMouseScale(1.5f);
    // Run before InitActions, so the value must be picked up when the settings are set up. Nothing
    // is run for mouse_sensitivity, and the scale of 1.5 set directly on the input has to survive.
    m_console->Execute("wheel_sensitivity 0.5", 1, 1);
    m_face->InitActions();
    EXPECT_FLOAT_EQ(m_input->GetMouseScale(), 1.5f);
    EXPECT_FLOAT_EQ(m_input->GetWheelScale(), 0.5f);
    EXPECT_EQ(m_input->GetInvertMouse(), 0);
    EXPECT_FLOAT_EQ(m_face->GetSelectionRange(), 0.0f);
    EXPECT_FLOAT_EQ(m_face->GetMoveRangeH(), 300.0f);
    EXPECT_FLOAT_EQ(m_face->GetMoveRangeV(), 150.0f);
    EXPECT_TRUE(m_face->IsInitialised());
}

TEST_F(GameInterfaceTest, TheProgramWideModesRows)
{
    // The two actions serve as probes: ExecAction succeeds only while the action's group is
    // enabled, so its result shows which group a mode has switched on.
    m_keys->AddAction("act_gui", "", kKeyGroupGUI);
    m_keys->AddAction("act_system", "", kKeyGroupSystem);
    struct Case
    {
        int32_t kind;
        PassBits in;
        PassBits out;
        bool gui;
        bool system;
    };
    // A mode only acts on what it is handed. The modal window takes GUI and game away in both of
    // its rows, but enables the GUI keys only in the first, where the GUI bit came in. The drag
    // row must stay last, because the check after the loop looks at the stack it leaves behind.
    const Case cases[] = {
        {kModeGui, kPassAll, kPassAll, true, false},
        {kModeGui, kPassSystem | kPassGame, kPassSystem | kPassGame, false, false},
        {kModeSystemKeys, kPassAll, kPassAll, false, true},
        {kModeSystemKeys, kPassGUI, kPassGUI, false, false},
        {kModeInputLock, kPassAll, 0, false, false},
        {kModeConsole, kPassAll, 0, false, false},
        {kModeMainMenu, kPassAll, kPassSystem | kPassGUI, false, false},
        {kModeWindow, kPassAll, kPassSystem | kPassGUI, false, false},
        {kModeModalWindow, kPassAll, kPassSystem, true, false},
        {kModeModalWindow, kPassSystem | kPassGame, kPassSystem, false, false},
        // No drag under way: the mode has done its job and leaves the bits.
        {kModeGuiDrag, kPassAll, kPassAll, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Leaves the row's mode alone on the stack, so that no mode of an earlier row can be the
        // one on top.
        Modes().Clear();
        ASSERT_TRUE(Modes().Push(c.kind));
        // HandleInput changes the bits in place, so it gets a copy and the row stays as written.
        PassBits bits = c.in;
        Modes().GetTop()->HandleInput(kTick, &bits);
        EXPECT_EQ(bits, c.out);
        EXPECT_EQ(m_keys->ExecAction("act_gui"), c.gui);
        EXPECT_EQ(m_keys->ExecAction("act_system"), c.system);
        // Finishes the row as a tick would, so that an enabled group does not carry over: the
        // second row expects act_gui to be refused right after the first had it accepted.
        m_keys->ProcessKeys();
        m_keys->TestAndClearAction("act_gui");
        m_keys->TestAndClearAction("act_system");
    }
    // 0 is the kind reported for an empty stack. With no drag to follow, the mode left during its
    // own HandleInput.
    EXPECT_EQ(Modes().GetTopKind(), 0) << "the drag mode removed itself";
}

TEST_F(GameInterfaceTest, WindowModeClosesTheBaseScreenOnB)
{
    Windows().OpenWindow(GW_BASEWINDOW2, false);
    EXPECT_EQ(Kinds(Modes()), "17");
    Key(SDL_SCANCODE_B, true);
    m_input->Update(Input::kKeyboard, kTick);
    Key(SDL_SCANCODE_B, false);
    m_input->Update(Input::kKeyboard, kTick);
    m_face->UpdateTick(kTick);
    // B has no binding here, so the closing comes from the window's mode, kind 17. That mode was
    // pushed by opening the window and goes with it, which leaves the stack empty as well.
    EXPECT_EQ(Windows().GetCount(), 0);
    EXPECT_EQ(Kinds(Modes()), "");
}

// Builds a root that holds little more than the file system, enough to construct a GameInterface
// that finds its AI parameters on disk.
class MarkerDiametersTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LogCaptureTest::SetUp());
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
    }
    void TearDown() override
    {
        // The root points at the fixture's m_vfs, so it is deleted while that still exists. The
        // global is then cleared so that no later test meets a dangling pointer.
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }
};

TEST_F(MarkerDiametersTest, ComeFromTheAIParametersOrAreZero)
{
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "AI");
    m_folder.WriteFile("DATA/AI/AI.ini",
                       "[Global parameters]\ndiameterVisibleMin=12.5\ndiameterVisibleMax=90\n");
    const GameInterface face;
    EXPECT_FLOAT_EQ(face.GetMinVisibleDiameter(), 12.5f);
    EXPECT_FLOAT_EQ(face.GetMaxVisibleDiameter(), 90.0f);
    EXPECT_TRUE(face.GetShowObjectOverlays());
    EXPECT_TRUE(face.IsInterfaceShown());
    // The section stays but lacks both diameters, so this covers missing keys rather than a
    // missing file. A second object is built after the rewrite, as the first has already taken its
    // values.
    m_folder.WriteFile("DATA/AI/AI.ini", "[Global parameters]\nHoldTimeLag=1\n");
    const GameInterface without;
    EXPECT_FLOAT_EQ(without.GetMinVisibleDiameter(), 0.0f);
    EXPECT_FLOAT_EQ(without.GetMaxVisibleDiameter(), 0.0f);
}

// A component that logs what it is asked and answers as it is told.
class RecordingComponent final : public DynamicComponent
{
public:
    // One wants value answers for tick, refresh and done alike, so a component built with 0 is
    // passed over in all three.
    RecordingComponent(const char* name, std::string& log, int32_t answer, int32_t wants)
        : DynamicComponent(nullptr, name), m_log(log), m_answer(answer), m_wants(wants)
    {
    }
    // Makes a deletion by the container visible in the log. The name can still be read here
    // because the base part is destroyed only after this body.
    ~RecordingComponent() override { Record("delete"); }
    int32_t Init() override { return 1; }
    void Done() override { Record("done"); }
    void Tick(float) override { Record("tick"); }
    void Refresh() override { Record("refresh"); }
    int32_t WantsTick() override { return m_wants; }
    int32_t WantsRefresh() override { return m_wants; }
    int32_t WantsDone() override { return m_wants; }
    int32_t HandleEvent(GUIMessage*) override
    {
        Record("event");
        return m_answer;
    }

private:
    void Record(const char* what) { m_log += std::string(GetName().c_str()) + "." + what + " "; }

    std::string& m_log;
    int32_t m_answer;
    int32_t m_wants;
};

TEST(ComponentContainerTest, AnswersAndWhatEachComponentWants)
{
    // Declared before the containers and components, so it is destroyed after them; their
    // destructors still write to it.
    std::string log;
    ComponentContainer container;
    ComponentMessage message = MakeSelectionTakenMessage();
    EXPECT_EQ(message.kind, CM_SELECTION_TAKEN);
    EXPECT_EQ(container.HandleEvent(&message, 1), 0);
    EXPECT_EQ(container.Tick(0.1f), 0);
    EXPECT_EQ(container.Refresh(), 0);

    container.AddComponent(new RecordingComponent("a", log, 2, 1));
    // The pointer is kept for the removal below. The container deletes the component there, so it
    // must not be used after that.
    auto* quiet = new RecordingComponent("b", log, 0, 0);
    container.AddComponent(quiet);
    EXPECT_EQ(container.AddComponent(nullptr), nullptr);

    // The answers are ORed; with toWindow the container's own event asks every component again.
    EXPECT_EQ(container.HandleEvent(&message, 0), 2);
    EXPECT_EQ(container.HandleEvent(&message, 1), 3);
    // Three rounds of a and b: one from the call without toWindow and two from the call with it.
    // In the second call the components give 2 | 0 and the container's own event adds 1, which
    // makes 3; the empty container above returned 0 for the same call.
    EXPECT_EQ(log, "a.event b.event a.event b.event a.event b.event ");
    log.clear();
    // The 2 is the container's own result, since a component's Tick and Refresh return nothing.
    EXPECT_EQ(container.Tick(0.1f), 2);
    EXPECT_EQ(container.Refresh(), 2);
    container.Done();
    // b wants nothing and is missing throughout. Done does not delete either: there is no
    // a.delete, and a is still counted at the end.
    EXPECT_EQ(log, "a.tick a.refresh a.done ");

    ComponentContainer other;
    // Lives on the stack, so a container that deleted a component it does not hold would break
    // here. Removal must first find the pointer among its own components.
    RecordingComponent stranger("c", log, 1, 1);
    log.clear();
    EXPECT_EQ(other.RemoveComponent(quiet), 0);
    EXPECT_EQ(container.RemoveComponent(&stranger), 0);
    EXPECT_EQ(container.RemoveComponent(nullptr), 0);
    EXPECT_EQ(container.RemoveComponent(quiet), 1);
    EXPECT_EQ(log, "b.delete ");
    EXPECT_EQ(container.GetComponentCount(), 1);
}

// The quit questions: the main menu's mode asks on the "Quit" key action only while the GUI hears
// it; the named actions ask theirs; yes to quitting runs "quit", no does nothing.
TEST_F(GameInterfaceTest, TheQuitQuestionsAndTheirAnswers)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    // Replaces the effect of quitting with a counter, so the test can go on after a yes.
    m_console->RegisterCommand("quit", &RecordQuit, ConsoleArgList());
    QuitRuns() = 0;
    // Finds the open question by the start of its window's name, as Find returning 0 means a match
    // at the first character. Hidden boxes are skipped, so an answered one no longer counts, and
    // the result is empty when none is open.
    const auto question = [this]() -> std::string
    {
        for (auto it = m_gui->GetWindows().Begin(); it != m_gui->GetWindows().End(); ++it)
        {
            if ((*it)->IsVisible() && (*it)->GetName().Find("MESSAGE_BOX_WND_") == 0)
                return static_cast<GUIText*>((*it)->FindChild("lbText", true))->GetCaption().c_str();
        }
        return "";
    };
    // Presses a button of the box that has the focus by calling its click callback directly,
    // without any mouse input. bt1 is yes and bt2 is no. The assertion only leaves the lambda, so
    // callers wrap it to stop the test as well.
    const auto answer = [this](const char* buttonName)
    {
        GUIWindow* box = m_gui->GetFocus() != nullptr && m_gui->GetFocus()->IsKindOf(kClassGUIWindow)
                             ? static_cast<GUIWindow*>(m_gui->GetFocus())
                             : nullptr;
        ASSERT_NE(box, nullptr);
        auto* button = static_cast<GUIButton*>(box->FindChild(buttonName, true));
        button->GetCallbacks().click(button->GetOwner(), button);
    };

    ASSERT_TRUE(m_keys->AddAction("Quit", "", kKeyGroupGUI));
    ASSERT_TRUE(Modes().Push(kModeMainMenu));
    // ExecAction refuses an action whose group is not enabled, so this must come before it.
    m_keys->EnableGroups(kKeyGroupGUI);
    ASSERT_TRUE(m_keys->ExecAction("Quit"));
    PassBits bits = kPassSystem | kPassGame;
    Modes().GetTop()->HandleInput(kTick, &bits);
    EXPECT_EQ(question(), "") << "the GUI does not hear the keys";
    // The action is not executed again: the first call left it pending because the GUI bit was
    // missing, and this one finds it.
    bits = kPassAll;
    Modes().GetTop()->HandleInput(kTick, &bits);
    EXPECT_EQ(question(), "#UI_DialogRetToWindows");
    EXPECT_EQ(Modes().GetTopKind(), kModeModalWindow);
    ASSERT_NO_FATAL_FAILURE(answer("bt2"));
    // Answering removed the modal mode that the question had put on top of the main menu.
    EXPECT_EQ(Modes().GetTopKind(), kModeMainMenu);
    EXPECT_EQ(QuitRuns(), 0);

    RegisterActions();
    const struct
    {
        const char* action;
        const char* question;
    } cases[] = {{"A_QUIT", "#UI_DialogRetToWindows"}, {"A_GAMEQUIT", "#UI_DialogRetToMainMenu"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        const NamedAction* action = m_gui->FindAction(c.action);
        ASSERT_NE(action, nullptr);
        action->callback(nullptr, nullptr);
        EXPECT_EQ(question(), c.question);
        ASSERT_NO_FATAL_FAILURE(answer("bt2"));
        // The box must be gone before the next row, or question would find the old one and return
        // its text.
        EXPECT_EQ(question(), "");
    }
    m_gui->FindAction("A_QUIT")->callback(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(answer("bt1"));
    EXPECT_EQ(QuitRuns(), 1);
    // After four questions and their answers nothing may keep the game paused.
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
}
TEST_F(GameInterfaceTest, TheRecordKeepsTheTutorialsNumber)
{
    // Outside the tutorials, the first and the second.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {1, 2}};
    for (const auto& [tutorial, number] : cases)
    {
        m_game->m_tutorial = tutorial;
        m_game->m_tutorialNumber = number;
        MemoryStream record(0);
        ASSERT_TRUE(m_face->Save(record));
        // An empty selection, ten empty groups, the tutorial.
        ASSERT_EQ(record.BytesLeft(), 4 + 4 + 40 + 4);
        // Cleared before loading, so the values compared below can only come from the record. Its
        // last 4 bytes have to bring back both the tutorial flag and the number.
        m_game->m_tutorial = 0;
        m_game->m_tutorialNumber = 0;
        ASSERT_TRUE(m_face->Load(record));
        EXPECT_EQ(m_game->m_tutorial, tutorial) << number;
        EXPECT_EQ(m_game->m_tutorialNumber, number);
    }
    // A record cut before the tutorial fails.
    MemoryStream cut(0);
    // A default selection gives the record a valid start, so loading fails because the data ends
    // too early and not because it begins wrongly.
    ShipSelection().Save(cut);
    EXPECT_FALSE(m_face->Load(cut));
}

} // namespace
