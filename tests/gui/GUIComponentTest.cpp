// The component tree and its factory: the prototype table, the three ways of
// creating a component, ".scr" children, lookups and message dispatch.
#include "gui/GUIComponent.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Offers a bare root component that is not part of a window, so that tests can grow and inspect
// trees without loading a screen.
class GUIComponentTest : public GUIScreenTest
{
protected:
    // The components go before the root and its layers.
    void TearDown() override
    {
        m_rootHolder.reset();
        GUIScreenTest::TearDown();
    }

    // A root component to create children on.
    std::unique_ptr<GUIComponent> m_rootHolder = std::make_unique<GUIComponent>(String("root"));
    // Bound to the component the holder owns, so it must be declared after the holder. It dangles
    // once TearDown has reset the holder.
    GUIComponent& m_root = *m_rootHolder;
};

TEST_F(GUIComponentTest, PrototypesFollowTheClassTableWithTheirIds)
{
    // The rows are in the order of registration, not of ids: GUIText with 12 stands before
    // GUIButton with 7. The ids also have gaps, so an id must not be used as an index into the
    // list.
    const struct
    {
        const char* className;
        int32_t classId;
    } table[] = {
        {"GUIComponent", 2},     {"GUIVisual", 3},
        {"GUIWindow", 5},        {"GUIPanel", 6},
        {"GUIText", 12},         {"GUIButton", 7},
        {"GUIMenu", 8},          {"GUIPopupMenuItem", 10},
        {"GUIPopupMenu", 9},     {"GUIEdit", 11},
        {"GUIProgressBar", 13},  {"GUIConsole", 17},
        {"GUIAnimatedMenu", 14}, {"GUIScrollBar", 15},
        {"GUIScrollPanel", 16},  {"GUISpinEdit", 18},
        {"GUICheckBox", 20},     {"GUIRadioButton", 21},
        {"GUIAdvText", 22},      {"GUIStepProgressBar", 24},
        {"GUIScreenLog", 25},    {"GUIVariableScrollPanel", 26},
    };
    const IndexedList<GUIComponent>& prototypes = m_gui->GetPrototypes();
    // This has to be fatal: the loop below indexes the table with the list's own count.
    ASSERT_EQ(prototypes.GetCount(), static_cast<int>(std::size(table)));
    for (int i = 0; i < prototypes.GetCount(); ++i)
    {
        const GUIComponent* prototype = prototypes.GetItem(i);
        EXPECT_EQ(std::string(prototype->GetClassName().c_str()), table[i].className);
        EXPECT_EQ(prototype->GetClassId(), table[i].classId) << table[i].className;
        EXPECT_TRUE(prototype->GetName().IsEmpty());
    }
    // A second registration keeps the first prototype of each class.
    RegisterGUIPrototypes(*m_gui);
    // The list must not grow when the same classes are registered again.
    EXPECT_EQ(prototypes.GetCount(), static_cast<int>(std::size(table)));
}

TEST_F(GUIComponentTest, ClassesAreFoundByExactNameOrById)
{
    // By id or by name, the new component gets the given name and becomes a child of the component
    // it was created on.
    GUIComponent* panel = m_root.CreateComponent(String("byId"), kClassGUIPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetClassName().c_str()), "GUIPanel");
    EXPECT_EQ(panel->GetParent(), &m_root);
    EXPECT_EQ(std::string(panel->GetName().c_str()), "byId");
    EXPECT_TRUE(panel->IsKindOf(kClassGUIVisual));
    EXPECT_FALSE(panel->IsKindOf(kClassGUIWindow));

    // Names are matched with their case, so "guitext" does not find GUIText.
    EXPECT_EQ(m_root.CreateComponent(String("lower"), "guitext"), nullptr);
    EXPECT_EQ(m_root.CreateComponent(String("none"), 99), nullptr);
    // Only the panel is there; the two failed calls left nothing behind.
    EXPECT_EQ(m_root.GetChildCount(), 1);
    // The two forms log different fields: component_class for a name, component_CLSID for an id.
    EXPECT_EQ(LinesWith("not found!"), "(ERROR) GUIComponent::CreateComponent(component_name='lower' "
                                       "component_class='guitext') - component class "
                                       "not found!\n"
                                       "(ERROR) GUIComponent::CreateComponent(component_name='none' "
                                       "component_CLSID='99') - component class not "
                                       "found!\n");
}

TEST_F(GUIComponentTest, ChildrenComeFromTheSectionsTheirParentNames)
{
    INIFile ini;
    // The Top section names three children, and only the second is usable: the first entry is
    // empty and the third section has no Class key.
    ASSERT_TRUE(ParseINI(ini, "[Top]\nClass=GUIPanel\nChild=3\nObject1=\nObject2=A\nObject3=NoClass\n"
                              "[A]\nClass=GUIText\nChild=1\nObject1=B\n"
                              "[B]\nClass=GUIVisual\n"
                              "[NoClass]\nLeft=3\n"));
    GUIComponent* top = m_root.CreateComponent(String("Top"), &ini, "Top", 1);
    ASSERT_NE(top, nullptr);
    // The empty entry and the section without a class are skipped; children create their own
    // children whatever the caller's switch said.
    ASSERT_EQ(top->GetChildCount(), 1);
    // Skipped entries leave no hole: A is the second entry in the section but the child at index
    // 0.
    EXPECT_EQ(std::string(top->GetChild(0)->GetName().c_str()), "A");
    ASSERT_EQ(top->GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(top->GetChild(0)->GetChild(0)->GetClassId(), kClassGUIVisual);
}

TEST_F(GUIComponentTest, BadSectionsFailWithTheirMessages)
{
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[NoClass]\nLeft=1\n"
                              "[Parent]\nClass=GUIPanel\nChild=1\nObject1=Odd\n"
                              "[Odd]\nClass=GUIButtonX\n"));
    // Asked for directly, a section without a class is an error; as a child entry it is merely
    // skipped.
    EXPECT_EQ(m_root.CreateComponent(String("x"), &ini, "NoClass", 0), nullptr);
    // An unknown class is not skipped, even in a child: the failure of Odd makes its parent's Init
    // fail, and the call returns null.
    EXPECT_EQ(m_root.CreateComponent(String("p"), &ini, "Parent", 0), nullptr);
    // The half-built parent is gone again.
    EXPECT_EQ(m_root.GetChildCount(), 0);
    // The log is read once and searched for the three messages. The file name in them is empty
    // because the sections were parsed from a string.
    const std::string log = LoggedText();
    EXPECT_NE(log.find("GUIComponent::CreateComponent(component_name='x' section='NoClass' ini_file_name='' "
                       "no_InitChild=0) - field 'class_name' not found!"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("component_name='Odd' component_class='GUIButtonX') - component class not found!"),
              std::string::npos);
    EXPECT_NE(log.find("GUIComponent::CreateComponent(component_name='p' section='Parent' ini_file_name='' "
                       "no_InitChild=0) - obj->Init(...) FAILED!"),
              std::string::npos);
}

TEST_F(GUIComponentTest, SectionsThatNameThemselvesStopAtTheDepthLimit)
{
    INIFile ini;
    // The section is its own child, so without a limit on depth the creation would never end.
    ASSERT_TRUE(ParseINI(ini, "[Loop]\nClass=GUIPanel\nChild=1\nObject1=Loop\n"));
    EXPECT_EQ(m_root.CreateComponent(String("Loop"), &ini, "Loop", 0), nullptr);
    // The failure at the deepest level passes up through all the levels, and the whole partly
    // built chain is removed.
    EXPECT_EQ(m_root.GetChildCount(), 0);
    EXPECT_NE(LoggedText().find("obj->Init(...) FAILED!"), std::string::npos);
}

TEST_F(GUIComponentTest, SectionsThatMultiplyStopAtTheDescriptionsLimit)
{
    // Each level names the next twice: from L0 fourteen levels would make 32,767 components, from
    // L4 ten levels 2,047.
    std::string text;
    // Writes L0 to L13; the plain section L14 added after the loop ends the chain. A full tree
    // from L0 has 15 levels and 2^15 - 1 = 32,767 components; from L4 it has 11 levels and 2^11 -
    // 1 = 2,047.
    for (int level = 0; level < 14; ++level)
        text += "[L" + std::to_string(level) + "]\nClass=GUIComponent\nChild=2\nObject1=L" +
                std::to_string(level + 1) + "\nObject2=L" + std::to_string(level + 1) + "\n";
    text += "[L14]\nClass=GUIComponent\n";
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, text));
    // This fails while the L4 trees below succeed, so the limit must be at least 2,047 and less
    // than 32,767.
    EXPECT_EQ(m_root.CreateComponent(String("L0"), &ini, "L0", 0), nullptr);
    EXPECT_EQ(m_root.GetChildCount(), 0);
    EXPECT_NE(LoggedText().find("obj->Init(...) FAILED!"), std::string::npos);

    // The limit is each description's: a tree grown past it piece by piece takes more.
    for (int piece = 0; piece < 3; ++piece)
        ASSERT_NE(m_root.CreateComponent(String("L4"), &ini, "L4", 0), nullptr) << piece;
    // The root plus three full trees make 6,142. All three are named L4, so siblings may share a
    // name.
    EXPECT_EQ(m_root.GetSubtreeCount(), 1 + 3 * 2047);
}

TEST_F(GUIComponentTest, AChildCountLargerThanTheSectionReadsOnlyItsKeys)
{
    INIFile ini;
    // The count still fits a 32-bit integer, so it is read as a real number. A loop that trusted
    // it would look up two billion keys.
    ASSERT_TRUE(ParseINI(ini, "[Top]\nClass=GUIPanel\nChild=2000000000\nObject1=A\n[A]\nClass=GUIVisual\n"));
    GUIComponent* top = m_root.CreateComponent(String("Top"), &ini, "Top", 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetChildCount(), 1);
}

TEST_F(GUIComponentTest, TheFileFormReadsTheScreenCacheAndReportsAMissingFile)
{
    m_folder.WriteFile("one.scr", "[P]\nClass=GUIPanel\nLeft=7\n");
    // The cast is not checked at run time; it relies on the section's Class being GUIPanel. A null
    // result stays null and is caught by the assertion.
    auto* panel = static_cast<GUIPanel*>(m_root.CreateComponent(String("P"), "one.scr", "P", 0));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetLeft(), 7);
    // The file form drops the parse after use, so a second component of that file reads it anew.
    m_folder.WriteFile("one.scr", "[P]\nClass=GUIPanel\nLeft=9\n");
    // The component is called P2 while its section is P: the name and the section are independent
    // arguments.
    auto* again = static_cast<GUIPanel*>(m_root.CreateComponent(String("P2"), "one.scr", "P", 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLeft(), 9);
    EXPECT_EQ(m_root.CreateComponent(String("Q"), "missing.scr", "Q", 0), nullptr);
    EXPECT_NE(LoggedText().find("section='Q' ini_file_name='missing.scr' no_InitChild=0) - file not found!"),
              std::string::npos);
}

TEST_F(GUIComponentTest, FindChildSearchesDepthFirstAndFindAncestorUpwards)
{
    // The tree is root with first and second; first holds deep, which holds a twin; second holds
    // target and another twin. The order of creation matters, as the search follows it.
    GUIComponent* first = m_root.CreateComponent(String("first"), kClassGUIComponent);
    GUIComponent* second = m_root.CreateComponent(String("second"), kClassGUIComponent);
    GUIComponent* deep = first->CreateComponent(String("deep"), kClassGUIComponent);
    GUIComponent* target = second->CreateComponent(String("target"), kClassGUIComponent);
    GUIComponent* shadow = deep->CreateComponent(String("twin"), kClassGUIComponent);
    second->CreateComponent(String("twin"), kClassGUIComponent);

    EXPECT_EQ(m_root.FindChild("target", true), target);
    // With false only direct children are searched, and target is one level further down.
    EXPECT_EQ(m_root.FindChild("target", false), nullptr);
    // The first child's whole subtree comes before the second child.
    EXPECT_EQ(m_root.FindChild("twin", true), shadow);
    // The search includes the component it starts from.
    EXPECT_EQ(m_root.FindChild("root", true), &m_root);
    // An empty name finds nothing.
    EXPECT_EQ(m_root.FindChild("", true), nullptr);
    EXPECT_EQ(shadow->FindAncestor("first"), first);
    EXPECT_EQ(shadow->FindAncestor("second"), nullptr);
    // The search upwards also starts with the component itself.
    EXPECT_EQ(shadow->FindAncestor("twin"), shadow);
}

TEST_F(GUIComponentTest, OwnersFollowTheTreeAndDetachedComponentsLoseThem)
{
    // Only the address of this variable is used, as a mark to compare against.
    int owner = 0;
    m_root.SetOwner(&owner);
    GUIComponent* child = m_root.CreateComponent(String("c"), kClassGUIComponent);
    GUIComponent* grandchild = child->CreateComponent(String("g"), kClassGUIComponent);
    // The owner was set on the root alone, before the children existed, and still reaches the
    // second level.
    EXPECT_EQ(grandchild->GetOwner(), &owner);
    child->SetParent(nullptr);
    // The grandchild is asked, not the detached child, to show that the loss travels down the
    // subtree.
    EXPECT_EQ(grandchild->GetOwner(), nullptr);
    EXPECT_EQ(m_root.GetChildCount(), 0);
    // Once detached, the child is no longer deleted with the root, so the test has to do it.
    EXPECT_TRUE(GUIComponent::DeleteComponent(child));
    EXPECT_FALSE(GUIComponent::DeleteComponent(nullptr));
}

// Every component's kept count of its subtree is what counting the subtree gives.
int32_t ExpectSubtreeCountsRight(const GUIComponent& component)
{
    // Starts at 1 because a component counts itself; a leaf has a subtree count of 1.
    int32_t counted = 1;
    for (int32_t i = 0; i < component.GetChildCount(); ++i)
        counted += ExpectSubtreeCountsRight(*component.GetChild(i));
    // A plain EXPECT lets the walk go on, so a wrong count is reported at each level where it
    // occurs. ASSERT would not compile here, since the function returns a value.
    EXPECT_EQ(component.GetSubtreeCount(), counted) << component.GetName().c_str();
    return counted;
}

// The counts follow subtrees that are added, moved, taken out and deleted, at every level above them.
TEST_F(GUIComponentTest, SubtreeCountsFollowEveryChange)
{
    // The root with a, b, c, d and e makes 6; the loose tree of three, with f and g, is not
    // counted until it joins.
    GUIComponent* a = m_root.CreateComponent(String("a"), kClassGUIComponent);
    GUIComponent* b = a->CreateComponent(String("b"), kClassGUIComponent);
    GUIComponent* c = b->CreateComponent(String("c"), kClassGUIComponent);
    c->CreateComponent(String("d"), kClassGUIComponent);
    GUIComponent* e = m_root.CreateComponent(String("e"), kClassGUIComponent);
    std::unique_ptr<GUIComponent> loose = std::make_unique<GUIComponent>(String("loose"));
    loose->CreateComponent(String("f"), kClassGUIComponent)->CreateComponent(String("g"), kClassGUIComponent);
    // The steps build on each other and must keep their order. Taking c out removes c, d, loose, f
    // and g, so 9 becomes 4; it then goes under a, which has been a leaf since b left. Deleting
    // e's children removes b and leaves root, a and e.
    const struct
    {
        const char* name;
        // The changes capture the local pointers by reference. The one that adds the loose tree
        // calls release, because the tree owns its components from then on and the unique_ptr must
        // not delete it as well.
        std::function<void()> change;
        int32_t total;
    } steps[] = {
        {"built", [] {}, 6},
        {"a subtree moved deeper", [&] { b->SetParent(e); }, 6},
        {"a loose tree joins", [&] { loose.release()->SetParent(c); }, 9},
        {"moved to its own parent again", [&] { c->SetParent(b); }, 9},
        {"taken out", [&] { c->SetParent(nullptr); }, 4},
        {"put back under a leaf", [&] { c->SetParent(a); }, 9},
        {"deleted", [&] { GUIComponent::DeleteComponent(c); }, 4},
        {"children deleted", [&] { e->DeleteChildren(); }, 3},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // The recount is compared with the expected total as well, since kept counts could agree
        // with a tree that has the wrong shape.
        EXPECT_EQ(ExpectSubtreeCountsRight(m_root), step.total);
    }
}

// Message callbacks are plain functions, so the order of visits is kept in a static list that
// tests clear before each measurement.
std::vector<std::string>& Visits()
{
    static std::vector<std::string> visits;
    return visits;
}

// Leaves its first and last arguments unused and notes only which component was reached.
void RecordVisit(void*, GUIComponent* component, const GUIMessage*)
{
    Visits().emplace_back(component->GetName().c_str());
}

TEST_F(GUIComponentTest, MessagesReachEveryChildInTheOrderTheyAsk)
{
    for (const char* name : {"a", "b", "c"})
        m_root.CreateComponent(String(name), kClassGUIComponent)->SetMessageCallback(&RecordVisit);
    GUIMessage message;
    message.kind = 0x6100;
    Visits().clear();
    EXPECT_EQ(m_root.DispatchToChildren(&message), -1);
    EXPECT_EQ(Visits(), (std::vector<std::string>{"a", "b", "c"}));
    // The flag turns the order round: the last child is reached first.
    message.topmostFirst = 1;
    Visits().clear();
    m_root.DispatchToChildren(&message);
    EXPECT_EQ(Visits(), (std::vector<std::string>{"c", "b", "a"}));
}

// A window class of its own updates and draws itself through the window's message handling,
// then the message goes on to the children, once.
TEST_F(GUIComponentTest, AWindowsUpdateAndDrawReachItsOwnClassThenItsChildren)
{
    // Each override calls the base first and then records itself, so anything the base passed on
    // to the children would stand before the window's own entry.
    class OwnWindow final : public GUIWindow
    {
    public:
        OwnWindow() : GUIWindow(String("own")) {}
        void Update(float step) override
        {
            GUIWindow::Update(step);
            Visits().emplace_back("own update");
        }
        void Draw() override
        {
            GUIWindow::Draw();
            Visits().emplace_back("own draw");
        }
    };
    // The window is a local object and not a child of the root, so it is destroyed before TearDown
    // runs.
    OwnWindow window;
    window.Show();
    window.CreateComponent(String("child"), kClassGUIComponent)->SetMessageCallback(&RecordVisit);
    // Cleared after Show and the creation of the child, so that only the two messages below are
    // recorded.
    Visits().clear();
    for (int32_t kind : {kGUIMessageUpdate, kGUIMessageDraw})
    {
        GUIMessage message;
        message.kind = kind;
        window.HandleMessage(&message);
    }
    // A child entry before the window's own, or two for one message, would mean that the children
    // were served twice or too early.
    EXPECT_EQ(Visits(), (std::vector<std::string>{"own update", "child", "own draw", "child"}));
}

TEST_F(GUIComponentTest, BringToFrontAndSendToBackKeepTheOthersInOrder)
{
    for (const char* name : {"a", "b", "c", "d"})
        m_root.CreateComponent(String(name), kClassGUIComponent);
    // Joins the names from the first child to the last, which gives the whole order as one string.
    auto order = [this]
    {
        std::string names;
        for (int i = 0; i < m_root.GetChildCount(); ++i)
            names += m_root.GetChild(i)->GetName().c_str();
        return names;
    };
    // The result is the new index: b moves from 1 to 3, the last place, and a, c and d close up.
    EXPECT_EQ(m_root.FindChild("b", false)->BringToFront(), 3);
    EXPECT_EQ(order(), "acdb");
    // Here d moves from index 2 to 0, and a, c and b shift back by one.
    EXPECT_EQ(m_root.FindChild("d", false)->SendToBack(), 0);
    EXPECT_EQ(order(), "dacb");
    // The root has no parent and so no siblings to move among; the answer is -1.
    EXPECT_EQ(m_root.BringToFront(), -1);
}
} // namespace
