/*
 * Checks how flash settings are read from files and cached by name, then how FlashFX and CinemaBar
 * run through their timed stages. The description tests write small files into the test's program
 * folder, load them with Init and look at the fields, the shared cache and the log. The effect
 * tests advance an object in fixed time steps and compare its packed colours, heights and stages
 * with values worked out by hand. One fixture serves all of them, because the effects look for
 * their layer through the global root. The cache is shared between tests, so it is emptied before
 * and after each one.
 */
#include "effects/FlashFX.h"
#include "core/LogCapture.h"
#include "effects/CinemaBar.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A program folder with its log, reached through a root that holds the layers.
class FlashDescriptionTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the root takes a pointer to m_vfs, and the
        // LayerManager is in place before a test builds an effect, which is in its layer as soon
        // as it is constructed.
        LogCaptureTest::SetUp();
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<LayerManager>());
        FlashFXProperties::Cache().Clear();
        std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / "FlashFX");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the root goes before the base fixture is torn down, and the
        // pointer is cleared so that nothing can reach the deleted object. Effects are locals of
        // the test body, so they are gone before the layers are.
        FlashFXProperties::Cache().Clear();
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }
    // Adds the section header, so keys holds just the "name = value" lines. Writing a name again
    // replaces the file's content.
    void WriteFlash(const std::string& name, const std::string& keys)
    {
        m_folder.WriteFile("data/pfx/FlashFX/" + name, "[FLASHFX]\n" + keys);
    }
};

TEST_F(FlashDescriptionTest, KeysOverrideTheDefaultsAndColoursComeAlphaFirst)
{
    // Two values are bad on purpose: endTime is not a number and endColor has two of its four
    // components.
    WriteFlash("fade.flsh",
               "isAdditive = 0\nmiddleColor = 255 0 0 0\nstartTime = 0.5\nendTime = oops\nendColor = 1 2\n");
    FlashFXProperties flash;
    ASSERT_TRUE(flash.Init("fade.flsh"));
    EXPECT_FALSE(flash.isAdditive);
    // The file's 255 0 0 0 is alpha, red, green, blue, so it packs to opaque black; read with red
    // first it would be a red.
    EXPECT_EQ(flash.middleColor.ToARGB(), 0xFF000000u);
    EXPECT_FLOAT_EQ(flash.startTime, 0.5f);
    // Missing keys and values that do not parse take the defaults.
    EXPECT_FLOAT_EQ(flash.middleTime, 0.0f);
    EXPECT_FLOAT_EQ(flash.endTime, 1.0f);
    EXPECT_EQ(flash.endColor.ToARGB(), 0u);
}

TEST_F(FlashDescriptionTest, CacheAnswersByExactNameAndKeepsWhatItRead)
{
    WriteFlash("flash.flsh", "startTime = 2\n");
    FlashFXProperties first;
    ASSERT_TRUE(first.Init("flash.flsh"));
    // The file changes: the same name answers from the cache, another spelling reads the file again.
    WriteFlash("flash.flsh", "startTime = 3\n");
    FlashFXProperties second;
    ASSERT_TRUE(second.Init("flash.flsh"));
    EXPECT_FLOAT_EQ(second.startTime, 2.0f);
    // The file lookup accepts the other case while the cache compares names exactly, so FLASH.flsh
    // misses the entry, reads the new value 3 and becomes a second entry.
    FlashFXProperties upper;
    ASSERT_TRUE(upper.Init("FLASH.flsh"));
    EXPECT_FLOAT_EQ(upper.startTime, 3.0f);
    EXPECT_EQ(FlashFXProperties::Cache().GetCount(), 2u);

    FlashFXProperties older;
    older.startTime = 9.0f;
    // Add refuses a name that is already there and leaves its entry alone: the 2 read first stays,
    // not the 9 offered here.
    EXPECT_FALSE(FlashFXProperties::Cache().Add("flash.flsh", older));
    FlashFXProperties kept;
    ASSERT_TRUE(FlashFXProperties::Cache().Get("flash.flsh", kept));
    EXPECT_FLOAT_EQ(kept.startTime, 2.0f);

    // Clearing is what makes a changed file visible under its old name: the next Init reads 3 from
    // the disk.
    FlashFXProperties::Cache().Clear();
    ASSERT_TRUE(kept.Init("flash.flsh"));
    EXPECT_FLOAT_EQ(kept.startTime, 3.0f);
}

TEST_F(FlashDescriptionTest, MissingFileLogsEveryTimeUntilItExists)
{
    FlashFXProperties flash;
    // A value unlike the default of 1, so the check below can tell untouched fields from fields
    // reset by the failed Init.
    flash.endTime = 4.0f;
    EXPECT_FALSE(flash.Init("late.flsh"));
    EXPECT_FALSE(flash.Init("late.flsh"));
    EXPECT_FLOAT_EQ(flash.endTime, 4.0f);
    // A failure is not cached. That is why the second try logs again and why the file is found
    // once it exists.
    EXPECT_EQ(FlashFXProperties::Cache().GetCount(), 0u);
    WriteFlash("late.flsh", "endTime = 0.25\n");
    EXPECT_TRUE(flash.Init("late.flsh"));
    EXPECT_FLOAT_EQ(flash.endTime, 0.25f);
    const std::string line =
        "(ERROR) FlashFXProperties init fail: error open file: data/pfx/FlashFX/late.flsh\n";
    EXPECT_EQ(LoggedText(), line + line);
}

TEST_F(FlashDescriptionTest, DemoPortalFlashIsAnAdditiveFlash)
{
    // Takes the file from the source tree and copies it into the test's folder, because Init looks
    // under the program folder.
    const std::filesystem::path demo =
        std::filesystem::path(KESTRANE_SOURCE_DIR) / "data" / "pfx" / "FlashFX" / "PortalOn.flsh";
    std::filesystem::copy_file(demo, m_folder.Path() / "data" / "pfx" / "FlashFX" / "PortalOn.flsh");
    FlashFXProperties flash;
    ASSERT_TRUE(flash.Init("PortalOn.flsh"));
    EXPECT_TRUE(flash.isAdditive);
    EXPECT_GT(flash.middleColor.a, 0.9f);
    EXPECT_GT(flash.startTime + flash.endTime, 0.0f);
}

using FlashFXTest = FlashDescriptionTest;

// The packed colours of a flash's quad after each update of dt.
std::vector<uint32_t> Envelope(FlashFX& flash, int32_t updates, float dt,
                               std::vector<int32_t>* visible = nullptr)
{
    // Colours are read after the update, so entry 0 is what the first update shows, not the state
    // before it. The list passed in visible is appended to, not cleared.
    std::vector<uint32_t> colors;
    for (int32_t i = 0; i < updates; ++i)
    {
        flash.Update(dt);
        colors.push_back(flash.GetCornerColor(0, 0));
        if (visible)
            visible->push_back(flash.GetVisible());
    }
    return colors;
}

TEST_F(FlashFXTest, EnvelopeRisesHoldsAndFallsWithStrictComparisons)
{
    FlashFX flash(3);
    EXPECT_TRUE(flash.IsInLayer(*Root::Find<LayerManager>()->GetLayer(LAYER_FLATSYM)));
    EXPECT_FALSE(flash.IsInLayer(*Root::Find<LayerManager>()->GetLayer(LAYER_PLANESYM)));
    ASSERT_EQ(flash.GetQuadCount(), 1);
    EXPECT_FLOAT_EQ(flash.GetQuad(0).w, 800.0f);

    const Color black{0, 0, 0, 0};
    const Color white{1, 1, 1, 1};
    // A rise and a fall of 1 s each, a hold of 0, and true to have the flash flagged for deletion
    // at the end.
    flash.Setup(black, white, black, 1.0f, 1.0f, 0.0f, true);
    // Waiting: nothing changes.
    flash.Update(0.5f);
    EXPECT_EQ(flash.GetStage(), FlashFX::kWaiting);
    EXPECT_EQ(flash.GetCornerColor(0, 0), 0xFFFFFFFFu);

    flash.Start(0.0f);
    std::vector<int32_t> visible;
    const std::vector<uint32_t> colors = Envelope(flash, 7, 0.5f, &visible);
    // rise 0, 0.5, 1.0 (not yet past), then white; hold 0 lasts one update; fall 0, 0.5, then end.
    const std::vector<uint32_t> expected = {0x00000000, 0x7F7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF,
                                            0xFFFFFFFF, 0x7F7F7F7F, 0x00000000};
    // A stage ends when its time is exceeded, not when it is reached, so with steps of 0.5 the
    // third update still belongs to the rise. Half way, 0.5 * 255 = 127.5 is cut to 127, or 0x7F.
    EXPECT_EQ(colors, expected);
    EXPECT_EQ(visible, std::vector<int32_t>(7, 1));
    EXPECT_EQ(flash.GetStage(), FlashFX::kFall);
    flash.Update(0.5f);
    EXPECT_EQ(flash.GetStage(), FlashFX::kFinished);
    EXPECT_EQ(flash.GetCornerColor(0, 0), 0u);
    // The deletion flag comes one update after the finish, so the end colour is still there for
    // the finishing update.
    EXPECT_EQ(flash.GetDeleteFlag(), 0);
    flash.Update(0.5f);
    EXPECT_EQ(flash.GetDeleteFlag(), 1);
}

TEST_F(FlashFXTest, DelayHidesAndKeptFlashStays)
{
    FlashFX flash(1);
    const Color black{0, 0, 0, 1};
    const Color clear{0, 0, 0, 0};
    flash.Setup(clear, black, black, 0.2f, 0.2f, 0.0f, false);
    flash.Start(0.25f);
    EXPECT_EQ(flash.GetVisible(), 0);
    std::vector<int32_t> visible;
    const std::vector<uint32_t> colors = Envelope(flash, 4, 0.1f, &visible);
    // Updates of 0.1 s pass the delay of 0.25 s at 0.3 s, after the third one, so the fourth is
    // the first to show the flash.
    EXPECT_EQ(visible, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(colors[3], 0u);
    // Ten updates cover 1 s, well over the 0.4 s of rise and fall plus the extra updates at the
    // stage changes.
    for (int i = 0; i < 10; ++i)
        flash.Update(0.1f);
    EXPECT_EQ(flash.GetStage(), FlashFX::kFinished);
    EXPECT_EQ(flash.GetDeleteFlag(), 0);
    EXPECT_EQ(flash.GetCornerColor(0, 0), 0xFF000000u);

    // Started again, it runs again from the start colour.
    flash.Start(0.0f);
    flash.Update(0.1f);
    EXPECT_EQ(flash.GetStage(), FlashFX::kRise);
    EXPECT_EQ(flash.GetCornerColor(0, 0), 0u);
}

TEST_F(FlashFXTest, ZeroRiseOrFallShowsTheTargetAtOnce)
{
    FlashFX flash(3);
    const Color clear{0, 0, 0, 0};
    const Color white{1, 1, 1, 1};
    flash.Setup(clear, white, clear, 0.0f, 0.0f, 0.0f, true);
    flash.Start(0.0f);
    const std::vector<uint32_t> colors = Envelope(flash, 5, 0.1f);
    // The first update already shows white, not the clear start colour: a length of 0 goes
    // straight to the target. White lasts three updates because rise and hold each still need an
    // update to end.
    EXPECT_EQ(colors, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0}));
    EXPECT_EQ(flash.GetStage(), FlashFX::kFinished);
}

using CinemaBarTest = FlashDescriptionTest;

// The members are filled by position in the braces of the expected lists, so their order matters.
// The height and colour come from quad 0, the top bar.
struct BarFrame
{
    int32_t state;
    float height;
    uint32_t color;
};

// Each update's state, bar height and colour.
std::vector<BarFrame> RunBar(CinemaBar& bar, int32_t updates, float dt)
{
    std::vector<BarFrame> frames;
    for (int32_t i = 0; i < updates; ++i)
    {
        bar.UpdatePass2(dt);
        frames.push_back({bar.GetState(), bar.GetQuad(0).h, bar.GetCornerColor(0, 1)});
    }
    return frames;
}

void ExpectFrames(const std::vector<BarFrame>& actual, const std::vector<BarFrame>& expected)
{
    // Stops this helper before the loop could index past the shorter list. The caller carries on
    // after such a failure.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(actual[i].state, expected[i].state) << "update " << i;
        EXPECT_NEAR(actual[i].height, expected[i].height, 1e-3f) << "update " << i;
        EXPECT_EQ(actual[i].color, expected[i].color) << "update " << i;
    }
}

TEST_F(CinemaBarTest, SlidesInHoldsAndSlidesOutFrameByFrame)
{
    CinemaBar bar(1);
    EXPECT_TRUE(bar.IsInLayer(*Root::Find<LayerManager>()->GetLayer(LAYER_FLATSYM)));
    ASSERT_EQ(bar.GetQuadCount(), 2);
    const Color start{0, 0, 0, 0};
    const Color shown{0, 0, 0, 1};
    // Slides of 1.4 s, a hold of 2 s and a share of 0.3: both bars together cover 0.3 * 600 = 180
    // rows, 90 each. Steps of 0.7 s put an update at the middle of each slide.
    bar.Setup(start, shown, start, 1.4f, 1.4f, 2.0f, 0.3f, true);
    // Idle: the quads stay as they are.
    bar.UpdatePass2(0.7f);
    EXPECT_FLOAT_EQ(bar.GetQuad(0).h, 600.0f);

    bar.SetState(CinemaBar::kSlideIn);
    ExpectFrames(RunBar(bar, 4, 0.7f), {
                                           {0, 0.0f, 0x00000000},
                                           {0, 45.0f, 0x7F000000},
                                           {0, 90.0f, 0xFF000000},
                                           {1, 90.0f, 0xFF000000},
                                       });
    // The bottom bar's top edge at 510: rows 510 to 600.
    EXPECT_FLOAT_EQ(bar.GetQuad(1).y, 510.0f);
    EXPECT_FLOAT_EQ(bar.GetQuad(0).y, 0.0f);
    // A hold of 2 s: the first update after 2 s of being shown starts the slide-out.
    ExpectFrames(RunBar(bar, 3, 0.7f), {
                                           {1, 90.0f, 0xFF000000},
                                           {1, 90.0f, 0xFF000000},
                                           {2, 90.0f, 0xFF000000},
                                       });
    // The slide-out has already begun in the update before, so this run starts half way: 90 * (1 -
    // 0.7 / 1.4) = 45. The end at 1.4 s is not yet past, so kDone comes one update later.
    ExpectFrames(RunBar(bar, 3, 0.7f), {
                                           {2, 45.0f, 0x7F000000},
                                           {2, 0.0f, 0x00000000},
                                           {4, 0.0f, 0x00000000},
                                       });
    EXPECT_EQ(bar.GetDeleteFlag(), 0);
    bar.UpdatePass2(0.7f);
    EXPECT_EQ(bar.GetDeleteFlag(), 1);
}

TEST_F(CinemaBarTest, HoldOfMinusOneStaysUntilTheOwnerEndsIt)
{
    CinemaBar bar(1);
    const Color shown{0, 0, 0, 1};
    bar.Setup(shown, shown, shown, 1.0f, 1.0f, -1.0f, 0.3f, false);
    bar.SetState(CinemaBar::kShown);
    for (int i = 0; i < 100; ++i)
        bar.UpdatePass2(1.0f);
    EXPECT_EQ(bar.GetState(), CinemaBar::kShown);
    bar.SetState(CinemaBar::kSlideOut);
    // The slide-out of 1 s is seen at 0, 0.6 and 1.2 s, and the third update is the first past its
    // end.
    RunBar(bar, 3, 0.6f);
    EXPECT_EQ(bar.GetState(), CinemaBar::kDone);
    bar.UpdatePass2(0.1f);
    EXPECT_EQ(bar.GetDeleteFlag(), 0);

    // A state outside 0 to 4: transparent bars of height 0, the timer running.
    bar.SetState(7);
    ExpectFrames(RunBar(bar, 2, 0.5f), {{7, 0.0f, 0u}, {7, 0.0f, 0u}});
    // Two updates of 0.5 s give exactly 1, so SetState must have restarted the timer.
    EXPECT_FLOAT_EQ(bar.GetTimer(), 1.0f);
}

TEST_F(CinemaBarTest, ZeroSlideEndsAtOnce)
{
    CinemaBar bar(1);
    const Color start{0, 0, 0, 0};
    const Color shown{0, 0, 0, 1};
    // A slide-in of 0 and a slide-out of -1 behave alike: one update reaches the final height and
    // colour and also moves to the next state, with no extra update as after a timed slide.
    bar.Setup(start, shown, start, 0.0f, -1.0f, -1.0f, 0.3f, true);
    bar.SetState(CinemaBar::kSlideIn);
    ExpectFrames(RunBar(bar, 1, 0.1f), {{1, 90.0f, 0xFF000000}});
    bar.SetState(CinemaBar::kSlideOut);
    ExpectFrames(RunBar(bar, 1, 0.1f), {{4, 0.0f, 0u}});
}

} // namespace
