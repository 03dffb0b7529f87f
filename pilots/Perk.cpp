/*
 * Keeps perk records and a pilot's set of them, reads and writes both, and looks up the displayed
 * texts of a property. Constructors register the members under their variable names, the VarStruct
 * base loads and saves those, and the code here adds what is not registered: the name lists, the
 * perk's own name and the set's contents. Each stream reader must take its parts in the order its
 * writer put them. Adding by name asks PilotManager for a copy of the definition, and Add then
 * guards against duplicates.
 */
#include "pilots/Perk.h"

#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLElement.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"

namespace
{
// The value of the element's first text node, or null when it has none.
const String* FirstText(const XML::XMLElement& element)
{
    // Children of other kinds ahead of the text are skipped, and text nodes after the first are
    // ignored.
    for (int i = 0; i < element.GetChildCount(); ++i)
    {
        const XML::XMLNode* child = element.GetChild(i);
        if (child->GetType() == XML::XMLNode::kTextNode)
            return &child->GetValue();
    }
    return nullptr;
}

// Appends to whatever the list already holds, and passes over children without a text node.
void AppendTrimmedTexts(const XML::XMLElement& element, const char* tag, std::vector<String>& list)
{
    for (const XML::XMLElement* child = element.FindChildElement(tag, true); child != nullptr;
         child = element.FindChildElement(child, tag, true))
    {
        if (const String* text = FirstText(*child))
        {
            String name = *text;
            name.TrimSpaces();
            list.push_back(name);
        }
    }
}

bool SavePerkNames(StreamOut& out, const std::vector<String>& names)
{
    if (!out.WriteInt32(static_cast<int32_t>(names.size())))
        return false;
    for (const String& name : names)
    {
        if (!out.WriteString(name))
            return false;
    }
    return true;
}

// Every name takes at least its 4-byte length, so a count the stream cannot hold is refused.
bool LoadPerkNames(StreamIn& in, std::vector<String>& names)
{
    // Cleared first, so a failed load leaves the list empty or with just the names read before the
    // failure.
    names.clear();
    int32_t count = 0;
    // With 13 bytes left, 13 / 4 allows 3 names; a count of 4 is refused before the loop starts.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / 4)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        String name;
        if (!in.ReadString(name))
            return false;
        names.push_back(name);
    }
    return true;
}
} // namespace

PerkRequirements::PerkRequirements()
{
    SetVariableName("PerkRequirements");
    AddVariable(m_piloting, "piloting");
    AddVariable(m_guns, "guns");
    AddVariable(m_rockets, "rockets");
    AddVariable(m_electronic, "electronic");
    AddVariable(m_pilotName, "pilot_name");
}

bool PerkRequirements::Save(StreamOut& out)
{
    // The && chain fixes the order and stops at the first failure. Load has to keep the same
    // order, because the two lists have the same format and would be swapped unnoticed.
    return VarStruct::Save(out) && SavePerkNames(out, m_noPerks) && SavePerkNames(out, m_perks);
}

bool PerkRequirements::Load(StreamIn& in)
{
    return VarStruct::Load(in) && LoadPerkNames(in, m_noPerks) && LoadPerkNames(in, m_perks);
}

bool PerkRequirements::OnLoaded(const XML::XMLElement& element)
{
    AppendTrimmedTexts(element, "no_perk", m_noPerks);
    AppendTrimmedTexts(element, "perk", m_perks);
    return true;
}

// The name is not a registered variable, so copying, SaveState and LoadState each have to carry it
// separately.
Perk::Perk(const HashString& name) : m_name(name)
{
    SetVariableName("Perk");
    AddVariable(m_fullName, "full_name");
    AddVariable(m_description, "description");
    AddVariable(m_replace, "replace");
    AddVariable(m_iconSmall, "icon_name_small");
    AddVariable(m_iconBig, "icon_name_big");
    AddVariable(m_upgradeCost, "upgrade_cost");
    AddVariable(m_upgradeDisabled, "is_upgrade_disabled");
    AddVariable(m_active, "");
    AddVariable(m_requirements, nullptr);
}

// Delegating first registers this object's own variables, which must exist before AssignFrom fills
// them, and passes on the name, which AssignFrom does not cover.
Perk::Perk(const Perk& other) : Perk(other.m_name)
{
    AssignFrom(other);
}

bool Perk::SaveState(StreamOut& out)
{
    return Save(out) && out.WriteString(m_name.GetString());
}

bool Perk::LoadState(StreamIn& in)
{
    String name;
    const bool ok = Load(in) && in.ReadString(name);
    // The name is overwritten even when reading failed, so a perk that returns false must be
    // thrown away, as PerkDefines::LoadState does.
    m_name = name;
    return ok;
}

// The owner is a plain back pointer, used when the XML lists a special action, and may be null;
// such actions are then dropped.
PerkDefines::PerkDefines(GamePilot* owner) : m_owner(owner)
{
    SetVariableName("PerkDefines");
}

bool PerkDefines::SaveState(StreamOut& out)
{
    if (!Save(out) || !out.WriteInt32(static_cast<int32_t>(m_perks.size())))
        return false;
    for (const auto& perk : m_perks)
    {
        if (!perk->SaveState(out))
            return false;
    }
    return true;
}

bool PerkDefines::LoadState(StreamIn& in)
{
    // The old perks go before anything is checked: a refused count leaves an empty set, a damaged
    // perk leaves the ones read before it.
    m_perks.clear();
    int32_t count = 0;
    // Every perk takes far more than 4 bytes; the bound refuses counts no stream could hold.
    if (!Load(in) || !in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / 4)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto perk = std::make_unique<Perk>();
        if (!perk->LoadState(in))
            return false;
        // Stored without Add's duplicate test, so names stay unique only as far as the saved
        // record had them unique.
        m_perks.push_back(std::move(perk));
    }
    return true;
}

bool PerkDefines::OnLoaded(const XML::XMLElement& element)
{
    m_perks.clear();
    const PilotManager* pilots = Root::GetPilotManager();
    const SpecialsManager* specials = Root::Find<SpecialsManager>();
    for (const XML::XMLElement* child = element.FindChildElement("perk", true); child != nullptr;
         child = element.FindChildElement(child, "perk", true))
    {
        const String* text = FirstText(*child);
        if (text == nullptr)
            continue;
        const HashString name(*text);
        // As in HasProperty, a perk definition takes precedence over a special action of the same
        // name. The result of AddByName is ignored, so a perk listed twice is simply kept once.
        if (pilots != nullptr && pilots->FindPerkDefinition(name) != nullptr)
        {
            AddByName(name);
        }
        else if (const BaseSpecialAction* definition =
                     specials != nullptr ? specials->FindByInternalName(text->c_str()) : nullptr)
        {
            if (m_owner != nullptr)
                m_owner->GetSpecialActions().Add(*definition);
        }
    }
    return true;
}

// The set keeps ownership of the result. Adding perks does not move it, since the vector holds
// pointers, but removing that perk or reloading the set destroys it.
Perk* PerkDefines::Find(const HashString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (const auto& perk : m_perks)
    {
        if (perk->GetName() == name)
            return perk.get();
    }
    return nullptr;
}

bool PerkDefines::HasActivePerk(const HashString& name) const
{
    const Perk* perk = Find(name);
    return perk != nullptr && perk->IsActive();
}

bool PerkDefines::Add(const Perk& perk)
{
    if (Find(perk.GetName()) != nullptr)
        return false;
    m_perks.push_back(std::make_unique<Perk>(perk));
    return true;
}

bool PerkDefines::AddByName(const HashString& name)
{
    if (name.IsEmpty() || Find(name) != nullptr)
        return false;
    PilotManager* pilots = Root::GetPilotManager();
    const std::unique_ptr<Perk> copy = pilots != nullptr ? pilots->CreatePerk(name.c_str()) : nullptr;
    // Add's own duplicate test still matters here, because CreatePerk trims the name: with "A"
    // held, " A" passes the test above, yet the copy is named "A" and is refused.
    return copy != nullptr && Add(*copy);
}

bool PerkDefines::RemoveByName(const HashString& name)
{
    if (name.IsEmpty())
        return false;
    for (auto it = m_perks.begin(); it != m_perks.end(); ++it)
    {
        if ((*it)->GetName() == name)
        {
            // Erasing invalidates the iterator, so the loop must end here. Pointers that Find gave
            // out for this perk dangle from now on.
            m_perks.erase(it);
            return true;
        }
    }
    return false;
}

// A null name is treated as an empty one. For a perk the big icon is taken; a special action has
// just one to offer.
PropertyDescription::PropertyDescription(const char* propertyName)
{
    const char* name = propertyName != nullptr ? propertyName : "";
    const PilotManager* pilots = Root::GetPilotManager();
    const SpecialsManager* specials = Root::GetSpecialsManager();
    if (const Perk* perk = pilots != nullptr ? pilots->FindPerkDefinition(HashString(name)) : nullptr)
    {
        m_name = perk->GetFullName();
        m_description = perk->GetDescription();
        m_icon = perk->GetIconNameBig();
        m_valid = true;
    }
    else if (const BaseSpecialAction* action =
                 specials != nullptr ? specials->FindByInternalName(name) : nullptr)
    {
        m_name = action->GetName();
        m_description = action->GetDescription();
        m_icon = action->GetIcon();
        m_valid = true;
    }
    else
    {
        LogError("PropertyDescription::PropertyDescription(propertyName_) : There's no such property like "
                 "\"%s\"\n",
                 name);
    }
}
