#pragma once
// The mothership pilot's entry in the pilot strip: a larger panel with the
// mothership's own armour and shield bars, the pilot's portrait, the player's
// credits and the buttons that recall every flight, launch every ship and open
// the base screen. It has no task button and no special-action column.

#include "interface/battle/PilotPanel.h"

class GUIButton;
class GUIText;

class MothershipPanel final : public PilotEntry
{
public:
    MothershipPanel(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder);

    // The bars, then the credits when they changed.
    void Tick(float step) override;
    void UpdateStatus() override {}
    // The portrait and unchecked buttons; the credits written at the next tick. The panel shows no
    // task.
    void Renew(int32_t task) override;
    bool IsMothership() const override { return true; }

    int32_t GetShownCredits() const { return m_shownCredits; }

private:
    GUIVisual* m_portrait = nullptr;
    GUIText* m_credits = nullptr;
    // "btDockAll", "btLaunchAll", "btBaseSign".
    GUIButton* m_buttons[3] = {};
    // The amount last written into "lbCredits"; -1 before the first tick.
    int32_t m_shownCredits = -1;
};
