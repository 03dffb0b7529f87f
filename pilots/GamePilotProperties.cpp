// The pilot's properties: its perks and special actions, what it may buy and what they cost.

#include "core/Log.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "script/ScriptDispatcher.h"
#include "script/ScriptParam.h"

#include <limits>
#include <optional>

namespace
{
// The script's number truncated to an int; nothing for a value no int can hold (or NaN).
std::optional<int32_t> Truncated(double value)
{
    // Both bounds are open and one unit wide because the cast drops the fraction: 2147483647.5
    // passes and becomes 2147483647, while 2147483648.0 is refused. The test is a negated "inside
    // the range" so that NaN, which fails every comparison, is refused as well; casting such
    // values would be undefined behaviour.
    if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
          value < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0))
        return std::nullopt;
    return static_cast<int32_t>(value);
}

const BaseSpecialAction* FindDefinition(const char* name)
{
    const SpecialsManager* specials = Root::GetSpecialsManager();
    return specials != nullptr ? specials->FindByInternalName(name) : nullptr;
}

bool IsPerkName(const char* name)
{
    const PilotManager* pilots = Root::GetPilotManager();
    return pilots != nullptr && pilots->FindPerkDefinition(HashString(name)) != nullptr;
}
} // namespace

bool GamePilot::HasProperty(const char* name) const
{
    if (name == nullptr)
        return false;
    // The manager's definitions, not the pilot's set, decide what kind of property the name is. A
    // name defined as a perk is never looked up among the actions.
    if (IsPerkName(name))
        return m_perks.HasPerk(HashString(name));
    const BaseSpecialAction* definition = FindDefinition(name);
    if (definition == nullptr)
        return false;
    // A definition stands for one level of an action type, and a higher level held includes the
    // lower ones: a held level 3 satisfies a definition of level 2 but not one of level 4.
    const BaseSpecialAction* held = m_actions.FindByType(definition->GetType());
    return held != nullptr && held->GetLevel() >= definition->GetLevel();
}

bool GamePilot::AddPerk(const Perk& perk)
{
    if (perk.GetReplace() == perk.GetName().GetString())
    {
        LogError("GamePilot(%s)::AddPerk(%s) - перк пытается заместить сам себя!\n", GetName().c_str(),
                 perk.GetName().c_str());
        return false;
    }
    // An inactive perk is accepted without being stored, so true does not prove that the pilot now
    // holds it.
    if (!perk.IsActive())
        return true;
    return m_perks.Add(perk);
}

bool GamePilot::AddPerk(const char* name)
{
    if (name == nullptr)
        return false;
    const HashString key(name);
    if (m_perks.HasActivePerk(key))
        return false;
    // An active duplicate has already been refused silently, so only a held but inactive perk gets
    // this far.
    if (m_perks.HasPerk(key))
    {
        LogError("GamePilot::AddPerk('%s') - перк уже существует!\n", name);
        return false;
    }
    PilotManager* pilots = Root::GetPilotManager();
    const std::unique_ptr<Perk> copy = pilots != nullptr ? pilots->CreatePerk(name) : nullptr;
    if (copy == nullptr)
    {
        LogError("GamePilot::AddPerk('%s') - невозможно создать перк!\n", name);
        return false;
    }
    return AddPerk(*copy);
}

// The script function is picked by the pilot: a copy of the name "X" calls "CanAddProperty_X". A
// pilot without such a function gets 0, which BuyProperty takes as a refusal.
int32_t GamePilot::CanAddProperty(const char* name) const
{
    String function;
    function.Format("CanAddProperty_%s", m_nameCopy.Get().c_str());
    if (!IsScriptFunction(function.c_str()))
        return 0;
    ScriptParam call(function.c_str(), 2, 1);
    call.PushHandle(kScriptClass, GetUniqID());
    call.PushString(name != nullptr ? name : "");
    call.Execute();
    // A number no int can hold allows nothing.
    return Truncated(call.GetNumber(1)).value_or(0);
}

// The failure value is -1 rather than 0, since 0 is a valid price. The script gets only the
// property's name, not the pilot's handle.
int32_t GamePilot::GetPropertyCost(const char* name) const
{
    String function;
    function.Format("GetPropertyCost_%s", m_nameCopy.Get().c_str());
    if (!IsScriptFunction(function.c_str()))
        return -1;
    ScriptParam call(function.c_str(), 1, 1);
    call.PushString(name != nullptr ? name : "");
    call.Execute();
    // A cost no int can hold is no price: the property is not for sale.
    return Truncated(call.GetNumber(1, -1)).value_or(-1);
}

bool GamePilot::BuyProperty(const char* name)
{
    if (name == nullptr || HasProperty(name) || CanAddProperty(name) == 0)
        return false;
    const int32_t cost = GetPropertyCost(name);
    // The whole balance may be spent: 500 points buy a property costing 500 and leave 0.
    if (cost < 0 || static_cast<float>(cost) > m_points.Get())
        return false;
    // AddByName fails for a name that is no perk, and only then is the name tried as a special
    // action. Points are taken after one of the two succeeded, so a failed purchase costs nothing.
    if (!m_perks.AddByName(HashString(name)))
    {
        const BaseSpecialAction* definition = FindDefinition(name);
        if (definition == nullptr || !m_actions.Add(*definition))
            return false;
    }
    m_points.Set(m_points.Get() - static_cast<float>(cost));
    return true;
}

bool GamePilot::RefundProperty(const char* name, int32_t cost)
{
    if (name == nullptr)
        return false;
    // A negative cost asks for the script's present price; any other value is paid back as given.
    if (cost < 0)
        cost = GetPropertyCost(name);
    if (cost < 0)
        return false;
    // Removal comes before the payment, so a property that could not be removed returns no points.
    if (!m_perks.RemoveByName(HashString(name)))
    {
        const BaseSpecialAction* definition = FindDefinition(name);
        if (definition == nullptr || !m_actions.RemoveLevel(*definition))
            return false;
    }
    m_points.Set(m_points.Get() + static_cast<float>(cost));
    return true;
}
