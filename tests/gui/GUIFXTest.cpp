#include "gui/GUIFX.h"
#include "core/Rand.h"
#include "tests/gui/GUIFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Reads an effect section from a text.
bool LoadEffect(GUIFX& effect, const std::string& section)
{
    INIFile ini;
    return ParseINI(ini, "[FX]\n" + section) && effect.LoadFromINI(&ini, "FX");
}

// An effect whose run ends on its third step.
class ThreeStepFX final : public GUIFX
{
public:
    bool Update(float step) override
    {
        if (!GUIFX::Update(step))
            return false;
        if (++m_steps % 3 == 0)
            Finish();
        return true;
    }
    int m_steps = 0;
};

TEST(GUIFXTest, RepeatKeywordsAreFoundInAnyCase)
{
    const struct
    {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"", GUIFX::kRepeatNone},
        {"constant", GUIFX::kRepeatConstant},
        {"FX_RANDOM", GUIFX::kRepeatRandom},
        {"Random|Constant", GUIFX::kRepeatRandom},
        {"none", GUIFX::kRepeatNone},
        {"often", GUIFX::kRepeatNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUIFX::ParseRepeatKind(c.text), c.kind) << c.text;
}

TEST(GUIFXTest, WithoutRepeatAnEffectRestsUntilItsOwnerStartsIt)
{
    ThreeStepFX effect;
    ASSERT_TRUE(LoadEffect(effect, "FX_Delay=0.5\n"));
    EXPECT_EQ(effect.GetFlags(), 0u);
    EXPECT_FALSE(effect.Update(10.0f));
    effect.Start();
    // A step is due each time the step timer reaches the delay.
    EXPECT_FALSE(effect.Update(0.25f));
    EXPECT_TRUE(effect.Update(0.25f));
    EXPECT_FLOAT_EQ(effect.GetRunTime(), 0.5f);
    EXPECT_TRUE(effect.Update(0.5f));
    EXPECT_TRUE(effect.Update(0.5f));
    // The third step finished the run: idle again.
    EXPECT_EQ(effect.GetFlags(), 0u);
    EXPECT_FALSE(effect.Update(10.0f));
}

TEST(GUIFXTest, ConstantRepeatRestartsAfterTheSameWaitEachTime)
{
    ThreeStepFX effect;
    ASSERT_TRUE(LoadEffect(effect, "FX_Repeat=constant\nFX_RepeatMin=2\n"));
    // Waiting at once; a delay of 0 makes every update a step.
    EXPECT_EQ(effect.GetFlags(), GUIFX::kWaiting);
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_FALSE(effect.Update(1.5f));
        EXPECT_FALSE(effect.IsRunning());
        EXPECT_FALSE(effect.Update(0.5f)); // the wait is over: the run starts
        EXPECT_TRUE(effect.IsRunning());
        for (int step = 0; step < 3; ++step)
            EXPECT_TRUE(effect.Update(0.1f));
        EXPECT_EQ(effect.GetFlags(), GUIFX::kWaiting);
    }
    effect.Stop();
    EXPECT_EQ(effect.GetFlags(), 0u);
    effect.Reset();
    EXPECT_EQ(effect.GetFlags(), GUIFX::kWaiting);
}

TEST(GUIFXTest, RandomRepeatWaitsWholeHundredthsBetweenMinAndMax)
{
    SeedRand(7);
    GUIFX effect;
    effect.SetRepeat(GUIFX::kRepeatRandom, 1.0f, 1.5f);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 500; ++i)
    {
        effect.ScheduleRepeat();
        const float interval = effect.GetInterval();
        ASSERT_GE(interval, 1.0f);
        ASSERT_LE(interval, 1.4901f);
        const float hundredths = (interval - 1.0f) * 100.0f;
        EXPECT_NEAR(hundredths, static_cast<float>(static_cast<int>(hundredths + 0.5f)), 1e-3f);
        sawLow = sawLow || interval < 1.1f;
        sawHigh = sawHigh || interval > 1.4f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // With min equal to max the wait is exactly min.
    effect.SetRepeat(GUIFX::kRepeatRandom, 0.75f, 0.75f);
    effect.ScheduleRepeat();
    EXPECT_FLOAT_EQ(effect.GetInterval(), 0.75f);
    EXPECT_TRUE(effect.IsWaiting());
    // An unknown kind waits no time and leaves the flags.
    effect.SetRepeat(7, 3.0f, 4.0f);
    effect.ScheduleRepeat();
    EXPECT_FLOAT_EQ(effect.GetInterval(), 0.0f);
    EXPECT_TRUE(effect.IsWaiting());
}

TEST(GUIFXTest, HooksAndSectionsThatCannotBeRead)
{
    static int starts = 0;
    static int finishes = 0;
    static float stepped = 0.0f;
    GUIFX effect;
    effect.SetHooks([] { ++starts; }, [](GUIFX*) { ++finishes; }, [](float step) { stepped += step; });
    effect.Start();
    effect.Update(0.25f);
    effect.Finish();
    effect.Start();
    effect.Stop();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(finishes, 2);
    EXPECT_FLOAT_EQ(stepped, 0.25f);

    EXPECT_FALSE(effect.LoadFromINI(nullptr, "FX"));
    INIFile empty;
    EXPECT_FALSE(effect.LoadFromINI(&empty, ""));
    // Absent keys keep what the effect had.
    effect.SetStepDelay(0.3f);
    EXPECT_TRUE(LoadEffect(effect, "FX_Repeat=\n"));
    EXPECT_FLOAT_EQ(effect.GetStepDelay(), 0.3f);
    EXPECT_EQ(effect.GetRepeatKind(), GUIFX::kRepeatNone);
}
} // namespace
