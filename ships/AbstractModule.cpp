/*
 * Binds the values shared by hulls and fitted parts to the names of their XML children and adds
 * what a plain variable cannot do. The constructor registers the variables, OnLoaded then turns
 * the technology word into its number, and Init copies the maximum hit points into the current
 * ones, so the maximum has to be known by then. Reference point types are looked up by class and
 * not stored.
 */
#include "ships/AbstractModule.h"

#include "core/ClassRegistry.h"
#include "core/StoredVariables.h"
#include "core/XMLElement.h"
#include "interface/ObjectKindTables.h"

namespace
{
const ClassRegistrar kAbstractModuleRegistrar(1, "AbstractModule", 0);
const ClassID CLSID_AbstractModule(1);

constexpr WordValue kTechnologyWords[] = {
    {"", TECHNOLOGY_HUMAN},
    {"TECHNOLOGY_HUMAN", TECHNOLOGY_HUMAN},
    {"TECHNOLOGY_ALIEN", TECHNOLOGY_ALIEN},
    {"TECHNOLOGY_BERSERK", TECHNOLOGY_BERSERK},
    {"TECHNOLOGY_PRECURSER", TECHNOLOGY_PRECURSER},
};

// The kinds that hang on their own reference points, tested in this order: SmallGun, BigGun,
// RocketModule, TurretModule, SystemModule.
struct RefPointKind
{
    int32_t kindId;
    const char* type;
};
constexpr RefPointKind kRefPointKinds[] = {
    {17, "SMALLGUN"}, {16, "BIGGUN"}, {21, "ROCKETS"}, {20, "TURRET"}, {25, "SYSTEM"},
};
} // namespace

std::span<const WordValue> GetTechnologyWords()
{
    return kTechnologyWords;
}

void ReadWordChild(const XML::XMLElement& element, const char* childName, std::span<const WordValue> table,
                   int32_t& value)
{
    // A missing child leaves the empty text, which the tables list.
    StoredString word{String()};
    word.SetVariableName(childName);
    word.LoadFromXML(&element);
    String text = word.Get();
    text.ToUpper();
    for (const WordValue& row : table)
    {
        // The text is in upper case by now, so a row with a small letter in its name would never
        // match. With kTechnologyWords, "technology_alien" becomes "TECHNOLOGY_ALIEN" and stores
        // 1.
        if (text == row.name)
        {
            value = row.value;
            return;
        }
    }
}

AbstractModule::AbstractModule(const char* name) : m_shortName(String(name))
{
    // The tag of the object's database element; each class names its own.
    SetVariableName("AbstractModule");
    AddVariable(m_shortName, "short_name");
    AddVariable(m_hint, "hint");
    AddVariable(m_shortDesc, "short_desc");
    AddVariable(m_longDesc, "long_desc");
    AddVariable(m_meshName, "mesh_name");
    AddVariable(m_flatImage, "flat_image");
    AddVariable(m_maxHitPoints, "hit_points");
    AddVariable(m_mass, "mass");
    AddVariable(m_tradeDisabled, "disable_trade");
    AddVariable(m_cost, "cost");
    // Saved, never read from a description.
    AddVariable(m_hitPoints, "");
    // OnLoaded fills this one, since the element holds a word and the variable a number.
    AddVariable(m_technology, "");
    SetName(name);
}

const ClassID& AbstractModule::GetStaticClassID()
{
    return CLSID_AbstractModule;
}

bool AbstractModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_AbstractModule || GameObject::IsKindOf(id);
}

bool AbstractModule::Init()
{
    if (!AssignUID())
        return false;
    m_hitPoints.Set(m_maxHitPoints.Get());
    return true;
}

bool AbstractModule::OnLoaded(const XML::XMLElement& element)
{
    // Starting from the present value keeps it when ReadWordChild finds no matching row.
    int32_t technology = m_technology.Get();
    ReadWordChild(element, "technology", kTechnologyWords, technology);
    m_technology.Set(technology);
    return true;
}

const Color& AbstractModule::GetKindColor() const
{
    return GetObjectKindColor(GetClassID().GetID());
}

HashString AbstractModule::GetRefPointType(const AbstractModule* module)
{
    if (module != nullptr)
    {
        for (const RefPointKind& kind : kRefPointKinds)
        {
            // IsKindOf also answers for base classes, so a class derived from a listed kind takes
            // that row's type, and the first match decides.
            if (module->IsKindOf(ClassID(kind.kindId)))
                return HashString(kind.type);
        }
    }
    return HashString("UNKNOWN");
}
