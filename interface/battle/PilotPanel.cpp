/*
 * Keeps a strip of pilot panels in step with the player's flights. Messages from the player's
 * group only set dirty bits, and the next tick acts on them, so several changes between two ticks
 * cost one rebuild. A rebuild collects the flights that have ships, compares them with what the
 * strip shows, and either renews the entries in place or makes them anew on panels taken from a
 * pool. Flight panels own their entries, while both only borrow their pool holders through raw
 * pointers, so the pools must outlive them. The GUI callbacks are plain functions that reach the
 * strip through a component's owner data and look the entry up from there.
 */
#include "interface/battle/PilotPanel.h"

#include "core/LocalizationManager.h"
#include "forces/Control.h"
#include "forces/GamePlayer.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfileManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/HullKinds.h"
#include "interface/ModeInput.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/battle/ButtonChecker.h"
#include "interface/battle/MothershipPanel.h"
#include "interface/battle/PilotButton.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/BigCarcass.h"

#include <algorithm>
#include <array>
#include <iterator>

// The group's messages, turned into the strip's dirty bits.
class GroupListener final : public ForceListener
{
public:
    explicit GroupListener(PilotPanel& panel) : m_panel(panel) {}
    // No panel is touched here. A drop, for instance, takes a pilot out of one flight and adds him
    // to another, and the strip should be rebuilt once, after both steps.
    void OnMessage(ForceMessage* message) override
    {
        switch (message->kind)
        {
        // A selection moves no pilot: it can only change which entries wear their flight's colour,
        // so the cheaper recolouring is enough.
        case ForceMessage::MSG_SELECTION_CHANGED:
            m_panel.MarkDirty(PilotPanel::kRecolour);
            break;
        case 3: // a kind the forces do not name yet
        case ForceMessage::MSG_CMD_DOCK_CANCEL:
        case ForceMessage::MSG_CMD_DOCK:
        case ForceMessage::MSG_SHIP_LAUNCHED:
        case ForceMessage::MSG_SHIP_GONE:
        case ForceMessage::MSG_MEMBERS_CHANGED:
            m_panel.MarkDirty(PilotPanel::kRebuild);
            break;
        // The pilots stay where they are; the entries just check their status icons again through
        // UpdateStatus, which the mothership's panel leaves empty.
        case ForceMessage::MSG_SHIP_MODULES_CHANGED:
            m_panel.MarkDirty(PilotPanel::kStatus);
            break;
        default:
            break;
        }
    }
    void OnPairDestroyed() override {}

private:
    // The strip owns the listener and drops it in Done, which its destructor calls, so the
    // reference does not outlive the strip.
    PilotPanel& m_panel;
};

namespace PilotStrip
{
// The two section names are also the names of the components made from them. TakeHolder,
// FindPilotEntry and the drop handlers compare against them, so they must change together with the
// GUI script.
constexpr const char* kPilotSection = "pPilotPanel";
constexpr const char* kMothershipSection = "pPilotBasePanel";
constexpr const char* kRootName = "GameWindow2";
// The module classes behind the menu's missile-defence, stealth and repair items.
constexpr int32_t kFlightAMSModuleId = 34;
constexpr int32_t kFlightCloakingModuleId = 28;
constexpr int32_t kFlightRepairerModuleId = 32;

// The task of each menu item, and the module class its ship needs (0: none).
struct MenuItemRow
{
    int32_t task;
    int32_t moduleClass;
};
// The rows stand in the order of the menu's items, because both OpenPilotMenu and MenuItemClick
// use an item's index as the row number. Item 3, for example, is missile defence and needs a
// module of class 34.
constexpr MenuItemRow kMenuRows[PilotPanel::kMenuItems] = {
    {PilotHolder::kTaskLeader, 0},
    {PilotHolder::kTaskAttack, 0},
    {PilotHolder::kTaskDefence, 0},
    {PilotHolder::kTaskMissileDefence, kFlightAMSModuleId},
    {PilotHolder::kTaskStealth, kFlightCloakingModuleId},
    {PilotHolder::kTaskRepair, kFlightRepairerModuleId},
};

// The flight whose leader flies the player's mothership.
bool IsMothershipFlight(ShipFlight* flight)
{
    // This decides only the flight's place at the front of the strip. Which kind of entry its
    // pilots get follows from the flight's name, in IsMothershipPilot.
    ShipCarcass* leader = flight->GetLeaderShip();
    GamePlayer* player = FindGamePlayer();
    return leader != nullptr && leader->IsKindOf(BigShip::GetStaticClassID()) && player != nullptr &&
           player->GetMothership() == leader;
}

// The members of the flight that have a ship and a pilot, in member order, with the ship's pilot:
// the pilots its flight panel shows. Each step follows one link for every member before the next
// step begins: the members, their pilots and ships lie apart in memory, and reads that do not wait
// on one another are fetched together instead of one after another.
void CollectShownPilots(ShipFlight& flight, std::vector<ShownPilot>& shown)
{
    // The caller passes the same vector for flight after flight to reuse its memory, so what the
    // last one left must go first.
    shown.clear();
    for (auto member = flight.MembersBegin(); member != flight.MembersEnd(); ++member)
        shown.push_back({*member, nullptr, nullptr});
    for (ShownPilot& member : shown)
        member.ship = member.holder->GetShip();
    // The pilot is taken from the ship, not from the member's holder; NoteShown later checks that
    // the two agree.
    for (ShownPilot& member : shown)
        member.pilot = member.ship != nullptr ? member.ship->GetPilot() : nullptr;
    // The erasure keeps the order of the rest, which NoteShown needs to match pilots and entries
    // one by one.
    std::erase_if(shown, [](const ShownPilot& member) { return member.pilot == nullptr; });
}

// The pilots of the flight named "Mothership" are shown by a MothershipPanel.
bool IsMothershipPilot(const ShipFlight& flight)
{
    // Renaming a flight therefore changes the kind of entry its pilots need, which is why the
    // checks before a renewal compare the kind of each entry again.
    return flight.GetName() == String("Mothership");
}

// Owner data is untyped, so the cast relies on the component having been given the strip: by
// ShowPooled for the panels, by Init for the menu and its items.
PilotPanel* PanelOf(const GUIComponent* component)
{
    return component != nullptr ? static_cast<PilotPanel*>(component->GetOwnerData()) : nullptr;
}

// The result is null as well when the component's panel belongs to no entry at the moment, for
// example while it waits in the pool.
PilotEntry* EntryOf(GUIComponent* component)
{
    PilotPanel* panel = PanelOf(component);
    return panel != nullptr ? panel->FindPilotEntry(component) : nullptr;
}

// The colour is set for the disabled state because the item of the pilot's current task is always
// disabled by OpenPilotMenu, and that is the item to be highlighted.
void SetItemColor(GUIPopupMenuItem* item, const Color& color)
{
    if (item != nullptr)
        item->SetFontColor(GUIButton::kDisabled, color);
}

// Whether the ship carries a system module of the class.
bool CarriesModule(ShipCarcass* ship, int32_t classId)
{
    if (ship == nullptr)
        return false;
    // A ship without such an array counts as not carrying the module, so the menu item that needs
    // it stays disabled.
    const ModuleArray* systems = ship->FindArrayForClass(ClassID(25));
    return systems != nullptr && systems->HasModuleOfKind(classId);
}

// Alternates the camera between the ship and its whole flight; the ship is selected either way.
void EntryDoubleClick(void*, GUIVisual* component)
{
    PilotEntry* entry = EntryOf(component);
    ShipCarcass* ship = entry != nullptr ? entry->GetShip() : nullptr;
    GameInterface* face = Root::Find<GameInterface>();
    if (ship == nullptr || face == nullptr)
        return;
    ShipFlight* flight = ship->GetFlight();
    // A ship outside a flight has no flag to alternate, so the camera goes to the ship itself.
    bool single = true;
    if (flight != nullptr)
    {
        // The flag is flipped first and then read back: from 0 it becomes 1 and the camera takes
        // the single ship, and the next double click makes it 0 and takes the whole flight.
        flight->SetDisplayFlag(flight->GetDisplayFlag() != 0 ? 0 : 1);
        single = flight->GetDisplayFlag() != 0;
    }
    face->SelectObject(ship);
    const Game* game = Root::Find<Game>();
    const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
    const UserProfile* profile = profiles != nullptr ? profiles->GetCurrent() : nullptr;
    // By now the ship is selected and the flag flipped; without a profile, or with this setting
    // on, just the camera stays where it is.
    if (profile == nullptr || profile->GetSaveSelectionCameraType())
        return;
    if (single || flight == nullptr)
        face->FocusCameraOn(ship, true);
    else
        face->FocusCameraOnFlight(flight, true);
}

// Alt is tested before Shift, so a click with both held acts as a double click. With Shift alone
// the ship is toggled in the selection instead of replacing it.
void EntryClick(void* owner, GUIVisual* component)
{
    if (ModeInput::IsAltDown())
    {
        EntryDoubleClick(owner, component);
        return;
    }
    PilotEntry* entry = EntryOf(component);
    ShipCarcass* ship = entry != nullptr ? entry->GetShip() : nullptr;
    GameInterface* face = Root::Find<GameInterface>();
    if (ship == nullptr || face == nullptr)
        return;
    if (ModeInput::IsShiftDown())
        face->ToggleObject(ship);
    else
        face->SelectObject(ship);
}

// The mothership's panel bears another name and is refused when dragged. It can still be the
// target, since the PilotEntry constructor sets this callback on both kinds of panel.
void AcceptPilotDrop(void*, GUIVisual*, GUIVisual* dragged, int32_t* result)
{
    *result = dragged != nullptr && dragged->GetName() == kPilotSection ? 1 : 0;
}

// The menu items and its hide callback find the strip through the owner data it gave them.
void MenuItemClick(void*, GUIVisual* item)
{
    PilotPanel* panel = PanelOf(item);
    if (panel == nullptr || panel->GetMenuTarget() == nullptr)
        return;
    auto* menuItem = static_cast<GUIPopupMenuItem*>(item);
    GUIPopupMenu* menu = menuItem->GetPopup();
    // The callback gets the item but not its number, so the item is searched for in its menu. When
    // the search runs to the end, the index equals kMenuItems and nothing is set.
    int32_t index = 0;
    while (menu != nullptr && index < PilotPanel::kMenuItems && menu->GetItem(index) != menuItem)
        ++index;
    // The first item is not handled as a plain task: leading is a property of the flight, so the
    // flight itself has to be told.
    if (index == 0)
        panel->MakeMenuTargetLeader();
    else if (index < PilotPanel::kMenuItems)
        panel->SetMenuTask(kMenuRows[index].task);
}

// Unchecks the target's "btAssign" and drops the pointer when the menu goes, so a button does not
// stay pressed for a menu that is no longer there.
int32_t MenuHidden(void*, GUIVisual* menu)
{
    if (PilotPanel* panel = PanelOf(menu))
        panel->ForgetMenuTarget();
    return 0;
}

// The button is looked up by name because the common entry class does not know it. An entry
// without a task button, such as the mothership's, is left as it is.
void CheckAssign(PilotEntry* entry, bool checked)
{
    GUIVisual* component = entry->GetComponent();
    GUIComponent* button = component != nullptr ? component->FindChild("btAssign", true) : nullptr;
    if (button != nullptr && button->IsKindOf(kClassGUIButton))
        static_cast<GUIButton*>(button)->SetChecked(checked);
}

// Takes the pilot out of his flight, which elects a new leader when he led it.
void LeaveFlight(ShipFlight& flight, GamePilot* pilot)
{
    // The removal comes first: before it the flight would still count the leaving pilot as its
    // leader, and an election might choose him.
    flight.RemovePilot(pilot);
    if (!flight.HasLeader())
        flight.ElectLeader();
}

void BeginPilotDrag(void*, GUIVisual* component, int32_t* result, const IntPoint&, GUIDragInfo* info)
{
    // The drag is allowed as soon as the component belongs to an entry. A missing portrait below
    // just leaves the drag without a picture.
    PilotEntry* entry = EntryOf(component);
    *result = entry != nullptr ? 1 : 0;
    GUIVisual* panel = entry != nullptr ? entry->GetComponent() : nullptr;
    GUIComponent* image = panel != nullptr ? panel->FindChild("pPilotImg", true) : nullptr;
    if (image == nullptr || !image->IsKindOf(kClassGUIVisual) || info == nullptr)
        return;
    if (const GUITextureRect* picture = static_cast<GUIVisual*>(image)->GetTexture())
    {
        // The drag gets a copy, so the entry keeps its own portrait while the picture moves with
        // the cursor.
        info->picture = picture->Clone();
        info->width = 64;
        info->height = 64;
        // Half of the 64 by 64 picture, which puts the cursor at its centre.
        info->hotSpotX = 32;
        info->hotSpotY = 32;
    }
}

// The flights' change messages rebuild the strip afterwards; the drop itself changes no panel.
void PilotDropped(void*, GUIVisual* component, GUIVisual* target)
{
    PilotEntry* entry = EntryOf(component);
    GamePilot* pilot = entry != nullptr ? entry->GetPilot() : nullptr;
    if (pilot == nullptr)
        return;
    ShipFlight* flight = pilot->GetFlight();
    // A null target matches neither name below and ends in the last branch, where EntryOf gives
    // null and the drop changes nothing.
    const String targetName = target != nullptr ? target->GetName() : String();
    if (targetName == kRootName)
    {
        GamePlayer* player = FindGamePlayer();
        ShipGroup* group = player != nullptr ? player->GetGroup() : nullptr;
        // A pilot who is alone in his flight already has one to himself, so dropping him on the
        // window would achieve nothing.
        if (flight == nullptr || group == nullptr || flight->GetShipCount() <= 1)
            return;
        LeaveFlight(*flight, pilot);
        group->GetOrCreateFlight(HashString())->AddPilot(pilot);
    }
    else if (targetName == kMothershipSection)
    {
        GamePlayer* player = FindGamePlayer();
        // The order goes to the whole flight of the dropped pilot, not to him alone.
        if (flight != nullptr && player != nullptr)
            flight->ComeToHangar(player->GetMothership());
    }
    else
    {
        PilotEntry* targetEntry = EntryOf(target);
        GamePilot* targetPilot = targetEntry != nullptr ? targetEntry->GetPilot() : nullptr;
        // The target's flight is looked up before the pilot leaves his own, so a drop that finds
        // none leaves him where he was.
        ShipFlight* targetFlight = targetPilot != nullptr ? targetPilot->GetFlight() : nullptr;
        if (flight == nullptr || targetFlight == nullptr)
            return;
        LeaveFlight(*flight, pilot);
        targetFlight->AddPilot(pilot);
    }
}

} // namespace PilotStrip

using namespace PilotStrip;

Color StandardGUIColor(const char* name)
{
    // White is the fallback while there is no colour table.
    return g_StandartColors != nullptr ? g_StandartColors->GetColor(name) : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

GUIComponent* CreateFlightsComponent(GUIComponent& parent, const char* section, int32_t classId)
{
    GUIComponent* made = parent.CreateComponent(String(section), "DATA\\GUI\\Dynamic\\GWFlights.scr", section, 0);
    // A component of another class is deleted instead of returned, so the caller can cast the
    // result to the class it asked for.
    if (made != nullptr && !made->IsKindOf(classId))
    {
        GUIComponent::DeleteComponent(made);
        return nullptr;
    }
    return made;
}

void BindPilotDrag(GUIVisual* component)
{
    // Just the dragging side is bound here. Accepting a drop is set by the PilotEntry constructor
    // and does not depend on this call.
    component->GetCallbacks().beginDrag = &BeginPilotDrag;
    component->GetCallbacks().dropped = &PilotDropped;
}

// ---------------------------------------------------------------------------------------------

void EntryTexts::Refresh()
{
    // The version goes up once per refresh, however many texts changed, and not at all when none
    // did. Entries remember the version their hints were made from, so an unchanged language costs
    // them no formatting.
    bool changed = false;
    const auto update = [&changed](String& text, const String& now)
    {
        if (text == now)
            return;
        text = now;
        changed = true;
    };
    update(armor, LocalisedText("#UI_FCC_ARMOR"));
    update(shields, LocalisedText("#UI_FCC_SHIELDS"));
    update(alone, LocalisedText("#UI_PM_Alone"));
    update(hint, LocalisedText("#UI_PM_Hint"));
    update(leaveHangar, LocalisedText("#UI_PM_LeaveHangar"));
    for (int32_t task = 0; task < static_cast<int32_t>(std::size(tasks)); ++task)
        update(tasks[task], GetTaskText(task));
    if (changed)
        ++version;
}

const String& EntryTexts::Task(int32_t task) const
{
    // Slot 0 serves for an unknown task: -1, 0 and the array's size all give tasks[0].
    return tasks[task > 0 && task < static_cast<int32_t>(std::size(tasks)) ? task : 0];
}

// ---------------------------------------------------------------------------------------------

void PictureTint::Apply(GUITextureRect* picture, const Color& color)
{
    // The picture is compared along with the colour, because a new picture has not been tinted yet
    // even when the colour is the same as before.
    if (picture == m_picture && color == m_color)
        return;
    if (picture != nullptr)
        picture->SetColor(color);
    m_picture = picture;
    m_color = color;
}

// ---------------------------------------------------------------------------------------------

PanelHolder::~PanelHolder()
{
    // The holder owns its component; entries and flight panels only use it.
    GUIComponent::DeleteComponent(component);
}

// The component is hidden and kept, so that TakeHolder can hand it out again without reading the
// GUI script.
void PanelHolder::Free()
{
    inUse = 0;
    if (component != nullptr)
        component->Hide();
}

// The question also records the answer: after false the caller has to set the picture, because the
// next call with the same name returns true. For one part, asking for "a", "a" and "b" in turn
// gives false, true and false.
bool PanelHolder::ShowsPicture(const GUIVisual* part, const String& name)
{
    auto shown = std::find_if(m_pictureNames.begin(), m_pictureNames.end(),
                              [part](const auto& entry) { return entry.first == part; });
    if (shown == m_pictureNames.end())
    {
        m_pictureNames.emplace_back(part, name);
        return false;
    }
    if (shown->second == name)
        return true;
    shown->second = name;
    return false;
}

void PanelHolder::SetComponent(GUIVisual* made)
{
    component = made;
    // The names are kept by the address of each part. A part of the new component could get an old
    // address and would then be taken to show a picture it never got.
    m_pictureNames.clear();
}

// ---------------------------------------------------------------------------------------------

PilotEntry::PilotEntry(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder)
    : m_pilot(pilot), m_flightPanel(flightPanel), m_holder(holder),
      m_component(holder != nullptr ? holder->component : nullptr)
{
    GUIVisual* component = GetComponent();
    if (component == nullptr)
        return;
    // A pooled component may have served another entry. The callbacks hold no entry and look it up
    // at each call, so nothing here leads back to the former one.
    GUIVisualCallbacks& callbacks = component->GetCallbacks();
    callbacks.click = &EntryClick;
    callbacks.doubleClick = &EntryDoubleClick;
    callbacks.acceptDrop = &AcceptPilotDrop;
    m_armorBar = FindChildOfKind<GUIProgressBar>(component, "barArmor", kClassGUIProgressBar);
    m_shieldBar = FindChildOfKind<GUIProgressBar>(component, "barShields", kClassGUIProgressBar);
}

PilotEntry::~PilotEntry()
{
    if (m_holder != nullptr)
        m_holder->Free();
}

// The texts exist once, in the strip, so this needs an entry that has a flight panel.
const EntryTexts& PilotEntry::Texts() const
{
    return m_flightPanel->GetPilotPanel()->GetTexts();
}

GamePilot* PilotEntry::GetPilot()
{
    return static_cast<GamePilot*>(m_pilot.Get());
}

ShipCarcass* PilotEntry::GetShip()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetShip() : nullptr;
}

// The task is read from the pilot's holder in his flight and not from a copy in the entry, so it
// is current even when something else changed it. Without a flight or holder it is 0.
int32_t PilotEntry::GetTask()
{
    GamePilot* pilot = GetPilot();
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    PilotHolder* holder = flight != nullptr ? flight->FindHolderByPilot(pilot) : nullptr;
    return holder != nullptr ? holder->GetTask() : 0;
}

void PilotEntry::SetFlightPanel(FlightPanel* flightPanel)
{
    m_flightPanel = flightPanel;
    GUIVisual* component = GetComponent();
    GUIVisual* parent = flightPanel != nullptr ? flightPanel->GetComponent() : nullptr;
    // TakeHolder has already put a new entry's component under its flight panel, so the parent is
    // set just for one that comes from elsewhere.
    if (component != nullptr && component->GetParent() != parent)
        component->SetParent(parent);
}

void PilotEntry::Tick(float step)
{
    static_cast<void>(step);
    UpdateBars();
}

void PilotEntry::UpdateBars()
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
    {
        // Without a ship both bars go empty, while their hint keeps its last text.
        for (GUIProgressBar* bar : {m_armorBar, m_shieldBar})
        {
            if (bar != nullptr)
                bar->value = 0;
        }
        return;
    }
    // A maximum of 0 or less shows an empty bar rather than an undefined quotient.
    auto percent = [](float value, float maximum) {
        // The cast drops the fraction: 45 of 60 gives 75, and 2 of 3 gives 66.
        return maximum > 0.0f ? static_cast<int32_t>(value / maximum * 100.0f) : 0;
    };
    const float armor = ship->GetHitPoints();
    const float maxArmor = ship->GetMaxHitPoints();
    const float maxEnergy = ship->GetMaxEnergy();
    // This writes to the ship and not merely to the bar: an energy of 120 with a maximum of 100
    // becomes 100. It is read again below so that the bar and the hint use the reduced value.
    if (ship->GetEnergy() > maxEnergy)
        ship->SetEnergy(maxEnergy);
    const float energy = ship->GetEnergy();
    if (m_armorBar != nullptr)
        m_armorBar->value = percent(armor, maxArmor);
    if (m_shieldBar != nullptr)
        m_shieldBar->value = percent(energy, maxEnergy);
    // The hint is written anew only when what it shows changed, not at every tick.
    const EntryTexts& texts = Texts();
    // The values are compared as the whole numbers the hint prints, so armour falling from 80.9 to
    // 80.2 does not format it again. The bars above are set at each call regardless.
    const std::array<int32_t, 4> shown = {static_cast<int32_t>(armor), static_cast<int32_t>(maxArmor),
                                          static_cast<int32_t>(energy), static_cast<int32_t>(maxEnergy)};
    if (shown == m_barHintValues && texts.version == m_barHintVersion)
        return;
    m_barHintValues = shown;
    m_barHintVersion = texts.version;
    // With armour 80 of 100 and energy 30 of 50 the hint is the armour text, " 80/100 |", the
    // shields text and " 30/50 ". Both bars carry the same one.
    String hint = texts.armor;
    hint.AppendFormat(" %d/%d |", shown[0], shown[1]);
    hint += texts.shields;
    hint.AppendFormat(" %d/%d ", shown[2], shown[3]);
    for (GUIProgressBar* bar : {m_armorBar, m_shieldBar})
    {
        if (bar != nullptr)
            bar->SetHint(hint);
    }
}

void PilotEntry::UpdateColor()
{
    ShipCarcass* ship = GetShip();
    const bool selected = ship != nullptr && ship->IsRingWanted() && m_flightPanel != nullptr;
    const Color& color =
        selected ? m_flightPanel->GetColor() : m_flightPanel->GetPilotPanel()->GetUnselectedColor();
    // Nothing replaces the panel's picture: it is fetched only when its colour has to change.
    if (m_tint.Shows(color))
        return;
    GUIVisual* component = GetComponent();
    if (GUITextureRect* picture = component != nullptr ? component->GetTexture() : nullptr)
        m_tint.Apply(picture, color);
}

// ---------------------------------------------------------------------------------------------

FlightPanel::FlightPanel(int32_t colorIndex, PilotPanel* panel, ShipFlight* flight, PanelHolder* holder)
    : m_flight(flight), m_panel(panel), m_holder(holder), m_colorIndex(colorIndex)
{
    Renew();
}

// Called by the constructor and again when a rebuild keeps the panel, so the flight's colour is
// looked up anew each time.
void FlightPanel::Renew()
{
    m_color = GetFlightColor(m_colorIndex);
}

FlightPanel::~FlightPanel()
{
    // The entries go while this panel is still whole, and give back their own panels before the
    // one around them is hidden and offered to the pool.
    m_entries.clear();
    m_holder->Free();
}

ShipFlight* FlightPanel::GetFlight()
{
    return static_cast<ShipFlight*>(m_flight.Get());
}


// Takes ownership and appends. The order of the calls is the order on screen, and NoteShown
// expects it to be the flight's member order.
void FlightPanel::AddEntry(std::unique_ptr<PilotEntry> entry)
{
    entry->SetFlightPanel(this);
    m_entries.push_back(std::move(entry));
}

// On entry x is the panel's left edge, on return that of the next flight. With x at 0 and two
// entries 60 wide, the entries stand at 3 and 63, the panel is 126 wide and x becomes 130.
void FlightPanel::Layout(int32_t& x)
{
    GUIVisual* component = GetComponent();
    if (component == nullptr)
        return;
    if (GUITextureRect* picture = component->GetTexture())
        picture->SetColor(GetColor());
    component->SetLeft(x);
    int32_t w = 3;
    for (const std::unique_ptr<PilotEntry>& entry : m_entries)
    {
        if (GUIVisual* entryComponent = entry->GetComponent())
        {
            entryComponent->SetLeft(w);
            w += entryComponent->GetWidth();
        }
    }
    component->SetWidth(w + 3);
    x += component->GetWidth() + 4;
    // The first entry stands for the rest: the panel takes its height and 3 pixels more.
    if (!m_entries.empty() && m_entries.front()->GetComponent() != nullptr)
        component->SetHeight(m_entries.front()->GetComponent()->GetHeight() + 3);
}

int32_t FlightPanel::Tick(float step)
{
    for (const std::unique_ptr<PilotEntry>& entry : m_entries)
        entry->Tick(step);
    return static_cast<int32_t>(m_entries.size());
}

bool FlightPanel::ShowsPilots(ShipFlight& flight, std::vector<ShownPilot>& shown)
{
    // A matching stamp spares the walk over the members. 0 is what NoteShown leaves when the
    // entries did not match, so a stamp of 0 always takes the long way.
    const uint64_t stamp = flight.GetMembersStamp();
    if (stamp != 0 && stamp == m_shownStamp && EntriesStillShown(flight, shown))
        return true;
    CollectShownPilots(flight, shown);
    return NoteShown(flight, shown, stamp);
}

bool FlightPanel::NoteShown(ShipFlight& flight, const std::vector<ShownPilot>& shown, uint64_t stamp)
{
    // Each pilot's kind follows his flight's name: a pilot that is not his flight's own member, or
    // not his holder's, is left to a rebuild that makes the entries anew. So the holder of the walk
    // over the members is the one the pilot's task is looked up in.
    m_shownStamp = 0;
    // The stamp and tasks are wiped before the comparison, so leaving early at a mismatch cannot
    // keep a stamp that vouches for entries that no longer fit.
    m_tasks.clear();
    const bool mothership = IsMothershipPilot(flight);
    auto entry = m_entries.begin();
    for (const ShownPilot& member : shown)
    {
        if (entry == m_entries.end() || (*entry)->GetPilot() != member.pilot ||
            member.pilot->GetFlight() != &flight || member.holder->PeekPilot() != member.pilot ||
            (*entry)->IsMothership() != mothership)
            return false;
        // One task per entry in the entries' order, because Renew steps through both lists
        // together.
        m_tasks.push_back(member.holder->GetTask());
        ++entry;
    }
    // Entries left over mean that a pilot at the end has gone: with entries A, B, C and members A,
    // B the loop matches twice and C remains.
    if (entry != m_entries.end())
        return false;
    m_shownStamp = stamp;
    return true;
}

bool FlightPanel::EntriesStillShown(const ShipFlight& flight, std::vector<ShownPilot>& shown)
{
    // A pilot that dies or changes ships moves the stamp; a ship destroyed under its pilot does
    // not, and the flight may have been renamed. As in CollectShownPilots, each step follows one
    // link for every entry before the next step begins, so the entries' reads overlap.
    const bool mothership = IsMothershipPilot(flight);
    shown.clear();
    for (const std::unique_ptr<PilotEntry>& entry : m_entries)
    {
        if (entry->IsMothership() != mothership)
            return false;
        // The list is mere working space here, so the holder stays null. When the answer is false,
        // CollectShownPilots clears it and fills it properly.
        shown.push_back({nullptr, nullptr, entry->GetPilot()});
    }
    for (ShownPilot& entry : shown)
        entry.ship = entry.pilot != nullptr ? entry.pilot->GetShip() : nullptr;
    // A panel without entries passes too: with an unchanged stamp there is still nobody to show.
    return std::none_of(shown.begin(), shown.end(), [](const ShownPilot& entry) { return entry.ship == nullptr; });
}

// ---------------------------------------------------------------------------------------------

PilotPanel::PilotPanel(GameWindow* owner) : DynamicComponent(owner, String()) {}

PilotPanel::~PilotPanel()
{
    // Done may have run already. The menu pointer is then null and the lists are empty, so running
    // it again changes nothing.
    Done();
}

GUIWindow* PilotPanel::GetRoot() const
{
    return GetOwner() != nullptr ? GetOwner()->GetRoot() : nullptr;
}

ButtonChecker* PilotPanel::GetChecker() const
{
    return GetOwner() != nullptr ? GetOwner()->InterfaceQuery17() : nullptr;
}

// The function must not add or remove entries, since the loops run over the very vectors that hold
// them.
template <class Fn> void PilotPanel::ForEachEntry(Fn fn)
{
    for (const std::unique_ptr<FlightPanel>& flightPanel : m_flightPanels)
    {
        for (const std::unique_ptr<PilotEntry>& entry : flightPanel->GetEntries())
            fn(*entry);
    }
}

int32_t PilotPanel::Init()
{
    m_listener = std::make_unique<GroupListener>(*this);
    GamePlayer* player = FindGamePlayer();
    // The listener is attached before the menu is looked for, so the strip follows the group even
    // in a window without a pilot menu; OpenPilotMenu then does nothing.
    m_listener->AttachToForce(player != nullptr ? player->GetGroup() : nullptr);
    GUIWindow* root = GetRoot();
    GUIComponent* menu = root != nullptr ? root->FindChild("pmPilotMenu", true) : nullptr;
    if (menu == nullptr || !menu->IsKindOf(kClassGUIPopupMenu))
        return 1;
    m_menu = static_cast<GUIPopupMenu*>(menu);
    m_menu->SetOwnerData(this);
    m_menu->GetCallbacks().onHide = &MenuHidden;
    // The smaller count guards both ways: a shorter menu is not read past its end, and items
    // beyond the table of tasks get no click handler.
    for (int32_t i = 0; i < std::min(kMenuItems, m_menu->GetItemCount()); ++i)
    {
        m_menu->GetItem(i)->SetOwnerData(this);
        m_menu->GetItem(i)->GetCallbacks().click = &MenuItemClick;
    }
    // Read before the menu is first opened, because OpenPilotMenu overwrites this colour with the
    // highlight and needs the original to restore it.
    if (m_menu->GetItemCount() > 1)
        m_normalItemColor = m_menu->GetItem(1)->GetFontColor(GUIButton::kDisabled);
    return 1;
}

void PilotPanel::Done()
{
    // The menu closes while the entries still exist: letting go of its target unchecks a button on
    // that entry's panel.
    ClosePilotMenu();
    m_listener.reset();
    // The flight panels go before the pools, because their destructors and those of their entries
    // still write to the holders.
    m_flightPanels.clear();
    // Entry panels sit inside flight panels: they go first.
    m_pilotHolders.clear();
    m_flightHolders.clear();
    if (m_menu != nullptr)
    {
        // The menu belongs to the window and can outlive the strip, so its callbacks and owner
        // data must not keep pointing here.
        m_menu->GetCallbacks().onHide = nullptr;
        m_menu->SetOwnerData(nullptr);
        for (int32_t i = 0; i < std::min(kMenuItems, m_menu->GetItemCount()); ++i)
        {
            m_menu->GetItem(i)->SetOwnerData(nullptr);
            m_menu->GetItem(i)->GetCallbacks().click = nullptr;
        }
    }
    m_menu = nullptr;
}

void PilotPanel::Tick(float step)
{
    if ((m_dirty & kRebuild) != 0)
    {
        // The rebuild ticks each entry as it shows it, and leaves nothing to recolour.
        RebuildEntries(&step);
        return;
    }
    if ((m_dirty & kRecolour) != 0)
    {
        // The base colour is fetched before the loop, as each entry whose ship is not selected
        // reads it from the strip.
        m_unselectedColor = StandardGUIColor("ColorGroupNoSelect");
        ForEachEntry([](PilotEntry& entry) { entry.UpdateColor(); });
        m_dirty &= ~kRecolour;
    }
    if ((m_dirty & kStatus) != 0)
    {
        ForEachEntry([](PilotEntry& entry) { entry.UpdateStatus(); });
        m_dirty &= ~kStatus;
    }
    for (const std::unique_ptr<FlightPanel>& flightPanel : m_flightPanels)
        flightPanel->Tick(step);
}

int32_t PilotPanel::Rebuild()
{
    // Without a step the entries are shown but not ticked, so their bars are brought up to date by
    // the next Tick. The result is -1 after a rebuild and 0 when the player has no group.
    return RebuildEntries(nullptr);
}

int32_t PilotPanel::RebuildEntries(const float* step)
{
    // The menu's target goes with the entries.
    ClosePilotMenu();
    // The texts come before the entries, which compare the version to decide whether their hints
    // need formatting.
    m_texts.Refresh();
    m_unselectedColor = StandardGUIColor("ColorGroupNoSelect");
    GamePlayer* player = FindGamePlayer();
    ShipGroup* group = player != nullptr ? player->GetGroup() : nullptr;
    if (group == nullptr)
    {
        // The dirty bits stay set on this path, so a rebuild started by a tick is tried again at
        // the next one until there is a group.
        m_flightPanels.clear();
        return 0;
    }
    IndexedList<ShipFlight> flights;
    group->CollectFlights(flights);
    CollectShownFlights(flights);
    // Most rebuilds find the pilots where they were: the entries are kept, which spares making
    // each one's panel parts, pictures and texts anew.
    if (ShowsAlready())
        Renew(step);
    else
        Remake(step);
    // Both ways of rebuilding pass each entry through ShowState, which recolours it and updates
    // its status, so the two lesser requests are met as well.
    m_dirty &= ~(kRebuild | kRecolour | kStatus);
    return -1;
}

void PilotPanel::CollectShownFlights(IndexedList<ShipFlight>& flights)
{
    m_shown.clear();
    int32_t colorIndex = 0;
    for (auto it = flights.Begin(); it != flights.End(); ++it)
    {
        ShipFlight* flight = *it;
        if (flight->GetShipCount() <= 0)
            continue;
        // The colour number counts non-empty flights in the group's order, before the mothership's
        // flight is moved to the front. From A, M, B with M the mothership's, the strip shows M
        // with 1, A with 0 and B with 2.
        const ShownFlight shown{flight, colorIndex++};
        m_shown.insert(IsMothershipFlight(flight) ? m_shown.begin() : m_shown.end(), shown);
    }
}

bool PilotPanel::ShowsAlready()
{
    // The comparison goes place by place. When an earlier flight disappears, the colour numbers
    // behind it shift, and the whole strip is made anew.
    if (m_shown.size() != m_flightPanels.size())
        return false;
    for (size_t i = 0; i < m_shown.size(); ++i)
    {
        FlightPanel& flightPanel = *m_flightPanels[i];
        if (flightPanel.GetFlight() != m_shown[i].flight || flightPanel.GetColorIndex() != m_shown[i].colorIndex)
            return false;
        if (!flightPanel.ShowsPilots(*m_shown[i].flight, m_shownPilots))
            return false;
    }
    return true;
}

void PilotPanel::Remake(const float* step)
{
    // The old panels go first, so that their holders are free and the new ones reuse them instead
    // of growing the pools.
    m_flightPanels.clear();
    int32_t x = 0;
    for (const ShownFlight& shown : m_shown)
    {
        FlightPanel* flightPanel = AddFlight(shown);
        // The stamp is read before the pilots are collected, so it cannot be newer than the list
        // noted with it. Should NoteShown refuse the list, the next rebuild simply compares the
        // members again.
        const uint64_t stamp = shown.flight->GetMembersStamp();
        CollectShownPilots(*shown.flight, m_shownPilots);
        for (const ShownPilot& member : m_shownPilots)
            ShowState(*AddPilot(flightPanel, member.pilot), step);
        // The next rebuild then reads the members again only when they changed.
        flightPanel->NoteShown(*shown.flight, m_shownPilots, stamp);
        // The layout waits for the last entry, as the panel's width is the sum of theirs and sets
        // where the next flight starts.
        flightPanel->Layout(x);
    }
}

void PilotPanel::Renew(const float* step)
{
    GUIWindow* root = GetRoot();
    int32_t x = 0;
    // The entries show the flights' pilots in member order, as the walk that found them in place
    // gathered their tasks.
    for (const std::unique_ptr<FlightPanel>& flightPanel : m_flightPanels)
    {
        auto task = flightPanel->GetTasks().begin();
        flightPanel->Renew();
        GUIVisual* panel = flightPanel->GetComponent();
        ShowPooled(panel, root);
        for (const std::unique_ptr<PilotEntry>& entry : flightPanel->GetEntries())
        {
            ShowPooled(entry->GetComponent(), panel);
            entry->Renew(*task++);
            // This has to follow the entry's Renew, which for a PilotButton closes the column of
            // special buttons; here it opens again if the strip is showing them.
            ApplyShowSpecial(*entry);
            ShowState(*entry, step);
        }
        flightPanel->Layout(x);
    }
}

void PilotPanel::ShowState(PilotEntry& entry, const float* step)
{
    // Each entry is shown, and ticked, whole before the next: its panel parts, pilot and ship are
    // then fetched once per rebuild instead of once per walk over all of them.
    entry.UpdateColor();
    entry.UpdateStatus();
    if (step != nullptr)
        entry.Tick(*step);
}

PanelHolder* PilotPanel::TakeHolder(std::vector<std::unique_ptr<PanelHolder>>& pool, const char* section,
                                    GUIComponent* parent)
{
    // Holders are taken by the first free place, not by flight or pilot, so a panel may come back
    // for somebody else.
    auto free = std::find_if(pool.begin(), pool.end(), [](const auto& holder) { return holder->inUse == 0; });
    PanelHolder* holder = nullptr;
    if (free != pool.end())
    {
        holder = free->get();
    }
    else
    {
        // The pool stores pointers to holders, so a holder keeps its address when the vector
        // grows, as the entries that point to it require.
        pool.push_back(std::make_unique<PanelHolder>());
        holder = pool.back().get();
    }
    // A pooled entry panel of the other kind makes way for one of this kind.
    if (holder->component != nullptr && holder->component->GetName() != section)
    {
        GUIComponent::DeleteComponent(holder->component);
        holder->SetComponent(nullptr);
    }
    holder->inUse = 1;
    GUIWindow* root = GetRoot();
    // Without a root window, or when the section cannot be made, the holder is returned with no
    // component; the entries and the layout test for that.
    if (holder->component == nullptr && root != nullptr)
        holder->SetComponent(CreateFlightsComponent<GUIVisual>(*root, section, kClassGUIVisual));
    ShowPooled(holder->component, parent);
    return holder;
}

void PilotPanel::ShowPooled(GUIVisual* component, GUIComponent* parent)
{
    if (component == nullptr)
        return;
    // A pooled panel mostly goes back under the parent it left, so it moves, and its tree is
    // handed the strip, only when that changes something: each is a walk over the tree.
    component->SetParent(parent);
    if (component->GetOwnerData() != this)
        component->SetOwnerData(this);
    component->Show();
}

FlightPanel* PilotPanel::AddFlight(const ShownFlight& shown)
{
    PanelHolder* holder = TakeHolder(m_flightHolders, "pFlightPanel", GetRoot());
    m_flightPanels.push_back(std::make_unique<FlightPanel>(shown.colorIndex, this, shown.flight, holder));
    return m_flightPanels.back().get();
}

PilotEntry* PilotPanel::AddPilot(FlightPanel* flightPanel, GamePilot* pilot)
{
    // The kind follows the pilot's own flight, not the panel's. Should the two differ, NoteShown
    // rejects the match and the next rebuild makes the entries again.
    const ShipFlight* flight = pilot->GetFlight();
    const bool mothership = flight != nullptr && IsMothershipPilot(*flight);
    // The section and the class below must be chosen by the same test: PilotButton::FromComponent
    // casts the entry of a "pPilotPanel" straight to PilotButton.
    PanelHolder* holder =
        TakeHolder(m_pilotHolders, mothership ? kMothershipSection : kPilotSection, flightPanel->GetComponent());
    std::unique_ptr<PilotEntry> entry;
    if (mothership)
        entry = std::make_unique<MothershipPanel>(flightPanel, pilot, holder);
    else
        entry = std::make_unique<PilotButton>(flightPanel, pilot, holder);
    PilotEntry* made = entry.get();
    flightPanel->AddEntry(std::move(entry));
    ApplyShowSpecial(*made);
    return made;
}

void PilotPanel::ApplyShowSpecial(PilotEntry& entry)
{
    // The setting lives in the strip and not in the entries, so it survives a rebuild and applies
    // to entries made later.
    if (m_showSpecial != 0)
    {
        entry.ShowSpecial();
    }
    else
    {
        entry.HideSpecial();
        ClosePilotMenu();
    }
}

bool PilotPanel::ShowSpecialButtons(bool show)
{
    m_showSpecial = show ? 1 : 0;
    bool anyShown = false;
    ForEachEntry([show, &anyShown](PilotEntry& entry) {
        // ShowSpecial stands first in the expression so that it runs for each entry, even after
        // one has already answered true.
        if (show)
            anyShown = entry.ShowSpecial() || anyShown;
        else
            entry.HideSpecial();
    });
    ButtonChecker* checker = GetChecker();
    // "btShowSpecial" is checked only if a column really opened; when no entry could show one, it
    // stays unchecked despite the request.
    return checker != nullptr && checker->SetChecked("btShowSpecial", anyShown);
}

PilotEntry* PilotPanel::FindPilotEntry(GUIComponent* component) const
{
    if (component == nullptr)
        return nullptr;
    GUIComponent* panel = component->FindChild(kPilotSection, true);
    if (panel == nullptr)
        panel = component->FindChild(kMothershipSection, true);
    if (panel == nullptr)
        return nullptr;
    // A panel found by name may be a pooled one out of use, so it counts only if an entry has it
    // now.
    for (const std::unique_ptr<FlightPanel>& flightPanel : m_flightPanels)
    {
        for (const std::unique_ptr<PilotEntry>& entry : flightPanel->GetEntries())
        {
            if (entry->GetComponent() == panel)
                return entry.get();
        }
    }
    return nullptr;
}

// The number is the flight's colour number and not its place in the strip; the two can differ once
// the mothership's flight is moved to the front.
FlightPanel* PilotPanel::FindFlightPanel(int32_t number) const
{
    for (const std::unique_ptr<FlightPanel>& flightPanel : m_flightPanels)
    {
        if (flightPanel->GetColorIndex() == number)
            return flightPanel.get();
    }
    return nullptr;
}

void PilotPanel::OpenPilotMenu(PilotEntry* entry)
{
    if (entry == nullptr || m_menu == nullptr)
        return;
    // Pressing the same entry's button again closes the menu.
    if (entry == m_menuTarget)
    {
        ClosePilotMenu();
        return;
    }
    // This must come before the new target is stored, because closing the menu clears the target.
    ClosePilotMenu();
    m_menuTarget = entry;
    CheckAssign(entry, true);
    const int32_t items = std::min(kMenuItems, m_menu->GetItemCount());
    GamePilot* pilot = entry->GetPilot();
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    if (flight != nullptr && flight->GetShipCount() == 1)
    {
        // A lone pilot leads his flight and can take no other task.
        for (int32_t i = 1; i < items; ++i)
        {
            m_menu->GetItem(i)->SetInputEnabled(0);
            SetItemColor(m_menu->GetItem(i), i == 1 ? m_highlightColor : m_normalItemColor);
        }
    }
    else
    {
        const int32_t task = entry->GetTask();
        ShipCarcass* ship = entry->GetShip();
        for (int32_t i = 0; i < items; ++i)
        {
            const MenuItemRow& row = kMenuRows[i];
            // The current task is disabled along with those the ship has no module for. For a
            // defending pilot without a stealth module both items are disabled, but defence alone
            // is highlighted.
            const bool enabled =
                task != row.task && (row.moduleClass == 0 || CarriesModule(ship, row.moduleClass));
            m_menu->GetItem(i)->SetInputEnabled(enabled ? 1 : 0);
            SetItemColor(m_menu->GetItem(i), task == row.task ? m_highlightColor : m_normalItemColor);
        }
    }
    m_menu->BringToFront();
    const FlightPanel* flightPanel = entry->GetFlightPanel();
    m_menu->SetItemsImageColor(GetFlightColor(flightPanel != nullptr ? flightPanel->GetColorIndex() : -1));
    GUIVisual* component = entry->GetComponent();
    GUIComponent* assign = component != nullptr ? component->FindChild("btAssign", true) : nullptr;
    IntPoint at{0, 0};
    // The menu opens at the task button, or at the screen's origin when the entry has none.
    if (assign != nullptr && assign->IsKindOf(kClassGUIVisual))
        at = static_cast<GUIVisual*>(assign)->GetScreenPosition();
    m_menu->Popup(at.x, at.y);
}

void PilotPanel::ClosePilotMenu()
{
    if (m_menu == nullptr || m_menuTarget == nullptr)
        return;
    // Closing the pop-up runs its hide callback, which lets go of the target.
    m_menu->ClosePopup();
    // This covers a close that did not run the callback; after one that did, the target is already
    // null and nothing happens.
    ForgetMenuTarget();
}

void PilotPanel::ForgetMenuTarget()
{
    if (m_menuTarget != nullptr)
        CheckAssign(m_menuTarget, false);
    m_menuTarget = nullptr;
}

void PilotPanel::SetMenuTask(int32_t task)
{
    PilotEntry* target = m_menuTarget;
    if (target == nullptr)
        return;
    // A leader who takes another task gives up the lead, so the flight elects a leader before the
    // new task is set.
    if (target->GetTask() == PilotHolder::kTaskLeader)
    {
        GamePilot* pilot = target->GetPilot();
        if (ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr)
            flight->ElectLeader();
        // The election can change the task shown by another entry, so the strip is rebuilt. That
        // waits for the next tick, which keeps the target valid for the call below.
        m_dirty |= kRebuild;
    }
    target->SetTask(task);
}

void PilotPanel::MakeMenuTargetLeader()
{
    GamePilot* pilot = m_menuTarget != nullptr ? m_menuTarget->GetPilot() : nullptr;
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    if (flight == nullptr)
        return;
    // The entry's picture is not changed here: the rebuild at the next tick shows the new leader
    // and the former one together.
    flight->SetLeader(pilot);
    m_dirty |= kRebuild;
}
