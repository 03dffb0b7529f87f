#pragma once
// The system modules whose ship asks them while it computes one of its values
// (sensors, signature, energy, speed, steering, jamming, laser damage) or that
// give a bonus on attach and take it back on detach. Each reads the keys of its
// class's element in "DATA\GAME\modules.xml"; the record of each is its stored
// variables in the order they are declared here, after BaseModule's.

#include "ships/SystemModule.h"

// A sensor that sees objects whose signature fills its resolution angle up to its range.
class RadarModule : public SystemModule
{
public:
    explicit RadarModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    // True when the distance is within "max_distance" and the signature is at least the chord the
    // "resolution" angle spans there.
    bool Detects(float signature, float distance) const;
    float GetMaxDistance() const { return m_maxDistance.Get(); }
    float GetResolution() const { return m_resolution.Get(); }

private:
    StoredFloat m_resolution{0.0f};
    StoredFloat m_maxDistance{0.0f};
};

// Lowers its ship's signature by its factor; while one of the plain kind is fitted the ship shows
// its cloaking effect.
class CloakingModule : public SystemModule
{
public:
    explicit CloakingModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    // The signature times "cloaking_ratio".
    virtual float ApplyCloaking(float signature) const { return signature * m_cloakingRatio.Get(); }

protected:
    float GetCloakingRatio() const { return m_cloakingRatio.Get(); }

private:
    StoredFloat m_cloakingRatio{0.0f};
};

// A cloak the pilot AI engages for the whole flight: while engaged its factor is the flight's
// and no longer lowers its own ship's signature.
class FlightCloakingModule : public CloakingModule
{
public:
    explicit FlightCloakingModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(CloakingModule)

    // The signature unchanged while engaged, else lowered as a plain cloak does.
    float ApplyCloaking(float signature) const override;
    // The signature lowered while engaged, else unchanged.
    float ApplyFlightCloaking(float signature) const;
    void EngageFlightCloak() { m_engaged.Set(true); }
    void DisengageFlightCloak() { m_engaged.Set(false); }
    bool IsEngaged() const { return m_engaged.Get(); }

private:
    StoredBool m_engaged{false};
};

// Adds its energy to the ship's maximum and its restore to the ship's refill; fitted in battle it
// fills the ship to the new maximum at once.
class ShieldModule : public SystemModule
{
public:
    explicit ShieldModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    void SetShieldEnergy(float value)
    {
        m_shieldEnergy.Set(value);
        NoteChanged();
    }
    void SetShieldRestore(float value)
    {
        m_shieldRestore.Set(value);
        NoteChanged();
    }
    float GetShieldEnergy() const { return m_shieldEnergy.Get(); }
    float GetShieldRestore() const { return m_shieldRestore.Get(); }
    void OnAttach() override;

private:
    StoredFloat m_shieldEnergy{0.0f};
    StoredFloat m_shieldRestore{0.0f};
};

// An engine: the ship's top speed is multiplied by its ratio.
class MovingForceModule : public SystemModule
{
public:
    explicit MovingForceModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    virtual void SetMovingForceRatio(float value)
    {
        m_ratio.Set(value);
        NoteChanged();
    }
    virtual float GetMovingForceRatio() const { return m_ratio.Get(); }

private:
    StoredFloat m_ratio{0.0f};
};

// Disturbs the seekers of rockets aimed at its ship and shows its particle effect while it does.
class JammerModule : public SystemModule
{
public:
    explicit JammerModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    void SetJammerPower(float value) { m_power.Set(value); }
    // "jammer_power" through the pilot hook "ModifyJammerPower".
    float GetJammerPower();
    // Two particle systems of "fx_name" + ".pst" under the ship's mesh, at its origin, pointing
    // back and to either side; they run out by themselves. Nothing without a mesh.
    void ShowJamming();

private:
    StoredFloat m_power{0.0f};
    StoredString m_fxName{String()};
};

// An anti-missile system that shoots down rockets aimed at its ship or its flight; its power
// counts while the pilot AI has engaged it.
class FlightAMSModule : public SystemModule
{
public:
    explicit FlightAMSModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    void EngageAMS() { m_engaged.Set(true); }
    void DisengageAMS() { m_engaged.Set(false); }
    bool IsEngaged() const { return m_engaged.Get(); }
    // GetJammerPower through the pilot hook "ModifyJammerPower".
    float GetAMSPower();
    virtual void SetJammerPower(float value) { m_power.Set(value); }
    // "jammer_power" while engaged, else 0.
    virtual float GetJammerPower() const;

private:
    StoredBool m_engaged{false};
    StoredFloat m_power{0.0f};
};

// Raises the ship's rate-of-fire bonus by its points while it is fitted.
class ConstWeaponBoosterModule : public SystemModule
{
public:
    explicit ConstWeaponBoosterModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    float GetRateOfFireIncrease() const { return m_increase.Get(); }
    void OnAttach() override;
    void OnDetach() override;

private:
    StoredFloat m_increase{0.0f};
};

// Raises the ship's steering power and maneuverability by its percentage.
class ImproveManeuverabilityModule : public SystemModule
{
public:
    explicit ImproveManeuverabilityModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    // 1 + "rateOfManeuverability" × 0.01.
    float GetFactor() const { return 1.0f + m_rate.Get() * 0.01f; }

private:
    StoredFloat m_rate{0.0f};
};

// Lowers the laser damage its ship takes by its percentage and shows a shield bubble around it.
class LaserDissipatorModule : public SystemModule
{
public:
    explicit LaserDissipatorModule(const char* name = "no_name");
    SYSTEM_MODULE_CLASS(SystemModule)

    // 1 − "damage_reduce_ratio" × 0.01, unclamped.
    float GetDamageFactor() const { return 1.0f - m_reduceRatio.Get() * 0.01f; }
    void OnAttach() override;
    // Deletes every shield bubble of a dissipator on the ship's mesh.
    void OnDetach() override;

private:
    StoredFloat m_reduceRatio{0.0f};
};
