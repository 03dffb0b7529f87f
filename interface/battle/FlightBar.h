#pragma once
// The battle screen's bar of the other flights the player's group sees: one
// entry per flight of another team, with the leader's portrait, the ship count
// and a small picture per ship, tinted by the flight's relation to the player and
// stacked friends and enemies first. An entry opens to its ships or closes to a
// tab; its clicks move the camera to the flight, select it as a target or order
// the selected flights at it, and resting the mouse on it turns the camera to the
// flight until the mouse leaves.
//
// The bar never destroys a GUI panel: the panels and ship frames it ever made stay
// in its pool, free while their owner data is null, so the GUI grows only to the
// most entries and ships shown at once.

#include "core/GameObjectRef.h"
#include "interface/ComponentContainer.h"

#include <cstdint>
#include <memory>
#include <vector>

class FlightBar;
class FlightBarFlight;
class GUIComponent;
class GUIPanel;
class GUIVisual;
class ShipCarcass;
class ShipFlight;
class ShipGroup;

// One ship's frame in an entry. Its frame's owner data points back to it while it lives.
class FlightBarShip
{
public:
    // A free frame rests under the resting place (the bar's list panel).
    FlightBarShip(ShipCarcass* ship, GUIVisual* frame, GUIComponent* restingPlace);
    // Hides the frame and gives it back to the pool.
    ~FlightBarShip();
    FlightBarShip(const FlightBarShip&) = delete;
    FlightBarShip& operator=(const FlightBarShip&) = delete;

    // The live ship, or null.
    ShipCarcass* GetShip();
    GUIVisual* GetFrame() const { return m_frame; }

private:
    GameObjectRef m_ship;
    GUIVisual* m_frame;
    GUIComponent* m_restingPlace;
};

// One flight's entry. Its panel's owner data points back to it while it lives.
class FlightBarFlight
{
public:
    static constexpr int32_t kExpanded = 1;
    static constexpr int32_t kHalfOpen = 2;
    static constexpr int32_t kCollapsed = 3;

    // Shows the panel with the leader's portrait, binds its mouse callbacks and builds the ships.
    FlightBarFlight(GUIPanel* panel, FlightBar* bar, ShipFlight* flight, int32_t state);
    // Ends its peek, gives the ship frames and the panel back to the pool.
    ~FlightBarFlight();
    FlightBarFlight(const FlightBarFlight&) = delete;
    FlightBarFlight& operator=(const FlightBarFlight&) = delete;

    // Drops the frames of dead ships and counts the hover down; false when the entry should go
    // (its flight is dead or has no ships left).
    bool Tick(float dt);
    // The ship frames anew from the flight's members with ships.
    void BuildShips();
    // The panel's width by the ship count and its left edge by the state.
    void LayOut();
    void SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    // The panel's picture in the colour of the flight's relation to the player.
    void Tint();
    // The relation of the flight's group to the player's group; 0 for a dead or groupless flight.
    int32_t GetRelationToPlayer();

    // The live flight, or null.
    ShipFlight* GetFlight();
    GUIPanel* GetPanel() const { return m_panel; }
    FlightBar* GetBar() const { return m_bar; }
    int32_t GetShipCount() const { return static_cast<int32_t>(m_ships.size()); }
    FlightBarShip* GetShip(int32_t i) const { return m_ships[static_cast<size_t>(i)].get(); }
    float GetHoverTimer() const { return m_hoverTimer; }

    // The mouse over the panel.
    void OnBeforeClick();
    void OnLeftClick();
    void OnRightClick();
    void OnDoubleClick();
    void OnMouseEnter();
    void OnMouseLeave();

    // The camera turns to the flight's ships until EndPeek; this entry becomes the peeking one.
    void StartPeek();
    // Gives the camera back when this entry is the peeking one.
    void EndPeek();
    // The entry whose flight the camera is turned to now, or null; one for the whole game.
    static FlightBarFlight* GetPeeking() { return s_peeking; }

private:
    void LayOutShips();
    void WriteShipCount();

    static FlightBarFlight* s_peeking;

    GUIPanel* m_panel;
    float m_hoverTimer = 0.0f;
    int32_t m_state = kCollapsed;
    std::vector<std::unique_ptr<FlightBarShip>> m_ships;
    FlightBar* m_bar;
    GameObjectRef m_flight;
};

class FlightBar final : public DynamicComponent
{
public:
    // The dirty bits.
    static constexpr uint32_t kRebuild = 1;
    static constexpr uint32_t kResort = 2;
    // The widths of an entry: the tab with portrait and count, the half-open one, a ship frame.
    static constexpr int32_t kTabWidth = 25;
    static constexpr int32_t kHalfOpenWidth = 60;
    static constexpr int32_t kShipWidth = 35;

    explicit FlightBar(GameWindow* owner);
    ~FlightBar() override;

    // Listens to the player's group and takes the panels left under "pFlightBarListPanel" into the
    // pool; always 1.
    int32_t Init() override;
    void Done() override;
    // A pending rebuild, else a pending re-sort; then the entries' ticks, dropping those that end.
    void Tick(float dt) override;
    void Refresh() override { Rebuild(); }

    // The entries anew from the player's group's contact list: the flights of other teams.
    void Rebuild();
    // Every entry open (state 1) or closed to its tab (state 3).
    void SetAllExpanded(bool expanded);
    // A frame for the ship under the entry's panel, null for no ship (or no frame to be had).
    std::unique_ptr<FlightBarShip> GetShipFrame(FlightBarFlight* entry, ShipCarcass* ship);

    uint32_t GetDirty() const { return m_dirty; }
    void MarkDirty(uint32_t bits) { m_dirty |= bits; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    FlightBarFlight* GetEntry(int32_t i) const { return m_entries[static_cast<size_t>(i)].get(); }
    // The panels and frames the bar has ever used.
    int32_t GetPoolSize() const { return static_cast<int32_t>(m_pool.size()); }
    GUIVisual* GetListPanel() const { return m_listPanel; }

private:
    class GroupListener;

    // The player's group the listener follows, or null.
    ShipGroup* GetGroup() const;
    // A free pooled component of that name moved under the parent, else one of the class made
    // from the section of the same name under the parent; null when neither can be had.
    GUIVisual* TakeFromPool(const char* name, int32_t classId, GUIComponent* parent);
    void AddEntry(ShipFlight* flight);
    void RemoveEntry(size_t index);
    // Tints every entry, sorts them by relation (largest first, equal ones kept in order) and
    // stacks their panels from the top.
    void Resort();

    uint32_t m_dirty = 0;
    std::vector<GUIVisual*> m_pool;
    std::vector<std::unique_ptr<FlightBarFlight>> m_entries;
    // The contacts while the entries are rebuilt and the entries' relations while they are sorted,
    // kept to spare allocations at every rebuild.
    std::vector<ShipFlight*> m_contacts;
    std::vector<int32_t> m_relations;
    GUIVisual* m_listPanel = nullptr;
    std::unique_ptr<GroupListener> m_listener;
    // After one failed creation the bar makes nothing more until its next Init.
    bool m_creationFailed = false;
};
