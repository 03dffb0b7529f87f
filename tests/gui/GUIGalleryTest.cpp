// Golden images of GUI screens read from ".scr" descriptions and drawn by the GUI's
// frame over a scene colour: a gallery window (a framed window, panels with captions
// in each alignment, wrapped and cut texts, line boxes, a highlighted text), and each
// picture effect half-way through its run.
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureFX.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class GUIGalleryTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }

    // The GUI drawn over the scene colour, compared with the golden image of that name. The second
    // draw shows the clips the effects set while the first was drawn.
    ::testing::AssertionResult DrawnMatches(const char* name)
    {
        m_gui->Update(0.0f, -1.0f);
        RenderDevice& device = *m_engine->GetDevice();
        for (int draw = 0; draw < 2; ++draw)
        {
            device.Clear(0xFF283040);
            device.BeginScene();
            m_gui->Draw();
            device.EndScene();
        }
        return MatchesGolden(*m_engine, name);
    }
};

TEST_F(GUIGalleryTest, AGalleryWindowOfPanelsAndTexts)
{
    GUIWindow* window = LoadShown(
        "[Gallery]\nLeft=10\nTop=10\nWidth=300\nHeight=220\nTexture=SystemFrame\nStretch=1\n"
        "Child=7\nObject1=pTopLeft\nObject2=pCentre\nObject3=pBottomRight\nObject4=lbWrapped\nObject5=lbCut\n"
        "Object6=lbBoxes\nObject7=lbLight\n"
        "[pTopLeft]\nClass=GUIPanel\nLeft=16\nTop=16\nWidth=84\nHeight=40\nTexture=White\nStretch=1\n"
        "Color=0.2 0.3 0.6 1\nCaption=Left\nFontColor=1 1 1 1\nAligment=ALH_LEFT|ALV_TOP\n"
        "[pCentre]\nClass=GUIPanel\nLeft=108\nTop=16\nWidth=84\nHeight=40\nTexture=White\nStretch=1\n"
        "Color=0.2 0.5 0.3 1\nCaption=Centre\nFontColor=1 1 0 1\nAligment=ALH_CENTER|ALV_CENTER\n"
        "[pBottomRight]\nClass=GUIPanel\nLeft=200\nTop=16\nWidth=84\nHeight=40\nTexture=White\nStretch=1\n"
        "Color=0.5 0.2 0.2 1\nCaption=Right\nFontColor=1 1 1 1\nAligment=ALH_RIGHT|ALV_BOTTOM\n"
        "[lbWrapped]\nClass=GUIText\nLeft=16\nTop=64\nWidth=130\nCaption=A caption that wraps over "
        "its lines|and a second\nword_wrap=1\nFontColor=0.9 0.9 0.9 1\n"
        "[lbCut]\nClass=GUIText\nLeft=154\nTop=64\nWidth=130\nCaption=Only two lines are kept of this long "
        "text that goes on\nword_wrap=1\nmax_strings_count=2\nFontColor=1 0.6 0.2 1\n"
        "[lbBoxes]\nClass=GUIText\nLeft=16\nTop=150\nWidth=260\nCaption=Boxed line|and another\n"
        "show_background=1\nbackground_color=0 0 0.4 0.8\nFontColor=1 1 1 1\n"
        "[lbLight]\nClass=GUIText\nLeft=16\nTop=184\nWidth=260\nCaption=Highlighted text\nFontSize=14\n"
        "FontColor=0.4 0.4 0.4 1\nFX_Type=FX_HILIGHT\nFX_Color=1 1 1 1\nFX_Delay=0\n",
        "Gallery");
    ASSERT_NE(window, nullptr);
    auto* light = static_cast<GUIText*>(window->FindChild("lbLight", true));
    m_gui->Update(0.0f, -1.0f);
    light->BeginEffects();
    for (int i = 0; i < 4; ++i)
        m_gui->Update(0.05f, -1.0f);
    EXPECT_TRUE(DrawnMatches("gui_gallery"));
}

TEST_F(GUIGalleryTest, EachPictureEffectHalfWayThroughItsRun)
{
    GUIWindow* window = LoadShown(
        "[Effects]\nLeft=0\nTop=0\nWidth=320\nHeight=240\nChild=5\nObject1=pFade\nObject2=pLight\n"
        "Object3=pWipe\nObject4=pBlink\nObject5=pFlash\n"
        "[pFade]\nClass=GUIPanel\nLeft=10\nTop=10\nWidth=90\nHeight=90\nTexture=SystemFrame\nStretch=1\n"
        "TextureFX=fxFade\n"
        "[fxFade]\nclass=CROSSFADE\nFX_Texture=White\nFX_Delta=0.1\n"
        "[pLight]\nClass=GUIPanel\nLeft=115\nTop=10\nWidth=90\nHeight=90\nTexture=White\nStretch=1\n"
        "Color=0.9 0.8 0.3 1\n"
        "TextureFX=fxLight\n"
        "[fxLight]\nclass=HILIGHT\nStartPos=0 0\nEndPos=80 80\nOffset=8 8\nRandomSize=1\nRectSize=30 30 31 "
        "31\n"
        "[pWipe]\nClass=GUIPanel\nLeft=220\nTop=10\nWidth=90\nHeight=90\nTexture=White\nStretch=1\n"
        "Color=0.3 0.8 0.5 1\n"
        "TextureFX=fxWipe\n"
        "[fxWipe]\nclass=LINEARSHOW\nStartPos=0 0\nEndPos=90 90\nOffset=9 0\n"
        "[pBlink]\nClass=GUIPanel\nLeft=10\nTop=120\nWidth=90\nHeight=90\nTexture=SystemFrame\nStretch=1\n"
        "TextureFX=fxBlink\n"
        "[fxBlink]\nclass=BLINK\nFX_Delay=1\n"
        "[pFlash]\nClass=GUIPanel\nLeft=115\nTop=120\nWidth=90\nHeight=90\nTexture=White\nStretch=1\n"
        "Color=0 0 0.5 1\nTextureFX=fxFlash\n"
        "[fxFlash]\nclass=FLASH\nend_color=1 0.8 0 1\nplay_time=2\n",
        "Effects");
    ASSERT_NE(window, nullptr);
    m_gui->Update(0.0f, -1.0f);
    for (const char* name : {"pFade", "pLight", "pWipe", "pBlink", "pFlash"})
        static_cast<GUIPanel*>(window->FindChild(name, true))->GetEffect()->Start();
    // Five steps: the fade at half, the window and the wipe half-way, the blink hidden, the
    // flash a quarter of a second short of its peak.
    for (int i = 0; i < 5; ++i)
        m_gui->Update(0.05f, -1.0f);
    EXPECT_TRUE(DrawnMatches("gui_texture_effects"));
}
} // namespace
