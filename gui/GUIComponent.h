#pragma once
// The base of every GUI element: a named node of a tree with a class name and a
// class id, an owner handed to every callback, and a message handler that passes
// messages down the tree. Components are cloned from the prototypes the GUI
// application registers and read from sections of ".scr" screen descriptions.

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class GUIComponent;
class INIFile;
struct GUIMessage;

// Class ids of the registered classes.
inline constexpr int32_t kClassGUIComponent = 2;
inline constexpr int32_t kClassGUIVisual = 3;
inline constexpr int32_t kClassGUIWindow = 5;
inline constexpr int32_t kClassGUIPanel = 6;
inline constexpr int32_t kClassGUIButton = 7;
inline constexpr int32_t kClassGUIMenu = 8;
inline constexpr int32_t kClassGUIPopupMenu = 9;
inline constexpr int32_t kClassGUIPopupMenuItem = 10;
inline constexpr int32_t kClassGUIEdit = 11;
inline constexpr int32_t kClassGUIText = 12;
inline constexpr int32_t kClassGUIProgressBar = 13;
inline constexpr int32_t kClassGUIAnimatedMenu = 14;
inline constexpr int32_t kClassGUIScrollBar = 15;
inline constexpr int32_t kClassGUIScrollPanel = 16;
inline constexpr int32_t kClassGUIConsole = 17;
inline constexpr int32_t kClassGUISpinEdit = 18;
inline constexpr int32_t kClassGUICheckBox = 20;
inline constexpr int32_t kClassGUIRadioButton = 21;
inline constexpr int32_t kClassGUIAdvText = 22;
inline constexpr int32_t kClassGUIStepProgressBar = 24;
inline constexpr int32_t kClassGUIScreenLog = 25;
inline constexpr int32_t kClassGUIVariableScrollPanel = 26;

// The result of Init when a child names a class that is not registered.
inline constexpr int32_t kGUIErrorClassNotFound = -30;

// Called by the message handler for every message (owner, component, message).
using GUIMessageCallback = void (*)(void* owner, GUIComponent* component, const GUIMessage* message);

class GUIComponent
{
public:
    // A named component without parent, children or owner.
    explicit GUIComponent(const String& name);
    // Deletes the children, then leaves the parent.
    virtual ~GUIComponent();
    GUIComponent(const GUIComponent&) = delete;
    GUIComponent& operator=(const GUIComponent&) = delete;

    // True for a non-null component of the same class id (every visual class: always true).
    virtual bool IsSameClass(const GUIComponent* other) const;
    // Reads the component from a section of a parsed ".scr" file: here, creates the children
    // unless noInitChild is set. 0 or more on success, a negative code on failure.
    virtual int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild);
    // A new component of this class with that name, read without a file.
    virtual GUIComponent* Clone(const String& name) const;
    // Moves the component to the end (front) or start (back) of its parent's children; its new
    // index, -1 without a parent or when the parent does not hold it.
    virtual int32_t BringToFront();
    virtual int32_t SendToBack();
    // The message callback, then the children; the children's result.
    virtual int32_t HandleMessage(const GUIMessage* message);
    // True when the component is of that class or derives from it.
    virtual bool IsKindOf(int32_t classId) const;
    // Sets the owner (the owner data) of the component and of its whole subtree.
    virtual void SetOwner(void* owner);
    virtual void SetOwnerData(void* data);
    // Detaches and deletes every child, first to last; 0.
    virtual int32_t DeleteChildren();

    // A new child of a registered class (by exact class name or by class id) with that name,
    // taking this component's owner; null (logged) when no prototype has that class.
    GUIComponent* CreateComponent(const String& name, const char* className);
    GUIComponent* CreateComponent(const String& name, int32_t classId);
    // A new child read from a section whose "Class" names its class; null (logged) for a missing
    // class or a failed Init (the half-built child is deleted).
    GUIComponent* CreateComponent(const String& name, const INIFile* ini, const char* section,
                                  int32_t noInitChild);
    // The same with the file taken from the GUI's screen cache; the parse is dropped afterwards.
    GUIComponent* CreateComponent(const String& name, const char* fileName, const char* section,
                                  int32_t noInitChild);
    // Leaves the current parent and joins the new one (appended, taking its owner); null detaches.
    void SetParent(GUIComponent* parent);
    // Detaches and deletes the component; false for null.
    static bool DeleteComponent(GUIComponent* component);

    // The component itself or the first descendant of that name (depth-first with recursive,
    // otherwise the children only); null for a null or empty name or when none has it.
    GUIComponent* FindChild(const char* name, bool recursive);
    // The component itself or its nearest ancestor of that name; null when none.
    GUIComponent* FindAncestor(const char* name);
    // The component itself or its nearest ancestor that is a window; null when none.
    GUIComponent* GetParentWindow();
    // Hands the message to every child (last to first when the message asks for the top-most
    // first); the last result other than -1, or -1.
    int32_t DispatchToChildren(const GUIMessage* message);

    const String& GetName() const { return m_name; }
    void SetName(const String& name) { m_name = name; }
    const String& GetClassName() const { return m_className; }
    void SetClassName(const String& name) { m_className = name; }
    int32_t GetClassId() const { return m_classId; }
    GUIComponent* GetParent() const { return m_parent; }
    const IndexedList<GUIComponent>& GetChildren() const { return m_children; }
    int32_t GetChildCount() const { return m_children.GetCount(); }
    GUIComponent* GetChild(int32_t i) const { return m_children.GetItem(i); }
    // The components of the subtree, this one included; kept as children come and go, so the
    // tree's size is known without walking it.
    int32_t GetSubtreeCount() const { return m_subtreeCount; }
    void* GetOwner() const { return m_owner; }
    void* GetOwnerData() const { return m_ownerData; }
    GUIMessageCallback GetMessageCallback() const { return m_messageCallback; }
    void SetMessageCallback(GUIMessageCallback callback) { m_messageCallback = callback; }

protected:
    // The class id and class name of a derived class's constructor.
    void SetClass(int32_t classId, const char* className);
    // Calls the message callback when set.
    void NotifyMessage(const GUIMessage* message);

private:
    // Removes the component from its parent's children and its subtree from its ancestors' counts.
    void LeaveParent();
    // Leaves the parent and clears owner and owner data.
    void Detach();
    // Moves the component to the end or start of its parent's children by neighbour swaps.
    int32_t MoveAmongSiblings(bool toFront);

    String m_name;
    String m_className;
    int32_t m_classId = kClassGUIComponent;
    GUIMessageCallback m_messageCallback = nullptr;
    GUIComponent* m_parent = nullptr;
    IndexedList<GUIComponent> m_children;
    int32_t m_subtreeCount = 1;
    void* m_owner = nullptr;
    void* m_ownerData = nullptr;
};
