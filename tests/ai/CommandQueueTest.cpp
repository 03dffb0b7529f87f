/*
 * Tests the command queue in memory and in its saved form. In memory, messages are found and taken
 * by type, oldest first. Saved, the queue is one block: a length in bytes, a message count, then
 * for each message its class id and its own data. The helpers build such blocks from 32-bit words
 * and turn a queue into bytes, so the tests can compare whole blocks or damage a chosen word. The
 * loading tests check the result, the messages kept, the log, and where the stream stands
 * afterwards.
 */
#include "CommandSamples.h"

#include "ai/CommandQueue.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"

#include "core/LogCapture.h"
#include "core/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A registered class that is no command, as a damaged or foreign block may name.
class QueueStranger final : public SerializableObject
{
public:
    // Only declared here, because its definition returns the id object that is created further
    // down.
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        // The chain leads to SerializableObject and never to Command, which is what makes this
        // class a stranger to the queue. Its save and load do nothing and succeed, so a refusal
        // cannot come from reading its data.
        return id == GetStaticClassID() || SerializableObject::IsKindOf(id);
    }
    bool SaveState(StreamOut&) override { return true; }
    bool LoadState(StreamIn&) override { return true; }
};
const ClassRegistrar kQueueStrangerRegistrar(9300, "QueueStranger", -1);
const ClassID CLSID_QueueStranger(9300);
// Objects at namespace scope are initialised from top to bottom, so the id must stay above the
// creator that uses it. The number 9300 is repeated in the damaged block below.
const ClassFactoryRegistrar kQueueStrangerCreator(CLSID_QueueStranger, &CreateNew<QueueStranger>);
const ClassID& QueueStranger::GetStaticClassID()
{
    return CLSID_QueueStranger;
}

constexpr const char* kQueueError =
    "(ERROR) Ошибка сериализации в BOOL CommandQueue::LoadState(StreamIn& stream)\n";

// The words as a queue block: their length, then the words.
std::vector<unsigned char> Block(std::initializer_list<uint32_t> words)
{
    // The length does not count itself: Block({2, 82, 107}) starts with 12, followed by three
    // words.
    std::vector<unsigned char> bytes = WordBytes({uint32_t(words.size() * 4)});
    const std::vector<unsigned char> body = WordBytes(words);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<unsigned char> Saved(CommandQueue& queue)
{
    MemoryStream stream(0);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(queue.SaveState(stream));
    return Drain(stream);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Moves on by one character after each hit, so overlapping matches would count as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

constexpr uint32_t kSep = 0x0ABCDEF0;

TEST(CommandQueue, FindsAndTakesTheOldestMessageOfTheWholeType)
{
    CommandQueue queue;
    auto first = std::make_unique<CommandStop>(0);
    // The raw pointer is taken before the move, as the queue owns the message after Push. The
    // tests compare such pointers by address to tell two messages of one type apart.
    Command* firstStop = first.get();
    queue.Push(std::move(first));
    queue.Push(std::make_unique<CommandManeuver>(Vector3(), 0));
    auto second = std::make_unique<CommandStop>(1);
    Command* secondStop = second.get();
    queue.Push(std::move(second));

    EXPECT_EQ(queue.Find(0x40), firstStop);
    EXPECT_EQ(queue.GetCount(), 3);
    // 0x41 combines the types of the queued stop (0x40) and maneuver (0x1), so a comparison by
    // mask would have found one of them.
    EXPECT_EQ(queue.Find(0x41), nullptr) << "a type is compared whole, not as a mask";
    EXPECT_EQ(queue.Take(0x8), nullptr);
    EXPECT_EQ(queue.GetCount(), 3);

    std::unique_ptr<Command> taken = queue.Take(0x40);
    EXPECT_EQ(taken.get(), firstStop);
    EXPECT_EQ(queue.Find(0x40), secondStop);
    // The returned owner is a temporary, so the second stop is destroyed with this statement and
    // its pointer must not be followed later.
    EXPECT_EQ(queue.Take(0x40).get(), secondStop);
    EXPECT_EQ(queue.Find(0x40), nullptr);
    EXPECT_EQ(queue.GetCount(), 1);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Find(0x1), nullptr);
}

TEST(CommandQueue, SavesOneBlockOfCountAndMessagesWithTheirClassIds)
{
    CommandQueue queue;
    EXPECT_EQ(Saved(queue), Block({0}));

    // The kinds without data add only their class ids.
    queue.Push(std::make_unique<CommandAmbush>());
    queue.Push(std::make_unique<CommandGroupRelationUpdated>());
    EXPECT_EQ(Saved(queue), Block({2, 82, 107}));

    queue.Clear();
    queue.Push(std::make_unique<CommandStop>(7));
    queue.Push(std::make_unique<CommandPlaceToHangarNotification>());
    // Six words, so the length is 24. The stop writes a separator and its value, the hangar
    // notification a separator alone.
    EXPECT_EQ(Saved(queue), Block({2, 101, kSep, 7, 104, kSep}));
}

using CommandQueueLoadTest = LogCaptureTest;

TEST_F(CommandQueueLoadTest, AQueueOfEveryKindComesBackByteForByte)
{
    CommandQueue queue;
    for (const CommandSample& sample : kCommandSamples)
        queue.Push(sample.make(nullptr));
    const std::vector<unsigned char> saved = Saved(queue);

    CommandQueue loaded;
    // This message must disappear on loading; otherwise the count would be one too high.
    loaded.Push(std::make_unique<CommandAmbush>());
    MemoryStream stream = StreamOf(saved);
    ASSERT_TRUE(loaded.LoadState(stream));
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(loaded.GetCount(), int(std::size(kCommandSamples)));
    EXPECT_EQ(Saved(loaded), saved);
    EXPECT_EQ(LoggedText(), "") << "a block read to its last byte logs nothing";
}

TEST_F(CommandQueueLoadTest, ADamagedBlockKeepsWhatCameBeforeTheDamageAndLogsOnce)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> block;
        bool loads;
        int queued;
        // The first queued message's type, when any is.
        int firstType;
        // The owner's next field can still be read after the block.
        bool nextFollows = true;
    };
    // An unknown id ends the reading, so the 82 after 9999 is not queued. A known class that is no
    // command is left out, yet the 102 after it still arrives, and the load fails all the same.
    // Spare bytes at the end are logged but do not fail the load.
    const Case cases[] = {
        {"two announced, one held", Block({2, 101, kSep, 0}), false, 1, 0x40},
        {"bytes after the last message", Block({1, 82, 0xDEAD}), true, 1, 0x800000},
        {"an unknown class id", Block({2, 82, 9999, 82}), false, 1, 0x800000},
        {"the abstract command", Block({1, 81}), false, 0, 0},
        {"a class that is no command", Block({3, 82, 9300, 102}), false, 2, 0x800000},
        {"a wrong separator", Block({2, 102, 101, 0x0ABCDEF1, 1}), false, 1, 0x80000},
        {"a cut count", {2, 0, 0, 0, 0x34, 0x12}, false, 0, 0},
        {"a block longer than the stream", WordBytes({64, 0, 0}), false, 0, 0, false},
        {"no block at all", {}, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The owner's next field follows the block.
        std::vector<unsigned char> bytes = c.block;
        const std::vector<unsigned char> next = WordBytes({0x600DF00D});
        bytes.insert(bytes.end(), next.begin(), next.end());
        MemoryStream stream = StreamOf(bytes);

        LogOpen("LOGfile.txt");
        CommandQueue queue;
        // An old message that no case may keep: the queue is emptied even when nothing can be
        // loaded.
        queue.Push(std::make_unique<CommandStop>(3));
        EXPECT_EQ(queue.LoadState(stream), c.loads);
        EXPECT_EQ(queue.GetCount(), c.queued);
        if (c.queued > 0)
        {
            EXPECT_NE(queue.Find(c.firstType), nullptr);
        }
        const std::string logged = LoggedText();
        EXPECT_EQ(Count(logged, kQueueError), 1u) << logged;

        if (!c.nextFollows)
            continue;
        // The marker is found behind the block even where reading stopped early, so the stream
        // moves on by the announced length. The last two cases skip this, since their length runs
        // past the data or is the marker itself.
        uint32_t following = 0;
        EXPECT_TRUE(stream.ReadUInt32(following));
        EXPECT_EQ(following, 0x600DF00Du);
    }
}

TEST_F(CommandQueueLoadTest, AWrongSeparatorNamesTheMessageClass)
{
    CommandQueue queue;
    MemoryStream stream = StreamOf(Block({1, 99, 0x0ABCDEF1, 0, 0, 0, 1}));
    EXPECT_FALSE(queue.LoadState(stream));
    // The log is searched, not compared whole, because the queue adds its own error line. The
    // separators appear there without their leading zero.
    const std::string logged = LoggedText();
    EXPECT_NE(logged.find("(ERROR) Serializable(classid=CommandManeuver)::ReadSeparator(): (save/load error) "
                          "считано (ABCDEF1) вместо (ABCDEF0) - выход за диапазон\n"),
              std::string::npos)
        << logged;
}
} // namespace
