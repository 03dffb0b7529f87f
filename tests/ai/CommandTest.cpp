/*
 * Checks the command messages by their raw stream bytes as much as by their fields. A table of
 * samples drives the checks common to the kinds: registration, creation by the factory, saving
 * with a class id, loading and cloning. The later tests pin single forms word by word, feed in
 * damaged patrol records and a stream whose first write fails, and follow the reference count of a
 * target through copies, loads and its death. A loaded target is known by id until the link
 * resolver binds it, so ResolveAll has to run before the pointer is looked at.
 */
#include "CommandSamples.h"

#include "ai/FlagSet.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/MemoryStream.h"
#include "core/String.h"
#include "game/ObjectLinkResolver.h"

#include "core/StreamBytes.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// A game object for messages to name.
class Target final : public GameObject
{
};

// The bytes of a message's stream form, class id not included.
std::vector<unsigned char> FormOf(Command& message)
{
    // A failed Save is reported but does not stop the helper, so the caller still gets whatever
    // bytes were written to compare.
    MemoryStream stream(0);
    EXPECT_TRUE(message.Save(stream));
    return Drain(stream);
}

// Gives the float's bit pattern, so that it can stand among whole words in an expected record:
// 1.0f becomes 0x3F800000.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using CommandTest = EngineFixture;

TEST_F(CommandTest, EveryKindIsRegisteredWithItsOwnTypeBitAndRoundTripsThroughTheFactory)
{
    ObjectLinkResolver resolver;
    auto* target = new Target();
    target->AssignUID();

    const ClassRegistry& registry = ClassRegistry::Instance();
    // Collects the type bits seen so far; insert reports false in second when a later sample
    // repeats one.
    std::set<int> bits;
    for (size_t i = 0; i < std::size(kCommandSamples); ++i)
    {
        const CommandSample& sample = kCommandSamples[i];
        SCOPED_TRACE(sample.name);
        EXPECT_EQ(registry.FindIDByName(String(sample.name)), sample.id);
        // Class 81 is Command itself, as the checks after the loop confirm, so each sample has to
        // be its direct child.
        EXPECT_EQ(registry.GetMeta(sample.id).parentId, 81);
        EXPECT_TRUE(registry.Is_A(81, sample.id));

        // One bit per kind lets a set of kinds be held as a mask in a single word.
        EXPECT_EQ(std::popcount(static_cast<uint32_t>(sample.typeBit)), 1);
        EXPECT_TRUE(bits.insert(sample.typeBit).second) << "shared type bit";
        for (const uint32_t unused : {0x2u, 0x4u, 0x20u, 0x200u, 0x400u, 0x80000000u})
            EXPECT_NE(static_cast<uint32_t>(sample.typeBit), unused);

        const std::unique_ptr<SerializableObject> created =
            ClassFactory::Instance().CreateInstance(ClassID(sample.id));
        Command* fresh = RTTI_cast<Command>(created.get());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetClassID().GetID(), sample.id);
        EXPECT_EQ(fresh->GetCommandType(), sample.typeBit);
        EXPECT_TRUE(fresh->IsKindOf(ClassID(81)));
        EXPECT_TRUE(fresh->IsKindOf(ClassID(sample.id)));
        // The next sample serves as the foreign kind, and the modulo takes the last one back to
        // the first. The table needs at least two entries for this to be another kind.
        const int32_t otherKind = kCommandSamples[(i + 1) % std::size(kCommandSamples)].id;
        EXPECT_FALSE(fresh->IsKindOf(ClassID(otherKind)));
        EXPECT_FALSE(fresh->IsKindOf(CLSID_GameObject));

        // Saved with its class id, created from it and loaded: the same kind and the same form.
        const std::unique_ptr<Command> message = sample.make(target);
        const std::vector<unsigned char> form = FormOf(*message);
        EXPECT_EQ(int(form.size()), sample.formBytes);
        MemoryStream stream(0);
        ASSERT_TRUE(Serializable::SaveWithClassID(*message, stream));
        // The class id adds one word of 4 bytes in front of the form, so a form of 8 bytes makes a
        // stream of 12.
        EXPECT_EQ(stream.Size(), 4 + sample.formBytes);
        const std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(stream);
        // Nothing may be left over: a kind that reads less than it wrote would put whatever
        // follows it in a stream out of step.
        EXPECT_EQ(stream.Size(), 0);
        // The form of a target message carries the target's id, so the link is bound before the
        // copy is saved again and compared.
        resolver.ResolveAll();
        Command* copy = RTTI_cast<Command>(loaded.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetClassID().GetID(), sample.id);
        EXPECT_EQ(FormOf(*copy), form);

        // Clone is checked against the same bytes, so a field it fails to copy shows up wherever
        // the sample gives that field a telling value.
        const std::unique_ptr<Command> clone = message->Clone();
        EXPECT_EQ(clone->GetClassID().GetID(), sample.id);
        EXPECT_EQ(FormOf(*clone), form);
    }

    EXPECT_STREQ(registry.GetMeta(81).name.c_str(), "Command");
    EXPECT_EQ(registry.GetMeta(81).parentId, -1);
    // The base kind is registered for its name and for Is_A, but the factory gives null for it,
    // just as it does for the unregistered id 114.
    EXPECT_EQ(ClassFactory::Instance().CreateInstance(ClassID(81)), nullptr);
    EXPECT_FALSE(registry.IsRegistered(114));
    EXPECT_EQ(ClassFactory::Instance().CreateInstance(ClassID(114)), nullptr);
}

TEST_F(CommandTest, TheKindsKeepTheirFieldsThroughSaveAndLoad)
{
    DynamicArray<Vector3> points;
    points.SetSize(3);
    // Only the last of the three points is given a value and checked, so a load that stops one
    // point short is noticed.
    points[2] = Vector3(7.0f, 8.0f, 9.0f);
    // Loop and engage get different numbers, 1 and 2, so that swapping them on the way through the
    // stream cannot pass.
    const CommandRoundPatrol patrol(points, 1, 2);
    const CommandManeuver maneuver(Vector3(1.0f, 2.0f, 3.0f), 4);
    const CommandChaseSwitch chase(UniqID(kSamplePilot), 1);
    const CommandIBombardYou bombard(UniqID(kSamplePilot + 1), Vector3(-1.0f, 0.0f, 1.0f));

    // Copies made through the factory and Load.
    auto reload = [](const Command& message)
    {
        MemoryStream stream(0);
        // Saving a clone makes each reload cover Clone, Save, the factory and Load in one pass.
        std::unique_ptr<Command> source = message.Clone();
        Serializable::SaveWithClassID(*source, stream);
        std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(stream);
        // Ownership moves from the base pointer to the returned one, so the message outlives the
        // lambda and is deleted once.
        return std::unique_ptr<Command>(RTTI_cast<Command>(loaded.release()));
    };
    const auto patrolCopy = reload(patrol);
    // A cast to a reference throws when the kind is wrong, which fails the test without a separate
    // null check.
    const auto& loadedPatrol = dynamic_cast<const CommandRoundPatrol&>(*patrolCopy);
    ASSERT_EQ(loadedPatrol.GetPoints().GetSize(), 3);
    EXPECT_EQ(loadedPatrol.GetPoints()[2].z, 9.0f);
    EXPECT_EQ(loadedPatrol.GetLoop(), 1);
    EXPECT_EQ(loadedPatrol.GetEngage(), 2);

    const auto maneuverCopy = reload(maneuver);
    const auto& loadedManeuver = dynamic_cast<const CommandManeuver&>(*maneuverCopy);
    EXPECT_EQ(loadedManeuver.GetPosition().y, 2.0f);
    EXPECT_EQ(loadedManeuver.GetEngage(), 4);

    const auto chaseCopy = reload(chase);
    const auto& loadedChase = dynamic_cast<const CommandChaseSwitch&>(*chaseCopy);
    EXPECT_TRUE(loadedChase.IsOn());
    EXPECT_EQ(loadedChase.GetPilotID().Get(), kSamplePilot);

    const auto bombardCopy = reload(bombard);
    const auto& loadedBombard = dynamic_cast<const CommandIBombardYou&>(*bombardCopy);
    EXPECT_EQ(loadedBombard.GetPilotID().Get(), kSamplePilot + 1);
    EXPECT_EQ(loadedBombard.GetPosition().x, -1.0f);

    // Defaults matter too: a plain stop engages with 1, and a message made without a pilot carries
    // the id 0.
    EXPECT_EQ(CommandStop().GetEngage(), 1);
    EXPECT_EQ(CommandIShootYou().GetPilotID().Get(), 0u);
    EXPECT_EQ(CommandFlightShipTaskSwitch(6).GetTask(), 6);
}

TEST_F(CommandTest, TheFormsWriteTheirFieldsInTheirOwnOrder)
{
    // The word each of the forms below starts with, before any field.
    constexpr uint32_t sep = 0x0ABCDEF0;
    DynamicArray<Vector3> one;
    one.SetSize(1);
    one[0] = Vector3(1.0f, 2.0f, 3.0f);
    CommandManeuver maneuver(Vector3(1.0f, 2.0f, 3.0f), 9);
    CommandChaseSwitch chase(UniqID(kSamplePilot), 1);
    CommandIBombardYou bombard(UniqID(kSamplePilot), Vector3(1.0f, 2.0f, 3.0f));
    CommandRoundPatrol patrol(one, 5, 6);
    CommandRoundPatrol noPoints(DynamicArray<Vector3>(), 5, 6);
    CommandStop stop(3);
    const uint32_t x = Bits(1.0f), y = Bits(2.0f), z = Bits(3.0f);

    EXPECT_EQ(FormOf(maneuver), WordBytes({sep, x, y, z, 9}));
    // The switch is written before the pilot although the constructor takes them the other way
    // round; the bombard message writes its pilot first.
    EXPECT_EQ(FormOf(chase), WordBytes({sep, 1, kSamplePilot}));
    EXPECT_EQ(FormOf(bombard), WordBytes({sep, kSamplePilot, x, y, z}));
    // The patrol holds its last index, not its count; engage comes before loop.
    EXPECT_EQ(FormOf(patrol), WordBytes({sep, 0, x, y, z, 6, 5}));
    // With no points the last index is -1, written as 0xFFFFFFFF, and engage and loop follow it
    // directly.
    EXPECT_EQ(FormOf(noPoints), WordBytes({sep, 0xFFFFFFFF, 6, 5}));
    EXPECT_EQ(FormOf(stop), WordBytes({sep, 3}));
}

TEST_F(CommandTest, APatrolCountThatCannotBeRightFailsBeforeAnythingIsRead)
{
    // Two points are held beforehand, so a refused record can be seen to leave them in place.
    DynamicArray<Vector3> kept;
    kept.SetSize(2);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        bool loads;
        int points;
    };
    // An index n announces n + 1 points of 12 bytes each. Index 1 needs 24 bytes where only 20
    // follow, -2 would mean a count of -1, and adding one to 0x7FFFFFFF would overflow a 32-bit
    // int.
    const Case cases[] = {
        {"no points", WordBytes({0x0ABCDEF0, 0xFFFFFFFF, 1, 0}), true, 0},
        {"one point", WordBytes({0x0ABCDEF0, 0, 0, 0, 0, 1, 0}), true, 1},
        {"index below -1", WordBytes({0x0ABCDEF0, 0xFFFFFFFE, 1, 0}), false, 2},
        {"more points than bytes", WordBytes({0x0ABCDEF0, 1, 0, 0, 0, 1, 0}), false, 2},
        {"a huge index", WordBytes({0x0ABCDEF0, 0x7FFFFFFF, 1, 0}), false, 2},
        {"no index", WordBytes({0x0ABCDEF0}), false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a new patrol, so the count of 2 after a failure cannot come from an
        // earlier case.
        CommandRoundPatrol patrol(kept, 0, 0);
        MemoryStream stream = StreamOf(c.bytes);
        EXPECT_EQ(patrol.Load(stream), c.loads);
        EXPECT_EQ(patrol.GetPoints().GetSize(), c.points);
    }
}

// A stream whose first write fails; it keeps what the later writes carry.
class FirstWriteFails final : public StreamOut
{
public:
    bool Write(const void* buffer, unsigned count) override
    {
        // The failed first write is counted as well, so only the separator is lost and the later
        // writes are kept.
        if (m_writes++ == 0)
            return false;
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        m_kept.insert(m_kept.end(), bytes, bytes + count);
        return true;
    }

    int m_writes = 0;
    std::vector<unsigned char> m_kept;
};

TEST_F(CommandTest, TheAllStepsFormsWriteTheirFieldsAfterAFailedSeparator)
{
    DynamicArray<Vector3> one;
    one.SetSize(1);
    CommandManeuver maneuver(Vector3(), 1);
    CommandChaseSwitch chase(UniqID(kSamplePilot), 1);
    CommandStop stop(1);
    CommandRoundPatrol patrol(one, 1, 1);
    CommandCollide collide;
    CommandIShootYou shoot{UniqID(kSamplePilot)};
    CommandAttack attack(nullptr);
    struct Case
    {
        const char* what;
        Command& message;
        // Bytes written after the failed separator: the patrol adds index 4, point 12, engage 4
        // and loop 4, giving 24. Zero marks the kinds that stop at the failure.
        size_t keptBytes;
    };
    const Case cases[] = {
        {"maneuver", maneuver, 16}, {"chase", chase, 8},    {"stop", stop, 4},     {"patrol", patrol, 24},
        {"collide", collide, 0},    {"one word", shoot, 0}, {"target", attack, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirstWriteFails out;
        // The early failure has to survive the later writes that succeed, so Save still returns
        // false.
        EXPECT_FALSE(c.message.Save(out));
        EXPECT_EQ(out.m_kept.size(), c.keptBytes);
    }
}

TEST_F(CommandTest, TargetMessagesCountTheirTargetAndLetADeadOneGo)
{
    auto* target = new Target();
    target->AssignUID();
    ASSERT_EQ(target->GetRefCount(), 1);
    {
        CommandAttack attack(target);
        EXPECT_EQ(target->GetRefCount(), 2);
        // A clone holds a reference of its own; with the test's and the first message's that makes
        // 3, and both messages give theirs back at the closing brace.
        std::unique_ptr<Command> clone = attack.Clone();
        EXPECT_EQ(target->GetRefCount(), 3);
        EXPECT_EQ(dynamic_cast<CommandAttack&>(*clone).GetTarget(), target);
    }
    EXPECT_EQ(target->GetRefCount(), 1);

    // Loading the id of the target already held keeps it, its count untouched.
    CommandEscort escort(target);
    // The record names the target by its unique id, and no resolver is needed here because the
    // message already holds that very object.
    MemoryStream same = StreamOf(WordBytes({0x0ABCDEF0, target->GetUniqID().Get()}));
    ASSERT_TRUE(escort.Load(same));
    EXPECT_EQ(escort.GetTarget(), target);
    EXPECT_EQ(target->GetRefCount(), 2);

    // A null target saves 0 and loads back null, letting go of what the message held.
    CommandSupportMe none(nullptr);
    EXPECT_EQ(FormOf(none), WordBytes({0x0ABCDEF0, 0}));
    MemoryStream zero = StreamOf(FormOf(none));
    ASSERT_TRUE(escort.Load(zero));
    EXPECT_EQ(escort.GetTarget(), nullptr);
    EXPECT_EQ(target->GetRefCount(), 1);

    // A target that died is released when asked for.
    CommandComeToHangar toHangar(target);
    EXPECT_EQ(target->GetRefCount(), 2);
    // Kill gives up one reference, which leaves the message's as the last; the message drops it
    // inside GetTarget and answers null.
    target->Kill();
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(toHangar.GetTarget(), nullptr);
    EXPECT_EQ(target->GetRefCount(), 0);
}

TEST_F(CommandTest, ASavedTargetBindsAgainOnceTheLoadedObjectsExist)
{
    ObjectLinkResolver resolver;
    auto* target = new Target();
    target->AssignUID();
    CommandAttackMissle attack(target);
    // The form has no class id, so it is loaded straight into a message of the same kind instead
    // of going through the factory.
    MemoryStream stream = StreamOf(FormOf(attack));
    CommandAttackMissle loaded;
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(loaded.GetTarget(), nullptr) << "bound only once every object of the load exists";
    resolver.ResolveAll();
    EXPECT_EQ(loaded.GetTarget(), target);
    // The test, the saved message and the newly bound one each hold a reference.
    EXPECT_EQ(target->GetRefCount(), 3);
}

// A receiver that takes everything it is handed.
class Receiver final : public FlagSet
{
public:
    int OnCommand(Command*) override { return 1; }
};

TEST(FlagSet, HoldsTheAcceptedBitsAndSavesThemAsOneWord)
{
    Receiver receiver;
    EXPECT_EQ(receiver.GetFlags(), 0u);
    receiver.Set(0x10 | 0x8000000);
    receiver.Set(0x80000000);
    // Clearing 0x4, which was never set, changes nothing. Set adds to the earlier bits, so
    // 0x8000000 and 0x80000000 remain and make 0x88000000.
    receiver.Clear(0x10 | 0x4);
    EXPECT_EQ(receiver.GetFlags(), 0x88000000u);

    MemoryStream stream(0);
    ASSERT_TRUE(receiver.Save(stream));
    EXPECT_EQ(Drain(stream), WordBytes({0x88000000u}));

    Receiver loaded;
    MemoryStream word = StreamOf(WordBytes({0x77FFFBD9}));
    ASSERT_TRUE(loaded.Load(word));
    EXPECT_EQ(loaded.GetFlags(), 0x77FFFBD9u);
    // Three bytes are less than one word: the load fails and the flags read before stay as they
    // were.
    MemoryStream shortWord = StreamOf({1, 2, 3});
    EXPECT_FALSE(loaded.Load(shortWord));
    EXPECT_EQ(loaded.GetFlags(), 0x77FFFBD9u);
}
} // namespace
