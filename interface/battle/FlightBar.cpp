/*
 * Keeps the battle bar's entries in step with the flights the player's group sees. Messages to the
 * group's listener set dirty bits; the next Tick acts on them, either rebuilding the entries from
 * the contact list or re-sorting them. GUI panels and ship frames come from a pool and are tied to
 * their entry or ship object by owner data, which the mouse callbacks use to find the entry and
 * which the destructors clear to free the component. Init must have found the list panel before
 * entries can appear, and the GUI tree must outlive the entries, since their destructors still
 * write to it. One static pointer, shared by the entries, tells which of them has turned the
 * camera.
 */
#include "interface/battle/FlightBar.h"

#include "core/Log.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureFX.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/HullKinds.h"
#include "interface/ModeInput.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/PilotManager.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>

// Not owning. StartPeek sets it and EndPeek clears it; the entry's destructor calls EndPeek, so it
// does not outlive the entry it points to.
FlightBarFlight* FlightBarFlight::s_peeking = nullptr;

namespace
{
constexpr const char* kFlightPanel = "pFlightBar";
constexpr const char* kShipFrame = "pFlightBarShipRamka";
constexpr float kCameraBlend = 0.8f;
constexpr float kPeekDelay = 1.0f;
// The portrait in an entry's tab and the ship pictures: the smallest size, 32 pixels.
constexpr int32_t kSmallImage = 0;

// The strategic map comes with its issue; until then it reads as hidden.
bool IsMapShown()
{
    return false;
}

CameraModeController* CameraModes()
{
    GameInterface* face = Root::GetGameInterface();
    return face != nullptr ? &face->GetCameraModes() : nullptr;
}

bool IsNamed(const GUIComponent* component, const char* name)
{
    return component->GetName() == name;
}

// The pooled component is in use while its owner data points to what shows it.
void MarkFree(GUIVisual* component)
{
    component->SetOwnerData(nullptr);
}

// Valid for entry panels alone: a ship frame's owner data points to a FlightBarShip, and this cast
// would not notice the difference.
FlightBarFlight* EntryOf(GUIVisual* panel)
{
    return panel != nullptr ? static_cast<FlightBarFlight*>(panel->GetOwnerData()) : nullptr;
}

// The panel's mouse callbacks reach its entry through the panel's owner data; nothing without one.
template <void (FlightBarFlight::*Handler)()> void ForwardToEntry(void*, GUIVisual* panel)
{
    // The handler is a template argument, so every instance is a plain function that fits the
    // callback slot. A panel back in the pool keeps its callbacks, and its null owner data is what
    // makes them do nothing.
    if (FlightBarFlight* entry = EntryOf(panel))
        (entry->*Handler)();
}

ShipSelection* Selection()
{
    GameInterface* face = Root::GetGameInterface();
    return face != nullptr ? &face->GetSelection() : nullptr;
}

void FocusOn(ShipFlight* flight)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->FocusCameraOnFlight(flight, true);
}
} // namespace

// The listener on the player's group: a contact refresh asks for a rebuild, a relation change
// for a re-sort.
class FlightBar::GroupListener final : public ForceListener
{
public:
    explicit GroupListener(FlightBar& bar) : m_bar(bar) {}

    void OnMessage(ForceMessage* message) override
    {
        // Only bits are set here and the work waits for the bar's Tick, so no entry is destroyed
        // in the middle of a message, and several messages between two ticks cost one rebuild.
        if (message->kind == ForceMessage::MSG_VISIBLE_CHANGED)
            m_bar.MarkDirty(kRebuild);
        else if (message->kind == ForceMessage::MSG_RELATION_CHANGED)
            m_bar.MarkDirty(kResort);
    }
    void OnPairDestroyed() override {}

private:
    FlightBar& m_bar;
};

// FlightBarShip.

FlightBarShip::FlightBarShip(ShipCarcass* ship, GUIVisual* frame, GUIComponent* restingPlace)
    : m_ship(ship), m_frame(frame), m_restingPlace(restingPlace)
{
}

FlightBarShip::~FlightBarShip()
{
    m_frame->SetVisible(0);
    // A free frame waits under the list panel: left under its entry's panel, it would take the
    // owner data of the panel's next entry and never be free again.
    if (m_restingPlace != nullptr)
        m_frame->SetParent(m_restingPlace);
    MarkFree(m_frame);
}

ShipCarcass* FlightBarShip::GetShip()
{
    // The constructor takes a ShipCarcass, so the static downcast from the general object
    // reference holds.
    return static_cast<ShipCarcass*>(m_ship.Get());
}

// FlightBarFlight.

FlightBarFlight::FlightBarFlight(GUIPanel* panel, FlightBar* bar, ShipFlight* flight, int32_t state)
    : m_panel(panel), m_bar(bar), m_flight(flight)
{
    if (auto* portrait = dynamic_cast<GUIVisual*>(panel->FindChild("pFlightBarImage", true)))
    {
        const PilotManager* pilots = Root::GetPilotManager();
        GamePilot* leader = flight->GetLeaderPilot();
        // A null texture is set on purpose when there is no leader or pilot manager: the panel may
        // come from the pool and would otherwise go on showing the portrait of its former flight.
        portrait->SetTexture(pilots != nullptr && leader != nullptr ? pilots->GetPilotFaceImage(leader, kSmallImage)
                                                                    : nullptr);
        // The portrait takes the colour of the flight's group, while Tint colours the panel's own
        // picture by relation.
        if (GUITextureRect* picture = portrait->GetTexture())
            picture->SetColor(flight->GetGroupColor());
    }
    panel->SetVisible(1);
    SetState(state);
    // No ship frames exist yet, so this gives the bare tab width of 25; BuildShips at the end lays
    // the panel out again with the ships counted.
    LayOut();
    // From here the panel counts as in use, and the callbacks bound below can find this entry.
    panel->SetOwnerData(this);
    // A pooled panel may still be running the effect that its former entry started.
    if (GUITextureFX* effect = panel->GetEffect())
        effect->Stop();
    GUIVisualCallbacks& callbacks = panel->GetCallbacks();
    callbacks.leftRelease = &ForwardToEntry<&FlightBarFlight::OnBeforeClick>;
    callbacks.click = &ForwardToEntry<&FlightBarFlight::OnLeftClick>;
    callbacks.rightClick = &ForwardToEntry<&FlightBarFlight::OnRightClick>;
    callbacks.doubleClick = &ForwardToEntry<&FlightBarFlight::OnDoubleClick>;
    callbacks.mouseEnter = &ForwardToEntry<&FlightBarFlight::OnMouseEnter>;
    callbacks.mouseLeave = &ForwardToEntry<&FlightBarFlight::OnMouseLeave>;
    BuildShips();
}

FlightBarFlight::~FlightBarFlight()
{
    // The peek ends first, while this entry can still be recognised as the peeking one. The ship
    // frames then leave the panel before it is marked free for another entry.
    EndPeek();
    m_ships.clear();
    m_panel->SetVisible(0);
    MarkFree(m_panel);
}

ShipFlight* FlightBarFlight::GetFlight()
{
    return static_cast<ShipFlight*>(m_flight.Get());
}

void FlightBarFlight::BuildShips()
{
    // The old frames go back to the pool before the loop asks for new ones, so the same components
    // can be used again instead of more being made.
    m_ships.clear();
    ShipFlight* flight = GetFlight();
    if (flight == nullptr)
        return;
    for (auto member = flight->ShipsBegin(); member != flight->ShipsEnd(); ++member)
    {
        // A member without a ship, or one for which no frame can be had, is left out, so there may
        // be fewer frames than the flight's own ship count.
        if (std::unique_ptr<FlightBarShip> frame = m_bar->GetShipFrame(this, (*member)->GetShip()))
            m_ships.push_back(std::move(frame));
    }
    WriteShipCount();
    LayOutShips();
    Tint();
}

void FlightBarFlight::WriteShipCount()
{
    ShipFlight* flight = GetFlight();
    GUIText* caption = m_panel->GetCaption();
    if (flight == nullptr || caption == nullptr)
        return;
    String count;
    // The number comes from the flight, not from the frames shown.
    count.Format("%d", flight->GetShipCount());
    caption->SetCaption(count);
    caption->UpdateText(false);
}

void FlightBarFlight::LayOutShips()
{
    // The frames begin right after the tab. With frames 34 pixels wide the left edges are 25, 60
    // and 95, a step of 35 that agrees with kShipWidth, by which LayOut computes the panel's
    // width.
    int32_t left = FlightBar::kTabWidth;
    for (const std::unique_ptr<FlightBarShip>& ship : m_ships)
    {
        GUIVisual* frame = ship->GetFrame();
        frame->SetLeft(left);
        left += frame->GetWidth() + 1;
    }
    LayOut();
}

void FlightBarFlight::LayOut()
{
    // For three ships the width is 35 * 3 + 25 = 130, and the left edge is 0 when expanded, 130 -
    // 60 = 70 when half open and 130 - 25 = 105 when collapsed. The width depends on the frame
    // count, so this must run again whenever a frame comes or goes.
    const int32_t width = FlightBar::kShipWidth * GetShipCount() + FlightBar::kTabWidth;
    m_panel->SetWidth(width);
    if (m_state == kExpanded)
        m_panel->SetLeft(0);
    else if (m_state == kHalfOpen)
        m_panel->SetLeft(width - FlightBar::kHalfOpenWidth);
    else if (m_state == kCollapsed)
        m_panel->SetLeft(width - FlightBar::kTabWidth);
}

void FlightBarFlight::SetState(int32_t state)
{
    // Stores the state and moves nothing; the caller has to follow with LayOut for the panel to
    // change.
    m_state = state;
}

void FlightBarFlight::Tint()
{
    ShipFlight* flight = GetFlight();
    GUITextureRect* picture = m_panel->GetTexture();
    if (flight != nullptr && picture != nullptr)
        picture->SetColor(flight->GetRelationColor());
}

int32_t FlightBarFlight::GetRelationToPlayer()
{
    // A missing diplomacy manager also gives neutral, so such an entry sorts after friends and
    // enemies.
    ShipFlight* flight = GetFlight();
    ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr;
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (group == nullptr || diplomacy == nullptr)
        return kRelationNeutral;
    return diplomacy->GetRelation(group->GetName(), GetPlayerGroupName());
}

bool FlightBarFlight::Tick(float dt)
{
    ShipFlight* flight = GetFlight();
    if (flight == nullptr || flight->GetShipCount() == 0)
        return false;
    const size_t before = m_ships.size();
    // Erasing the object runs its destructor, which returns the frame to the pool. An entry that
    // has no frames left ends too, even if the flight still counts ships.
    std::erase_if(m_ships, [](const std::unique_ptr<FlightBarShip>& ship) { return ship->GetShip() == nullptr; });
    if (m_ships.empty())
        return false;
    if (m_ships.size() != before)
    {
        WriteShipCount();
        LayOutShips();
    }
    // Zero means no hover is being counted. Starting from 1 with steps of 0.25, the fourth tick
    // reaches 0 and starts the peek; the timer then rests at 0, so the peek is tried once per
    // mouse entry.
    if (m_hoverTimer > 0.0f)
    {
        m_hoverTimer -= dt;
        // A second of rest has passed once the timer reaches 0, not only once it passes it.
        if (m_hoverTimer <= 0.0f)
        {
            m_hoverTimer = 0.0f;
            StartPeek();
        }
    }
    return true;
}

void FlightBarFlight::OnBeforeClick()
{
    // OnMouseEnter calls this as well, so the same effect answers both the hover and the button.
    if (GUITextureFX* effect = m_panel->GetEffect())
        effect->Start();
}

void FlightBarFlight::OnLeftClick()
{
    ShipFlight* flight = GetFlight();
    // Alt is tested before Ctrl, so with both held the camera moves and no order is given. Ctrl
    // with an empty selection does nothing and leaves the entry's state alone.
    if (ModeInput::IsAltDown())
    {
        FocusOn(flight);
        return;
    }
    if (ModeInput::IsCtrlDown())
    {
        ShipSelection* selection = Selection();
        if (selection != nullptr && !selection->IsEmpty())
            selection->AttackFlight(flight);
        return;
    }
    // A half-open entry counts as not expanded, so a click opens it fully.
    SetState(m_state == kExpanded ? kCollapsed : kExpanded);
    LayOut();
}

void FlightBarFlight::OnRightClick()
{
    ShipFlight* flight = GetFlight();
    ShipSelection* selection = Selection();
    if (flight == nullptr || selection == nullptr)
        return;
    // The Ctrl order names the whole flight, so it is given before the leader is looked up and
    // works without one; the plain orders below need a leader ship.
    if (ModeInput::IsCtrlDown())
    {
        selection->AttackFlight(flight);
        return;
    }
    ShipCarcass* leader = flight->GetLeaderShip();
    ShipGroup* group = flight->GetGroup();
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (leader == nullptr)
        return;
    // The player's group comes first in this query, the reverse of GetRelationToPlayer. Without a
    // group or a diplomacy manager the relation is neutral, which leads to an escort order.
    const int32_t relation = group != nullptr && diplomacy != nullptr
                                 ? diplomacy->GetRelation(GetPlayerGroupName(), group->GetName())
                                 : kRelationNeutral;
    if (relation == kRelationWar)
        selection->Attack(leader);
    else
        selection->Escort(leader);
}

void FlightBarFlight::OnDoubleClick()
{
    // The peek may belong to another entry. It ends before the camera is focused, as EndPeek also
    // steers the camera and would otherwise have the last word.
    if (s_peeking != nullptr)
        s_peeking->EndPeek();
    FocusOn(GetFlight());
}

void FlightBarFlight::OnMouseEnter()
{
    OnBeforeClick();
    m_hoverTimer = kPeekDelay;
}

void FlightBarFlight::OnMouseLeave()
{
    // Clearing the timer cancels a peek that has not begun; EndPeek ends one that has.
    m_hoverTimer = 0.0f;
    EndPeek();
}

void FlightBarFlight::StartPeek()
{
    if (IsMapShown() || s_peeking == this)
        return;
    // The earlier peek ends before the tests below, so if this flight cannot be shown, no entry is
    // left peeking.
    if (s_peeking != nullptr)
        s_peeking->EndPeek();
    ShipFlight* flight = GetFlight();
    CameraModeController* cameras = CameraModes();
    if (flight == nullptr || cameras == nullptr)
        return;
    ShipCarcass* leader = flight->GetLeaderShip();
    // The camera already has the leader as a target, so there is nothing to turn to and no peek to
    // undo later.
    if (leader != nullptr && cameras->HasTarget(leader))
        return;
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    // CollectShips fills a list of ships and PeekAt takes one of general objects, so the pointers
    // are copied over.
    IndexedList<GameObject> objects;
    for (auto it = ships.Begin(); it != ships.End(); ++it)
        objects.Append(*it);
    cameras->PeekAt(objects, kCameraBlend);
    // Set after the camera call, so the early returns above leave the pointer null and a later
    // EndPeek does nothing.
    s_peeking = this;
}

void FlightBarFlight::EndPeek()
{
    if (s_peeking != this)
        return;
    // Cleared before the camera is looked up, so the pointer is dropped even when there is no game
    // interface.
    s_peeking = nullptr;
    if (CameraModeController* cameras = CameraModes())
        cameras->EndPeek(kCameraBlend, IsMapShown());
}

// FlightBar.

FlightBar::FlightBar(GameWindow* owner) : DynamicComponent(owner, String()) {}

FlightBar::~FlightBar()
{
    // The entries have to go while the GUI components they hide and free still exist. A second
    // call finds the containers empty and changes nothing.
    Done();
}

ShipGroup* FlightBar::GetGroup() const
{
    return m_listener != nullptr ? dynamic_cast<ShipGroup*>(m_listener->GetPair()) : nullptr;
}

int32_t FlightBar::Init()
{
    // Old entries go before the pool is emptied and filled again, so their panels are marked free
    // and can be gathered below.
    m_entries.clear();
    m_listener = std::make_unique<GroupListener>(*this);
    if (GamePlayer* player = FindGamePlayer())
        m_listener->AttachToForce(player->GetGroup());
    m_pool.clear();
    m_creationFailed = false;
    GUIWindow* root = GetOwner() != nullptr ? GetOwner()->GetRoot() : nullptr;
    m_listPanel = root != nullptr ? dynamic_cast<GUIVisual*>(root->FindChild("pFlightBarListPanel", true)) : nullptr;
    // This still reports success. The pool is empty and the list panel null, so TakeFromPool gives
    // nothing and the bar stays without entries.
    if (m_listPanel == nullptr)
        return 1;
    // The panels and frames an earlier bar left under the list panel, and the frames still
    // under those panels, are free for this one.
    const auto pool = [this](GUIComponent* component, const char* name, int32_t classId)
    {
        // The class is checked here because TakeFromPool later goes by name alone and AddEntry
        // casts the result to GUIPanel: a pooled component with the panel's name must be a panel.
        if (!IsNamed(component, name) || !component->IsKindOf(classId))
            return;
        auto* visual = static_cast<GUIVisual*>(component);
        visual->SetVisible(0);
        MarkFree(visual);
        m_pool.push_back(visual);
    };
    for (int32_t i = 0; i < m_listPanel->GetChildCount(); ++i)
    {
        GUIComponent* child = m_listPanel->GetChild(i);
        pool(child, kShipFrame, kClassGUIVisual);
        if (!IsNamed(child, kFlightPanel))
            continue;
        pool(child, kFlightPanel, kClassGUIPanel);
        for (int32_t j = 0; j < child->GetChildCount(); ++j)
            pool(child->GetChild(j), kShipFrame, kClassGUIVisual);
    }
    return 1;
}

void FlightBar::Done()
{
    // The listener goes first, so no further message can mark the bar dirty while it is taken
    // apart.
    m_listener.reset();
    m_entries.clear();
    m_listPanel = nullptr;
    m_pool.clear();
}

void FlightBar::Tick(float dt)
{
    if ((m_dirty & kRebuild) != 0)
    {
        Rebuild();
        // The entries' own ticks wait for the next call. A pending re-sort is not lost, since
        // Rebuild ends in Resort, which clears that bit.
        return;
    }
    if ((m_dirty & kResort) != 0)
        Resort();
    bool removed = false;
    // Counting down keeps the indices still to be visited valid after an erase.
    for (size_t i = m_entries.size(); i-- > 0;)
    {
        if (!m_entries[i]->Tick(dt))
        {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    // Closes the gap that a removed panel left in the stack.
    if (removed)
        Resort();
}

void FlightBar::Rebuild()
{
    // Without a group the list stays empty, and every entry is dropped below.
    IndexedList<ShipFlight> collected;
    if (ShipGroup* group = GetGroup())
        group->CollectVisible(collected);
    // These plain pointers are good during this call only. They stay in the vector until the next
    // rebuild clears it and must not be used in between.
    std::vector<ShipFlight*>& contacts = m_contacts;
    contacts.clear();
    for (auto it = collected.Begin(); it != collected.End(); ++it)
        contacts.push_back(*it);
    // Entries whose flight is still listed are kept with their open state and hover timer. With
    // contacts A, B, C and entries B, D, entry D goes, the slot of B becomes null, and the next
    // loop adds A and C.
    for (size_t i = m_entries.size(); i-- > 0;)
    {
        ShipFlight* flight = m_entries[i]->GetFlight();
        // A dead flight must not be searched for: null would match a slot already nulled for a
        // kept entry, and the dead entry would stay.
        auto listed = flight != nullptr ? std::find(contacts.begin(), contacts.end(), flight) : contacts.end();
        if (listed == contacts.end())
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
            *listed = nullptr;
    }
    for (ShipFlight* flight : contacts)
    {
        if (flight != nullptr && flight->GetTeamName() != GetPlayerTeamName())
            AddEntry(flight);
    }
    Resort();
    m_dirty &= ~kRebuild;
}

void FlightBar::SetAllExpanded(bool expanded)
{
    const int32_t state = expanded ? FlightBarFlight::kExpanded : FlightBarFlight::kCollapsed;
    for (const std::unique_ptr<FlightBarFlight>& entry : m_entries)
    {
        if (entry->GetState() == state)
            continue;
        // Half-open entries change as well, whichever way the call goes.
        entry->SetState(state);
        entry->LayOut();
    }
}

GUIVisual* FlightBar::TakeFromPool(const char* name, int32_t classId, GUIComponent* parent)
{
    for (GUIVisual* component : m_pool)
    {
        // The component returned is not marked as taken. The caller must set its owner data before
        // asking for the same name again, or the same component is handed out twice.
        if (component->GetOwnerData() == nullptr && IsNamed(component, name))
        {
            component->SetParent(parent);
            return component;
        }
    }
    // A failed creation stops new components only; free ones are still handed out by the loop
    // above.
    if (parent == nullptr || m_creationFailed)
        return nullptr;
    auto* visual = CreateFlightsComponent<GUIVisual>(*parent, name, classId);
    if (visual == nullptr)
    {
        // One line for a missing or wrong description, not one per contact refresh.
        LogError("FlightBar: cannot make '%s' from the battle screen's pooled panels\n", name);
        m_creationFailed = true;
        return nullptr;
    }
    m_pool.push_back(visual);
    return visual;
}

void FlightBar::AddEntry(ShipFlight* flight)
{
    auto* panel = static_cast<GUIPanel*>(TakeFromPool(kFlightPanel, kClassGUIPanel, m_listPanel));
    if (panel == nullptr)
        return;
    panel->SetOwner(this);
    // The new entry goes to the end of the list, and its place on the screen is set by the Resort
    // that closes Rebuild.
    m_entries.push_back(std::make_unique<FlightBarFlight>(panel, this, flight, FlightBarFlight::kCollapsed));
}

std::unique_ptr<FlightBarShip> FlightBar::GetShipFrame(FlightBarFlight* entry, ShipCarcass* ship)
{
    if (ship == nullptr || entry == nullptr)
        return nullptr;
    GUIVisual* frame = TakeFromPool(kShipFrame, kClassGUIVisual, entry->GetPanel());
    if (frame == nullptr)
        return nullptr;
    frame->SetOwner(this);
    if (auto* image = dynamic_cast<GUIVisual*>(frame->FindChild("pFlightBarShipImage", true)))
    {
        const ModuleManager* modules = Root::GetModuleManager();
        // As with the portrait, null clears the picture a reused frame showed for its former ship.
        image->SetTexture(modules != nullptr ? modules->GetObjectImage(ship, kSmallImage) : nullptr);
    }
    frame->SetVisible(1);
    auto made = std::make_unique<FlightBarShip>(ship, frame, m_listPanel);
    // This takes the frame out of the free ones, so it must come before BuildShips asks for the
    // next frame.
    frame->SetOwnerData(made.get());
    return made;
}

void FlightBar::Resort()
{
    m_relations.clear();
    for (std::unique_ptr<FlightBarFlight>& entry : m_entries)
    {
        entry->Tint();
        // Each relation is read once and kept at its entry's index, so sorting compares stored
        // numbers and asks diplomacy nothing more.
        m_relations.push_back(entry->GetRelationToPlayer());
    }
    // Friends (2) before enemies (1) before neutrals (0): an insertion sort that moves an entry only
    // past smaller relations, so equal ones keep their order and a sorted bar costs one pass.
    for (size_t i = 1; i < m_entries.size(); ++i)
    {
        // Relations 0, 1, 2 become 1, 0, 2 in the first round, then 1, 2, 0 and 2, 1, 0 in the
        // second. The strict comparison is what keeps equal entries in order.
        for (size_t j = i; j > 0 && m_relations[j - 1] < m_relations[j]; --j)
        {
            // Both vectors swap together, or the relations would no longer belong to their
            // entries.
            std::swap(m_relations[j - 1], m_relations[j]);
            std::swap(m_entries[j - 1], m_entries[j]);
        }
    }
    // Panels are stacked by their real heights: three panels 20 high get tops 0, 20 and 40.
    int32_t top = 0;
    for (const std::unique_ptr<FlightBarFlight>& entry : m_entries)
    {
        GUIPanel* panel = entry->GetPanel();
        panel->SetTop(top);
        top += panel->GetHeight();
    }
    m_dirty &= ~kResort;
}
