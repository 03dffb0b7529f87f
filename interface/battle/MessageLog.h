#pragma once
// The top of the battle screen: the player's message history, a rich text that
// opens and closes, and the incoming radio message, with the speaking pilot's
// name, face and voice, shown for its time or until its voice has ended. Every
// message also joins the player's history, which outlives the screen.

#include "core/String.h"
#include "core/UniqID.h"
#include "interface/ComponentContainer.h"
#include "interface/RadioVoice.h"

class GUIAdvText;
class GUIText;
class GUIVisual;

class MessageLog final : public DynamicComponent
{
public:
    explicit MessageLog(GameWindow* owner) : DynamicComponent(owner, String()) {}

    // Finds its panels under the owner's root, fits them to the screen's width and shows the
    // player's history in the history text.
    int32_t Init() override;
    void Done() override;
    // Counts the shown message down; it ends when its time is out and its voice has ended.
    void Tick(float dt) override;
    // The history panel as the player left it.
    void Refresh() override;

    // A radio message without a pilot; a time of 0 or less shows nothing.
    void ShowMessage(const char* key, float time);
    // A pilot's radio message with his voice, which replaces the time with its own length. A
    // pending end function runs first; this one runs once when the message ends. A pilot who is
    // not there gives a plain message that keeps the end function.
    void ShowPilotMessage(const UniqID& pilot, const char* key, float time, const String& endFunction);
    // Ends the shown message at once, its voice and its end function with it.
    void StopMessage();
    void ExpandLog();
    void CollapseLog();
    // Forgets the shown message as it is: no panel changes, no end function.
    void ClearMessage();
    // The shown message's end function will not run.
    void ClearEndFunction() { m_voice.SetEndFunction(String()); }

    bool IsActive() const { return m_active != 0; }
    float GetTimeLeft() const { return m_timeLeft; }
    // Whether the history panel is open; shared by every battle screen of the run.
    static bool IsLogExpanded() { return s_logExpanded; }
    // For a battle screen without its log: the history opens or stays closed on the next one.
    static void SetLogExpanded(bool expanded) { s_logExpanded = expanded; }

private:
    void Reset();
    void ApplyPanels();
    // Shows the panels of an active message; the pilot box only for a pilot's.
    void Activate(bool withPilot);
    void LayOut(const String& text);
    // Checks or releases "btTalk" through the battle screen's button checker.
    void CheckTalkButton(bool checked) const;

    static bool s_logExpanded;

    GUIVisual* m_historyPanel = nullptr;
    GUIAdvText* m_historyText = nullptr;
    GUIVisual* m_historyTopButton = nullptr;
    GUIVisual* m_messagePanel = nullptr;
    GUIVisual* m_messageBackground = nullptr;
    GUIAdvText* m_messageText = nullptr;
    GUIVisual* m_messageTopButton = nullptr;
    GUIText* m_pilotName = nullptr;
    GUIVisual* m_pilotImage = nullptr;
    GUIVisual* m_pilotBox = nullptr;
    float m_timeLeft = 0.0f;
    RadioVoice m_voice;
    int32_t m_active = 0;
};
