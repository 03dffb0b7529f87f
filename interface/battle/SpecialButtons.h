#pragma once
// The buttons of a pilot's special column: one per special action of the pilot
// (charges, recharge time, use), one per system module of his ship that the
// player can switch (busy time, activation) and one per rocket launcher (rockets
// left, launch switch). Their GUI buttons are pooled among
// the children of the entry's "pSpecialButtons" and go back there, hidden, when
// the button objects go.

#include "core/GameObjectRef.h"
#include "core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class GamePilot;
class GUIButton;
class GUIText;
class PilotButton;
class ShipCarcass;
struct Color;

class SpecialButtonBase
{
public:
    // The kinds, which the column groups: launchers at the top, then systems, then actions.
    static constexpr int32_t kRocket = 1;
    static constexpr int32_t kSystem = 2;
    static constexpr int32_t kSpecial = 3;

    // Takes a free pooled button of the description name, or makes one, and shows it.
    SpecialButtonBase(PilotButton& entry, const char* descriptionName,
                      const std::vector<std::unique_ptr<SpecialButtonBase>>& taken);
    // Hides the button, which is free again.
    virtual ~SpecialButtonBase();
    SpecialButtonBase(const SpecialButtonBase&) = delete;
    SpecialButtonBase& operator=(const SpecialButtonBase&) = delete;

    // Brings the button up to date with its action or module.
    virtual void Tick(float step) { static_cast<void>(step); }
    // Whether it still stands for something; the base: the entry's pilot lives.
    virtual bool IsValid();
    virtual int32_t GetKind() const = 0;
    // Its reaction to a click.
    virtual void Click() = 0;

    GUIButton* GetComponent() const { return m_component; }
    // The "pTimeInfo" text inside the button, found or made on first use.
    GUIText* GetTimeInfo();

protected:
    // The state pictures tinted from the base colour: 80 % normal, full highlighted and pressed
    // (and checked, with checked), 40 % disabled.
    void SetLooks(const Color& base, bool checked);
    // The looks of a module's button: tinted from the base colour, the module's flat picture and its
    // short name as the hint.
    void ShowModule(const GameObject& module, const Color& base, bool checked);
    // Shows the time info with the whole seconds, or hides it below one second.
    void ShowSeconds(float seconds);
    void HideTimeInfo();
    PilotButton& GetEntry() const { return m_entry; }

private:
    GUIButton* m_component = nullptr;
    PilotButton& m_entry;
    GUIText* m_timeInfo = nullptr;
};

// A special action of the pilot, found by its type in his set.
class SpecialButton final : public SpecialButtonBase
{
public:
    SpecialButton(PilotButton& entry, int32_t actionType,
                  const std::vector<std::unique_ptr<SpecialButtonBase>>& taken);
    // Enabled while ready; the recharge seconds above the charges.
    void Tick(float step) override;
    int32_t GetKind() const override { return kSpecial; }
    // A simple action is used at once; a complex one waits for its target in the special mode.
    void Click() override;

private:
    int32_t m_actionType;
};

// A system module of the ship that the player can activate.
class SystemButton final : public SpecialButtonBase
{
public:
    SystemButton(PilotButton& entry, GameObject* module,
                 const std::vector<std::unique_ptr<SpecialButtonBase>>& taken);
    // Enabled while the module is idle; its busy seconds.
    void Tick(float step) override;
    // The pilot and the module live.
    bool IsValid() override;
    int32_t GetKind() const override { return kSystem; }
    void Click() override;

private:
    GameObjectRef m_module;
};

// A rocket launcher of the ship: its rockets left as the caption, checked and "On" while launching is
// enabled; a click switches launching.
class RocketButton final : public SpecialButtonBase
{
public:
    RocketButton(PilotButton& entry, GameObject* launcher,
                 const std::vector<std::unique_ptr<SpecialButtonBase>>& taken);
    void Tick(float step) override;
    // The pilot and the launcher live and the launcher holds a rocket.
    bool IsValid() override;
    int32_t GetKind() const override { return kRocket; }
    void Click() override;

private:
    GameObjectRef m_launcher;
    // The "pRocketEnabledInfo" text inside the button; null without one.
    GUIText* m_enabledInfo = nullptr;
};

// The column's buttons for the pilot on his ship, in column order from the bottom: the special
// actions, then the switchable system modules, then the launchers.
std::vector<std::unique_ptr<SpecialButtonBase>> MakeSpecialButtons(PilotButton& entry, GamePilot& pilot,
                                                                   ShipCarcass& ship);
