#pragma once
// The battle screen's strip of the player's own forces: one panel per flight of
// the player's group that has ships, side by side from the left edge, and in it
// one entry per pilot with a ship. The entries select and focus their ships,
// carry pilots from flight to flight by drag and drop, and open the pilot menu
// that gives a pilot his task. The strip rebuilds itself when the group reports
// a change, recolours its entries when the selection changes and shows or hides
// every pilot's special-action column at once. Its GUI panels are pooled and
// reused, never destroyed while it lives.

#include "core/Color.h"
#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "core/String.h"
#include "gui/GUIComponent.h"
#include "interface/ComponentContainer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ButtonChecker;
class FlightPanel;
class GamePilot;
class GroupListener;
class GUIComponent;
class GUIPopupMenu;
class GUIProgressBar;
class GUITextureRect;
class GUIVisual;
class GUIWindow;
class PilotHolder;
class PilotPanel;
class ShipCarcass;
class ShipFlight;

class GamePlayer;

// The standard GUI colour of the name; white without the colour table.
Color StandardGUIColor(const char* name);
// The descendant (or the component itself) of that name when it is of the class, else null.
template <class Kind> Kind* FindChildOfKind(GUIComponent* component, const char* name, int32_t classId)
{
    GUIComponent* found = component != nullptr ? component->FindChild(name, true) : nullptr;
    return found != nullptr && found->IsKindOf(classId) ? static_cast<Kind*>(found) : nullptr;
}

// A new component under the parent, made from the section of that name in the description of the
// battle screen's pooled panels and named after it; null, and nothing left, when the section is
// missing or not of the class.
GUIComponent* CreateFlightsComponent(GUIComponent& parent, const char* section, int32_t classId);
template <class Kind> Kind* CreateFlightsComponent(GUIComponent& parent, const char* section, int32_t classId)
{
    return static_cast<Kind*>(CreateFlightsComponent(parent, section, classId));
}

// Lets the entry's panel be dragged onto another entry, the mothership's or the empty screen.
void BindPilotDrag(GUIVisual* component);

// A pooled GUI panel: while in use an entry or a flight panel shows it; free, it is hidden.
struct PanelHolder
{
    PanelHolder() = default;
    // Deletes the component.
    ~PanelHolder();
    PanelHolder(const PanelHolder&) = delete;
    PanelHolder& operator=(const PanelHolder&) = delete;
    // Marks the holder free and hides its component.
    void Free();
    // Whether the part of the component already shows the picture made from the name; when not,
    // the name is kept as the part's for the picture the caller now makes. A pooled entry shown
    // again for the same pilot so keeps its pictures instead of making them anew.
    bool ShowsPicture(const GUIVisual* part, const String& name);
    // The component made anew: its parts show no picture of a known name.
    void SetComponent(GUIVisual* made);

    GUIVisual* component = nullptr;
    int32_t inUse = 0;

private:
    std::vector<std::pair<const GUIVisual*, String>> m_pictureNames;
};

// A picture's colour as an entry last set it. The entry is the only one that colours the picture,
// so it sets it again only when the picture or the colour changed: a rebuild then does not fetch
// every entry's pictures to find them coloured already.
class PictureTint
{
public:
    void Apply(GUITextureRect* picture, const Color& color);
    // Whether the picture last given has the colour: while it is not replaced (see Forget) the
    // caller need not fetch it.
    bool Shows(const Color& color) const { return m_picture != nullptr && color == m_color; }
    // The picture was replaced; the new one may take the old one's address.
    void Forget() { m_picture = nullptr; }

private:
    const GUITextureRect* m_picture = nullptr;
    Color m_color;
};

// The localised texts the entries show, looked up once per rebuild rather than once per entry.
struct EntryTexts
{
    // Looks every text up anew.
    void Refresh();
    // The task's text; empty for a number outside 1–7.
    const String& Task(int32_t task) const;

    String armor;
    String shields;
    String alone;
    String hint;
    String leaveHangar;
    String tasks[8];
    // Grows whenever a refresh finds a text changed, so what was written from the texts can tell
    // whether it is still current.
    uint32_t version = 1;
};

// A pilot's entry in his flight's panel. The base shows the armour and shield bars of
// the pilot's ship and handles the selection and camera clicks.
class PilotEntry
{
public:
    // Binds the clicks and the drop test on the holder's component and finds its bars.
    PilotEntry(FlightPanel* flightPanel, GamePilot* pilot, PanelHolder* holder);
    // Frees the holder.
    virtual ~PilotEntry();
    PilotEntry(const PilotEntry&) = delete;
    PilotEntry& operator=(const PilotEntry&) = delete;

    // The bars of the ship.
    virtual void Tick(float step);
    // The entry's picture in its flight's colour while the ship is selected, else the neutral one.
    virtual void UpdateColor();
    // The status icons of the ship.
    virtual void UpdateStatus() = 0;
    // Shows the pilot, with the task of his holder, as a new entry on the same panel would: a
    // rebuild that finds every pilot in his place keeps the entries and renews them instead of
    // making them anew.
    virtual void Renew(int32_t task) = 0;
    virtual void SetTask(int32_t task) { static_cast<void>(task); }
    // Opens the special-action column; whether it is shown.
    virtual bool ShowSpecial() { return false; }
    virtual void HideSpecial() {}
    virtual int32_t RebuildSpecial() { return 0; }
    // Whether the entry is the mothership pilot's.
    virtual bool IsMothership() const { return false; }

    // The live pilot, or null.
    GamePilot* GetPilot();
    // The pilot's live ship, or null.
    ShipCarcass* GetShip();
    // The pilot's task in his flight (1 leader … 7 repair); 0 without one.
    int32_t GetTask();
    // Moves the component under the flight panel's. An entry always belongs to a flight panel.
    void SetFlightPanel(FlightPanel* flightPanel);
    FlightPanel* GetFlightPanel() const { return m_flightPanel; }
    PanelHolder* GetHolder() const { return m_holder; }
    GUIVisual* GetComponent() const { return m_component; }
    GUIProgressBar* GetArmorBar() const { return m_armorBar; }
    GUIProgressBar* GetShieldBar() const { return m_shieldBar; }

protected:
    // The strip's texts.
    const EntryTexts& Texts() const;
    // The two bars in percent with the absolute values as their hint.
    void UpdateBars();
    void SetBars(GUIProgressBar* armor, GUIProgressBar* shields)
    {
        m_armorBar = armor;
        m_shieldBar = shields;
    }

private:
    GameObjectRef m_pilot;
    FlightPanel* m_flightPanel = nullptr;
    PanelHolder* m_holder;
    // The holder's component, which stays while the entry holds it: read here, a rebuild does not
    // fetch the holder of every entry.
    GUIVisual* m_component;
    GUIProgressBar* m_armorBar = nullptr;
    GUIProgressBar* m_shieldBar = nullptr;
    // The armour, its maximum, the energy and its maximum the bars' hint shows, and the version of
    // the texts it was written with (0: not written yet).
    std::array<int32_t, 4> m_barHintValues{};
    uint32_t m_barHintVersion = 0;
    PictureTint m_tint;
};

// A member of a flight whose ship has a pilot, with the ship and the pilot.
struct ShownPilot
{
    PilotHolder* holder;
    ShipCarcass* ship;
    GamePilot* pilot;
};

// One shown flight: its panel and its entries in member order.
class FlightPanel
{
public:
    // The colour index is the number of flight panels that existed before this one.
    FlightPanel(int32_t colorIndex, PilotPanel* panel, ShipFlight* flight, PanelHolder* holder);
    // Deletes the entries, frees the holder.
    ~FlightPanel();
    FlightPanel(const FlightPanel&) = delete;
    FlightPanel& operator=(const FlightPanel&) = delete;

    // Takes the entry, whose component moves under the flight panel's.
    void AddEntry(std::unique_ptr<PilotEntry> entry);
    // Looks its colour up again, as a new flight panel would.
    void Renew();
    // Places the panel at x, its entries side by side inside it; x moves past it.
    void Layout(int32_t& x);
    // Ticks every entry; the entry count.
    int32_t Tick(float step);
    // Whether the entries are those a rebuild would make for the flight's shown pilots: each pilot
    // in member order, in an entry of his kind. When they are, GetTasks answers the pilots' tasks
    // in that order. The members are walked (into shown, a list kept by the caller) only when the
    // flight's members stamp moved since the entries were last found to match them.
    bool ShowsPilots(ShipFlight& flight, std::vector<ShownPilot>& shown);
    // Whether the entries show the pilots, the flight's shown pilots read while its members stamp
    // was the one given; when they do, their tasks and that stamp are kept for ShowsPilots.
    bool NoteShown(ShipFlight& flight, const std::vector<ShownPilot>& shown, uint64_t stamp);
    const std::vector<int32_t>& GetTasks() const { return m_tasks; }
    // The colour of the colour index.
    const Color& GetColor() const { return m_color; }

    ShipFlight* GetFlight();
    PilotPanel* GetPilotPanel() const { return m_panel; }
    GUIVisual* GetComponent() const { return m_holder->component; }
    int32_t GetColorIndex() const { return m_colorIndex; }
    const std::vector<std::unique_ptr<PilotEntry>>& GetEntries() const { return m_entries; }

private:
    GameObjectRef m_flight;
    PilotPanel* m_panel;
    PanelHolder* m_holder;
    // Whether every entry's pilot still flies a ship and the entries are still of the flight's
    // kind: what the members stamp does not count. The entries' pilots and ships are read into
    // shown, a list kept by the caller.
    bool EntriesStillShown(const ShipFlight& flight, std::vector<ShownPilot>& shown);

    std::vector<std::unique_ptr<PilotEntry>> m_entries;
    int32_t m_colorIndex;
    Color m_color;
    // The flight's members stamp when the entries were last found to show its pilots (0: not
    // known), and the pilots' tasks then, in entry order.
    uint64_t m_shownStamp = 0;
    std::vector<int32_t> m_tasks;
};

class PilotPanel final : public DynamicComponent
{
public:
    // The dirty bits.
    static constexpr uint32_t kRebuild = 1;
    static constexpr uint32_t kRecolour = 2;
    static constexpr uint32_t kStatus = 4;
    // The pilot menu's items by index: leader, attack, defence, missile defence, stealth, repair.
    static constexpr int32_t kMenuItems = 6;

    explicit PilotPanel(GameWindow* owner);
    ~PilotPanel() override;

    // Listens to the player's group and hooks the pilot menu; true.
    int32_t Init() override;
    void Done() override;
    // Rebuilds, recolours and refreshes the icons as the group asked, then ticks the entries.
    void Tick(float step) override;
    void Refresh() override { Rebuild(); }

    // The flight panels anew from the player's group; 0 without a team manager or group, else -1.
    int32_t Rebuild();
    // Shows or hides the special-action column of every entry; whether "btShowSpecial" could
    // be checked to match.
    bool ShowSpecialButtons(bool show);
    bool IsShowingSpecial() const { return m_showSpecial != 0; }
    // The entry whose panel is, or holds, the component's "pPilotPanel" or "pPilotBasePanel".
    PilotEntry* FindPilotEntry(GUIComponent* component) const;
    // The first flight panel of that colour index.
    FlightPanel* FindFlightPanel(int32_t number) const;
    // Opens the pilot menu on the entry; a second call for the same entry closes it.
    void OpenPilotMenu(PilotEntry* entry);
    void ClosePilotMenu();
    // The menu went: its target's "btAssign" is released and the target forgotten.
    void ForgetMenuTarget();
    // Sets a task from the menu: a leader first hands the lead to another member.
    void SetMenuTask(int32_t task);
    // The click of the menu's leader item.
    void MakeMenuTargetLeader();

    const EntryTexts& GetTexts() const { return m_texts; }
    // "ColorGroupNoSelect", looked up once per rebuild and recolouring, not once per entry.
    const Color& GetUnselectedColor() const { return m_unselectedColor; }
    uint32_t GetDirtyFlags() const { return m_dirty; }
    void MarkDirty(uint32_t bits) { m_dirty |= bits; }
    PilotEntry* GetMenuTarget() const { return m_menuTarget; }
    const std::vector<std::unique_ptr<FlightPanel>>& GetFlightPanels() const { return m_flightPanels; }
    // The battle screen's root and button checker, through its interface queries.
    GUIWindow* GetRoot() const;
    ButtonChecker* GetChecker() const;

private:
    // A flight a rebuild shows, and its colour index.
    struct ShownFlight
    {
        ShipFlight* flight;
        int32_t colorIndex;
    };
    // The flights a rebuild shows, in display order: those of the list that have ships, the
    // mothership's first; each one's colour index is the number of them before it in the list.
    void CollectShownFlights(IndexedList<ShipFlight>& flights);
    // Whether the flight panels are those a rebuild would make for the shown flights, in the same
    // places and colours; when they are, each holds its pilots' tasks.
    bool ShowsAlready();
    // The rebuild, which also ticks every entry by the step unless it is null.
    int32_t RebuildEntries(const float* step);
    // The flight panels and their entries anew, laid out side by side; the old ones give their
    // panels back first. Each flight panel is laid out as soon as its entries are shown, while
    // they are still at hand, instead of in a walk over every entry afterwards.
    void Remake(const float* step);
    // Shows every kept panel again and renews every entry, as Remake would show and lay them out.
    void Renew(const float* step);
    // The entry's colour and status icons, as a rebuild shows them, then its tick by the step
    // unless it is null.
    void ShowState(PilotEntry& entry, const float* step);
    FlightPanel* AddFlight(const ShownFlight& shown);
    PilotEntry* AddPilot(FlightPanel* flightPanel, GamePilot* pilot);
    // A new or renewed entry opens its special column while the strip shows them, else closes it.
    void ApplyShowSpecial(PilotEntry& entry);
    // The pooled component under the parent with the strip as owner data, shown.
    void ShowPooled(GUIVisual* component, GUIComponent* parent);
    // A pooled panel of the section, in use, shown, under the parent with the strip as owner data.
    PanelHolder* TakeHolder(std::vector<std::unique_ptr<PanelHolder>>& pool, const char* section,
                            GUIComponent* parent);
    template <class Fn> void ForEachEntry(Fn fn);

    std::vector<std::unique_ptr<FlightPanel>> m_flightPanels;
    // The last rebuild's shown flights, kept so a rebuild allocates no list of its own.
    std::vector<ShownFlight> m_shown;
    // One flight's shown pilots, kept so a rebuild allocates no list per flight.
    std::vector<ShownPilot> m_shownPilots;
    EntryTexts m_texts;
    Color m_unselectedColor = StandardGUIColor("ColorGroupNoSelect");
    uint32_t m_dirty = 0;
    std::vector<std::unique_ptr<PanelHolder>> m_pilotHolders;
    std::vector<std::unique_ptr<PanelHolder>> m_flightHolders;
    std::unique_ptr<GroupListener> m_listener;
    GUIPopupMenu* m_menu = nullptr;
    PilotEntry* m_menuTarget = nullptr;
    int32_t m_showSpecial = 0;
    Color m_highlightColor{1.0f, 1.0f, 0.0f, 1.0f};
    Color m_normalItemColor;
};
