/*
 * Connects the battle screen's GUI tree to the game: it finds or loads the tree, binds buttons,
 * camera menu and drop handling, and starts the pilot panel, flight bar and message log on it.
 * Load has to obtain the root first, since binding and components search below it. Clicks arrive
 * through plain functions that act on the game interface or get back to this window through the
 * owner pointer. Done forgets the GUI pointers but leaves the tree in the GUI, so a later Load can
 * take it up again. The message log outlasts Done, while the other two components are removed when
 * the level is released.
 */
#include "interface/battle/GameWindow2.h"

#include "core/Log.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIWindow.h"
#include "interface/CameraModeController.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "interface/RadioVoice.h"
#include "interface/battle/ButtonChecker.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotPanel.h"
#include "script/ScriptParam.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr const char* kBattleWindowName = "GameWindow2";
constexpr const char* kBattleCommonTextures = "DATA\\GUI\\common.def";
constexpr const char* kBattleScreenTextures[] = {"DATA\\GUI\\GameWindow2.def", "DATA\\GUI\\InGameMenu.def"};
constexpr const char* kBattleScreenFile = "DATA\\GUI\\GameWindow2.scr";
constexpr const char* kBattleScreenHint = "#UI_HB_GameWindow2";
// The screen log's history line: the text in yellow brackets, what follows in the log's colour.
constexpr const char* kHistoryLinePrefix = "</color:1 1 0, font:int01/>[";
constexpr const char* kHistoryLineSuffix = "]</color:0.55 0.67 0.67/>";
// The time buttons by speed, 0 (pause) to 3 (four times).
constexpr const char* kTimeSpeedButtons[] = {"btPause", "btReal", "btTimeSpeed2x", "btTimeSpeed4x"};
// Counted in calls of Tick, not in time.
constexpr int32_t kTimeButtonPeriod = 6;
// The camera menu's items, in menu order, and the blend into the chosen mode.
constexpr int32_t kCameraMenuModes[] = {kCameraFree, kCameraView, kCameraChase, kCameraFollow};
constexpr float kCameraMenuBlend = 0.8f;
// Where the camera menu opens: under the picture in the screen's top-left corner.
constexpr int32_t kCameraMenuX = 0;
constexpr int32_t kCameraMenuY = 48;
// A drag of a pilot's entry may end anywhere on the screen.
constexpr const char* kPilotEntryName = "pPilotPanel";

template <class Component> Component* FindUnder(GUIComponent* root, const char* name)
{
    // A missing component and one of another class both give null, so callers treat a widget of
    // the wrong kind as absent.
    return root != nullptr ? dynamic_cast<Component*>(root->FindChild(name, true)) : nullptr;
}

void ShowLabelText(GUIText* label, const String& text)
{
    if (label == nullptr)
        return;
    label->SetCaption(text);
    label->UpdateText(false);
}

// Click handlers of the screen's buttons; the owner is the battle screen.
template <int32_t Speed> void SetGameSpeed(void*, GUIVisual*)
{
    // The speed is a template argument because the callback receives nothing but the owner and the
    // clicked visual; the button table can then hold an ordinary function for each speed.
    if (Game* game = Root::GetGame())
        game->SetTimeSpeed(Speed);
}

template <int32_t Mode> void PopToOrPushMode(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetModes().PopToOrPush(Mode);
}

template <int32_t Mode> void StopSelectedFlights(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetSelection().StopFlights(Mode);
}

void SendSelectionToBase(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetSelection().SendToBase();
}

void SelectAllPlayerFlights(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->SelectAllFlights();
}

void OpenQuestLog(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetWindows().OpenWindow(GW_QUESTLOG, false);
}

void TalkClicked(void* owner, GUIVisual*)
{
    if (GameWindow2* screen = GameWindow2::FromOwner(owner))
        screen->ToggleLog();
}

void CameraPictureClicked(void* owner, GUIVisual*)
{
    if (GameWindow2* screen = GameWindow2::FromOwner(owner))
        screen->ToggleCameraMenu();
}

void ShowSpecialClicked(void* owner, GUIVisual*)
{
    GameWindow2* screen = GameWindow2::FromOwner(owner);
    // The window is tested before it is asked for its panel, and the panel may be null too, as it
    // is after OnLevelReleased.
    if (PilotPanel* panel = screen != nullptr ? screen->InterfaceQuery15()->GetPilotPanel() : nullptr)
        panel->ShowSpecialButtons(!panel->IsShowingSpecial());
}

void NextStepClicked(void* owner, GUIVisual*)
{
    if (GameWindow2* screen = GameWindow2::FromOwner(owner))
        screen->NextTutorialStep();
}

template <size_t Item> void ChooseCameraMode(void*, GUIVisual*)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetCameraModes().SetCameraMode(kCameraMenuModes[Item], kCameraMenuBlend, false,
                                             Quaternion::kIdentity);
}

constexpr GUIVisualCallback kCameraMenuItems[] = {&ChooseCameraMode<0>, &ChooseCameraMode<1>,
                                                  &ChooseCameraMode<2>, &ChooseCameraMode<3>};
// A mode added without its handler, or the reverse, stops the build.
static_assert(std::size(kCameraMenuItems) == std::size(kCameraMenuModes));

// The result is written in both cases: 1 accepts the drop, 0 refuses it. The name alone decides,
// and the dragged visual must not be null.
void AcceptPilotEntry(void*, GUIVisual*, GUIVisual* dragged, int32_t* result)
{
    *result = dragged->GetName() == kPilotEntryName ? 1 : 0;
}

struct BattleButtonBinding
{
    // Must equal the button's name in the screen description; BindComponents passes over a name it
    // cannot find.
    const char* name;
    GUIVisualCallback click;
};

// The strategic map's "btRadar" is bound when the map joins.
constexpr BattleButtonBinding kBattleButtons[] = {
    {"btPause", &SetGameSpeed<0>},
    {"btReal", &SetGameSpeed<1>},
    {"btTimeSpeed2x", &SetGameSpeed<2>},
    {"btTimeSpeed4x", &SetGameSpeed<3>},
    {"btToBase", &SendSelectionToBase},
    {"btAttack", &PopToOrPushMode<kModeAttack>},
    {"btMissileAttack", &PopToOrPushMode<kModeMissileAttack>},
    {"btMove", &PopToOrPushMode<kModeMove>},
    {"btHold", &StopSelectedFlights<0>},
    {"btStop", &StopSelectedFlights<1>},
    {"btEscort", &PopToOrPushMode<kModeEscort>},
    {"btTalk", &TalkClicked},
    {"btSelectAll", &SelectAllPlayerFlights},
    {"btShowSpecial", &ShowSpecialClicked},
    {"btQuestLog", &OpenQuestLog},
};
} // namespace

GameWindow2::GameWindow2() : GameWindow(GW_GAMEWINDOW2)
{
    // The qualified call runs the base class's part alone and leaves out this class's own Done.
    GameWindow::Done();
}

GameWindow2::~GameWindow2()
{
    // Done first, so that the message log lets go of the player's history before it goes.
    Done();
    // The log is removed here and not in Done, because Done also runs when the window will be
    // loaded again and the log is to be kept for that.
    RemoveComponent(m_messageLog);
    m_messageLog = nullptr;
}

GameWindow2* GameWindow2::FromOwner(void* owner)
{
    // The owner is stored as a GameWindow pointer, so it must come back from void as that type
    // before the downcast. Going straight to GameWindow2 could give a wrong address if the base
    // does not lie at the start of the object.
    return static_cast<GameWindow2*>(static_cast<GameWindow*>(owner));
}

int32_t GameWindow2::Tick(float dt)
{
    const int32_t count = GameWindow::Tick(dt);
    CountDownHint(kBattleScreenHint);
    // Counting from 0, the calls see 0 to 5, so the sixth one updates the buttons and starts the
    // count again. A change of speed made elsewhere therefore shows after six ticks at the latest.
    if (m_tickCounter++ == kTimeButtonPeriod - 1)
    {
        const Game* game = Root::GetGame();
        // Without a game the speed is -1, which fails the range test below, so the name table is
        // not indexed with it.
        const int32_t speed = game != nullptr ? game->GetTimeSpeed() : -1;
        CheckTimeSpeedButton(speed >= 0 && speed < static_cast<int32_t>(std::size(kTimeSpeedButtons))
                                 ? kTimeSpeedButtons[speed]
                                 : "");
        m_tickCounter = 0;
    }
    return count;
}

void GameWindow2::Done()
{
    // The GUI keeps the screen for the next window object.
    if (m_root != nullptr)
        m_root->SetOwner(nullptr);
    // The checker is owned and was built on this root, so it is deleted. The pointers below lead
    // into the GUI tree, which this window does not own, and are just forgotten; their null tests
    // then stop functions such as ToggleCameraMenu and AddScreenLogLine.
    m_buttonChecker.reset();
    m_timeView = nullptr;
    m_cameraImage = nullptr;
    m_cameraMenu = nullptr;
    m_screenLog = nullptr;
    GameWindow::Done();
}

bool GameWindow2::OnLevelStart()
{
    // Both components are started before the results are joined, so a failed pilot panel does not
    // keep the flight bar from starting. MakeComponents differs: it stops at the first failure.
    const bool pilotsStarted = StartComponent(m_pilotPanel);
    const bool barStarted = StartComponent(m_flightBar);
    Refresh();
    return pilotsStarted && barStarted;
}

void GameWindow2::OnLevelReleased()
{
    RemoveComponent(m_flightBar);
    // The pointer must be null after the removal: StartComponent makes a new component only for a
    // null pointer and would otherwise call Init on the removed one.
    m_flightBar = nullptr;
    RemoveComponent(m_pilotPanel);
    m_pilotPanel = nullptr;
}

bool GameWindow2::Show()
{
    Game* game = Root::GetGame();
    if (game != nullptr)
        game->ResetPause();
    if (!GameWindow::Show())
    {
        LogInfo("GameWindow2::Show - cannot load game interface!!!\n");
        return false;
    }
    // Reached only when the base class has shown the window; a failed Show returns before it.
    if (game != nullptr)
        game->PopPause();
    return true;
}

void GameWindow2::Hide(bool done)
{
    RetakeGivenBackPause();
    GameWindow::Hide(done);
}

GUIWindow* GameWindow2::FindOrLoadRoot()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return nullptr;
    // Done leaves the window in the GUI, so a second Load normally ends here and reads no files.
    if (GUIWindow* loaded = gui->FindWindow(kBattleWindowName))
        return loaded;
    GUITextureManager* textures = gui->GetTextureManager();
    // The common textures come first, then the screen's own, and the screen description last. A
    // failure at any step returns null before the later ones are tried.
    if (textures == nullptr || !textures->ReadTextureFile(kBattleCommonTextures))
    {
        LogInfo("ReadTextureFile ERROR: %s\n", kBattleCommonTextures);
        return nullptr;
    }
    for (const char* file : kBattleScreenTextures)
        if (!textures->ReadTextureFile(file))
        {
            LogInfo("ReadTextureFile ERROR: %s\n", kBattleScreenTextures[0]);
            return nullptr;
        }
    // The cast gives the owner as a GameWindow pointer, the form FromOwner expects.
    if (!gui->LoadWindow(kBattleScreenFile, static_cast<GameWindow*>(this), kBattleWindowName, ""))
    {
        LogInfo("LoadWindow ERROR: %s [%s]\n", kBattleScreenFile, kBattleWindowName);
        return nullptr;
    }
    // LoadWindow's result is used just as success or failure; the window itself is looked up by
    // name.
    return gui->FindWindow(kBattleWindowName);
}

bool GameWindow2::Load()
{
    m_root = FindOrLoadRoot();
    if (m_root == nullptr)
        return false;
    // A window found again has no owner, since Done cleared it, and without this the click
    // handlers could not reach the new window object.
    m_root->SetOwner(static_cast<GameWindow*>(this));
    m_root->GetCallbacks().acceptDrop = &AcceptPilotEntry;
    m_buttonChecker = std::make_unique<ButtonChecker>(m_root);
    BindComponents();
    // The screen is already bound at this point, but Load still fails when one of the components
    // does not start.
    if (!MakeComponents())
        return false;
    const Game* game = Root::GetGame();
    // Without a game the label is set as for speed 1, the speed of the btReal button.
    ShowTimeSpeed(game != nullptr ? game->GetTimeSpeed() : 1);
    if (GameInterface* face = Root::GetGameInterface())
    {
        const int32_t mode = face->GetCameraModes().GetMode();
        // ShowCameraMode takes a pointer and does nothing for null, so the mode is held in a local
        // variable to have an address.
        ShowCameraMode(&mode);
    }
    return true;
}

void GameWindow2::BindComponents()
{
    m_screenLog = FindUnder<GUIScreenLog>(m_root, "logMainInfo");
    for (const BattleButtonBinding& binding : kBattleButtons)
        if (auto* button = FindUnder<GUIButton>(m_root, binding.name))
        {
            button->GetCallbacks().click = binding.click;
            // The comparison gives 0 for equal names, so of the buttons in the table btTimeSpeed4x
            // alone starts checked. The regular check in Tick then sets the four time buttons by
            // the game's real speed.
            button->SetChecked(std::strcmp(binding.name, "btTimeSpeed4x") == 0);
        }
    m_timeView = FindUnder<GUIText>(m_root, "lbTimeView");
    m_cameraImage = FindUnder<GUIPanel>(m_root, "pCameraImage");
    if (m_cameraImage != nullptr)
        m_cameraImage->GetCallbacks().click = &CameraPictureClicked;
    m_cameraMenu = FindUnder<GUIPopupMenu>(m_root, "pmCameraMenu");
    // The loop stops at the shorter of the handler table and the menu, so a menu with fewer items
    // leaves handlers unused and one with more leaves items unbound. A missing menu ends it at
    // once.
    for (int32_t i = 0; m_cameraMenu != nullptr && i < static_cast<int32_t>(std::size(kCameraMenuItems)) &&
                        i < m_cameraMenu->GetItemCount();
         ++i)
        m_cameraMenu->GetItem(i)->GetCallbacks().click = kCameraMenuItems[i];
    if (auto* nextStep = FindUnder<GUIButton>(m_root, "btNextStep"))
    {
        nextStep->GetCallbacks().click = &NextStepClicked;
        const Game* game = Root::GetGame();
        // The button is hidden outside the tutorial; NextTutorialStep may hide it later as well.
        nextStep->SetVisible(game != nullptr && game->m_tutorial != 0 ? 1 : 0);
    }
}

template <class Component> bool GameWindow2::StartComponent(Component*& component)
{
    // The pointer is passed by reference, so the window's own member is filled. A component is
    // made once but Init runs at every call, and so must cope with being repeated, as FlightBar's
    // does by dropping its old entries first.
    if (component == nullptr)
        component = static_cast<Component*>(AddComponent(new Component(this)));
    return component->Init() != 0;
}

bool GameWindow2::MakeComponents()
{
    // A later Load after Done finds the log made and starts it again on the screen.
    return StartComponent(m_pilotPanel) && StartComponent(m_flightBar) && StartComponent(m_messageLog);
}

void GameWindow2::AddScreenLogLine(const char* text, float time)
{
    // Without a screen log the line is lost to the player's history too.
    if (m_screenLog == nullptr)
        return;
    m_screenLog->AddMessage(text, time);
    // The text "Hi" goes into the history as [Hi] between the colour tags. The prefix is made a
    // String first, since two plain character pointers cannot be added.
    AddPlayerHistoryLine(String(kHistoryLinePrefix) + text + kHistoryLineSuffix);
}

void GameWindow2::ShowTimeSpeed(int32_t speed)
{
    static constexpr const char* kHints[] = {"#UI_HintGamePaused", "", "#UI_HintGame2X", "#UI_HintGame4X"};
    // The speed is the index into the hints, so speed 2 shows the hint for 2X. A speed outside 0
    // to 3 leaves the label as it was.
    if (speed >= 0 && speed < static_cast<int32_t>(std::size(kHints)))
        ShowLabelText(m_timeView, kHints[speed]);
}

void GameWindow2::ShowCameraMode(const int32_t* mode)
{
    // Each picture shows the mode the demo's texture list points its name at.
    static constexpr const char* kPictures[] = {"CameraFree", "CameraView", "CameraChase", "CameraFollow",
                                                "CameraToEnemy"};
    if (m_cameraImage == nullptr || mode == nullptr)
        return;
    // The picture's index is the distance from kCameraFree, so that mode takes the first one. A
    // mode outside the range keeps the last picture, while its name is still written below.
    if (*mode >= kCameraFree && *mode <= kCameraView)
        m_cameraImage->SetTexture(kPictures[*mode - kCameraFree], 0);
    ShowLabelText(m_cameraImage->GetCaption(), GetCameraModeName(*mode));
}

void GameWindow2::CheckTimeSpeedButton(const String& name)
{
    if (m_buttonChecker == nullptr)
        return;
    // All four buttons are set every time, so checking one also clears the one checked before.
    for (const char* button : kTimeSpeedButtons)
        m_buttonChecker->SetChecked(button, name == button);
}

void GameWindow2::ToggleCameraMenu()
{
    if (m_cameraMenu == nullptr)
        return;
    // The menu comes to the front whether this click opens or closes it.
    m_cameraMenu->BringToFront();
    if (m_cameraMenu->IsShown())
    {
        m_cameraMenu->ClosePopup();
        return;
    }
    // The menu's heading is copied from the text under the camera picture, which ShowCameraMode
    // wrote, so it names the current mode at the moment of opening.
    if (m_cameraImage != nullptr && m_cameraImage->GetCaption() != nullptr)
        ShowLabelText(m_cameraMenu->GetCaption(), m_cameraImage->GetCaption()->GetCaption());
    m_cameraMenu->Popup(kCameraMenuX, kCameraMenuY);
}

void GameWindow2::NextTutorialStep()
{
    const Game* game = Root::GetGame();
    // Zero stands for no tutorial. Levels 1 and 2 have a script function each, and for other
    // numbers the click does nothing.
    const int32_t level = game != nullptr && game->m_tutorial != 0 ? game->m_tutorialNumber : 0;
    const char* function = level == 1 ? "NextTutorialStep" : level == 2 ? "NextTutorialStep2" : nullptr;
    if (function == nullptr)
        return;
    ScriptParam call(function, 0, 1);
    call.Execute();
    // The script's number is cut towards zero, so 0 and 0.5 both keep the button, while 1 hides
    // it.
    const bool stays = std::trunc(call.GetNumber(1)) == 0;
    if (auto* button = FindUnder<GUIVisual>(m_root, "btNextStep"))
        button->SetVisible(stays ? 1 : 0);
}

void GameWindow2::ShowMessage(const char* key, float time)
{
    // The log is null until the first Load has made it, so a message sent before that is dropped.
    // The other radio functions below follow the same rule.
    if (m_messageLog != nullptr)
        m_messageLog->ShowMessage(key, time);
}

void GameWindow2::ShowPilotMessage(const UniqID& pilot, const char* key, float time,
                                   const String& endFunction)
{
    if (m_messageLog != nullptr)
        m_messageLog->ShowPilotMessage(pilot, key, time, endFunction);
}

void GameWindow2::StopRadioMessage()
{
    if (m_messageLog != nullptr)
        m_messageLog->StopMessage();
}

void GameWindow2::ClearRadioMessage()
{
    if (m_messageLog != nullptr)
        m_messageLog->ClearMessage();
}

void GameWindow2::ClearFuncMessage()
{
    if (m_messageLog != nullptr)
        m_messageLog->ClearEndFunction();
}

void GameWindow2::OpenLog()
{
    if (m_messageLog != nullptr)
        m_messageLog->ExpandLog();
    else
        MessageLog::SetLogExpanded(true);
}

void GameWindow2::CloseLog()
{
    if (m_messageLog != nullptr)
        m_messageLog->CollapseLog();
    else
        MessageLog::SetLogExpanded(false);
}

void GameWindow2::ToggleLog()
{
    if (m_messageLog == nullptr)
        return;
    // The shared state decides the direction, so a toggle also follows a change made by OpenLog or
    // CloseLog. Unlike those two, it does nothing without a log.
    if (MessageLog::IsLogExpanded())
        m_messageLog->CollapseLog();
    else
        m_messageLog->ExpandLog();
}
