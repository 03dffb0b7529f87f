#pragma once
// The special actions: abilities a pilot earns in levels, spends in charges and
// uses in a mission. One class serves twice: as a definition in the specials
// catalogue (one object per type and level, never used, no owner) and as a
// pilot's copy made with Clone, which has an owner and is used. Using an action
// takes a charge, starts its recharge timer, gives the owner's ship its aura
// and starts an effect object (BaseSpecialImplementation) that the pilot or its
// group holds while it runs.
//
// Record of an action: the separator; name, description, icon, aura effect
// (strings); level, charges, maximum charges (int32); recharge time, recharge
// timer (floats); the prerequisites. A complex action appends its aura duration
// (float); each concrete class appends its own values. The internal name and the
// owner are not written: a loaded action takes its internal name back from the
// catalogue definition of its type and level.
//
// Record of an effect: the separator, duration, time left (floats), then the
// values of the concrete class.

#include "core/SerializableObject.h"
#include "core/String.h"
#include "pilots/Prerequisites.h"
#include "pilots/SpecialActionTypes.h"

#include <cstdint>
#include <memory>

class GamePilot;
class PilotSpecialActions;
class ShipCarcass;

namespace XML
{
class XMLElement;
}

class BaseSpecialAction : public SerializableObject
{
public:
    ~BaseSpecialAction() override = default;

    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    // Reads the record, then takes the internal name from the catalogue. True when everything
    // before the prerequisites was read; their own result does not count.
    bool LoadState(StreamIn& in) override;

    // A new action of the same class with every member copied, the owner too.
    virtual std::unique_ptr<BaseSpecialAction> Clone() const = 0;
    virtual SpecialActionType GetType() const = 0;
    // The class name ("Boost", "Burst" ...).
    virtual String GetTypeName() const = 0;
    virtual SpecializationKind GetSpecialization() const = 0;

    int32_t GetLevel() const { return m_level; }
    int32_t GetCharges() const { return m_charges; }
    int32_t GetMaxCharges() const { return m_maxCharges; }
    const String& GetName() const { return m_name; }
    const String& GetInternalName() const { return m_internalName; }
    const String& GetDescription() const { return m_description; }
    const String& GetIcon() const { return m_icon; }
    const String& GetAuraFX() const { return m_auraFX; }
    float GetRechargeTime() const { return m_rechargeTime; }
    float GetRemainingTime() const { return m_rechargeTimer; }
    int32_t GetUpgradeCost() const { return m_upgradeCost; }
    const PrerequisitesContainer& GetPrerequisites() const { return m_prerequisites; }
    GamePilot* GetOwner() const { return m_owner; }
    void SetOwner(GamePilot* owner) { m_owner = owner; }

    // Charges back to the maximum, the timer to 0.
    void Recharge();
    // Asked before a pilot's set adds a copy of this definition; the prerequisites are not
    // evaluated, so every action may be added.
    virtual bool CanBeAddedTo(const PilotSpecialActions& actions) const;
    // Charges left, the timer run out and an owner.
    bool IsReady() const;
    // Counts the recharge timer down to 0.
    virtual void Update(float dt);
    // Reads the common parameters and the prerequisites; false (logged) at the first that fails,
    // the later ones keep their values.
    virtual bool InitParams(const XML::XMLElement* element);

    // The parameter readers of every InitParams: the child of that name (without regard to case)
    // as text, as a number read with "%i", or as a decimal number. ok is set only when the child
    // has a text; a missing child, or (for numbers) one without text, is logged with the source.
    static String ReadStringParam(const XML::XMLElement* element, const char* name, bool& ok,
                                  const char* source);
    static int32_t ReadIntParam(const XML::XMLElement* element, const char* name, bool& ok,
                                const char* source);
    static float ReadFloatParam(const XML::XMLElement* element, const char* name, bool& ok,
                                const char* source);
    // What the readers share: the text of the child's first node. A child without text gives the
    // empty text with ok set, or, when emptyIsError, false with the "is empty" message.
    static bool ReadParamText(const XML::XMLElement* element, const char* name, const char* source,
                              bool emptyIsError, String& text);

protected:
    BaseSpecialAction() = default;
    BaseSpecialAction(const BaseSpecialAction& other) = default;
    BaseSpecialAction& operator=(const BaseSpecialAction& other) = default;

    // Takes a charge and starts the recharge timer.
    void SpendCharge();

private:
    // The internal name of the first catalogue definition of the same type and level.
    void RestoreInternalName();

    String m_internalName;
    String m_name;
    String m_description;
    String m_icon;
    String m_auraFX;
    int32_t m_level = 0;
    int32_t m_charges = 0;
    int32_t m_maxCharges = 0;
    float m_rechargeTime = 0.0f;
    float m_rechargeTimer = 0.0f;
    PrerequisitesContainer m_prerequisites;
    int32_t m_upgradeCost = 0;
    GamePilot* m_owner = nullptr; // the pilot whose set holds this copy; none in a definition
};

// An action used without a target.
class SimpleSpecialAction : public BaseSpecialAction
{
public:
    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;

    // Uses the action; whether it was used.
    virtual bool Use() = 0;

protected:
    // The first step of every Use: false when not ready; else a charge is spent and, when the
    // owner has a ship, the aura named "<auraFX>.afx" is applied to it for the recharge time.
    bool Activate();
};

// An action used on a target ship; its aura on the owner's own ship lasts "auraFXDuration".
class ComplexSpecialAction : public BaseSpecialAction
{
public:
    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool InitParams(const XML::XMLElement* element) override;

    // Uses the action on the target; whether it was used.
    virtual bool Use(ShipCarcass* target) = 0;

    float GetAuraFXDuration() const { return m_auraFXDuration; }

protected:
    // The first step of every Use: false without a target or when not ready; else a charge is
    // spent and, when the owner has a ship and the aura has a name, it is applied for the aura
    // duration.
    bool Activate(ShipCarcass* target);

private:
    float m_auraFXDuration = 0.0f;
};

// A running effect of a used action; its holder updates it and deletes it once it has expired.
class BaseSpecialImplementation : public SerializableObject
{
public:
    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // The type of the action that started it; 0 here.
    virtual SpecialActionType GetType() const { return kActionNone; }
    bool IsExpired() const { return m_timeLeft <= 0.0f; }
    // Counts the time left down, below 0 too.
    virtual void Update(float dt) { m_timeLeft -= dt; }
    // The damage a ship of the holder's group takes through this effect; unchanged here (the
    // Lucky effect may nullify it).
    virtual float FilterDamage(float damage) { return damage; }

    float GetDuration() const { return m_duration; }
    float GetTimeLeft() const { return m_timeLeft; }

protected:
    // Both times are left to LoadState.
    BaseSpecialImplementation() = default;
    // Started with the duration.
    explicit BaseSpecialImplementation(float duration) : m_duration(duration), m_timeLeft(duration) {}

private:
    float m_duration = 0.0f;
    float m_timeLeft = 0.0f;
};
