#include "interface/SceneModes.h"

#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ModeInput.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/ModuleManager.h"

namespace
{
MouseCursor* SceneCursor()
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    return mouse != nullptr ? mouse->GetCursor() : nullptr;
}
// An in-game video's mode hides the interface, the object overlays and the selection's rings
// itself and gives them back when it ends: a movie's mode that goes while a video plays (the
// video's mode, above it in priority, removes it as it comes) leaves them hidden.
bool IsVideoPlaying()
{
    Game* game = Root::Find<Game>();
    return game != nullptr && game->GetVideoTitles().GetVideoSymbol() != nullptr;
}

// The overlays the movie hides, on or off; the pointer lines join with their subsystem.
void ShowMovieOverlays(bool show)
{
    // The interface may be going itself, at the end of the run.
    GameInterface* face = Root::Find<GameInterface>();
    if (face != nullptr && !(show && IsVideoPlaying()))
    {
        if (show)
            face->ShowInterface();
        else
            face->HideInterface();
        face->SetShowObjectOverlays(show);
        face->SetSelectionShown(show);
    }
    if (ModuleManager* modules = Root::Find<ModuleManager>())
        modules->SetShowFloatingModules(show);
    const Game* game = Root::Find<Game>();
    const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
    if (UserProfile* profile = profiles != nullptr ? profiles->GetCurrent() : nullptr)
        profile->SetPauseSettingsEnabled(show);
}
} // namespace

void CameraRotateMode::Init()
{
    if (const Input* input = Root::GetInput())
    {
        m_savedX = input->GetMouseState().x;
        m_savedY = input->GetMouseState().y;
    }
    if (MouseCursor* cursor = SceneCursor())
        cursor->Hide();
}

CameraRotateMode::~CameraRotateMode()
{
    if (MouseCursor* cursor = SceneCursor())
        cursor->Show();
}

void CameraRotateMode::HandleInput(float, PassBits* bits)
{
    Input* input = Root::GetInput();
    GameInterface* face = Root::GetGameInterface();
    if (input == nullptr || face == nullptr)
        return;
    const MouseState& mouse = input->GetMouseState();
    if (ModeInput::WasButtonReleased(ModeInput::kRightButton))
    {
        if (MouseControl* control = Root::GetMouseControl())
            control->SetCursorPosition(m_savedX, m_savedY);
        if (MouseCursor* cursor = SceneCursor())
            cursor->Show();
        input->ClearMouseButton(ModeInput::kRightButton);
        GetStack()->PopIfTop(kModeCameraRotate);
        return;
    }
    if (face->GetCamera() != nullptr && (mouse.dx != 0.0f || mouse.dy != 0.0f))
        face->RotateCamera(mouse.dx, mouse.dy);
    const MouseControl* control = Root::GetMouseControl();
    if (const float wheel = control != nullptr ? control->GetScrollAmount() : 0.0f; wheel != 0.0f)
        face->ZoomCamera(wheel);
    *bits &= ~(kPassGUI | kPassGame);
}

void MovieMode::Init()
{
    ShowMovieOverlays(false);
    if (GameInterface* face = Root::GetGameInterface())
        face->GetWindows().OpenWindow(GW_GAMEVIDEOWINDOW, false);
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->HideConsole(false);
}

MovieMode::~MovieMode()
{
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetWindows().CloseWindow(GW_GAMEVIDEOWINDOW, 0);
    ShowMovieOverlays(true);
}

void MovieMode::HandleInput(float, PassBits* bits)
{
    const Game* game = Root::GetGame();
    MovieManager* movies = game != nullptr ? game->GetMovieManager() : nullptr;
    if (movies != nullptr && ModeInput::WasKeyReleased(Platform::DIK_ESCAPE))
        movies->StopMovie();
    *bits &= ~(kPassGUI | kPassGame);
}
