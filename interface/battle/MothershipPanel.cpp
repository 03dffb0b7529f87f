/*
 * Fills the mothership's entry among the pilot entries: portrait, credits, armour and shield bars
 * and three buttons. The constructor finds the widgets by name, ties the clicks to the free
 * functions here and calls Renew for the first state. After that Tick rewrites the credits only
 * when the player's sum differs from the one last shown, and Renew forces that by resetting the
 * remembered sum.
 */
#include "interface/battle/MothershipPanel.h"

#include "forces/GamePlayer.h"
#include "forces/PilotHolder.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/GameInterface.h"
#include "interface/GameWindowManager.h"
#include "pilots/PilotManager.h"
#include "interface/HullKinds.h"

namespace MothershipParts
{
// The base screen; absent while its window kind has no class.
void OpenBaseScreen(void*, GUIVisual*)
{
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetWindows().OpenWindow(GW_BASEWINDOW2, false);
}

// The recall is the interface's registered action, so the button and the action's hot keys do
// one and the same thing.
void DockAll(void* owner, GUIVisual* button)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    // Without the GUI or the registered action the click does nothing.
    if (const NamedAction* recall = gui != nullptr ? gui->FindAction("A_GOTOHANGAR_ALL") : nullptr)
        recall->callback(owner, button);
}

void LaunchAll(void*, GUIVisual*)
{
    if (GamePlayer* player = FindGamePlayer())
        player->LaunchAllShips();
}

} // namespace MothershipParts

using namespace MothershipParts;

// Without a component the constructor stops early, and the widget pointers are not looked up.
MothershipPanel::MothershipPanel(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder)
    : PilotEntry(flightPanel, pilot, holder)
{
    GUIVisual* component = GetComponent();
    if (component == nullptr)
        return;
    component->GetCallbacks().rightClick = &OpenBaseScreen;
    m_portrait = FindChildOfKind<GUIVisual>(component, "imgBase", kClassGUIVisual);
    m_credits = FindChildOfKind<GUIText>(component, "lbCredits", kClassGUIText);
    SetBars(FindChildOfKind<GUIProgressBar>(component, "barArmorBase", kClassGUIProgressBar),
            FindChildOfKind<GUIProgressBar>(component, "barShieldsBase", kClassGUIProgressBar));
    // A row's position is also its index in m_buttons, so a further row needs room there. The base
    // screen opens from btBaseSign as well as from a right click on the entry.
    constexpr std::pair<const char*, GUIVisualCallback> kButtons[] = {
        {"btDockAll", &DockAll}, {"btLaunchAll", &LaunchAll}, {"btBaseSign", &OpenBaseScreen}};
    for (size_t i = 0; i < std::size(kButtons); ++i)
    {
        m_buttons[i] = FindChildOfKind<GUIButton>(component, kButtons[i].first, kClassGUIButton);
        if (m_buttons[i] != nullptr)
            m_buttons[i]->GetCallbacks().click = kButtons[i].second;
    }
    // Comes last because it works on the portrait and buttons found above; the argument is ignored
    // by this class.
    Renew(PilotHolder::kTaskNone);
}

// Sets the portrait anew and releases the buttons; a missing pilot or pilot manager leaves the
// portrait as it is.
void MothershipPanel::Renew(int32_t)
{
    const PilotManager* pilots = Root::Find<PilotManager>();
    if (GamePilot* pilot = GetPilot(); m_portrait != nullptr && pilots != nullptr && pilot != nullptr)
        m_portrait->SetTexture(pilots->GetPilotFaceImage(pilot, 1));
    for (GUIButton* button : m_buttons)
    {
        if (button != nullptr)
            button->SetChecked(false);
    }
    // The next tick writes the credits, as it does for a new entry.
    m_shownCredits = -1;
}

// If the sum goes from 500 to 450, one tick writes "450" and the following ones return early.
// Without a player the caption keeps its last text.
void MothershipPanel::Tick(float step)
{
    PilotEntry::Tick(step);
    const GamePlayer* player = FindGamePlayer();
    if (player == nullptr || player->GetCredits() == m_shownCredits)
        return;
    m_shownCredits = player->GetCredits();
    if (m_credits != nullptr)
    {
        String text;
        text.Format("%d", m_shownCredits);
        m_credits->SetCaption(text);
    }
}
