// The saved forms of the script triggers and of the dispatcher (the script
// state, then the triggers): round trips byte for byte, and damaged records.
#include "ScriptTriggerFixture.h"
#include "script/Script_LoadSave.h"

#include <climits>
#include <string>

namespace
{
// Turns triggers and the dispatcher into plain byte vectors, so the tests can compare saves, cut
// them short or overwrite single fields before loading them.
class ScriptTriggerRecordTest : public ScriptTriggerFixture
{
protected:
    // The save is checked with EXPECT because a fatal ASSERT needs a void function; a failed save
    // still returns the bytes written so far.
    static std::vector<unsigned char> Saved(ScriptTrigger& trigger)
    {
        MemoryStream out(0);
        EXPECT_TRUE(trigger.SaveState(out));
        return Drain(out);
    }
    // The bytes hold the script state, then a four-byte trigger count, then the triggers one after
    // another.
    std::vector<unsigned char> SavedDispatcher()
    {
        MemoryStream out(0);
        EXPECT_TRUE(m_dispatcher->Save(out));
        return Drain(out);
    }
};

TEST_F(ScriptTriggerRecordTest, AScriptTriggerLoadsBackItsRecordAndSavesItAgainByteForByte)
{
    // Lies above every id handed out so far, so the final check can only hold if loading the
    // "extremes" record pushed the counter past it.
    const uint32_t high = UniqID::GetCounter() + 1000;
    struct Case
    {
        const char* what;
        int32_t active;
        int32_t event;
        uint32_t world;
        std::string condition;
        std::string action;
    } cases[] = {
        {"empty chunks", 0, 0, 0, "", ""},
        {"extremes", INT_MIN, INT_MAX, high, "return Cond();", "Act();"},
        {"long chunks", -1, 22, 1, "return " + std::string(100000, 'c') + "();", std::string(70000, 'a') + "();"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptTrigger trigger;
        trigger.SetActive(c.active);
        trigger.SetEvent(TriggerEvent(c.event, c.world));
        // The setter takes a bare function name and the getter answers the chunk built from it, so
        // the name is cut out of the expected text: "return Cond();" has 14 characters, and 4 of
        // them from position 7 give "Cond".
        trigger.SetCondition(c.condition.empty() ? String() : String(c.condition.substr(7, c.condition.size() - 10).c_str()));
        // An action has no "return ", so only the closing "();" is dropped: "Act();" gives "Act".
        trigger.SetAction(c.action.empty() ? String() : String(c.action.substr(0, c.action.size() - 3).c_str()));
        EXPECT_EQ(std::string(trigger.GetCondition().c_str()), c.condition);
        EXPECT_EQ(std::string(trigger.GetAction().c_str()), c.action);
        const std::vector<unsigned char> bytes = Saved(trigger);

        // Built with an id of its own, so the matching ids below show that the load replaced it.
        ScriptTrigger copy;
        MemoryStream in = StreamOf(bytes);
        ASSERT_TRUE(copy.LoadState(in));
        EXPECT_EQ(copy.GetID(), trigger.GetID());
        EXPECT_EQ(copy.GetActive(), c.active);
        EXPECT_EQ(copy.GetEvent().GetValue(), c.event);
        EXPECT_EQ(copy.GetEvent().GetObjectID().Get(), c.world);
        // Saving the copy again also covers whatever the record holds that the getters above do
        // not show.
        EXPECT_EQ(Saved(copy), bytes);
    }
    EXPECT_GT(UniqID::GetCounter(), high) << "the attached world trigger's id raises the counter";
}

TEST_F(ScriptTriggerRecordTest, ALoadedIdReplacesTheNewOneAndRaisesTheCounterAndZeroKeepsIt)
{
    ScriptTrigger saved;
    std::vector<unsigned char> bytes = Saved(saved);
    const uint32_t high = UniqID::GetCounter() + 500;
    // The id is the record's first four bytes, lowest byte first.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(high >> (8 * i));
    ScriptTrigger loaded;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(loaded.LoadState(in));
    EXPECT_EQ(loaded.GetID(), high);
    // The next id handed out must follow the loaded one, or a later object could share it.
    EXPECT_EQ(UniqID::GetCounter(), high + 1);

    for (int i = 0; i < 4; ++i)
        bytes[i] = 0;
    ScriptTrigger kept;
    // Read before the load, since a zero id in the record must leave this one in place.
    const uint32_t own = kept.GetID();
    MemoryStream zero = StreamOf(bytes);
    ASSERT_TRUE(kept.LoadState(zero));
    EXPECT_EQ(kept.GetID(), own);
}

TEST_F(ScriptTriggerRecordTest, ADamagedScriptTriggerRecordIsRefused)
{
    ScriptTrigger trigger;
    trigger.SetCondition(String("Cond"));
    trigger.SetAction(String("Act"));
    const std::vector<unsigned char> bytes = Saved(trigger);
    // Tries every proper prefix, the empty one included; the full length is left out because it is
    // a valid record.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        ScriptTrigger cut;
        MemoryStream in = StreamOf({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
        EXPECT_FALSE(cut.LoadState(in)) << "cut at " << length;
    }
    // The condition's count (after id, active flag and event) claiming more than the stream holds,
    // or less than nothing.
    for (const uint32_t count : {0x7FFFFFFFu, 0x80000000u, 1000u})
    {
        // Starts from the good bytes each time, so the count is the only damage. 0x80000000 is
        // negative as a signed 32-bit number.
        std::vector<unsigned char> damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[16 + i] = static_cast<unsigned char>(count >> (8 * i));
        ScriptTrigger loaded;
        MemoryStream in = StreamOf(damaged);
        EXPECT_FALSE(loaded.LoadState(in)) << count;
    }
}

TEST_F(ScriptTriggerRecordTest, TheDispatchersSaveOfEveryEventKindLoadsIntoAResetDispatcherAndFiresAsBefore)
{
    Run("function Always() return 1 end function Mark() MARKS = (MARKS or 0) + 1 end LEVEL_NAME = 'saved'");
    for (int event = 6; event <= 22; ++event)
    {
        const std::string name = "t" + std::to_string(event);
        Run(name + " = CreateTrigger():AttachEvent(" + std::to_string(event) + ") " + name +
            ":AttachCondition(Always) " + name + ":AttachAction(Mark) " + name + ":Activate()");
    }
    // Has no event attached, so it covers a trigger that is saved and loaded but must not fire.
    Run("idle = CreateTrigger()");
    const std::vector<unsigned char> bytes = SavedDispatcher();
    std::vector<const ScriptTrigger*> before = m_dispatcher->GetTriggers();
    // The events are copied by value before the reset, so nothing below needs the old trigger
    // objects.
    std::vector<TriggerEvent> attached;
    for (const ScriptTrigger* trigger : before)
        attached.push_back(trigger->GetEvent());

    m_dispatcher->Reset();
    EXPECT_EQ(Run("return LEVEL_NAME"), "nil");
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(m_dispatcher->Load(in));
    EXPECT_EQ(Run("return LEVEL_NAME"), "saved");
    ASSERT_EQ(m_dispatcher->GetTriggers().size(), attached.size());
    // The script state's tables may come out in another order; the triggers after it may not.
    MemoryStream state(0);
    // Saved alone only to learn its length, which is the offset where the trigger part of the full
    // save begins.
    ASSERT_TRUE(Script_LoadSave(L()).SaveState(state));
    const std::vector<unsigned char> resaved = SavedDispatcher();
    // Equal sizes let the one offset serve both saves.
    ASSERT_EQ(resaved.size(), bytes.size());
    const auto triggersAt = static_cast<std::ptrdiff_t>(state.Size());
    EXPECT_EQ(std::vector<unsigned char>(resaved.begin() + triggersAt, resaved.end()),
              std::vector<unsigned char>(bytes.begin() + triggersAt, bytes.end()));
    for (const TriggerEvent& event : attached)
    {
        // Cleared for each event, so a mark of 1 means that this event ran exactly one action.
        Run("MARKS = 0");
        const int32_t fired = m_dispatcher->OnEvent(
            std::make_unique<TriggerEvent>(event.GetValue(), event.GetObjectID().Get()));
        EXPECT_EQ(fired, event.GetValue() != 0 ? 1 : 0) << event.GetValue();
        EXPECT_EQ(Run("return MARKS"), event.GetValue() != 0 ? "1" : "0");
    }

    // Loading again appends the same triggers after those held.
    MemoryStream again = StreamOf(bytes);
    ASSERT_TRUE(m_dispatcher->Load(again));
    EXPECT_EQ(m_dispatcher->GetTriggers().size(), 2 * attached.size());
}

TEST_F(ScriptTriggerRecordTest, ADamagedDispatcherRecordStopsAtItsFirstFault)
{
    Run("a = CreateTrigger() b = CreateTrigger()");
    const std::vector<unsigned char> bytes = SavedDispatcher();
    m_dispatcher->Reset();
    // The script state comes first; its length is the whole save less the count and two triggers.
    ScriptTrigger sample;
    // The sample has empty chunks like a and b, so all three records have the same size.
    const size_t triggerBytes = Saved(sample).size();
    const size_t countAt = bytes.size() - 2 * triggerBytes - 4;

    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        // A trigger is already held when its own record fails, so a fault in the second leaves 2,
        // while a bad or absent count leaves 0.
        size_t triggersAfter;
    };
    std::vector<unsigned char> huge = bytes;
    // The count is stored lowest byte first, so changing its last byte turns 2 into 0x7F000002;
    // 0xFF there makes it negative.
    huge[countAt + 3] = 0x7F;
    std::vector<unsigned char> negative = bytes;
    negative[countAt + 3] = 0xFF;
    // The second trigger's condition count (after its id, active flag and event).
    std::vector<unsigned char> secondLong = bytes;
    // Skips the count (4), the first trigger and the second's first 16 bytes, then takes the top
    // byte of its condition count.
    secondLong[countAt + 4 + triggerBytes + 16 + 3] = 0x7F;
    const Case cases[] = {
        {"a count beyond the stream", huge, 0},
        {"a negative count", negative, 0},
        {"the second trigger's chunk beyond the stream", secondLong, 2},
        {"no count", {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(countAt)}, 0},
    };
    for (const Case& c : cases)
    {
        // Load appends to the triggers held, so what the last case left would spoil the next
        // count.
        m_dispatcher->Reset();
        MemoryStream in = StreamOf(c.bytes);
        EXPECT_FALSE(m_dispatcher->Load(in)) << c.what;
        EXPECT_EQ(m_dispatcher->GetTriggers().size(), c.triggersAfter) << c.what;
    }
}
} // namespace
