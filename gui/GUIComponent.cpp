/*
 * Keeps the component tree: it builds components from INI sections, links them to parents and
 * passes messages down. CreateComponent clones a prototype held by the application, attaches the
 * clone, and Init then reads its section and creates the children named there, which do the same
 * in turn. A parent owns its children and deletes them with itself. SetParent and LeaveParent keep
 * the child list, the subtree counts of the ancestors and the inherited owner in step, so links
 * should be changed through them.
 */
#include "gui/GUIComponent.h"

#include "core/INIFile.h"
#include "core/INIFileCache.h"
#include "core/Log.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIMessage.h"

namespace
{
// Sections may name their own or an ancestor's section as a child; nesting stops here.
constexpr int32_t kMaxComponentDepth = 64;
// Sections that name the next one several times multiply: one description stops growing here.
constexpr int32_t kMaxDescribedComponents = 4096;
// Negative like the other errors, since callers of Init take a result below zero as failure.
constexpr int32_t kGUIErrorTooDeep = -31;
constexpr int32_t kGUIErrorTooMany = -32;

// The number of ancestors of the component.
int32_t ComponentDepth(const GUIComponent& component)
{
    int32_t depth = 0;
    for (const GUIComponent* parent = component.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// The children one description has made: counted from the outermost Init, so that a window
// already holding many components (a long list built entry by entry) still takes new ones.
class DescribedChildren
{
public:
    // Init is recursive and makes one of these per level. Only the outermost finds s_depth at 0
    // and restarts the count, so nested levels share one total. The counters are plain statics, so
    // descriptions must not be built on two threads at once.
    DescribedChildren()
    {
        if (s_depth++ == 0)
            s_made = 0;
    }
    // Runs on each way out of Init, errors included, so the depth returns to 0 and the next
    // description starts afresh.
    ~DescribedChildren() { --s_depth; }
    // A copy would lower s_depth without having raised it.
    DescribedChildren(const DescribedChildren&) = delete;
    DescribedChildren& operator=(const DescribedChildren&) = delete;
    // Counts one more child; false once the description has made its most.
    static bool Add() { return ++s_made <= kMaxDescribedComponents; }

private:
    static inline int32_t s_depth = 0;
    static inline int32_t s_made = 0;
};

// Gives an empty string in place of null, so the result can go straight to a %s.
const char* IniFileName(const INIFile* ini)
{
    return ini != nullptr && !ini->GetFileName().IsEmpty() ? ini->GetFileName().c_str() : "";
}

void LogInitFailed(const String& name, const char* section, const char* fileName, int32_t noInitChild)
{
    LogError("GUIComponent::CreateComponent(component_name='%s' section='%s' ini_file_name='%s' "
             "no_InitChild=%d) - obj->Init(...) FAILED!\n",
             name.c_str(), section, fileName, noInitChild);
}
} // namespace

GUIComponent::GUIComponent(const String& name) : m_name(name), m_className("GUIComponent") {}

// The children go first, each taking its share off the ancestors' subtree counts, so Detach then
// has only this component left to remove.
GUIComponent::~GUIComponent()
{
    GUIComponent::DeleteChildren();
    Detach();
}

// Each constructor in a chain calls this after its base has, so the most derived class has the
// last word.
void GUIComponent::SetClass(int32_t classId, const char* className)
{
    m_classId = classId;
    m_className = className;
}

// Compares the exact class id; a derived class does not count as the same, unlike in IsKindOf.
bool GUIComponent::IsSameClass(const GUIComponent* other) const
{
    return other != nullptr && other->m_classId == m_classId;
}

// "Child" gives the highest number to look for, and "Object1", "Object2" and so on name the
// sections of the children. After an error the children made so far stay attached, and go when
// this component is deleted.
int32_t GUIComponent::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    if (noInitChild != 0 || ini == nullptr || section == nullptr || section[0] == '\0')
        return 0;
    const int32_t childCount = ini->GetInt(section, "Child", 0);
    // A count larger than the section's keys cannot name more children than there are keys.
    int32_t keyCount = 0;
    ini->VisitKeys(section,
                   [&keyCount](const String&, const String&)
                   {
                       ++keyCount;
                       return true;
                   });
    // A "Child" of 1000000 in a section of 12 keys gives 12 rounds. A negative count gives none.
    const int32_t count = childCount < keyCount ? childCount : keyCount;
    const DescribedChildren described;
    for (int32_t i = 1; i <= count; ++i)
    {
        String key;
        key.Format("Object%d", i);
        // A missing entry, or a section without a class, is passed over without ending the loop or
        // counting towards the limit.
        const String childSection = ini->GetString(section, key.c_str(), String());
        if (childSection.IsEmpty())
            continue;
        const String className = ini->GetString(childSection.c_str(), "Class", String());
        if (className.IsEmpty())
            continue;
        // The child would sit one level below this component. At depth 63 a child is still made,
        // at depth 64 it is refused.
        const bool tooDeep = ComponentDepth(*this) + 1 > kMaxComponentDepth;
        if (tooDeep || !DescribedChildren::Add())
        {
            LogInitFailed(childSection, childSection.c_str(), IniFileName(ini), 0);
            return tooDeep ? kGUIErrorTooDeep : kGUIErrorTooMany;
        }
        GUIComponent* child = CreateComponent(childSection, className.c_str());
        if (child == nullptr)
            return kGUIErrorClassNotFound;
        // The child is already attached, so its own Init can measure its depth from the root.
        const int32_t result = child->Init(ini, childSection.c_str(), 0);
        if (result < 0)
            return result;
    }
    return 0;
}

// A derived class must override this, or its prototype would produce a plain GUIComponent.
GUIComponent* GUIComponent::Clone(const String& name) const
{
    auto* component = new GUIComponent(name);
    component->Init(nullptr, nullptr, 0);
    return component;
}

// Swaps neighbours step by step so that the other siblings keep their order: moving B to the front
// of A, B, C, D gives A, C, D, B and returns 3. The front is the end of the list. Returns the new
// index, or -1 without a parent.
int32_t GUIComponent::MoveAmongSiblings(bool toFront)
{
    if (m_parent == nullptr)
        return -1;
    IndexedList<GUIComponent>& siblings = m_parent->m_children;
    int32_t index = siblings.IndexOf(this);
    if (index < 0)
        return -1;
    if (toFront)
    {
        for (; index + 1 < siblings.GetCount(); ++index)
            siblings.Swap(index, index + 1);
    }
    else
    {
        for (; index > 0; --index)
            siblings.Swap(index, index - 1);
    }
    return index;
}

int32_t GUIComponent::BringToFront()
{
    return MoveAmongSiblings(true);
}

int32_t GUIComponent::SendToBack()
{
    return MoveAmongSiblings(false);
}

void GUIComponent::NotifyMessage(const GUIMessage* message)
{
    if (m_messageCallback != nullptr)
        m_messageCallback(m_owner, this, message);
}

// The component's own callback sees the message before its children do; the result is theirs.
int32_t GUIComponent::HandleMessage(const GUIMessage* message)
{
    NotifyMessage(message);
    return DispatchToChildren(message);
}

bool GUIComponent::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIComponent;
}

// Hands the owner to the whole subtree, replacing whatever the descendants had.
void GUIComponent::SetOwner(void* owner)
{
    m_owner = owner;
    for (auto it = m_children.Begin(); it != m_children.End(); ++it)
        (*it)->SetOwner(owner);
}

void GUIComponent::SetOwnerData(void* data)
{
    m_ownerData = data;
    for (auto it = m_children.Begin(); it != m_children.End(); ++it)
        (*it)->SetOwnerData(data);
}

int32_t GUIComponent::DeleteChildren()
{
    // Detach takes the child out of the list, so index 0 is a new child each round and the loop
    // ends when the list is empty.
    while (m_children.GetCount() > 0)
    {
        GUIComponent* child = m_children.GetItem(0);
        child->Detach();
        delete child;
    }
    return 0;
}

void GUIComponent::LeaveParent()
{
    if (m_parent == nullptr)
        return;
    m_parent->m_children.Remove(this);
    // Each ancestor loses the whole subtree, not just one component. The walk needs m_parent, so
    // that is cleared last.
    for (GUIComponent* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent)
        ancestor->m_subtreeCount -= m_subtreeCount;
    m_parent = nullptr;
}

void GUIComponent::Detach()
{
    LeaveParent();
    SetOwner(nullptr);
    SetOwnerData(nullptr);
}

// The new parent must not be this component or one of its descendants: the walk up the ancestors
// below would then go round in a circle and not end.
void GUIComponent::SetParent(GUIComponent* parent)
{
    if (parent == m_parent)
        return;
    LeaveParent();
    m_parent = parent;
    if (parent != nullptr)
    {
        parent->m_children.AppendUnique(this);
        for (GUIComponent* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_parent)
            ancestor->m_subtreeCount += m_subtreeCount;
        // Comes after linking, so that the whole subtree takes over the new parent's owner and
        // data.
        SetOwner(parent->m_owner);
        SetOwnerData(parent->m_ownerData);
    }
    else
    {
        SetOwner(nullptr);
        SetOwnerData(nullptr);
    }
}

bool GUIComponent::DeleteComponent(GUIComponent* component)
{
    if (component == nullptr)
        return false;
    component->Detach();
    delete component;
    return true;
}

// Finds the prototype by class name and returns null, with a log line, if there is none. The new
// component has defaults only, as no section is read here. It belongs to this component, so the
// caller must not delete it without detaching it.
GUIComponent* GUIComponent::CreateComponent(const String& name, const char* className)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    const GUIComponent* prototype = gui != nullptr ? gui->FindPrototype(className) : nullptr;
    if (prototype == nullptr)
    {
        LogError("GUIComponent::CreateComponent(component_name='%s' component_class='%s') - component class "
                 "not found!\n",
                 name.c_str(), className != nullptr ? className : "");
        return nullptr;
    }
    GUIComponent* component = prototype->Clone(name);
    component->SetParent(this);
    return component;
}

// The same by class id.
GUIComponent* GUIComponent::CreateComponent(const String& name, int32_t classId)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    const GUIComponent* prototype = gui != nullptr ? gui->FindPrototype(classId) : nullptr;
    if (prototype == nullptr)
    {
        LogError("GUIComponent::CreateComponent(component_name='%s' component_CLSID='%d') - component class "
                 "not found!\n",
                 name.c_str(), classId);
        return nullptr;
    }
    GUIComponent* component = prototype->Clone(name);
    component->SetParent(this);
    return component;
}

// The component gets the name passed in, while children made by Init are named after their
// sections.
GUIComponent* GUIComponent::CreateComponent(const String& name, const INIFile* ini, const char* section,
                                            int32_t noInitChild)
{
    const char* sectionName = section != nullptr ? section : "";
    const String className = ini != nullptr ? ini->GetString(sectionName, "Class", String()) : String();
    if (className.IsEmpty())
    {
        LogError("GUIComponent::CreateComponent(component_name='%s' section='%s' ini_file_name='%s' "
                 "no_InitChild=%d) - field 'class_name' not found!\n",
                 name.c_str(), sectionName, IniFileName(ini), noInitChild);
        return nullptr;
    }
    GUIComponent* component = CreateComponent(name, className.c_str());
    if (component == nullptr)
        return nullptr;
    if (component->Init(ini, sectionName, 0) < 0)
    {
        // Deleting it also removes the children its Init had made before the failure, so no
        // half-built tree stays attached.
        DeleteComponent(component);
        LogInitFailed(name, sectionName, IniFileName(ini), noInitChild);
        return nullptr;
    }
    return component;
}

GUIComponent* GUIComponent::CreateComponent(const String& name, const char* fileName, const char* section,
                                            int32_t noInitChild)
{
    GUIApplication* gui = Root::Find<GUIApplication>();
    INIFile* ini = gui != nullptr ? gui->GetScreenCache().GetFile(fileName) : nullptr;
    if (ini == nullptr)
    {
        LogError("GUIComponent::CreateComponent(component_name='%s' section='%s' ini_file_name='%s' "
                 "no_InitChild=%d) - file not found!\n",
                 name.c_str(), section != nullptr ? section : "", fileName != nullptr ? fileName : "",
                 noInitChild);
        return nullptr;
    }
    GUIComponent* component = CreateComponent(name, ini, section, noInitChild);
    // Closed only now, because building the component and its children reads from the file
    // throughout.
    ini->Close();
    return component;
}

// Searches depth first and may return this component itself. In a recursive search, a match deep
// inside the first child comes before a second direct child of the same name.
GUIComponent* GUIComponent::FindChild(const char* name, bool recursive)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    if (m_name == name)
        return this;
    for (auto it = m_children.Begin(); it != m_children.End(); ++it)
    {
        GUIComponent* child = *it;
        if (child->m_name == name)
            return child;
        if (recursive)
        {
            if (GUIComponent* found = child->FindChild(name, true))
                return found;
        }
    }
    return nullptr;
}

// The search starts with this component, so it may be its own result.
GUIComponent* GUIComponent::FindAncestor(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    for (GUIComponent* component = this; component != nullptr; component = component->m_parent)
    {
        if (component->m_name == name)
            return component;
    }
    return nullptr;
}

GUIComponent* GUIComponent::GetParentWindow()
{
    for (GUIComponent* component = this; component != nullptr; component = component->m_parent)
    {
        // Tests the exact class id, so a class derived from the window with an id of its own is
        // passed over.
        if (component->m_classId == kClassGUIWindow)
            return component;
    }
    return nullptr;
}

// Each child gets the message, whatever the earlier ones returned, and the last result other than
// -1 wins: 0, -1, 2 gives 2, but 2, 0 gives 0. A result of -1 means that no child answered. With
// children present, the message must not be null.
int32_t GUIComponent::DispatchToChildren(const GUIMessage* message)
{
    const int32_t count = m_children.GetCount();
    if (count == 0)
        return -1;
    int32_t result = -1;
    // A child may delete a later sibling's subtree only through the application's closed flag, so
    // indexes stay valid; a child's handler may still reorder siblings, which only changes the order.
    for (int32_t n = 0; n < count && n < m_children.GetCount(); ++n)
    {
        // Topmost first means from the end of the list: of three children, indexes 2, 1, 0. The
        // count is read again each round, so the index stays in range if the list has shrunk.
        const int32_t i = message->topmostFirst == 1 ? m_children.GetCount() - 1 - n : n;
        const int32_t childResult = m_children.GetItem(i)->HandleMessage(message);
        if (childResult != -1)
            result = childResult;
    }
    return result;
}
