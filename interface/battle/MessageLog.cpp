/*
 * Runs the radio message and the history panel of the battle screen as one state: the time left,
 * the active flag, the voice and the static open flag of the history. A new message sets its time,
 * goes through Activate, which closes the old voice and shows the panels, and then through LayOut,
 * which sizes them and adds the text to the player's history. Tick or StopMessage ends it and
 * hands over to the voice's end function. Init must find the widgets first; a widget that is not
 * found stays null and is skipped.
 */
#include "interface/battle/MessageLog.h"

#include "audio/SoundManager.h"
#include "engine/Engine3D.h"
#include "forces/GamePlayer.h"
#include "game/Root.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameWindow.h"
#include "interface/HullKinds.h"
#include "interface/battle/ButtonChecker.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"

#include <initializer_list>

// ExpandLog and CollapseLog write it and Refresh reads it back, so a newly made log takes over the
// state the last one had.
bool MessageLog::s_logExpanded = false;

namespace
{
// The panels leave this much of the screen's width to the buttons beside them.
constexpr int32_t kSideMargin = 214;
constexpr int32_t kTextMargin = 20;
constexpr int32_t kTopButtonMargin = 35;
// The face beside a radio message: 128 pixels.
constexpr int32_t kRadioFaceSizeIndex = 2;
constexpr const char* kTextColour = "</color:0.55 0.67 0.67/>";

// Null when there is no player. The pointer leads into the player object, so callers ask for it at
// each use and do not store it.
TextHistory* PlayerHistory()
{
    GamePlayer* player = FindGamePlayer();
    return player != nullptr ? &player->GetTextHistory() : nullptr;
}

// A null parent gives null, so lookups can be chained: if a panel is missing, the children sought
// under it are null too. A child of another type also gives null.
template <class Component> Component* Find(GUIComponent* parent, const char* name)
{
    return parent != nullptr ? dynamic_cast<Component*>(parent->FindChild(name, true)) : nullptr;
}

void SetShown(GUIVisual* component, bool shown)
{
    if (component != nullptr)
        component->SetVisible(shown ? 1 : 0);
}

void SetWidth(GUIVisual* component, int32_t width)
{
    if (component != nullptr)
        component->SetWidth(width);
}

// A click on the history closes it, one on the radio message opens it; the clicked component's
// owner data is the log.
void CollapseOnClick(void*, GUIVisual* component)
{
    static_cast<MessageLog*>(component->GetOwnerData())->CollapseLog();
}

void ExpandOnClick(void*, GUIVisual* component)
{
    static_cast<MessageLog*>(component->GetOwnerData())->ExpandLog();
}

// The click handlers cast the owner data to the log without a check, so log and handler are set
// together and, in Done, cleared together.
void BindClick(GUIVisual* component, MessageLog* log, GUIVisualCallback click)
{
    if (component == nullptr)
        return;
    component->SetOwnerData(log);
    component->GetCallbacks().click = click;
}
} // namespace

int32_t MessageLog::Init()
{
    Reset();
    // Without an owner the root is null, all the lookups below give null, and Init still returns
    // 1.
    GUIWindow* root = GetOwner() != nullptr ? GetOwner()->GetRoot() : nullptr;
    m_historyPanel = Find<GUIVisual>(root, "pGameLog");
    m_historyText = Find<GUIAdvText>(m_historyPanel, "txtGameLog");
    m_historyTopButton = Find<GUIVisual>(m_historyPanel, "btTopLogButton");
    m_messagePanel = Find<GUIVisual>(root, "pMessage");
    m_messageText = Find<GUIAdvText>(m_messagePanel, "txtGameLog");
    m_messageBackground = Find<GUIVisual>(m_messagePanel, "pMessagePanel");
    m_messageTopButton = Find<GUIVisual>(m_messagePanel, "btTopLogButton");
    m_pilotBox = Find<GUIVisual>(m_messagePanel, "pPilotInfo");
    m_pilotName = Find<GUIText>(m_pilotBox, "lbPilotName");
    m_pilotImage = Find<GUIVisual>(m_pilotBox, "pPilotImage");
    SetShown(m_messagePanel, false);

    const Engine3D* engine = Root::Find<Engine3D>();
    // On a screen 1024 wide the panels get 810, the texts 790 and the top buttons 775. Without the
    // engine the widths stay as loaded.
    const int32_t width = engine != nullptr ? engine->GetScreenWidth() - kSideMargin : 0;
    if (engine != nullptr)
    {
        for (GUIVisual* panel : {m_messagePanel, m_messageBackground, m_historyPanel})
            SetWidth(panel, width);
        SetWidth(m_messageText, width - kTextMargin);
        SetWidth(m_messageTopButton, width - kTopButtonMargin);
        SetWidth(m_historyText, width - kTextMargin);
        SetWidth(m_historyTopButton, width - kTopButtonMargin);
    }
    if (TextHistory* history = PlayerHistory(); history != nullptr && m_historyText != nullptr)
        history->Attach(m_historyText);
    BindClick(m_historyText, this, &CollapseOnClick);
    BindClick(m_historyTopButton, this, &CollapseOnClick);
    BindClick(m_messageText, this, &ExpandOnClick);
    BindClick(m_messageTopButton, this, &ExpandOnClick);
    return 1;
}

void MessageLog::Done()
{
    // The GUI outlives the log.
    for (GUIVisual* clicked : std::initializer_list<GUIVisual*>{m_historyText, m_historyTopButton,
                                                                m_messageText, m_messageTopButton})
        BindClick(clicked, nullptr, nullptr);
    // Reset leaves the three history pointers alone, so they are dropped here.
    m_historyPanel = nullptr;
    m_historyText = nullptr;
    m_historyTopButton = nullptr;
    m_voice.Close();
    Reset();
    // The history lives in the player and goes on after this log, so it must let go of the text
    // widget.
    if (TextHistory* history = PlayerHistory())
        history->Attach(nullptr);
}

void MessageLog::Reset()
{
    m_messagePanel = nullptr;
    m_messageBackground = nullptr;
    m_messageText = nullptr;
    m_messageTopButton = nullptr;
    m_pilotName = nullptr;
    m_pilotImage = nullptr;
    m_pilotBox = nullptr;
    m_timeLeft = 0.0f;
    m_voice.Close();
    m_voice.SetEndFunction(String());
    m_active = 0;
}

void MessageLog::Refresh()
{
    if (s_logExpanded)
        ExpandLog();
    else
        CollapseLog();
}

// The message's background is shown only while the history panel is closed or missing. Callers
// therefore change the history panel and m_active before they call this.
void MessageLog::ApplyPanels()
{
    if (m_active)
    {
        SetShown(m_messagePanel, true);
        SetShown(m_messageBackground, m_historyPanel == nullptr || !m_historyPanel->IsShown());
    }
    else
    {
        // The background's own flag goes back to shown while its parent, the message panel, is
        // hidden.
        SetShown(m_messageBackground, true);
        SetShown(m_messagePanel, false);
    }
}

void MessageLog::CheckTalkButton(bool checked) const
{
    if (const ButtonChecker* checker = GetOwner() != nullptr ? GetOwner()->InterfaceQuery17() : nullptr)
        checker->SetChecked("btTalk", checked);
}

void MessageLog::ExpandLog()
{
    s_logExpanded = true;
    if (m_historyPanel != nullptr)
    {
        m_historyPanel->SetVisible(1);
        m_historyPanel->BringToFront();
    }
    // Opens the history at its newest lines.
    if (m_historyText != nullptr)
        m_historyText->GetLayout().ScrollToEnd();
    CheckTalkButton(true);
    ApplyPanels();
}

void MessageLog::CollapseLog()
{
    SetShown(m_historyPanel, false);
    s_logExpanded = false;
    CheckTalkButton(false);
    ApplyPanels();
}

// With the time at zero Tick returns at once, and with m_active at zero StopMessage does too.
void MessageLog::ClearMessage()
{
    m_timeLeft = 0.0f;
    m_active = 0;
}

void MessageLog::LayOut(const String& text)
{
    if (m_messageText != nullptr)
    {
        m_messageText->ClearText();
        m_messageText->AddText(text);
        // A text 40 high gives a text widget of 50, panels of 64 and the top button at 50.
        const int32_t height = m_messageText->GetTextHeight() + 10;
        m_messageText->SetHeight(height);
        for (GUIVisual* panel : {m_messagePanel, m_messageBackground})
            if (panel != nullptr)
                panel->SetHeight(height + 14);
        if (m_messageTopButton != nullptr)
            m_messageTopButton->SetTop(height);
    }
    // The signal sounds only for a message without an open voice, so a pilot's voice has to be
    // started before LayOut is called.
    if (!m_voice.IsOpen())
        if (SoundManager* sound = Root::Find<SoundManager>())
            sound->PlayVoice("Incoming_message.wav", 1.0f, 1);
    if (TextHistory* history = PlayerHistory())
        history->AddLine(text);
}

// Closes the voice of the message before, so a new one may be started only after this call.
void MessageLog::Activate(bool withPilot)
{
    m_active = 1;
    ApplyPanels();
    SetShown(m_pilotBox, withPilot);
    m_voice.Close();
}

void MessageLog::ShowMessage(const char* key, float time)
{
    if (time <= 0.0f)
        return;
    m_timeLeft = time;
    Activate(false);
    LayOut(String(kTextColour) + LocalisedText(key));
}

void MessageLog::ShowPilotMessage(const UniqID& pilotId, const char* key, float time, const String& endFunction)
{
    if (time <= 0.0f)
        return;
    m_timeLeft = time;
    // The earlier message's function runs before the new one is stored; the other way round, the
    // new one would run at once and the earlier one would be lost.
    m_voice.RunEndFunction();
    m_voice.SetEndFunction(endFunction);
    const GamePilot* pilot = PilotManager::FindPilotByUID(pilotId);
    if (pilot == nullptr)
    {
        Activate(false);
        LayOut(String(kTextColour) + LocalisedText(key));
        return;
    }
    Activate(true);
    // A voice of 8.2 seconds turns a given time of 5 into 8.2; if it does not play, the given time
    // stands.
    if (m_voice.Play(key))
        m_timeLeft = m_voice.GetLength();
    const String name = LocalisedText(pilot->GetFullName());
    if (m_pilotName != nullptr)
    {
        m_pilotName->SetCaption(name);
        m_pilotName->UpdateText(false);
    }
    PilotManager* pilots = Root::GetPilotManager();
    if (m_pilotImage != nullptr && pilots != nullptr)
        m_pilotImage->SetTexture(pilots->GetPilotFaceImage(pilot, kRadioFaceSizeIndex));
    // The name stands in white between brackets, then the usual text colour is set again for the
    // message itself. The history receives the same marked-up line.
    LayOut(String("</color:1 1 1, font:int01/>[") + name + "]" + kTextColour + " " + LocalisedText(key));
}

void MessageLog::Tick(float dt)
{
    if (m_timeLeft <= 0.0f)
        return;
    m_timeLeft -= dt;
    if (m_timeLeft > 0.0f)
        return;
    // The message lasts until its voice has ended.
    if (m_voice.IsPlaying())
    {
        // Puts the time back above zero so that the next tick asks again: 0.01 left and a step of
        // 0.03 give -0.02, then 0.01 once more.
        m_timeLeft += dt;
        return;
    }
    // The state is cleared before the end function runs, so a message which that function shows is
    // not wiped here.
    m_timeLeft = 0.0f;
    m_active = 0;
    ApplyPanels();
    m_voice.RunEndFunction();
}

// Does nothing without an active message, so a second call does not run the end function again.
// The voice is closed before the end function, which may start another.
void MessageLog::StopMessage()
{
    if (!m_active)
        return;
    m_timeLeft = 0.0f;
    m_active = 0;
    ApplyPanels();
    m_voice.Close();
    m_voice.RunEndFunction();
}
