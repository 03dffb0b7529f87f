#pragma once
// A pilot: a person with a name, a portrait, four skills, experience points,
// kills and morale, a set of perks and a set of special actions. A pilot flies
// at most one ship; ships, guns and launchers ask it for its skills and for the
// changes its running special-action effects make. The scripts decide, through
// named functions, how much experience a pilot gains, whether it is fearless
// and what it may buy.
//
// Stored variables, in save order after the id: "callsign", "full_name",
// "upkeep", "background", "face_texture", "sign_texture", the skills
// "piloting", "guns", "rockets", "electronic_warfare" twice (the first set is
// the one the skill calculators read; the second is data carried along),
// "kills", "points", "morale", the nested "PerkDefines", "mapping_name", then
// without XML keys the name copy the perk hooks are named after, the
// first-rocket focus flag and three focus values.
//
// Full record: the game object's record; the flight's and the ship's UniqIDs
// (0 for none); the location state; the flags; the has-AI word; the perks; the
// special actions; the running effects. Minimal record (between missions): the
// game object's record; the location state; the flags; the ship's name (empty
// for none) and, with a ship, the ship's minimal record; the perks; the special
// actions.

#include "core/GameObject.h"
#include "core/StoredVariables.h"
#include "core/TypedObjectRef.h"
#include "pilots/Perk.h"
#include "pilots/PilotSpecialActions.h"

#include <cstdint>
#include <memory>

class Command;
class GameTeam;
class PilotAI;
class ShipCarcass;
class ShipFlight;
class ShipGroup;

class GamePilot final : public GameObject
{
public:
    // The script class of a pilot's handle.
    static constexpr int kScriptClass = 22;
    // The location states.
    static constexpr int32_t kLocationUnknown = -1;
    static constexpr int32_t kLocationInSpace = 0;
    static constexpr int32_t kLocationInBase = 1;
    static constexpr int32_t kLocationEjected = 2;

    // Every value at its default; the name and its copy set.
    explicit GamePilot(const char* name = "");
    ~GamePilot() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Also copies the name into the variable the perk hooks are named after.
    void SetName(const char* name) override;

    // Ship, flight and side: the pilot's group is its flight's, its team the group's, and its side
    // that team's name.
    ShipCarcass* GetShip();
    // The live flight, or null.
    ShipFlight* GetFlight();
    // Holds the flight by a counted reference (null: none), letting go of the old one.
    void SetFlight(ShipFlight* flight);
    // Lets go of the flight when it is that one, without telling it: the flight's own part of
    // letting go of its member.
    void ForgetFlight(const ShipFlight* flight);
    ShipGroup* GetGroup();
    GameTeam* GetTeam();
    // The team's name, or the empty name.
    HashString GetSide();
    // The relation of the group towards the player's group; 0 without a group.
    int32_t GetRelationToPlayerGroup();
    // Binds the pilot to the ship (null: to none); the location is recomputed when next asked.
    void SetShip(ShipCarcass* ship);
    // Lets go of the ship when it is this pilot's, without telling it: the ship's own part of
    // letting go of each other.
    void ForgetShip(const ShipCarcass* ship);
    // The pilot AI flies the ship: it is made whenever the pilot is given a ship and deleted when
    // the pilot loses it or dies. Null without a ship.
    PilotAI* GetAI() const { return m_ai.get(); }
    // The AI's answer to the order; 0 without an AI.
    int SendCommand(Command* command);
    // 12 while the AI escorts, else 0.
    int32_t GetAIStrategyKind() const;
    // The live ship has a ready launcher and the AI directs itself.
    bool IsRocketReady();

    // Stores the state and stops the recompute.
    void SetLocationState(int32_t state);
    // The state, recomputed first after a change of ship or a load: 1 without a live ship or in a
    // fighter docked in its carrier, else 0.
    int32_t GetLocationState();

    // The effective skills: the calculator's base values (0, logged, without the pilot manager).
    // The piloting and guns skills gain 5 while the pilot's group holds an Inspire effect.
    float GetPiloting();
    float GetGunnery();
    float GetMissiles() const;
    float GetElectronicsOperation() const;

    // The changes the running effects make to ship and weapon values. The effects that change
    // these values come with the concrete actions: until then the values pass unchanged.
    float ModifyGunDamage(float x) const { return x; }
    float ModifyMaxSpeed(float x) const { return x; }
    float ModifyManeuverability(float x) const { return x; }
    float ModifyRechargeTime(float x) const { return x; }
    float ModifyAntiJammer(float x) const { return x; }
    float ModifyRocketDamage(float x) const { return x; }
    float ModifyFireRateBonus(float x) const { return x; }
    // A running Jinxed or HackShip effect keeps the pilot's AI from pushing its ship.
    bool IsControlBlocked() const;

    // Adds the answer of the script's "ModifyGainedExperience" (0 without it) to the points.
    void GainExperience(float amount);
    // With a victim: a kill when this pilot's ship made it, and the experience in every case.
    void OnEnemyKilled(GameObject* victim, bool killer, float amount);
    // Never without a group; always while the group holds an Inspire effect; else the script's
    // "PilotIsFearless".
    bool IsFearless();

    // The sign picture: the first texture, coordinate file and cell of the GUI's description of
    // the "sign_texture" name, else of its short-list entry; false, outputs unchanged, for neither.
    bool GetSignImage(String& textureFile, String& coordFile, int32_t& cell) const;

    // Properties: perks and special actions, bought and refunded with points.
    PerkDefines& GetPerkDefines() { return m_perks; }
    PilotSpecialActions& GetSpecialActions() { return m_actions; }
    PilotSpecialImplementations& GetSpecialImplementations() { return m_implementations; }
    // Holds the effect of a used action, in place of one of its type.
    void AddSpecialImplementation(std::unique_ptr<BaseSpecialImplementation> implementation);
    // A held perk of the name (active or not), else a held special action of the definition's type
    // at its level or above.
    bool HasProperty(const char* name) const;
    // Adds a copy of the perk: refused (logged) when it replaces itself, true without change when it
    // is inactive.
    bool AddPerk(const Perk& perk);
    // Adds the manager's perk of the name; false when held (logged when inactive) or unknown.
    bool AddPerk(const char* name);
    // The script's "CanAddProperty_<pilot name>" for the property; 0 without it.
    int32_t CanAddProperty(const char* name) const;
    // The script's "GetPropertyCost_<pilot name>" for the property; -1 without it.
    int32_t GetPropertyCost(const char* name) const;
    // Buys a property the pilot lacks, may have and can pay for; whether it was bought.
    bool BuyProperty(const char* name);
    // Gives a property back for the cost (a negative cost asks the script); whether it was given back.
    bool RefundProperty(const char* name, int32_t cost);

    // The first-rocket focus: the flag set, with its three values.
    void SetFocusOnFirstRocket(float value1, float value2, float value3);
    bool IsFocusOnFirstRocket() const { return m_focusOnFirstRocket.Get(); }
    float GetFocusValue1() const { return m_focusValue1.Get(); }
    float GetFocusValue2() const { return m_focusValue2.Get(); }
    float GetFocusValue3() const { return m_focusValue3.Get(); }

    // The stored values.
    const String& GetCallsign() const { return m_callsign.Get(); }
    const String& GetFullName() const { return m_fullName.Get(); }
    int32_t GetUpkeep() const { return m_upkeep.Get(); }
    const String& GetBackground() const { return m_background.Get(); }
    const String& GetFaceTexture() const { return m_faceTexture.Get(); }
    const String& GetSignTexture() const { return m_signTexture.Get(); }
    int32_t GetStoredPiloting() const { return m_piloting.Get(); }
    int32_t GetStoredGuns() const { return m_guns.Get(); }
    int32_t GetStoredRockets() const { return m_rockets.Get(); }
    int32_t GetStoredElectronicWarfare() const { return m_electronicWarfare.Get(); }
    int32_t GetKills() const { return m_kills.Get(); }
    float GetPoints() const { return m_points.Get(); }
    void SetPoints(float points) { m_points.Set(points); }
    int32_t GetMorale() const { return m_morale.Get(); }
    const String& GetMappingName() const { return m_mappingName.Get(); }
    // The name the perk hooks are formatted with.
    const String& GetPropertyHookName() const { return m_nameCopy.Get(); }
    int32_t GetFlags() const { return m_flags; }
    // A number that moves whenever the call sign, portrait or sign may have changed (his values read
    // from a record or a description, copied from another's or set back to their defaults), and
    // that no other pilot ever had: what was shown of them holds while it stays.
    uint64_t GetLooksStamp() const { return m_looksStamp; }

    // The stored values' own changes, which also move the looks stamp.
    bool ReadXML(const XML::XMLElement* element) override;
    void RestoreDefault() override;
    void AssignFrom(const StoredVariable& other) override;

    bool SaveState(StreamOut& out) override;
    // False when a part is damaged (the later parts are still read); a record with an AI makes
    // the AI and loads it, and a failed AI record ends the load.
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    // Makes the ship of the record by its name and binds the pilot to it; false when it makes no
    // ship or the ship's record fails (the ship is killed). The actions come back recharged.
    bool MinimalLoadState(StreamIn& in) override;

    void UpdatePass2(float dt) override { Update(dt); }
    // The running effects, the actions' recharge timers, then the AI.
    void Update(float dt);
    // Leaves the flight, lets go of the ship, then goes to the trash.
    void MoveToTrash() override;

private:
    // The skill with the group's Inspire bonus.
    float AddGroupInspireBonus(float skill);
    // Lets go of the ship, dead or alive, and makes it let go of this pilot.
    void UnbindShip();
    // Detaches and deletes the AI.
    void DropAI();
    // Leaves the flight it is a member of: a pilot and its flight never hold one another
    // one-sidedly, whichever of them goes first.
    void LeaveFlight();

    // Bit 0 of the flags: the location state must be recomputed.
    static constexpr int32_t kRecomputeLocation = 1;

    // The looks stamp moves.
    void NoteLooksChanged();

    // Read by every walk over the members of flights, so kept together, near the object's front;
    // the looks stamp and the ship, which the pilot strip reads of every pilot at each rebuild,
    // share one cache line. The AI is declared after the ship and the flight: it goes first.
    alignas(64) uint64_t m_looksStamp = 0;
    TypedObjectRef<ShipCarcass> m_ship;
    int32_t m_flags = kRecomputeLocation;
    int32_t m_locationState = kLocationUnknown;
    TypedObjectRef<ShipFlight> m_flight;
    std::unique_ptr<PilotAI> m_ai;

    StoredString m_callsign{String()};
    StoredString m_fullName{String()};
    StoredInt m_upkeep{0};
    StoredString m_background{String()};
    StoredString m_faceTexture{String()};
    StoredString m_signTexture{String()};
    StoredInt m_piloting{0};
    StoredInt m_guns{0};
    StoredInt m_rockets{0};
    StoredInt m_electronicWarfare{0};
    StoredInt m_pilotingB{0};
    StoredInt m_gunsB{0};
    StoredInt m_rocketsB{0};
    StoredInt m_electronicWarfareB{0};
    StoredInt m_kills{0};
    StoredFloat m_points{0.0f};
    StoredInt m_morale{0};
    PerkDefines m_perks{this};
    StoredString m_mappingName{String()};
    StoredString m_nameCopy{String()};
    StoredBool m_focusOnFirstRocket{true};
    StoredFloat m_focusValue1{0.0f};
    StoredFloat m_focusValue2{1.2566371f};
    StoredFloat m_focusValue3{4.0f};

    PilotSpecialActions m_actions;
    PilotSpecialImplementations m_implementations;
};
