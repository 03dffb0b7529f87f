#pragma once
// The system modules that restore their carcass's hit points: the repairer
// while the carcass is damaged, its flight twin, whose speed the pilot AI also
// lends to the other ships of the flight, and the limited repairer, which once
// activated repairs for its seconds and then leaves the ship and dies. Each
// passes its speed through the mission script's "ModifyRepairmentSpeed" and
// shows the ship's repair effect while it works.

#include "ships/SystemModule.h"

class RepairerModule : public SystemModule
{
public:
    explicit RepairerModule(const char* name = "no_name");
    // Switches its repair effect off on a ship that still has it.
    ~RepairerModule() override;
    SYSTEM_MODULE_CLASS(SystemModule)

    void SetRepairmentSpeed(float value) { m_speed.Set(value); }
    // "repairment_speed" through the pilot hook "ModifyRepairmentSpeed".
    virtual float GetRepairmentSpeed();
    // Tells the ship only when the module's own state changes.
    virtual void SetRepairEffect(bool on);
    bool IsRepairEffectShown() const { return m_effectShown.Get(); }

    // While fitted: a damaged carcass gains the speed × dt (within its bounds) and the effect shows;
    // a whole one hides it.
    void Update(float dt) override;

private:
    StoredFloat m_speed{0.0f};
    StoredBool m_effectShown{false};
};

class FlightRepairerModule : public RepairerModule
{
public:
    explicit FlightRepairerModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(RepairerModule)

    // The pilot AI's switch; nothing else reads it.
    void EngageFlightRepair() { m_engaged.Set(true); }
    void DisengageFlightRepair() { m_engaged.Set(false); }
    bool IsEngaged() const { return m_engaged.Get(); }

private:
    StoredBool m_engaged{false};
};

class LimitedRepairerModule : public SystemModule, public LimitedUseModule
{
public:
    explicit LimitedRepairerModule(const char* name = "no_name");
    ~LimitedRepairerModule() override;
    SYSTEM_MODULE_CLASS(SystemModule)

    // The inherited Init, then the remaining time is the limit.
    bool Init() override;
    LimitedUseModule* GetLimitedUse() override { return this; }

    void SetRepairmentSpeed(float value) { m_speed.Set(value); }
    void Activate() override { m_activated.Set(true); }
    int IsActivated() override { return m_activated.Get() ? 1 : 0; }
    float GetTotalTime() override { return m_limit.Get(); }
    float GetRemainingTime() override { return m_remaining.Get(); }
    // "repairment_speed" through the pilot hook "ModifyRepairmentSpeed".
    float GetRepairmentSpeed();
    void SetRepairmentLimit(float value) { m_limit.Set(value); }
    void SetRepairEffect(bool on);
    bool IsRepairEffectShown() const { return m_effectShown; }

    // Activated and fitted: repairs for dt while time is left (damaged or not), else expires.
    void Update(float dt) override;
    // The hangar notification discards a used module; 1.
    int OnCommand(Command* command) override;

private:
    // Effect off, off the ship, dead.
    void Expire();

    StoredBool m_activated{false};
    StoredFloat m_speed{0.0f};
    StoredFloat m_limit{0.0f};
    StoredFloat m_remaining{0.0f};
    bool m_effectShown = false;
};
