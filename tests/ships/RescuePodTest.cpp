// The rescue pod: the mission's say over the pilot of a destroyed pod, the pilot
// going in and out, and its records.

#include "ships/InventoryFixture.h"

#include "game/ObjectLinkResolver.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using RescuePodTest = InventoryFixture;

// Runs the text in the shared script state, so the same call can define a global function or, by
// assigning nil, take one away. A failed ASSERT in here only leaves this helper; the calling test
// goes on.
void DefineHook(const char* body)
{
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), body), Lua4::kStatusOk);
}

TEST_F(RescuePodTest, TheHookDecidesWhetherThePilotOfADestroyedPodSurvives)
{
    // The hook's number counts as if cut to a whole number and compared with exactly 1: 1.9
    // becomes 1 and spares the pilot, 0.5 becomes 0 and kills him, and 2 kills him as well. A hook
    // that returns nothing and a hook that is absent both mean death.
    const struct
    {
        const char* hook;
        bool survives;
    } cases[] = {
        {"function Case_RescuePodDestruction(p) LOG(\"asked\") return 1.9 end", true},
        {"function Case_RescuePodDestruction(p) LOG(\"asked\") return 1 end", true},
        {"function Case_RescuePodDestruction(p) LOG(\"asked\") return 0.5 end", false},
        {"function Case_RescuePodDestruction(p) LOG(\"asked\") return 2 end", false},
        {"function Case_RescuePodDestruction(p) LOG(\"asked\") end", false},
        {"Case_RescuePodDestruction = nil", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hook);
        DefineHook(c.hook);
        RescuePodModule* pod = Pod("raider");
        GamePilot* pilot = pod->GetPilot();
        ASSERT_NE(pilot, nullptr);
        // Counted before the kill so that the later check is relative: from a count of n, a spared
        // pilot ends at n - 1 and a killed one at n - 2.
        const int32_t references = pilot->GetRefCount();
        const size_t mark = MarkLog();
        pod->Kill();
        // The expected count is read from the hook's own text: the five bodies that call LOG must
        // run once, and the nil row can log nothing.
        EXPECT_EQ(CountLogged(mark, "asked"), std::string(c.hook).find("LOG") != std::string::npos ? 1 : 0);
        EXPECT_EQ(pilot->IsDead(), !c.survives);
        // The pod lets go of him either way; a killed pilot also lost his own reference.
        EXPECT_EQ(pilot->GetRefCount(), references - 1 - (c.survives ? 0 : 1));
        EXPECT_EQ(pod->GetPilot(), nullptr);
        // A spared pilot is killed here, so every case ends with its pilot dead before the next
        // one asks for a pod of "raider" again.
        if (!pilot->IsDead())
            pilot->Kill();
    }
}

TEST_F(RescuePodTest, APodWithoutAPilotOrDeletedOutsideTheTrashAsksNothing)
{
    // Returning 0 makes a wrongly asked hook visible twice: by its log line and by a dead pilot.
    // The one count at the end covers all four pods.
    DefineHook("function Case_RescuePodDestruction(p) LOG(\"asked\") return 0 end");
    const size_t mark = MarkLog();
    Pod(nullptr)->Kill();

    RescuePodModule* emptied = Pod("taken");
    // The pilot is out before the pod is killed, so the pod's death must neither ask about him nor
    // touch him.
    GamePilot* taken = emptied->TakePilot();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(emptied->GetPilot(), nullptr);
    emptied->Kill();
    EXPECT_FALSE(taken->IsDead());

    // The release of a level deletes a pod whose pilot may be gone already.
    RescuePodModule* released = Pod("released");
    GamePilot* pilot = released->GetPilot();
    const int32_t references = pilot->GetRefCount();
    // Deleted directly, without Kill: the destructor must give back its one reference and leave
    // the pilot alive.
    delete released;
    EXPECT_FALSE(pilot->IsDead());
    EXPECT_EQ(pilot->GetRefCount(), references - 1);

    RescuePodModule* orphan = Pod("orphan");
    // The pilot dies while still seated, so the pod's own death has nobody left to decide about.
    orphan->GetPilot()->Kill();
    orphan->Kill();
    EXPECT_EQ(CountLogged(mark, "asked"), 0);
}

TEST_F(RescuePodTest, ThePodTakesThePilotsCallSignAndKeepsItWhenEmptied)
{
    RescuePodModule* pod = Pod("raider");
    EXPECT_STREQ(pod->GetCallSign().c_str(), "cs_raider");
    EXPECT_STREQ(pod->GetShortName().c_str(), "cs_raider");
    EXPECT_STREQ(pod->GetPilotName().c_str(), "raider");
    // Emptying the pod clears the pilot's name but not the call sign, which is the pod's own copy
    // by then.
    pod->SetPilot(nullptr);
    EXPECT_EQ(pod->GetPilot(), nullptr);
    EXPECT_STREQ(pod->GetShortName().c_str(), "cs_raider");
    EXPECT_STREQ(pod->GetPilotName().c_str(), "");

    GamePilot* dead = NamedPilot("ghost");
    dead->Kill();
    pod->SetPilot(dead);
    EXPECT_EQ(pod->GetPilot(), nullptr);
    EXPECT_STREQ(pod->GetCallSign().c_str(), "cs_raider") << "a dead pilot changes nothing";

    pod->SetCallSign("Lone");
    EXPECT_STREQ(pod->GetShortName().c_str(), "Lone");
}

TEST_F(RescuePodTest, TheFullRecordRoundTripsByteForByteAndBindsThePilot)
{
    RescuePodModule* pod = Pod("raider");
    // Extreme values for the record: 300 characters are more than a one-byte length (at most 255)
    // could count, and the call sign is empty.
    pod->SetPilotName(std::string(300, '\xff').c_str());
    pod->SetCallSign("");
    pod->SetHitPoints(std::numeric_limits<float>::lowest());
    MemoryStream out(0);
    ASSERT_TRUE(pod->SaveState(out));
    const std::vector<unsigned char> record = Drain(out);

    // The resolver stands before the load and runs after it; the pilot is checked only once
    // ResolveAll has bound the links.
    ObjectLinkResolver resolver;
    auto* copy = new RescuePodModule();
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
    EXPECT_EQ(copy->GetPilot(), pod->GetPilot());
    EXPECT_EQ(copy->GetPilotName().GetLength(), 300);
    EXPECT_EQ(copy->GetHitPoints(), std::numeric_limits<float>::lowest());
    MemoryStream again(0);
    ASSERT_TRUE(copy->SaveState(again));
    EXPECT_EQ(Drain(again), record);

    // Tries prefixes strictly shorter than the record. The step grows with the length: 0 to 8 one
    // by one, then 10, 12, 14, 16, 19 and so on, so the start is tested densely and a long record
    // still costs few loads.
    for (size_t length = 0; length < record.size(); length += 1 + length / 8)
    {
        auto* cut = new RescuePodModule();
        MemoryStream part = StreamOf({record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length)});
        EXPECT_FALSE(cut->LoadState(part)) << length;
        cut->Kill();
    }
    copy->Kill();
}

TEST_F(RescuePodTest, TheMinimalRecordIsTheModulesAndLogsThePilot)
{
    RescuePodModule* pod = Pod("raider");
    // Set below the maximum on purpose: the copy must come back with full hit points, which shows
    // that the minimal record does not carry them.
    pod->SetHitPoints(1.0f);
    MemoryStream out(0);
    ASSERT_TRUE(pod->MinimalSaveState(out));
    const std::vector<unsigned char> record = Drain(out);
    EXPECT_NE(LoggedText().find(
                  "RescuePodModule::MinimalSaveState : pilot name = raider, pilot callsign = cs_raider "),
              std::string::npos);

    auto* copy = new RescuePodModule();
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->MinimalLoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(copy->GetPilot(), nullptr);
    EXPECT_EQ(copy->GetHitPoints(), copy->GetMaxHitPoints());
    MemoryStream again(0);
    ASSERT_TRUE(copy->MinimalSaveState(again));
    // The copy has no pilot and the original had one, so equal bytes also show that the pilot
    // leaves no trace in this record.
    EXPECT_EQ(Drain(again), record);

    // One byte short, and read into an object that has already loaded the whole record, so success
    // cannot be carried over from the earlier load.
    MemoryStream short_ = StreamOf({record.begin(), record.end() - 1});
    EXPECT_FALSE(copy->MinimalLoadState(short_)) << "a cut record is no success";
    copy->Kill();
}
} // namespace
