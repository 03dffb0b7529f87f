#include "interface/battle/PilotButton.h"

#include "core/CheckedFormat.h"
#include "core/Log.h"
#include "forces/GamePlayer.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/GameInterface.h"
#include "interface/GameWindowManager.h"
#include "interface/battle/SpecialButtons.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/ShipCarcass.h"

namespace PilotButtonParts
{
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

void OpenMenu(void*, GUIVisual* button)
{
    PilotEntry* entry = PilotButton::FromComponent(button);
    if (entry != nullptr && entry->GetFlightPanel() != nullptr)
        entry->GetFlightPanel()->GetPilotPanel()->OpenPilotMenu(entry);
}

// Launches the first slot of the mothership's hangar whose ship the entry's pilot flies; nothing
// when no slot holds it.
void LeaveHangar(void*, GUIVisual* button)
{
    PilotEntry* entry = PilotButton::FromComponent(button);
    GamePilot* pilot = entry != nullptr ? entry->GetPilot() : nullptr;
    TeamManager* teams = Root::Find<TeamManager>();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    BigShipHangar* hangar = player != nullptr ? player->GetHangar() : nullptr;
    if (pilot == nullptr || hangar == nullptr)
        return;
    for (int i = 0; i < hangar->GetSlotCount(); ++i)
    {
        const ShipCarcass* ship = hangar->GetShip(i);
        if (ship != nullptr && ship->GetPilotUniqID() == pilot->GetUniqID())
        {
            hangar->LaunchShip(i);
            return;
        }
    }
}

void ToggleSpecial(void*, GUIVisual* button)
{
    PilotEntry* entry = PilotButton::FromComponent(button);
    if (entry == nullptr || entry->GetFlightPanel() == nullptr)
        return;
    PilotPanel* strip = entry->GetFlightPanel()->GetPilotPanel();
    if (strip->IsShowingSpecial())
    {
        strip->ShowSpecialButtons(false);
        return;
    }
    const GUIVisual* column = static_cast<PilotButton*>(entry)->GetSpecialPanel();
    if (column != nullptr && column->IsShown())
        entry->HideSpecial();
    else
        entry->ShowSpecial();
}

// The level-up screen, absent while its window kind has no class.
void OpenLevelUp(void*, GUIVisual*)
{
    GameInterface* face = Root::Find<GameInterface>();
    GameWindow* window = face != nullptr ? face->GetWindows().OpenWindow(GW_LEVELUP2, false) : nullptr;
    if (window == nullptr || window->GetKind() != GW_LEVELUP2)
        LogError("Pilot::OnRClick: activeWindow is not GW_LEVELUP2!\n");
}

void Tint(GUIVisual* visual, const Color& color)
{
    if (GUITextureRect* picture = visual != nullptr ? visual->GetTexture() : nullptr)
        picture->SetColor(color);
}
} // namespace PilotButtonParts

using namespace PilotButtonParts;

PilotButton::PilotButton(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder)
    : PilotEntry(flightPanel, pilot, holder)
{
    GUIVisual* component = GetComponent();
    if (component == nullptr)
        return;
    BindPilotDrag(component);
    component->GetCallbacks().rightClick = &OpenLevelUp;
    m_statGuns = FindChildOfKind<GUIVisual>(component, "pStatGuns", kClassGUIVisual);
    m_statRockets = FindChildOfKind<GUIVisual>(component, "pStatRockets", kClassGUIVisual);
    m_pilotImage = FindChildOfKind<GUIVisual>(component, "pPilotImg", kClassGUIVisual);
    m_name = FindChildOfKind<GUIText>(component, "lbName", kClassGUIText);
    m_assign = FindChildOfKind<GUIButton>(component, "btAssign", kClassGUIButton);
    m_special = FindChildOfKind<GUIButton>(component, "btSpecial", kClassGUIButton);
    if (m_special != nullptr)
        m_special->GetCallbacks().click = &ToggleSpecial;
    m_specialPanel = FindChildOfKind<GUIVisual>(component, "pSpecialButtons", kClassGUIVisual);
    ShowPilot(GetTask());
}

void PilotButton::Renew(int32_t task)
{
    // As the entry's destruction would: the column closes and its buttons go.
    HideSpecial();
    m_buttons.clear();
    ShowPilot(task);
}

void PilotButton::ShowPilot(int32_t task)
{
    GamePilot* pilot = GetPilot();
    if (pilot == nullptr)
        return;
    // Only the entry writes the portrait, call sign and sign: shown once, they stay until the pilot's
    // looks stamp moves.
    if (pilot->GetLooksStamp() != m_looksShown)
    {
        m_looksShown = pilot->GetLooksStamp();
        PanelHolder* holder = GetHolder();
        if (const PilotManager* pilots = Root::Find<PilotManager>();
            m_pilotImage != nullptr && pilots != nullptr &&
            !holder->ShowsPicture(m_pilotImage, pilot->GetFaceTexture()))
        {
            m_pilotImage->SetTexture(pilots->GetPilotFaceImage(pilot, 1));
            // The new portrait takes the task's tint below.
            m_taskShown = TaskShown();
        }
        if (m_name != nullptr)
            m_name->SetCaption(pilot->GetCallsign());
        if (m_special != nullptr && !holder->ShowsPicture(m_special, pilot->GetSignTexture()))
        {
            m_special->SetImageTextureByName(pilot->GetSignTexture().c_str());
            m_specialTint.Forget();
        }
    }
    // The holder has the task already: sent again, it would only restart the ship's orders.
    ShowTask(task);
}

PilotButton* PilotButton::FromComponent(GUIVisual* component)
{
    GUIComponent* panel = component != nullptr ? component->FindAncestor("pPilotPanel") : nullptr;
    auto* strip = panel != nullptr ? static_cast<PilotPanel*>(panel->GetOwnerData()) : nullptr;
    // Only a pilot's entry has a "pPilotPanel".
    return strip != nullptr ? static_cast<PilotButton*>(strip->FindPilotEntry(panel)) : nullptr;
}

SpecialButtonBase* PilotButton::FindSpecialButton(const GUIComponent* component) const
{
    for (const std::unique_ptr<SpecialButtonBase>& button : m_buttons)
    {
        if (button->GetComponent() == component)
            return button.get();
    }
    return nullptr;
}

PilotButton::~PilotButton()
{
    HideSpecial();
    m_buttons.clear();
}

void PilotButton::Tick(float step)
{
    PilotEntry::Tick(step);
    if (m_specialPanel == nullptr)
        return;
    bool valid = true;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
    {
        (*it)->Tick(step);
        valid = (*it)->IsValid() && valid;
    }
    if (!valid)
        RebuildSpecial();
}

void PilotButton::UpdateColor()
{
    PilotEntry::UpdateColor();
    // The sign is fetched only when its tint may have to change: every new sign is forgotten.
    if (m_special != nullptr && GetFlightPanel() != nullptr && !m_specialTint.Shows(GetFlightPanel()->GetColor()) &&
        m_special->GetImage() != nullptr)
        m_specialTint.Apply(m_special->GetImage(), GetFlightPanel()->GetColor());
}

void PilotButton::UpdateStatus()
{
    ShipCarcass* ship = GetShip();
    const bool guns = ship != nullptr && ship->HasGuns();
    const bool rockets = ship != nullptr && ship->HasRockets();
    // Only the entry shows and places its icons: shown once, they stay until what they show
    // changes. Without a ship both are hidden, as for a ship with neither.
    const int32_t shown = (guns ? 1 : 0) | (rockets ? 2 : 0);
    if (shown == m_statusShown)
        return;
    m_statusShown = shown;
    // The icons are only shown or hidden: the GUI's update of the frame fits them as it fits
    // every shown component, so no update of their own is needed here.
    const auto show = [](GUIVisual* icon, bool on) { on ? icon->Show() : icon->Hide(); };
    int32_t x = 1;
    if (m_statGuns != nullptr)
    {
        show(m_statGuns, guns);
        if (m_statGuns->IsVisible())
        {
            m_statGuns->SetLeft(1);
            x = 17;
        }
    }
    if (m_statRockets != nullptr)
    {
        show(m_statRockets, rockets);
        if (m_statRockets->IsVisible())
            m_statRockets->SetLeft(x);
    }
}

void PilotButton::SetTask(int32_t task)
{
    ShowTask(task);
    GamePilot* pilot = GetPilot();
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    if (PilotHolder* holder = flight != nullptr ? flight->FindHolderByPilot(pilot) : nullptr)
        holder->SetTask(task);
}

void PilotButton::ShowTask(int32_t task)
{
    const bool toBase = task == PilotHolder::kTaskToBase;
    const EntryTexts& texts = Texts();
    // The flight is fetched only for a task that shows the leader's text.
    const auto flightOfOne = [this]
    {
        GamePilot* pilot = GetPilot();
        ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
        return flight != nullptr && flight->GetShipCount() == 1;
    };
    const bool alone = texts.Task(task) == texts.Task(PilotHolder::kTaskLeader) && flightOfOne();
    const Color color = GetFlightPanel() != nullptr ? GetFlightPanel()->GetColor() : Color();
    // Only the entry writes what a task shows: shown once, it stays until one of its sources
    // changes, and the entry's parts are not touched again (a rebuild renews every entry).
    const TaskShown shown{task, alone, texts.version, color};
    if (shown == m_taskShown)
        return;
    m_taskShown = shown;
    if (m_assign != nullptr)
    {
        if (!GetHolder()->ShowsPicture(m_assign, GetTaskName(task)))
            m_assign->SetImageTextureByName(GetTaskName(task));
        if (m_assign->GetImage() != nullptr && GetFlightPanel() != nullptr)
            m_assign->GetImage()->SetColor(color);
        const String* text = toBase ? &texts.leaveHangar : alone ? &texts.alone : &texts.Task(task);
        // The hint is formatted anew only when it shows another text, or the texts changed.
        if (text != m_hintText || texts.version != m_hintVersion)
        {
            m_assign->SetHint(toBase ? *text : FormatLocalised("#UI_PM_Hint", texts.hint, {*text}));
            m_hintText = text;
            m_hintVersion = texts.version;
        }
        m_assign->GetCallbacks().click = toBase ? &LeaveHangar : &OpenMenu;
    }
    // The entry's input follows the task. Its tree is walked again only for another value: nothing
    // else sets the input of its parts but the column's buttons, which set their own when shown.
    const int32_t input = toBase ? 0 : 1;
    if (GUIVisual* component = GetComponent(); component != nullptr && input != m_inputShown)
    {
        component->SetInputEnabled(input);
        m_inputShown = input;
    }
    if (m_assign != nullptr)
        m_assign->SetInputEnabled(1);
    Tint(m_pilotImage, toBase ? PilotButtonParts::kGrey : PilotButtonParts::kWhite);
}

bool PilotButton::ShowSpecial()
{
    GamePilot* pilot = GetPilot();
    if (pilot == nullptr || pilot->GetLocationState() != GamePilot::kLocationInSpace)
    {
        HideSpecial();
        return false;
    }
    if (m_specialPanel == nullptr)
        return false;
    if (m_specialPanel->IsVisible())
        return true;
    m_specialPanel->Show();
    if (m_special != nullptr)
        m_special->SetChecked(true);
    RebuildSpecial();
    return m_specialPanel->IsVisible();
}

void PilotButton::HideSpecial()
{
    // Only the entry shows and hides its column, and it releases "btSpecial" whenever it hides it:
    // a hidden column is closed already.
    if (m_specialPanel != nullptr && !m_specialPanel->IsVisible())
        return;
    if (m_specialPanel != nullptr)
        m_specialPanel->Hide();
    if (m_special != nullptr)
        m_special->SetChecked(false);
}

int32_t PilotButton::RebuildSpecial()
{
    m_buttons.clear();
    if (m_specialPanel == nullptr)
        return 0;
    GamePilot* pilot = GetPilot();
    ShipCarcass* ship = GetShip();
    if (pilot != nullptr && ship != nullptr)
        m_buttons = MakeSpecialButtons(*this, *pilot, *ship);
    // Stacked upwards from the first; each change of kind leaves a 5-pixel gap.
    int32_t y = 0;
    int32_t lastKind = -1;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
    {
        GUIVisual* button = (*it)->GetComponent();
        if (lastKind >= 0 && (*it)->GetKind() != lastKind)
            y += 5;
        lastKind = (*it)->GetKind();
        button->SetTop(y);
        y += button->GetHeight();
    }
    m_specialPanel->SetHeight(y);
    if (m_special != nullptr)
        m_specialPanel->SetLeft(m_special->GetLeft());
    m_specialPanel->SetTop(-y - 2);
    if (y == 0)
        HideSpecial();
    return y;
}
