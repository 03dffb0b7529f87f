#pragma once
// The two limited-use boosters the player fires from the battle screen: the
// engine booster multiplies its ship's top speed and shows the booster flame
// for its seconds, the weapon booster raises the ship's rate-of-fire bonus for
// its seconds; both then leave the ship and die.

#include "ships/systems/SystemModules.h"

class LimitedEngineBoosterModule : public MovingForceModule, public LimitedUseModule
{
public:
    explicit LimitedEngineBoosterModule(const char* name = "no_name");
    // Switches the flame off on a ship that still has it.
    ~LimitedEngineBoosterModule() override;
    SYSTEM_MODULE_CLASS(MovingForceModule)

    // The inherited Init, then the remaining time is "boost_time".
    bool Init() override;
    LimitedUseModule* GetLimitedUse() override { return this; }

    // The ratio while activated, else 1.
    float GetMovingForceRatio() const override;
    void Activate() override
    {
        m_activated.Set(true);
        NoteChanged();
    }
    int IsActivated() override { return m_activated.Get() ? 1 : 0; }
    float GetTotalTime() override { return m_boostTime.Get(); }
    float GetRemainingTime() override { return m_remaining.Get(); }
    // Tells the ship's booster switch only when the module's own state changes.
    void SetBoostEffect(bool on);
    bool IsBoostEffectShown() const { return m_effectShown; }

    // Expires once no time is left, activated or not; runs only while it hangs on a ship.
    void Update(float dt) override;
    // The hangar notification discards a used or running module; 1.
    int OnCommand(Command* command) override;

private:
    void Expire();

    StoredFloat m_boostTime{0.0f};
    StoredFloat m_remaining{0.0f};
    StoredBool m_activated{false};
    bool m_effectShown = false;
};

class WeaponBoosterModule : public SystemModule, public LimitedUseModule
{
public:
    explicit WeaponBoosterModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    // The remaining time is "boost_time", then the inherited Init.
    bool Init() override;
    LimitedUseModule* GetLimitedUse() override { return this; }

    // Fitted, with time not below 0 and not running: the bonus goes onto the ship.
    void Activate() override;
    // Activated also means that the bonus is on the ship.
    int IsActivated() override { return m_activated.Get() ? 1 : 0; }
    float GetTotalTime() override { return m_boostTime.Get(); }
    float GetRemainingTime() override { return m_remaining.Get(); }
    void ApplyBoost();
    // Takes the bonus back; a running booster taken off its ship is fresh again, its time kept.
    void RemoveBoost();
    void OnDetach() override { RemoveBoost(); }

    // While activated the time runs; at its end the bonus goes back and the module leaves and dies.
    void Update(float dt) override;
    // The hangar notification discards a running or overrun module; 1.
    int OnCommand(Command* command) override;

private:
    void Expire();

    StoredBool m_activated{false};
    StoredFloat m_increase{0.0f};
    StoredFloat m_boostTime{0.0f};
    StoredFloat m_remaining{0.0f};
};
