#pragma once
// A pilot's entry in the pilot strip: portrait, call sign, the armour and shield
// bars, the icons of guns and rockets, the task button that opens the pilot
// menu, and the button that opens the column of special-action, system-module
// and launcher buttons above the entry. A right click opens the level-up screen
// on the pilot; a drag carries him to another flight.

#include "interface/battle/PilotPanel.h"

#include <memory>
#include <vector>

class GUIButton;
class GUIText;
class SpecialButtonBase;

class PilotButton final : public PilotEntry
{
public:
    PilotButton(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder);
    // Closes the column (hides it and releases "btSpecial") and gives its buttons back to the
    // column's pool.
    ~PilotButton() override;

    // The bars, then the column's buttons; an invalid one rebuilds the column.
    void Tick(float step) override;
    // The base colour, and "btSpecial" in the flight's colour.
    void UpdateColor() override;
    // Shows the guns and rockets icons of the ship, a lone rocket icon in the guns' place.
    void UpdateStatus() override;
    void Renew(int32_t task) override;
    // The task's picture and hint on "btAssign"; task 4 greys the entry and turns "btAssign" into
    // the leave-hangar button. The pilot's holder takes the task.
    void SetTask(int32_t task) override;
    // Opens the column unless the pilot is off his ship; whether it is shown.
    bool ShowSpecial() override;
    void HideSpecial() override;
    // Builds the column's buttons and stacks them by kind; its height (0 hides it).
    int32_t RebuildSpecial() override;

    // The entry whose "pPilotPanel" holds the component; null for any other.
    static PilotButton* FromComponent(GUIVisual* component);
    // The column's button shown by the component.
    SpecialButtonBase* FindSpecialButton(const GUIComponent* component) const;

    GUIVisual* GetSpecialPanel() const { return m_specialPanel; }
    GUIButton* GetSpecialButton() const { return m_special; }
    GUIButton* GetAssignButton() const { return m_assign; }
    const std::vector<std::unique_ptr<SpecialButtonBase>>& GetSpecialButtons() const { return m_buttons; }

private:
    // The pilot's portrait, call sign, sign and task.
    void ShowPilot(int32_t task);
    // The task's picture, hint, input and tint on the entry, the holder left as it is.
    void ShowTask(int32_t task);

    GUIVisual* m_statGuns = nullptr;
    GUIVisual* m_statRockets = nullptr;
    GUIVisual* m_pilotImage = nullptr;
    GUIText* m_name = nullptr;
    GUIButton* m_assign = nullptr;
    GUIButton* m_special = nullptr;
    GUIVisual* m_specialPanel = nullptr;
    std::vector<std::unique_ptr<SpecialButtonBase>> m_buttons;
    // The strip's text the task button's hint was made from and the texts' version then.
    const String* m_hintText = nullptr;
    uint32_t m_hintVersion = 0;
    // The pilot's looks stamp when his portrait, call sign and sign were last shown; 0 before.
    uint64_t m_looksShown = 0;
    // The input the entry's tree was given for its task; -1 before the first.
    int32_t m_inputShown = -1;
    // The icons as last shown: bit 0 the guns, bit 1 the rockets; -1 before the first.
    int32_t m_statusShown = -1;
    // What the task's parts were last written from; the task -1 before the first.
    struct TaskShown
    {
        int32_t task = -1;
        bool alone = false;
        uint32_t textsVersion = 0;
        Color color;
        bool operator==(const TaskShown& other) const = default;
    };
    TaskShown m_taskShown;
    PictureTint m_specialTint;
};

