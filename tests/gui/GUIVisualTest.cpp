// Visual components: the keyword parsers, placement in the parent, following the
// parent's size, hit tests, the click timer and the description keys.
#include "gui/GUIVisual.h"
#include "gui/GUIPanel.h"
#include "gui/GUITextureRect.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class GUIVisualTest : public GUIScreenTest
{
protected:
    void TearDown() override
    {
        // The components go first, while the GUI that the base fixture takes down is still there.
        m_parent.reset();
        GUIScreenTest::TearDown();
    }
    // A child of a 300 x 200 parent read from the keys.
    GUIVisual* Child(const std::string& keys)
    {
        // Each call replaces the parent, so a child returned by an earlier call must not be used
        // any more.
        m_parent = std::make_unique<GUIVisual>(String("parent"));
        INIFile ini;
        // The keys come last and so belong to [C]. They may also open sections of their own, as
        // the hit test does with [G] for a grandchild.
        EXPECT_TRUE(
            ParseINI(ini, "[P]\nWidth=300\nHeight=200\nChild=1\nObject1=C\n[C]\nClass=GUIVisual\n" + keys));
        EXPECT_EQ(m_parent->Init(&ini, "P", 0), 0);
        return static_cast<GUIVisual*>(m_parent->GetChild(0));
    }

    std::unique_ptr<GUIVisual> m_parent;
};

TEST(GUIKeywordTest, AlignmentAndEffectKeywords)
{
    const struct
    {
        const char* text;
        int32_t align;
    } aligns[] = {
        {"", 0},
        {"alh_center|alv_center", ALH_CENTER | ALV_CENTER},
        {"AL_CLIENT", AL_CLIENT},
        {"ALH_RIGHT ALX_RELATIVE", ALH_RIGHT | ALX_RELATIVE},
        // "LEFT" inside "ALH_LEFT" counts as well.
        {"ALH_LEFT", ALH_LEFT},
        {"RIGHT", ALH_RIGHT},
    };
    // Alignment words are found in any case and inside longer words, and the flags of all the
    // words found are joined.
    for (const auto& c : aligns)
        EXPECT_EQ(ParseAlign(c.text), c.align) << c.text;
    const struct
    {
        const char* text;
        int32_t kind;
    } effects[] = {{"FX_HILIGHT", 1}, {"FX_FLASH", 2}, {"fx_flash", 0}, {"FX_NONE|FX_FLASH", 0}, {"", 0}};
    // Effect words, unlike alignment words, must match in case, so "fx_flash" gives 0. FX_NONE
    // wins over any effect named beside it.
    for (const auto& c : effects)
        EXPECT_EQ(ParseFXType(c.text), c.kind) << c.text;
}

// The parent is 300 x 200. Centring halves what is left after the size and the offset: (300 - 100
// - 20) / 2 = 90. ALX_RELATIVE then adds Left once more, giving 110, and in the same way turns a
// left-aligned 10 into 20. Right alignment ignores Left: 300 - 50 = 250. Without an alignment word
// ALX_RELATIVE adds nothing.
TEST_F(GUIVisualTest, AlignmentPlacesTheComponentInItsParent)
{
    const struct
    {
        const char* keys;
        IntPoint position;
    } cases[] = {
        {"Align=ALH_CENTER\nWidth=100\n", {100, 0}},
        {"Align=ALH_CENTER\nWidth=100\nLeft=20\n", {90, 0}},
        {"Align=ALH_CENTER|ALX_RELATIVE\nWidth=100\nLeft=20\n", {110, 0}},
        // An odd remainder is cut toward zero.
        {"Align=ALH_CENTER\nWidth=101\n", {99, 0}},
        {"Align=ALH_LEFT|ALX_RELATIVE\nLeft=10\n", {20, 0}},
        {"Align=ALH_RIGHT\nWidth=50\nLeft=10\n", {250, 0}},
        {"Left=10\nTop=5\nAlign=ALX_RELATIVE\n", {10, 5}},
        {"Align=ALV_BOTTOM\nHeight=30\n", {0, 170}},
        {"Align=ALV_CENTER\nHeight=20\nTop=10\n", {0, 85}},
        {"Align=AL_CLIENT\nLeft=40\nTop=40\n", {0, 0}},
    };
    for (const auto& c : cases)
    {
        GUIVisual* child = Child(c.keys);
        const IntPoint position = child->GetScreenPosition();
        EXPECT_EQ(position.x, c.position.x) << c.keys;
        EXPECT_EQ(position.y, c.position.y) << c.keys;
    }
    GUIVisual* client = Child("Align=AL_CLIENT\nWidth=5\nHeight=5\n");
    // Called for its effect and not its result: the client size is checked only after the
    // placement has been worked out.
    client->GetScreenPosition();
    EXPECT_EQ(client->GetWidth(), 300);
    EXPECT_EQ(client->GetHeight(), 200);
}

// The parent grows from 300 to 360. A right edge bound to the right keeps its distance from the
// parent's right edge. With Left=20 that distance is taken as 300 - 100 = 200, so the edge lands
// on 160 and the width is 160 - 20 = 140. DeltaW gives the distance directly: 360 - 50 = 310.
TEST_F(GUIVisualTest, EdgesFollowTheParentByTheirBinding)
{
    const struct
    {
        const char* keys;
        int32_t left;
        int32_t width;
    } cases[] = {
        // Without the keys both bindings are 0: the component neither moves nor stretches.
        {"Width=100\n", 0, 100},
        {"Width=100\nRBPoint=RBH_RIGHT\n", 0, 160},
        {"Width=100\nLTPoint=RBH_RIGHT\nRBPoint=RBH_RIGHT\n", 60, 100},
        // The kept distance is taken at Init: a component away from the left edge keeps too much.
        {"Left=20\nWidth=100\nRBPoint=RBH_RIGHT\n", 20, 140},
        {"Width=100\nDeltaW=50\nRBPoint=RBH_RIGHT\n", 0, 310},
    };
    for (const auto& c : cases)
    {
        GUIVisual* child = Child(c.keys);
        m_parent->SetWidth(360);
        // The new edges are read after an update. No time passes in it, so only the parent's new
        // width can have an effect.
        child->Update(0.0f);
        EXPECT_EQ(child->GetLeft(), c.left) << c.keys;
        EXPECT_EQ(child->GetWidth(), c.width) << c.keys;
    }
}

TEST_F(GUIVisualTest, KeysSetTheInputSwitchesAndTheColours)
{
    // Enabled=0 wins over KeyInputEnabled=1 and switches off both kinds of input.
    GUIVisual* off = Child("Enabled=0\nKeyInputEnabled=1\n");
    EXPECT_FALSE(off->IsKeyInputEnabled());
    EXPECT_FALSE(off->IsMouseInputEnabled());
    GUIVisual* mouseOnly = Child("KeyInputEnabled=0\nclBackground=1 0 0 1\nHint=Hi\nShowHint=1\n");
    EXPECT_FALSE(mouseOnly->IsKeyInputEnabled());
    EXPECT_TRUE(mouseOnly->IsMouseInputEnabled());
    EXPECT_EQ(mouseOnly->GetBackgroundColor().g, 0.0f);
    EXPECT_EQ(std::string(mouseOnly->GetHint().c_str()), "Hi");
    EXPECT_EQ(mouseOnly->GetShowHint(), 1);
    EXPECT_EQ(m_parent->SetInputEnabled(0), 1);
    // The child's own switches were not touched: a parent that takes no input blocks its children
    // too.
    EXPECT_FALSE(mouseOnly->IsMouseInputEnabled());
}

TEST_F(GUIVisualTest, AnActionKeyBindsTheRegisteredCallback)
{
    // A lambda passed as a plain function pointer cannot capture, so the counter is static and has
    // to be reset by hand.
    static int clicks = 0;
    clicks = 0;
    ASSERT_EQ(m_gui->RegisterAction([](void*, GUIVisual*) { ++clicks; }, "A_TEST"), 1);
    // A name can be registered once. The second try returns 0 and leaves the first callback bound,
    // which the click count of 1 confirms.
    EXPECT_EQ(m_gui->RegisterAction([](void*, GUIVisual*) {}, "A_TEST"), 0);
    Child("Action=A_TEST\n")->Click();
    EXPECT_EQ(clicks, 1);
    GUIVisual* unbound = Child("Action=A_NONE\n");
    EXPECT_EQ(unbound->GetCallbacks().click, nullptr);
}

TEST_F(GUIVisualTest, PictureKeysColourAndMarkTheLoadedPicture)
{
    // A bare name is a picture over "GUI\<name>.dds", loaded when first drawn.
    GUIVisual* child = Child("Texture=plate\nTexture_Alpha=0\nColor=1 0 0 0.5\n");
    ASSERT_NE(child->GetTexture(), nullptr);
    EXPECT_EQ(child->GetTexture()->GetColor().a, 0.5f);
    // Texture_Alpha=0 marks the picture opaque, even though its colour has an alpha of 0.5.
    EXPECT_NE(child->GetTexture()->GetFlags() & GUITextureRect::kOpaque, 0u);
    // An empty name takes the picture away.
    EXPECT_EQ(child->SetTexture("", 0), 0);
    EXPECT_EQ(child->GetTexture(), nullptr);
}

TEST_F(GUIVisualTest, HitTestsSkipTransparentAndHiddenComponents)
{
    // Positions add up through the parents: the child covers 10 to 60 and the grandchild starts at
    // 10 + 5 = 15 and ends at 25. So 16, 16 lies in both and 40, 40 only in the child.
    GUIVisual* child = Child("Left=10\nTop=10\nWidth=50\nHeight=50\nTransparent=1\nChild=1\nObject1=G\n"
                             "[G]\nClass=GUIVisual\nLeft=5\nTop=5\nWidth=10\nHeight=10\n");
    auto* grandchild = static_cast<GUIVisual*>(child->GetChild(0));
    m_parent->SetWidth(300);
    EXPECT_EQ(m_parent->HitTest(IntPoint{16, 16}), grandchild);
    // The transparent child lets the point through to its parent.
    EXPECT_EQ(m_parent->HitTest(IntPoint{40, 40}), m_parent.get());
    // The far edge does not belong to the component: a width of 300 covers 0 to 299.
    EXPECT_EQ(m_parent->HitTest(IntPoint{300, 0}), nullptr);
    grandchild->SetVisible(0);
    EXPECT_EQ(m_parent->HitTest(IntPoint{16, 16}), m_parent.get());
    EXPECT_FALSE(grandchild->IsShown());
}

TEST_F(GUIVisualTest, ASingleClickWaitsForADoubleClickWhenOneIsHandled)
{
    static std::string calls;
    calls.clear();
    GUIVisual* child = Child("Width=10\n");
    child->GetCallbacks().click = [](void*, GUIVisual*) { calls += "click "; };
    // Without a double click handler there is nothing to wait for, so the click is reported at
    // once.
    child->Click();
    EXPECT_EQ(calls, "click ");

    child->GetCallbacks().doubleClick = [](void*, GUIVisual*) { calls += "double "; };
    calls.clear();
    child->Click();
    child->Update(0.1f);
    EXPECT_EQ(calls, "");
    // The waits add up to 0.25 seconds, which is long enough to rule out a double click, while 0.1
    // was not.
    child->Update(0.15f);
    EXPECT_EQ(calls, "click ");
    // -1 marks a timer that is not running.
    EXPECT_EQ(child->GetClickTimer(), -1.0f);

    calls.clear();
    child->Click();
    child->Update(0.1f);
    // The double click must also cancel the waiting single click. The long update after it would
    // otherwise report "click" as well.
    child->DoubleClick();
    child->Update(1.0f);
    EXPECT_EQ(calls, "double ");
}
} // namespace
