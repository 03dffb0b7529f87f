/*
 * Tests pictures made of textured parts: reading them from INI text, measuring, resizing,
 * clipping, blending, mirroring, cloning and listing the live ones. The fixture registers one
 * texture without texels, and a test adds parts over it by hand or reads them from an [R] section.
 * Changes to a picture are made first and a draw follows, because the quads checked afterwards are
 * brought up to date by the draw. The last tests check the static list of live pictures, which all
 * pictures of the process share, so they compare against its state at their start.
 */
#include "gui/GUITextureRect.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureManager.h"
#include "tests/gui/GUIFixture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Pictures over a texture without texels: a part of zero size takes the 10 x 10 quad the
// texture manager gives such a texture.
class GUITextureRectTest : public GUITest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the texture manager used on the next line is reached
        // through it.
        GUITest::SetUp();
        // The picture made here is a temporary and ends with this statement. Only the raw pointer
        // to its texture is kept, so the tests rely on the texture outliving the picture that
        // brought it in.
        m_texture = Textures().CreateTextureRect("t.dds", "t.tuv", 1, 1, true, 0, 0)->GetPartTexture(0);
    }

    // A picture of the parts described by an INI section [R] (name "r").
    std::unique_ptr<GUITextureRect> FromINI(const std::string& keys)
    {
        // The INI data lives only as long as this call, so the picture must have taken all it
        // needs from it before it is returned.
        INIFile ini;
        // EXPECT and not ASSERT, because a function that returns a value cannot use the ASSERT
        // macros.
        EXPECT_TRUE(ParseINI(ini, "[R]\n" + keys));
        auto rect = std::make_unique<GUITextureRect>(HashString("r"));
        EXPECT_EQ(rect->CreateRectanglesFromINI(ini, "R"), 1);
        return rect;
    }

    // Leaves x and y at their defaults of 0, so that a size can be compared with a whole rectangle
    // such as {0, 0, 30, 15}.
    static GUIRect Size(GUITextureRect& rect)
    {
        GUIRect size;
        rect.GetSize(size.w, size.h);
        return size;
    }

    GUITexture* m_texture = nullptr;
};

TEST(GUITextureRectParse, KeywordsAreFoundAnywhereInAnyCase)
{
    const struct
    {
        const char* text;
        int32_t binding;
        int32_t mirror;
    } cases[] = {
        {"", 0, 0},
        {"RBH_RIGHT|RBV_BOTTOM", RBH_RIGHT | RBV_BOTTOM, 0},
        {"rbh_left rbv_top", RB_DEFAULT, 0},
        {"RB_DEFAULT", RB_DEFAULT, 0},
        {"HORIZONTAL VERTICAL", 0, kMirrorHorizontal | kMirrorVertical},
        {"vertical", 0, kMirrorVertical},
        {"none", 0, 0},
    };
    // Both parsers read each text, which also shows that they pass over each other's words: the
    // binding row gives no mirror and the mirror rows give no binding.
    for (const auto& c : cases)
    {
        EXPECT_EQ(ParseRectBinding(c.text), c.binding) << c.text;
        EXPECT_EQ(ParseMirror(c.text), c.mirror) << c.text;
    }
    EXPECT_EQ(ParseRectBinding(nullptr), 0);
}

TEST_F(GUITextureRectTest, PartSizesComeFromTheKeyOrTheCell)
{
    // The picture is dropped at once. The check after it shows that its texture stays registered,
    // under the file name with "_tex_desc" added, which is the name the section below uses.
    Textures().CreateTextureRect("t.dds", "t.tuv", 0, 0, true, 0, 0).reset();
    ASSERT_NE(Textures().FindTexture(HashString("t.dds_tex_desc")), nullptr);
    // The section's texture names are looked up lower-cased among the registered textures.
    const std::unique_ptr<GUITextureRect> rect = FromINI(
        "rect=4\nRect1Tex=T.DDS_TEX_DESC\nRect1Size=0 0 0 0\nRect2Tex=t.dds_tex_desc\nRect2Size=12 8\n"
        "Rect3Tex=t.dds_tex_desc\nRect3Size=12 8 0 20\nRect4Tex=t.dds_tex_desc\nRect4Size=1 2 3 4\n"
        "Rect4LT=RBH_RIGHT\nRect4RB=RBV_BOTTOM\nRect4Mirror=VERTICAL\n");
    ASSERT_EQ(rect->GetPartCount(), 4);
    rect->SetPlainSymbol();
    // Width and height are filled in separately when they are 0 or left out. Rect2 gives only a
    // position and gets 10 x 10, Rect3 gives 0 x 20 and gets 10 x 20, and Rect4 has both and keeps
    // 3 x 4.
    EXPECT_EQ(rect->GetPart(0).GetRect(), (GUIRect{0, 0, 10, 10}));
    EXPECT_EQ(rect->GetPart(1).GetRect(), (GUIRect{12, 8, 10, 10}));
    EXPECT_EQ(rect->GetPart(2).GetRect(), (GUIRect{12, 8, 10, 20}));
    EXPECT_EQ(rect->GetPart(3).GetRect(), (GUIRect{1, 2, 3, 4}));
    EXPECT_EQ(rect->GetPart(3).GetMirror(), kMirrorVertical);
}

TEST_F(GUITextureRectTest, TheSizeIsMeasuredFromTheOrigin)
{
    GUITextureRect rect(HashString("one"));
    rect.AddPart(m_texture, 0, GUIRect{10, 10, 20, 5});
    // The size runs from 0 to the far edge of the part and not from its near edge: 10 + 20 = 30
    // wide and 10 + 5 = 15 high.
    EXPECT_EQ(Size(rect), (GUIRect{0, 0, 30, 15}));
    // Moving the picture moves its quads, not its size.
    rect.SetPosition(100, 50);
    EXPECT_EQ(Size(rect), (GUIRect{0, 0, 30, 15}));
    rect.Draw();
    float x = 0;
    float y = 0;
    // A quad stands at the picture's position plus the part's own offset: 100 + 10 = 110 and 50 +
    // 10 = 60.
    rect.GetPart(0).GetSymbol()->GetPosition(0, x, y);
    EXPECT_FLOAT_EQ(x, 110.0f);
    EXPECT_FLOAT_EQ(y, 60.0f);
    // A part without a texture is refused with a null result, and the count below shows that
    // nothing was added for it.
    EXPECT_EQ(rect.AddPart(nullptr, 0, GUIRect{}), nullptr);
    EXPECT_EQ(rect.AddStretchedPart(nullptr, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(rect.GetPartCount(), 1);
}

// The nine parts of a 100 x 100 frame: corners 10 x 10, edges and middle stretching.
constexpr const char* kNinePartFrame =
    "rect=9\n"
    "Rect1Tex=t.dds_tex_desc\nRect1Size=0 0 10 10\nRect1LT=RBH_LEFT|RBV_TOP\nRect1RB=RBH_LEFT|RBV_TOP\n"
    "Rect2Tex=t.dds_tex_desc\nRect2Size=10 0 80 10\nRect2LT=RBH_LEFT|RBV_TOP\nRect2RB=RBH_RIGHT|RBV_TOP\n"
    "Rect3Tex=t.dds_tex_desc\nRect3Size=90 0 10 10\nRect3LT=RBH_RIGHT|RBV_TOP\nRect3RB=RBH_RIGHT|RBV_TOP\n"
    "Rect4Tex=t.dds_tex_desc\nRect4Size=0 10 10 80\nRect4LT=RBH_LEFT|RBV_TOP\nRect4RB=RBH_LEFT|RBV_BOTTOM\n"
    "Rect5Tex=t.dds_tex_desc\nRect5Size=10 10 80 80\nRect5LT=RBH_LEFT|RBV_TOP\nRect5RB=RBH_RIGHT|RBV_BOTTOM\n"
    "Rect6Tex=t.dds_tex_desc\nRect6Size=90 10 10 "
    "80\nRect6LT=RBH_RIGHT|RBV_TOP\nRect6RB=RBH_RIGHT|RBV_BOTTOM\n"
    "Rect7Tex=t.dds_tex_desc\nRect7Size=0 90 10 "
    "10\nRect7LT=RBH_LEFT|RBV_BOTTOM\nRect7RB=RBH_LEFT|RBV_BOTTOM\n"
    "Rect8Tex=t.dds_tex_desc\nRect8Size=10 90 80 "
    "10\nRect8LT=RBH_LEFT|RBV_BOTTOM\nRect8RB=RBH_RIGHT|RBV_BOTTOM\n"
    "Rect9Tex=t.dds_tex_desc\nRect9Size=90 90 10 "
    "10\nRect9LT=RBH_RIGHT|RBV_BOTTOM\nRect9RB=RBH_RIGHT|RBV_BOTTOM\n";

// LT binds a part's left and top edges, RB its right and bottom ones. An edge bound to the right
// or bottom moves by the growth of the frame, here 50 and 20, and the others stay. The middle part
// keeps its left edge at 10 while its right edge goes from 90 to 140, which makes it 130 wide. The
// last corner has all its edges moved, so it lands on 140, 110 and stays 10 x 10.
TEST_F(GUITextureRectTest, ANinePartFrameStretchesItsEdgesAndMovesItsFarCorners)
{
    const std::unique_ptr<GUITextureRect> frame = FromINI(kNinePartFrame);
    ASSERT_EQ(frame->GetPartCount(), 9);
    EXPECT_EQ(Size(*frame), (GUIRect{0, 0, 100, 100}));
    frame->SetSize(150, 120);
    // Listed in the order of the Rect keys: top row, middle row, bottom row.
    const GUIRect expected[9] = {
        {0, 0, 10, 10},     {10, 0, 130, 10}, {140, 0, 10, 10},   {0, 10, 10, 100},   {10, 10, 130, 100},
        {140, 10, 10, 100}, {0, 110, 10, 10}, {10, 110, 130, 10}, {140, 110, 10, 10},
    };
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(frame->GetPart(i).GetRect(), expected[i]) << i;
        // Without clipping the shown rectangle is the whole part, so it has to follow the resize
        // too.
        EXPECT_EQ(frame->GetPart(i).GetShownRect(), expected[i]) << i;
    }
    EXPECT_EQ(Size(*frame), (GUIRect{0, 0, 150, 120}));
    // The same size again changes nothing.
    frame->SetSize(150, 120);
    // If the growth were added a second time, the middle part would come out 180 x 120 instead of
    // 130 x 100.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(frame->GetPart(i).GetRect(), expected[i]) << i;
    // The quads follow at the next draw.
    frame->Draw();
    float w = 0;
    float h = 0;
    // GetPart counts from 0 and the keys from 1, so part 4 is Rect5, the middle, which stretches
    // both ways.
    frame->GetPart(4).GetSymbol()->GetSize(0, w, h);
    EXPECT_FLOAT_EQ(w, 130.0f);
    EXPECT_FLOAT_EQ(h, 100.0f);
}

// The three parts cover the three cases. The first spans 5 to 15 and is cut by a clip ending at 10
// to a 5 x 5 rest, the second starts at 20 and does not touch the clip, and the stretched one
// covers the whole 30 x 30 picture and is cut to 10 x 10.
TEST_F(GUITextureRectTest, ClippingCutsPartsThatOverlapAndShowsOthersWhole)
{
    GUITextureRect rect(HashString("clip"));
    rect.AddPart(m_texture, 0, GUIRect{5, 5, 10, 10});
    rect.AddPart(m_texture, 0, GUIRect{20, 20, 10, 10});
    rect.AddStretchedPart(m_texture, 30, 30, 0, 0);
    rect.SetClipRect(0, 0, 10, 10);
    rect.Draw();
    // Nothing is cut until clipping is on.
    EXPECT_EQ(rect.GetPart(0).GetShownRect(), (GUIRect{5, 5, 10, 10}));
    rect.EnableClip();
    rect.Draw();
    EXPECT_EQ(rect.GetPart(0).GetShownRect(), (GUIRect{5, 5, 5, 5}));
    EXPECT_EQ(rect.GetPart(1).GetShownRect(), (GUIRect{20, 20, 10, 10}));
    EXPECT_EQ(rect.GetPart(2).GetShownRect(), (GUIRect{0, 0, 10, 10}));
    float w = 0;
    float h = 0;
    // The quad itself has to shrink with the shown rectangle, or the part would still be drawn 10
    // wide.
    rect.GetPart(0).GetSymbol()->GetSize(0, w, h);
    EXPECT_FLOAT_EQ(w, 5.0f);
    // A new clip rectangle cuts again at the next draw.
    rect.SetClipRect(8, 8, 30, 30);
    rect.Draw();
    // The part still spans 5 to 15, so a clip starting at 8 leaves 8 to 15, which is 7 each way.
    // The cut is made from the full part and not from the 5 x 5 rest of the earlier clip.
    EXPECT_EQ(rect.GetPart(0).GetShownRect(), (GUIRect{8, 8, 7, 7}));
    // A resize shows the resized parts whole until the clip is set again.
    rect.SetSize(40, 40);
    rect.Draw();
    EXPECT_EQ(rect.GetPart(2).GetShownRect(), (GUIRect{0, 0, 40, 40}));
    rect.DisableClip();
    rect.Draw();
    // The full rectangle returns, so cutting must not have overwritten the part's own one.
    EXPECT_EQ(rect.GetPart(0).GetShownRect(), (GUIRect{5, 5, 10, 10}));
    EXPECT_FALSE(rect.GetFlags() & (GUITextureRect::kClipping | GUITextureRect::kUnclipPending));
}

// Opaque decides first and gives mode 0 whatever the alpha is. Otherwise an alpha of exactly 1
// gives mode 1 and anything below it mode 6, even 0.99. One picture goes through all the rows, so
// each change must also replace the mode set by the row before.
TEST_F(GUITextureRectTest, TheBlendModeFollowsTheOpaqueFlagAndTheAlpha)
{
    GUITextureRect rect(HashString("blend"));
    rect.AddPart(m_texture, 0, GUIRect{0, 0, 4, 4});
    const struct
    {
        bool opaque;
        float alpha;
        int32_t mode;
    } cases[] = {{false, 1.0f, 1}, {false, 0.5f, 6}, {true, 0.5f, 0}, {true, 1.0f, 0}, {false, 0.99f, 6}};
    for (const auto& c : cases)
    {
        rect.SetOpaque(c.opaque);
        EXPECT_EQ(rect.SetColor(Color(0.25f, 0.5f, 1.0f, c.alpha)), 0);
        rect.Draw();
        const PlaneSymbol* symbol = rect.GetPart(0).GetSymbol();
        EXPECT_EQ(symbol->GetBlendMode(), c.mode) << c.opaque << " " << c.alpha;
        EXPECT_EQ(symbol->GetCornerColor(0, 0), Color(0.25f, 0.5f, 1.0f, c.alpha).ToARGB());
    }
}

TEST_F(GUITextureRectTest, MirroredPartsStayMirroredInEveryCloneAndEachBuildsItsOwnQuads)
{
    const std::unique_ptr<GUITextureRect> original =
        FromINI("rect=2\nRect1Tex=t.dds_tex_desc\nRect1Size=0 0 8 8\nRect1Mirror=HORIZONTAL|VERTICAL\n"
                "Rect2Tex=t.dds_tex_desc\nRect2Size=8 0 8 8\n");
    // Copies the four u, v pairs of the part's first quad. The part must have been drawn before,
    // because its symbol is used without a null check.
    const auto corners = [](const GUITextureRect& rect, int part)
    {
        const PlaneSymbolQuad& quad = rect.GetPart(part).GetSymbol()->GetQuad(0);
        return std::vector<float>(quad.uv, quad.uv + 8);
    };
    const std::vector<float> plain = {0, 0, 1, 0, 0, 1, 1, 1};
    // Both mirrors turn each u into 1 - u and each v into 1 - v, so the first corner goes from 0,
    // 0 to 1, 1.
    const std::vector<float> both = {1, 1, 0, 1, 1, 0, 0, 0};
    original->Draw();
    EXPECT_EQ(corners(*original, 0), both);
    EXPECT_EQ(corners(*original, 1), plain);
    // The clone is taken after the original has drawn its flipped quad. Its own quad must come out
    // flipped once, neither plain nor flipped back.
    const std::unique_ptr<GUITextureRect> clone = original->Clone();
    EXPECT_STREQ(clone->GetName().c_str(), "r");
    clone->Draw();
    EXPECT_NE(clone->GetPart(0).GetSymbol(), original->GetPart(0).GetSymbol());
    EXPECT_EQ(corners(*clone, 0), both);
    // A mirror taken back before the quad caught up flips nothing.
    clone->GetPart(1).SetMirror(kMirrorHorizontal);
    clone->GetPart(1).SetMirror(0);
    clone->Draw();
    EXPECT_EQ(corners(*clone, 1), plain);
    // Redrawing does not flip again, and the clone draws on when the original is gone.
    clone->GetPart(0).SetMirror(kMirrorVertical);
    clone->Draw();
    clone->Draw();
    // Going from both mirrors to the vertical one alone turns only u back, so the first corner
    // goes from 1, 1 to 0, 1.
    EXPECT_EQ(corners(*clone, 0), (std::vector<float>{0, 1, 1, 1, 0, 0, 1, 0}));
}

TEST_F(GUITextureRectTest, APartWithoutACellIsLoggedAndLeftOutOfDrawing)
{
    GUITextureRect rect(HashString("cells"));
    // 254 is the highest index here that still gets a quad; 255 and negative ones get none, and
    // the parts keep a null symbol.
    rect.AddPart(m_texture, 255, GUIRect{0, 0, 4, 4});
    rect.AddPart(m_texture, -3, GUIRect{0, 0, 4, 4});
    rect.AddPart(m_texture, 254, GUIRect{4, 4, 4, 4});
    rect.Draw();
    EXPECT_EQ(rect.GetPart(0).GetSymbol(), nullptr);
    EXPECT_EQ(rect.GetPart(1).GetSymbol(), nullptr);
    ASSERT_NE(rect.GetPart(2).GetSymbol(), nullptr);
    EXPECT_EQ(rect.GetPart(2).GetSymbol()->GetQuad(0).cell, 254);
    // Measured all the same.
    EXPECT_EQ(Size(rect), (GUIRect{0, 0, 8, 8}));
    // One draw logs one line for each bad part, in the order of the parts.
    EXPECT_EQ(LinesWith("SetPlainSymbol"),
              "(ERROR) GUITextureRect::SetPlainSymbol - symbol is NULL or incorrect index (index=255)\n"
              "(ERROR) GUITextureRect::SetPlainSymbol - symbol is NULL or incorrect index (index=-3)\n");
}

TEST_F(GUITextureRectTest, TheLiveListHoldsEveryPictureOnceAndReportsStrangers)
{
    const size_t before = GUITextureRect::GetLiveRectangles().size();
    {
        GUITextureRect a(HashString("same"));
        GUITextureRect b(HashString("same"));
        EXPECT_EQ(GUITextureRect::GetLiveRectangles().size(), before + 2);
        // The list is emptied while both pictures still live, so each destructor finds its name
        // missing and logs it.
        GUITextureRect::ClearLiveRectangles();
    }
    EXPECT_EQ(LinesWith("not registered"),
              "(ERROR) texture not registered: 'same'\n(ERROR) texture not registered: 'same'\n");
}

TEST_F(GUITextureRectTest, TheLiveListKeepsTheOrderOfMakingAndAPicturesEndTakesTheOldestOfItsName)
{
    const std::vector<std::string> before = GUITextureRect::GetLiveRectangles();
    // Cuts off the names that were listed before the test began, which works because new pictures
    // are added at the end.
    const auto liveNow = [&before]
    {
        std::vector<std::string> live = GUITextureRect::GetLiveRectangles();
        live.erase(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(before.size()));
        return live;
    };
    auto first = std::make_unique<GUITextureRect>(HashString("white"));
    GUITextureRect frame(HashString("frame"));
    auto second = std::make_unique<GUITextureRect>(HashString("white"));
    // Braces are needed: with parentheses this line would declare a function.
    GUITextureRect unnamed{HashString()};
    second.reset();
    // The list holds names and not objects. Ending the second "white" removes the first entry of
    // that name, so the one left stands after "frame", although the picture still alive was made
    // before it.
    EXPECT_EQ(liveNow(), (std::vector<std::string>{"frame", "white", ""}));
    first.reset();
    EXPECT_EQ(liveNow(), (std::vector<std::string>{"frame", ""}));
    EXPECT_EQ(LinesWith("not registered"), "");
}
} // namespace
