/*
 * Shows titles, text lines and subtitles over a video and takes them away when their time is up.
 * ShowTitle, ShowText and ShowClipText each choose which panels are visible and set the one shared
 * countdown; Tick runs it down, hides everything and then runs the end function kept in the voice
 * object. Load has to find the components first, and Done sets them to null. End functions are
 * scripts that may close this window in the middle of a call, so a null title panel also serves as
 * the sign that it is gone.
 */
#include "screens/GameVideoWindow.h"

#include "core/Log.h"
#include "engine/Engine3D.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/GameWindow2.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"

namespace
{
constexpr const char* kTextures = "DATA\\GUI\\common.def";
constexpr const char* kScreen = "DATA\\GUI\\GameVideoWindow.scr";
constexpr const char* kWindowName = "GameVideoWindow";
// The lower band's first place, under a picture of the usual height.
constexpr int32_t kLowerBandTop = 510;
// The text's left edge beside the pilot's face, and without it.
constexpr int32_t kTextLeftWithFace = 80;
constexpr int32_t kTextLeft = 10;
// The face beside a title: 64 pixels.
constexpr int32_t kFaceSizeIndex = 1;

void HideComponent(GUIVisual* component)
{
    if (component != nullptr)
        component->SetVisible(0);
}

void SetText(GUIText* label, const String& text)
{
    if (label == nullptr)
        return;
    label->SetCaption(text);
    label->UpdateText(false);
}


} // namespace

bool GameVideoWindow::Load()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return false;
    // A window the GUI already holds is used again, without reading the textures and the screen
    // file a second time.
    GUIWindow* window = gui->FindWindow(kWindowName);
    if (window == nullptr)
    {
        GUITextureManager* textures = gui->GetTextureManager();
        if (textures == nullptr || !textures->ReadTextureFile(kTextures))
        {
            LogError("ReadTextureFile ERROR: %s\n", kTextures);
            return false;
        }
        if (!gui->LoadWindow(kScreen, this, kWindowName, ""))
        {
            LogError("LoadWindow ERROR: %s [%s]\n", kScreen, kWindowName);
            return false;
        }
        window = gui->FindWindow(kWindowName);
        if (window == nullptr)
            return false;
    }
    m_root = window;
    // Gives null for a name the screen lacks, which the methods below test for. The casts to
    // GUIText are not checked, so those names must stay on text components in the screen file.
    const auto find = [window](const char* name)
    { return static_cast<GUIVisual*>(window->FindChild(name, true)); };
    m_textPanel = find("pTextOut");
    m_text = static_cast<GUIText*>(find("lbTextOut"));
    m_upperBand = find("pClipTextOutUp");
    m_upperText = static_cast<GUIText*>(find("lbClipTextUp"));
    m_lowerBand = find("pClipTextOutDown");
    m_lowerText = static_cast<GUIText*>(find("lbClipTextDown"));
    m_pilot = find("pPilot");
    m_pilotImage = find("pPilotImage");
    // Nothing is visible until one of the Show methods has a line to display.
    HideComponent(m_textPanel);
    HideComponent(m_upperBand);
    HideComponent(m_lowerBand);
    if (m_lowerBand != nullptr)
    {
        const Engine3D* engine = Root::Find<Engine3D>();
        // The band spans the whole screen; without an engine it keeps the width from the screen
        // file.
        m_lowerBand->SetWidth(engine != nullptr ? engine->GetScreenWidth() : m_lowerBand->GetWidth());
        SetLowerTextPosition(0, kLowerBandTop);
    }
    return true;
}

void GameVideoWindow::Done()
{
    m_voice.Close();
    m_textPanel = nullptr;
    m_text = nullptr;
    m_upperBand = nullptr;
    m_upperText = nullptr;
    m_lowerBand = nullptr;
    m_lowerText = nullptr;
    m_pilot = nullptr;
    m_pilotImage = nullptr;
    GameWindow::Done();
}

bool GameVideoWindow::Show()
{
    if (!GameWindow::Show())
    {
        LogError("[ERROR] GameVideoWindow::Show - cannot show the window\n");
        return false;
    }
    if (Game* game = Root::GetGame())
        game->PopPause();
    return true;
}

void GameVideoWindow::Hide(bool done)
{
    // The pause popped in Show is taken back before the base Hide, which closes the window with
    // the count as the base Show left it.
    RetakeGivenBackPause();
    m_voice.Close();
    GameWindow::Hide(done);
}

void GameVideoWindow::HideRoot()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui != nullptr && m_root != nullptr)
        gui->SetFocus(m_root);
}

void GameVideoWindow::ShowTitle(const UniqID& pilotId, const String& text, float duration,
                                const String& endFunction)
{
    if (m_textPanel == nullptr)
        return;
    // The battle screen's radio message gives way to the title.
    GameInterface* face = Root::GetGameInterface();
    // The cast gives null for a missing interface, a missing window or one of another type, so all
    // three skip the radio message.
    if (auto* battle = dynamic_cast<GameWindow2*>(
            face != nullptr ? face->GetWindows().GetWindow(GW_GAMEWINDOW2) : nullptr))
        battle->StopRadioMessage();
    // Its end function may have closed this window.
    if (m_textPanel == nullptr)
        return;
    GamePilot* pilot = PilotManager::FindPilotByUID(pilotId);
    m_countdown = duration;
    m_textPanel->SetVisible(1);
    // Settled before ShowLine, which places the text by whether the face is shown.
    if (m_pilot != nullptr)
        m_pilot->SetVisible(pilot != nullptr ? 1 : 0);
    // ShowText does not touch the voice object, so an end function still pending from an earlier
    // title stays there and runs when this line's time is up.
    if (pilot == nullptr)
    {
        ShowText(text, duration);
        return;
    }
    PilotManager* pilots = Root::GetPilotManager();
    if (m_pilotImage != nullptr && pilots != nullptr)
        m_pilotImage->SetTexture(pilots->GetPilotFaceImage(pilot, kFaceSizeIndex));
    ShowLine(text);

    // The earlier title's end function has to run before the new one is stored, which would
    // otherwise replace it unrun.
    m_voice.RunEndFunction();
    // The script may have closed the window.
    if (m_textPanel == nullptr)
        return;
    m_voice.SetEndFunction(endFunction);
    // The voice's length replaces the given duration in both directions: with a voice of 5.2
    // seconds, a title given 3 or 8 seconds gets 5.2. When no voice can be played the given
    // duration stands.
    if (PlayTitleVoice(text.c_str()))
        m_countdown = m_voice.GetLength();
    AddPlayerHistoryLine(String("</color:1 1 1, font:int01/>[") + LocalisedText(pilot->GetFullName()) +
                   "]</color:0.55 0.67 0.67/> " + LocalisedText(text));
}

void GameVideoWindow::ShowText(const String& text, float duration)
{
    if (m_textPanel == nullptr)
        return;
    m_countdown = duration;
    // Hidden before ShowLine, so the text starts at the left margin of 10 and not beside a face.
    HideComponent(m_pilot);
    HideComponent(m_upperBand);
    HideComponent(m_lowerBand);
    ShowLine(text);
    AddPlayerHistoryLine(String("</color:0.55 0.67 0.67/>") + LocalisedText(text));
}

// Uses the title panel without a test, so callers must have made sure it exists.
void GameVideoWindow::ShowLine(const String& text)
{
    m_textPanel->SetVisible(1);
    if (m_text != nullptr)
        m_text->SetLeft(m_pilotImage != nullptr && m_pilotImage->IsShown() ? kTextLeftWithFace : kTextLeft);
    SetText(m_text, text);
}

// The other band is left as it is, so both can be visible, but they share the countdown. An upper
// line given 5 seconds and, 2 seconds later, a lower one given 4 go together at 6 seconds.
void GameVideoWindow::ShowClipText(const String& text, float duration, bool upper)
{
    GUIVisual* band = upper ? m_upperBand : m_lowerBand;
    GUIText* label = upper ? m_upperText : m_lowerText;
    if (band == nullptr || label == nullptr)
        return;
    m_countdown = duration;
    HideComponent(m_pilot);
    HideComponent(m_textPanel);
    band->SetVisible(0);
    SetText(label, text);
    band->SetVisible(1);
}

bool GameVideoWindow::PlayTitleVoice(const char* name)
{
    return m_voice.Play(name);
}

void GameVideoWindow::SetLowerTextPosition(int32_t left, int32_t top)
{
    if (m_lowerBand == nullptr)
        return;
    m_lowerBand->SetLeft(left);
    m_lowerBand->SetTop(top);
}

int32_t GameVideoWindow::Tick(float dt)
{
    const int32_t count = GameWindow::Tick(dt);
    // Zero means nothing is running. A line given a duration of zero or less is therefore not
    // timed out here and stays until something else hides it.
    if (m_countdown <= 0.0f)
        return count;
    const float before = m_countdown;
    m_countdown -= dt;
    if (m_countdown > 0.0f)
        return count;
    // The line stays until its voice has ended.
    if (m_voice.IsPlaying())
    {
        // Putting the old value back makes the next tick try again: with 0.02 left and a tick of
        // 0.05, it returns to 0.02 for as long as the voice plays, and the line goes on the first
        // tick after that.
        m_countdown = before;
        return count;
    }
    // The countdown is zeroed and the panels hidden before the end function runs, so a line which
    // that script starts keeps its own time and stays visible.
    m_countdown = 0.0f;
    HideComponent(m_textPanel);
    HideComponent(m_upperBand);
    HideComponent(m_lowerBand);
    m_voice.RunEndFunction();
    return count;
}
