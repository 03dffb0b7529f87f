/*
 * Keeps the charges and recharge time of special actions, reads their definitions from XML and
 * saves and loads their state. InitParams fills an action from its element, Update runs the timer
 * down, and Activate of either derived class asks IsReady, calls SpendCharge and only then puts
 * the aura on the owner's ship. SaveState and LoadState have to handle the same fields in the same
 * order, with the base part before the derived one. The internal name is not in the stream, so
 * loading looks it up again among the definitions of the SpecialsManager.
 */
#include "pilots/BaseSpecialAction.h"

#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLElement.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/SpecialsManager.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// The rows 146 and 147 name 144 as their last value, which matches IsKindOf of the two derived
// classes falling back on BaseSpecialAction. The ids appear again in the constants below and have
// to stay equal to them.
const ClassRegistrar kBaseSpecialActionRow(144, "BaseSpecialAction", -1);
const ClassRegistrar kSimpleSpecialActionRow(146, "SimpleSpecialAction", 144);
const ClassRegistrar kComplexSpecialActionRow(147, "ComplexSpecialAction", 144);
const ClassRegistrar kBaseSpecialImplementationRow(168, "BaseSpecialImplementation", -1);
const ClassID CLSID_BaseSpecialAction(144);
const ClassID CLSID_SimpleSpecialAction(146);
const ClassID CLSID_ComplexSpecialAction(147);
const ClassID CLSID_BaseSpecialImplementation(168);

const char* SourceText(const char* source)
{
    // Keeps a null pointer from reaching a %s in the log calls.
    return source != nullptr ? source : "";
}
} // namespace

const ClassID& BaseSpecialAction::GetStaticClassID()
{
    return CLSID_BaseSpecialAction;
}

bool BaseSpecialAction::IsKindOf(const ClassID& id) const
{
    // Each class tests its own id and then asks its base, so a SimpleSpecialAction answers to 146,
    // to 144 and to whatever SerializableObject accepts.
    return id == CLSID_BaseSpecialAction || SerializableObject::IsKindOf(id);
}

bool BaseSpecialAction::SaveState(StreamOut& out)
{
    // The order of this chain is the stream's format, and the first write that fails ends it.
    const bool ok = WriteSeparator(out) && out.WriteString(m_name) && out.WriteString(m_description) &&
                    out.WriteString(m_icon) && out.WriteString(m_auraFX) && out.WriteInt32(m_level) &&
                    out.WriteInt32(m_charges) && out.WriteInt32(m_maxCharges) &&
                    out.WriteFloat(m_rechargeTime) && out.WriteFloat(m_rechargeTimer);
    if (!ok)
        return false;
    m_prerequisites.SaveState(out);
    return true;
}

bool BaseSpecialAction::LoadState(StreamIn& in)
{
    // Reads in the order of SaveState. A read that fails stops the chain and leaves the fields
    // before it already overwritten, so an object whose load failed holds a mixture of old and new
    // values.
    const bool ok = ReadSeparator(in) && in.ReadString(m_name) && in.ReadString(m_description) &&
                    in.ReadString(m_icon) && in.ReadString(m_auraFX) && in.ReadInt32(m_level) &&
                    in.ReadInt32(m_charges) && in.ReadInt32(m_maxCharges) && in.ReadFloat(m_rechargeTime) &&
                    in.ReadFloat(m_rechargeTimer);
    if (!ok)
        return false;
    m_prerequisites.LoadState(in);
    // Has to follow the reading, because the lookup compares the level that was just loaded.
    RestoreInternalName();
    return true;
}

void BaseSpecialAction::RestoreInternalName()
{
    if (const SpecialsManager* specials = Root::Find<SpecialsManager>())
    {
        for (const auto& definition : specials->GetDefinitions())
        {
            // Type and level together pick the definition: an action of level 2 does not take the
            // name of level 1 of the same type. The first match ends the search.
            if (definition->GetType() == GetType() && definition->GetLevel() == m_level)
            {
                m_internalName = definition->GetInternalName();
                return;
            }
        }
    }
    // Reached without a SpecialsManager as well as without a match. The old name is cleared so
    // that it cannot pass for that of the loaded action, and the load still succeeds.
    m_internalName = String();
    LogWarn(
        "BaseSpecialAction::LoadState: no definition of type %d, level %d in the catalogue - the internal "
        "name stays empty\n",
        static_cast<int>(GetType()), m_level);
}

void BaseSpecialAction::Recharge()
{
    // Fills the charges and ends a running recharge, so the action is ready at once if it has an
    // owner and its maximum is above zero.
    m_charges = m_maxCharges;
    m_rechargeTimer = 0.0f;
}

bool BaseSpecialAction::CanBeAddedTo(const PilotSpecialActions& /*actions*/) const
{
    return true;
}

bool BaseSpecialAction::IsReady() const
{
    // The test of the owner also protects both Activate methods, which use GetOwner() without a
    // check of their own.
    return m_charges > 0 && m_rechargeTimer <= 0.0f && m_owner != nullptr;
}

void BaseSpecialAction::Update(float dt)
{
    if (m_rechargeTimer > 0.0f)
    {
        m_rechargeTimer -= dt;
        // A step longer than the rest would leave a negative time: 0.3 less 0.5 becomes 0, not
        // -0.2. Running out gives back no charge; it only lifts the wait.
        if (m_rechargeTimer < 0.0f)
            m_rechargeTimer = 0.0f;
    }
}

void BaseSpecialAction::SpendCharge()
{
    // The count never drops below zero here, but the timer starts in either case. With 3 charges
    // and a recharge time of 20, one use leaves 2 charges and a wait of 20. After the last charge
    // the action stays unready even when the time is up, until the charges are refilled.
    if (m_charges > 0)
        --m_charges;
    m_rechargeTimer = GetRechargeTime();
}

bool BaseSpecialAction::InitParams(const XML::XMLElement* element)
{
    static constexpr const char* kSource = "BaseSpecialAction::InitParams(XML::XMLElement* xmlElement)";
    bool ok = false;
    // Each value is taken only once read, so a reading that stops keeps the rest as they were.
    auto text = [&](const char* name, String& target)
    {
        const String value = ReadStringParam(element, name, ok, kSource);
        if (ok)
            target = value;
        return ok;
    };
    auto number = [&](const char* name, int32_t& target)
    {
        const int32_t value = ReadIntParam(element, name, ok, kSource);
        if (ok)
            target = value;
        return ok;
    };
    // The chain stops at the first value that cannot be read, with those before it already taken.
    // Texts may be empty, but an empty number is an error.
    if (!text("internal_name", m_internalName) || !text("name", m_name) || !number("level", m_level) ||
        !number("charges", m_maxCharges))
        return false;
    // Has to follow the reading of "charges", so that the action starts full.
    m_charges = m_maxCharges;
    if (!text("description", m_description) || !text("icon", m_icon) || !text("auraFX", m_auraFX))
        return false;
    const float rechargeTime = ReadFloatParam(element, "rechargeTime", ok, kSource);
    if (!ok)
        return false;
    m_rechargeTime = rechargeTime;
    if (!number("upgrade_cost", m_upgradeCost))
        return false;
    m_rechargeTimer = 0.0f;
    // This block is optional: an action without it loads, while one that is there but cannot be
    // read fails the whole call. The element is not null at this point, since the first reading
    // above would have failed on null.
    if (const XML::XMLElement* prerequisites = element->FindChildElement("prerequisites", true))
    {
        if (!m_prerequisites.InitPrerequisites(prerequisites))
        {
            LogError(
                "BaseSpecialAction::InitParams(XML::XMLElement* xmlElement) : failed to load prerquisites "
                "for %s\n",
                m_name.c_str());
            return false;
        }
    }
    return true;
}

bool BaseSpecialAction::ReadParamText(const XML::XMLElement* element, const char* name, const char* source,
                                      bool emptyIsError, String& text)
{
    // Cleared first, so that a failing call leaves an empty text and not the caller's old one.
    text = String();
    if (element == nullptr || name == nullptr || name[0] == '\0')
    {
        // A bad argument is logged only if a source is given, while a missing or wrongly empty
        // parameter is logged either way.
        if (source != nullptr)
        {
            const char* problem = element == nullptr ? "given XMLElement* is NULL"
                                  : name == nullptr  ? "given paramName* is NULL"
                                                     : "given paramName is empty (string lenght is zero)";
            LogError("%s failed to load special action params; %s\n", source, problem);
        }
        return false;
    }
    const XML::XMLElement* child = element->FindChildElement(name, false);
    if (child == nullptr)
    {
        LogError("%s failed to load special action params; missing \"%s\" param\n", SourceText(source), name);
        return false;
    }
    // Only the first child node counts, and it has to be a text. An element without children, such
    // as <icon/>, goes on to the test for empty values.
    const XML::XMLNode* first = child->GetChildCount() > 0 ? child->GetChild(0) : nullptr;
    if (first != nullptr && first->GetType() == XML::XMLNode::kTextNode)
    {
        text = first->GetValue();
        return true;
    }
    // The same empty element is thus a success with an empty text for a string, and a failure for
    // an integer or a float.
    if (!emptyIsError)
        return true;
    LogError("%s failed to load special action params; param \"%s\" is empty\n", SourceText(source), name);
    return false;
}

String BaseSpecialAction::ReadStringParam(const XML::XMLElement* element, const char* name, bool& ok,
                                          const char* source)
{
    String text;
    ok = ReadParamText(element, name, source, false, text);
    return text;
}

int32_t BaseSpecialAction::ReadIntParam(const XML::XMLElement* element, const char* name, bool& ok,
                                        const char* source)
{
    String text;
    ok = ReadParamText(element, name, source, true, text);
    // Zero is also what a failed reading returns, so callers have to look at ok to tell it from a
    // real 0.
    return ok ? text.ToInt() : 0;
}

float BaseSpecialAction::ReadFloatParam(const XML::XMLElement* element, const char* name, bool& ok,
                                        const char* source)
{
    String text;
    ok = ReadParamText(element, name, source, true, text);
    return ok ? text.ToFloat() : 0.0f;
}

const ClassID& SimpleSpecialAction::GetStaticClassID()
{
    return CLSID_SimpleSpecialAction;
}

bool SimpleSpecialAction::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SimpleSpecialAction || BaseSpecialAction::IsKindOf(id);
}

bool SimpleSpecialAction::Activate()
{
    if (!IsReady())
        return false;
    // IsReady has ensured an owner, but he may have no ship. The charge is spent first, so without
    // a ship the action still counts as used and only the aura is left out.
    SpendCharge();
    ShipCarcass* ship = GetOwner()->GetShip();
    if (ship == nullptr)
        return true;
    // The aura is applied even without a name: the effect ".afx" is then asked for.
    ship->ApplyAuraFX((GetAuraFX() + ".afx").c_str(), GetRechargeTime());
    return true;
}

const ClassID& ComplexSpecialAction::GetStaticClassID()
{
    return CLSID_ComplexSpecialAction;
}

bool ComplexSpecialAction::IsKindOf(const ClassID& id) const
{
    return id == CLSID_ComplexSpecialAction || BaseSpecialAction::IsKindOf(id);
}

bool ComplexSpecialAction::SaveState(StreamOut& out)
{
    // The duration follows the base fields and is written only if they were; LoadState reads it in
    // the same place.
    return BaseSpecialAction::SaveState(out) && out.WriteFloat(m_auraFXDuration);
}

bool ComplexSpecialAction::LoadState(StreamIn& in)
{
    return BaseSpecialAction::LoadState(in) && in.ReadFloat(m_auraFXDuration);
}

bool ComplexSpecialAction::InitParams(const XML::XMLElement* element)
{
    if (!BaseSpecialAction::InitParams(element))
        return false;
    bool ok = false;
    const float duration =
        ReadFloatParam(element, "auraFXDuration", ok, "ComplexSpecailAction::InitParams(XML::XMLElement*)");
    // A failed reading keeps the old duration and makes the call return false, although the base
    // values have been replaced by then.
    if (ok)
        m_auraFXDuration = duration;
    return ok;
}

bool ComplexSpecialAction::Activate(ShipCarcass* target)
{
    // A missing target is refused before a charge is spent. The target is only tested here; the
    // aura below goes to the owner's ship.
    if (target == nullptr || !IsReady())
        return false;
    SpendCharge();
    ShipCarcass* ship = GetOwner()->GetShip();
    // Unlike the simple action, an empty aura name means no effect at all, and the aura lasts for
    // its own duration instead of the recharge time.
    if (ship != nullptr && !GetAuraFX().IsEmpty())
        ship->ApplyAuraFX((GetAuraFX() + ".afx").c_str(), m_auraFXDuration);
    return true;
}

const ClassID& BaseSpecialImplementation::GetStaticClassID()
{
    return CLSID_BaseSpecialImplementation;
}

bool BaseSpecialImplementation::IsKindOf(const ClassID& id) const
{
    // Falls back on SerializableObject and not on BaseSpecialAction, so this class does not answer
    // to 144.
    return id == CLSID_BaseSpecialImplementation || SerializableObject::IsKindOf(id);
}

bool BaseSpecialImplementation::SaveState(StreamOut& out)
{
    // The time left is stored beside the full duration, so a loaded object keeps how far it had
    // got. LoadState reads both in this order.
    return WriteSeparator(out) && out.WriteFloat(m_duration) && out.WriteFloat(m_timeLeft);
}

bool BaseSpecialImplementation::LoadState(StreamIn& in)
{
    return ReadSeparator(in) && in.ReadFloat(m_duration) && in.ReadFloat(m_timeLeft);
}
