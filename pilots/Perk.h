#pragma once
// Perks: named, passive advantages of a pilot, described in "DATA\GAME\perks.xml"
// and bought with experience points. Their effects are the scripts' business;
// here they are data: the record, its requirements, a pilot's set of perks and
// the displayed description of a perk or special action.
//
// Record of a perk: its variables ("full_name", "description", "replace",
// "icon_name_small", "icon_name_big", "upgrade_cost", "is_upgrade_disabled",
// the active flag, the requirements), then its name (string). The requirements'
// variables are followed by the count and names of the "no_perk" list and the
// count and names of the "perk" list. Record of a pilot's set: the count, then
// each perk's record.

#include "core/HashString.h"
#include "core/StoredVariables.h"
#include "core/String.h"
#include "core/VarStruct.h"

#include <memory>
#include <vector>

class GamePilot;

// What a pilot must have for a perk: data for the scripts and the screens, tested by nothing here.
class PerkRequirements final : public VarStruct
{
public:
    PerkRequirements();
    // The variables, then both name lists.
    bool Save(StreamOut& out) override;
    // False for a list count the stream cannot hold.
    bool Load(StreamIn& in) override;
    // Reads the "no_perk", then the "perk" children's trimmed texts into their lists.
    bool OnLoaded(const XML::XMLElement& element) override;

    int32_t GetPiloting() const { return m_piloting.Get(); }
    int32_t GetGuns() const { return m_guns.Get(); }
    int32_t GetRockets() const { return m_rockets.Get(); }
    int32_t GetElectronic() const { return m_electronic.Get(); }
    const String& GetPilotName() const { return m_pilotName.Get(); }
    const std::vector<String>& GetNoPerks() const { return m_noPerks; }
    const std::vector<String>& GetPerks() const { return m_perks; }

private:
    StoredInt m_piloting{0};
    StoredInt m_guns{0};
    StoredInt m_rockets{0};
    StoredInt m_electronic{0};
    StoredString m_pilotName{String()};
    std::vector<String> m_noPerks;
    std::vector<String> m_perks;
};

class Perk final : public VarStruct
{
public:
    explicit Perk(const HashString& name = HashString());
    // Every variable and the name; the requirements' name lists are not copied.
    Perk(const Perk& other);
    Perk& operator=(const Perk& other) = delete;

    // The variables, then the name.
    bool SaveState(StreamOut& out);
    bool LoadState(StreamIn& in);

    const HashString& GetName() const { return m_name; }
    const String& GetFullName() const { return m_fullName.Get(); }
    const String& GetDescription() const { return m_description.Get(); }
    const String& GetReplace() const { return m_replace.Get(); }
    const String& GetIconNameSmall() const { return m_iconSmall.Get(); }
    const String& GetIconNameBig() const { return m_iconBig.Get(); }
    int32_t GetUpgradeCost() const { return m_upgradeCost.Get(); }
    bool IsUpgradeDisabled() const { return m_upgradeDisabled.Get(); }
    // An inactive perk counts as held for HasProperty but not as an active perk.
    bool IsActive() const { return m_active.Get(); }
    void SetActive(bool active) { m_active.Set(active); }
    const PerkRequirements& GetRequirements() const { return m_requirements; }

private:
    StoredString m_fullName{String()};
    StoredString m_description{String()};
    StoredString m_replace{String()};
    StoredString m_iconSmall{String()};
    StoredString m_iconBig{String()};
    StoredInt m_upgradeCost{0};
    StoredBool m_upgradeDisabled{false};
    StoredBool m_active{true};
    PerkRequirements m_requirements;
    HashString m_name;
};

// A pilot's perks: copies of the manager's definitions, names unique within the set. It is the
// pilot's nested variable "PerkDefines" (no variables of its own); reading it from pilots.xml
// fills it from its "perk" children.
class PerkDefines final : public VarStruct
{
public:
    explicit PerkDefines(GamePilot* owner);

    // The count, then every perk's record.
    bool SaveState(StreamOut& out);
    // Replaces the perks with those read; false for a count the stream cannot hold or a damaged perk.
    bool LoadState(StreamIn& in);
    // Empties the set, then takes every "perk" child's name: a perk of the manager is added, a
    // special action of the catalogue goes to the owner's actions, anything else is ignored.
    bool OnLoaded(const XML::XMLElement& element) override;

    // The perk of that name, or null (null for the empty name).
    Perk* Find(const HashString& name) const;
    Perk* FindByString(const String& name) const { return Find(HashString(name)); }
    bool HasPerk(const HashString& name) const { return Find(name) != nullptr; }
    bool HasActivePerk(const HashString& name) const;
    // Appends a copy; false when a perk of the name is held.
    bool Add(const Perk& perk);
    // Adds a copy of the manager's definition; false for the empty name, a held name or no definition.
    bool AddByName(const HashString& name);
    // Removes the first perk of the name; false for the empty name or none held.
    bool RemoveByName(const HashString& name);

    int GetCount() const { return static_cast<int>(m_perks.size()); }
    const Perk& GetPerk(int index) const { return *m_perks[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<Perk>> m_perks;
    GamePilot* m_owner;
};

// The displayed name, description and icon of a perk or special action.
class PropertyDescription
{
public:
    // Fills the record from the perk definition of the name, else the special action's; logs and
    // stays invalid for a name that is neither.
    explicit PropertyDescription(const char* propertyName);

    const String& GetName() const { return m_name; }
    const String& GetDescription() const { return m_description; }
    const String& GetIcon() const { return m_icon; }
    bool IsValid() const { return m_valid; }

private:
    String m_name;
    String m_description;
    String m_icon;
    bool m_valid = false;
};
