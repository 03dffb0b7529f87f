/*
 * Tests conditions on the levels of a pilot's actions and reads them from XML or from a saved
 * stream. The registrations tie each class to a number, a name and, for the concrete ones, a
 * creator, which lets the container make a prerequisite from an XML tag or a stored class id and
 * then check it with IsKindOf. The concrete classes share the base's reading, saving and level
 * lookup and differ in how Test uses them. A test looks the action up by type name in the set it
 * is given, so a prerequisite holds no link to a pilot. The container owns its prerequisites and
 * copies them through Clone.
 */
#include "pilots/Prerequisites.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLElement.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/PilotSpecialActions.h"

namespace
{
// The numbers in these rows must agree with the ClassID constants below. Saved entries begin with
// the class id, so renumbering a class breaks the reading of existing saves.
const ClassRegistrar kAbstractPrerequisiteRow(164, "AbstractPrerequisite", -1);
const ClassRegistrar kAtLeastRow(165, "AtLeast", 164);
const ClassRegistrar kAtMostRow(166, "AtMost", 164);
const ClassRegistrar kParentRow(167, "Parent", 164);
const ClassID CLSID_AbstractPrerequisite(164);
const ClassID CLSID_AtLeast(165);
const ClassID CLSID_AtMost(166);
const ClassID CLSID_Parent(167);
// These use the ClassID objects above during static initialization, which runs in order of
// definition within a source file, so they must stay below them. AbstractPrerequisite gets no
// creator because its pure virtual methods rule out an instance.
const ClassFactoryRegistrar kAtLeastCreator(CLSID_AtLeast, &CreateNew<AtLeast>);
const ClassFactoryRegistrar kAtMostCreator(CLSID_AtMost, &CreateNew<AtMost>);
const ClassFactoryRegistrar kParentCreator(CLSID_Parent, &CreateNew<Parent>);

// The text of the child of that name (without regard to case); "missing" when there is none,
// "empty" when its first node is no text.
enum class ParamText
{
    kFound,
    kMissing,
    kEmpty
};

// Writes to text only when the result is kFound; otherwise the caller's string keeps its value.
ParamText FindParamText(const XML::XMLElement& element, const char* name, String& text)
{
    const XML::XMLElement* child = element.FindChildElement(name, false);
    if (child == nullptr)
        return ParamText::kMissing;
    // Only the first node counts: a child with no nodes and a child that starts with a nested
    // element both give kEmpty.
    const XML::XMLNode* first = child->GetChildCount() > 0 ? child->GetChild(0) : nullptr;
    if (first == nullptr || first->GetType() != XML::XMLNode::kTextNode)
        return ParamText::kEmpty;
    text = first->GetValue();
    return ParamText::kFound;
}
} // namespace

const ClassID& AbstractPrerequisite::GetStaticClassID()
{
    return CLSID_AbstractPrerequisite;
}

bool AbstractPrerequisite::IsKindOf(const ClassID& id) const
{
    // Asks for its own id and then passes the question to the base. An AtLeast therefore answers
    // true for 165, for 164 and for whatever SerializableObject accepts.
    return id == CLSID_AbstractPrerequisite || SerializableObject::IsKindOf(id);
}

bool AbstractPrerequisite::SaveState(StreamOut& out)
{
    return WriteSeparator(out) && out.WriteString(m_actionTypeName) && out.WriteInt32(m_level);
}

bool AbstractPrerequisite::LoadState(StreamIn& in)
{
    // The order must stay that of SaveState, since the fields carry no names in the stream. The
    // first failed read ends the chain and leaves the fields after it as they were.
    return ReadSeparator(in) && in.ReadString(m_actionTypeName) && in.ReadInt32(m_level);
}

bool AbstractPrerequisite::ReadParams(const XML::XMLElement* element, const char* className)
{
    if (element == nullptr)
        return false;
    // The order matters: index 0 is stored as the type name and index 1 is turned into the level
    // after the loop.
    static constexpr const char* kParams[] = {"specialActionType", "specialActionLevel"};
    String texts[2];
    for (int i = 0; i < 2; ++i)
    {
        switch (FindParamText(*element, kParams[i], texts[i]))
        {
        case ParamText::kMissing:
            LogError("%s::InitParams(XML::XMLElement*) failed to load s.a.prerequisite of type %s; missing "
                     "\"%s\" param\n",
                     className, className, kParams[i]);
            return false;
        case ParamText::kEmpty:
            LogError("%s::InitParams(XML::XMLElement*) failed to load s.a.prerequisite of type %s; param "
                     "\"%s\" is empty\n",
                     className, className, kParams[i]);
            return false;
        case ParamText::kFound:
            break;
        }
        // The name is stored before the level is looked up, so when the level is missing the new
        // name stands beside the earlier m_level.
        if (i == 0)
            m_actionTypeName = texts[0];
    }
    m_level = texts[1].ToInt();
    return true;
}

bool AbstractPrerequisite::HoldsAtLevel(const PilotSpecialActions& actions) const
{
    const BaseSpecialAction* action = actions.FindByTypeName(m_actionTypeName);
    // An action that is not held fails whatever the level. With m_level 2, an action held at 3
    // passes and one held at 1 fails.
    return action != nullptr && action->GetLevel() >= m_level;
}

const ClassID& AtLeast::GetStaticClassID()
{
    return CLSID_AtLeast;
}

bool AtLeast::IsKindOf(const ClassID& id) const
{
    return id == CLSID_AtLeast || AbstractPrerequisite::IsKindOf(id);
}

bool AtLeast::Test(const PilotSpecialActions& actions) const
{
    return HoldsAtLevel(actions);
}

const ClassID& AtMost::GetStaticClassID()
{
    return CLSID_AtMost;
}

bool AtMost::IsKindOf(const ClassID& id) const
{
    return id == CLSID_AtMost || AbstractPrerequisite::IsKindOf(id);
}

bool AtMost::Test(const PilotSpecialActions& actions) const
{
    const BaseSpecialAction* action = actions.FindByTypeName(m_actionTypeName);
    // Absence meets the condition here, the reverse of HoldsAtLevel. With m_level 2, an action not
    // held or held at 2 passes and one held at 3 fails.
    return action == nullptr || action->GetLevel() <= m_level;
}

const ClassID& Parent::GetStaticClassID()
{
    return CLSID_Parent;
}

bool Parent::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Parent || AbstractPrerequisite::IsKindOf(id);
}

bool Parent::Test(const PilotSpecialActions& actions) const
{
    // The same test as AtLeast; the class of its own keeps a separate id and tag, so the two can
    // be told apart after loading.
    return HoldsAtLevel(actions);
}

// The list is default constructed empty before the assignment fills it. A copy written out by hand
// is needed because unique_ptr elements cannot be copied.
PrerequisitesContainer::PrerequisitesContainer(const PrerequisitesContainer& other)
{
    *this = other;
}

PrerequisitesContainer& PrerequisitesContainer::operator=(const PrerequisitesContainer& other)
{
    // Without this test a self-assignment would clear the very list it is about to copy.
    if (this == &other)
        return *this;
    m_prerequisites.clear();
    // Clone is virtual, so each copy keeps its concrete class although the list knows only the
    // base.
    for (const auto& prerequisite : other.m_prerequisites)
        m_prerequisites.push_back(prerequisite->Clone());
    return *this;
}

bool PrerequisitesContainer::SaveState(StreamOut& out)
{
    if (!out.WriteInt32(static_cast<int32_t>(m_prerequisites.size())))
        return false;
    for (const auto& prerequisite : m_prerequisites)
    {
        // The class id written ahead of each record is what lets LoadState choose the class to
        // make.
        if (!SaveWithClassID(*prerequisite, out))
            return false;
    }
    return true;
}

bool PrerequisitesContainer::LoadState(StreamIn& in)
{
    // Cleared before the count is read, so a refused count leaves the container empty.
    m_prerequisites.clear();
    int32_t count = 0;
    if (!in.ReadInt32(count))
        return false;
    // Every entry begins with its 4-byte class id.
    if (count < 0 || count > in.BytesLeft() / 4)
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<SerializableObject> object = CreateAndLoad(in);
        if (object == nullptr || !object->IsKindOf(AbstractPrerequisite::GetStaticClassID()))
        {
            // The bad entry is dropped and reading goes on, so the list can end up shorter than
            // count.
            ok = false;
            continue;
        }
        m_prerequisites.emplace_back(static_cast<AbstractPrerequisite*>(object.release()));
    }
    return ok;
}

bool PrerequisitesContainer::InitPrerequisites(const XML::XMLElement* element)
{
    if (element == nullptr)
    {
        LogError("PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerquisites - "
                 "given element is a null pointer\n");
        return false;
    }
    // Checked before the clear below, so a wrong element leaves the present list alone.
    if (!(element->GetName().GetString() == "prerequisites"))
    {
        LogError("PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerquisites - "
                 "given element is of type %s, but required \"prerequisites\"\n",
                 element->GetName().c_str());
        return false;
    }
    m_prerequisites.clear();
    for (const XML::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = element->NextChildElement(child))
    {
        // The tag serves as the class name: a child tagged AtMost makes an AtMost. The IsKindOf
        // test then refuses other classes the factory can make.
        std::unique_ptr<SerializableObject> object =
            ClassFactory::Instance().CreateInstance(ClassID(child->GetName().GetString()));
        if (object == nullptr || !object->IsKindOf(AbstractPrerequisite::GetStaticClassID()))
        {
            LogError(
                "PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerequisite - "
                "unexpected element encountered\n");
            // The prerequisites made from the children before this one stay in the list.
            return false;
        }
        auto* prerequisite = static_cast<AbstractPrerequisite*>(object.release());
        // The list takes ownership; the raw pointer stays good for the next line because growing
        // the vector moves the unique_ptrs, not the objects.
        m_prerequisites.emplace_back(prerequisite);
        // A failure here does not end the loop: ReadParams has logged the reason and the
        // prerequisite stays listed.
        prerequisite->InitParams(child);
    }
    return true;
}
