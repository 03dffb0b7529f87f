/*
 * Saves triggers to bytes and loads them back, checking that fields, references and the byte
 * layout survive and that damaged records are refused. Samples() builds the world objects and a
 * table of factories; the round-trip and cut tests run each factory, pass the trigger through
 * Saved() and feed the bytes to the class-id loader. References are checked after the link
 * resolver has run, because a load alone does not bind them. The remaining tests pin down single
 * facts: a name length that is too large, the order of the trailing words, the ids of events, and
 * the defaults of a new trigger.
 */
#include "TriggerFixture.h"
#include "core/ClassFactory.h"

#include <cfloat>
#include <climits>
#include <functional>
#include <string>

namespace
{
// Call Samples() before using the pointers below, since it creates the objects they point to. The
// factories read them through this when they run, not when the table is built.
class TriggerRecordTest : public TriggerFixture
{
protected:
    // A trigger of every creatable kind with extreme values in every field, and the object its
    // main reference should find again after a load (null where it has none).
    struct Sample
    {
        // Used as the label in failure messages; nothing is looked up by it.
        const char* kind;
        // Makes a new trigger on each call, which the fixture deletes. Building is deferred so
        // that a test handles one kind at a time.
        std::function<Trigger*()> make;
        GameObject* target;
    };
    std::vector<Sample> Samples()
    {
        m_ship = BlueShip(Vector3(1.0f, 2.0f, 3.0f));
        m_owner = BlueShip(Vector3(-1.0f, -2.0f, -3.0f), "O");
        m_flight = FlightOf(LooseGroup("g"), "F", {Vector3::kZero});
        m_pilot = ShiplessPilot("ace");
        // FLT_MIN is the smallest positive normal float, not the lowest value, so the three
        // components are huge, hugely negative and tiny.
        const Vector3 far(FLT_MAX, -FLT_MAX, FLT_MIN);
        // 300 is 0x12C, so the stored length needs more than its lowest byte; a reader that took a
        // single byte would see 44.
        const HashString longName(std::string(300, 'x').c_str());
        // The lambdas copy far and longName because both locals are gone by the time a test calls
        // make. The targets in the table are copied here, after the objects above were created.
        return {
            {"InsideVolume",
             [=, this] {
                 auto* t = Make<TriggerInsideVolume>();
                 t->SetObject(m_ship);
                 // The inside flag is given as INT_MIN to show that the whole integer is stored,
                 // not just zero or one.
                 t->SetVolume(far, FLT_MAX, INT_MIN);
                 return t;
             },
             m_ship},
            {"InsideObjectVolume",
             [=, this] {
                 auto* t = Make<TriggerInsideObjectVolume>();
                 t->SetObjects(m_ship, m_owner, -FLT_MAX);
                 t->SetVolume(FLT_MIN, INT_MAX);
                 return t;
             },
             m_ship},
            {"SideInsideObjectVolume",
             [=, this] {
                 auto* t = Make<TriggerSideInsideObjectVolume>();
                 t->SetSide(longName);
                 t->SetObject(m_owner, FLT_MAX);
                 return t;
             },
             nullptr},
            {"SideInsideVolume",
             [=, this] {
                 auto* t = Make<TriggerSideInsideVolume>();
                 t->SetSide(HashString("Blue"));
                 // Centred on m_ship with radius 50, the sphere also holds m_owner, about 7.5
                 // units away. Both are Blue, so either may become the entrant; the round trip
                 // needs just that there is one.
                 t->SetVolume(m_ship->GetPosition(), 50.0f, 1);
                 // A new trigger is passive and its poll would do nothing, leaving no entrant to
                 // save.
                 t->SetPassive(0);
                 t->UpdateTriggerState(3.0f); // remembers the entrant
                 return t;
             },
             nullptr},
            {"FlightInsideVolume",
             [=, this] {
                 auto* t = Make<TriggerFlightInsideVolume>();
                 t->SetFlight(m_flight);
                 t->SetVolume(far, -1.0f, 0);
                 return t;
             },
             m_flight},
            {"FlightInsideObjectVolume",
             [=, this] {
                 auto* t = Make<TriggerFlightInsideObjectVolume>();
                 t->SetObjects(m_flight, m_owner, FLT_MAX);
                 return t;
             },
             m_flight},
            {"ObjectAlive",
             [=, this] {
                 auto* t = Make<TriggerObjectAlive>();
                 t->SetObject(m_ship);
                 return t;
             },
             m_ship},
            {"ObjectDied",
             [=, this] {
                 auto* t = Make<TriggerObjectDied>();
                 t->SetObject(m_ship);
                 // Without this the poll below would be skipped and no position taken from the
                 // ship.
                 t->SetPassive(0);
                 t->UpdateTriggerState(3.0f); // the last position
                 return t;
             },
             m_ship},
            {"FlightDied",
             [=, this] {
                 auto* t = Make<TriggerFlightDied>();
                 t->SetFlight(m_flight);
                 return t;
             },
             m_flight},
            {"OnTime",
             [=, this] {
                 auto* t = Make<TriggerOnTime>();
                 t->SetObject(m_flight);
                 t->SetDestination(far);
                 t->SetTime(-FLT_MAX);
                 return t;
             },
             m_flight},
            {"CameraRotate",
             [=, this] {
                 auto* t = Make<TriggerCameraRotate>();
                 t->SetParams(far, FLT_MAX, INT_MIN);
                 return t;
             },
             nullptr},
            {"CameraReach",
             [=, this] {
                 auto* t = Make<TriggerCameraReach>();
                 t->SetParams(m_ship, -FLT_MAX, INT_MAX);
                 return t;
             },
             m_ship},
            {"OnCameraSwitch",
             [=, this] {
                 auto* t = Make<TriggerOnCameraSwitch>();
                 t->SetCameraType(INT_MIN);
                 return t;
             },
             nullptr},
            {"OnFocus",
             [=, this] {
                 auto* t = Make<TriggerOnFocus>();
                 t->SetObject(m_ship);
                 return t;
             },
             m_ship},
            {"OnHealth",
             [=, this] {
                 auto* t = Make<TriggerOnHealth>();
                 t->SetObject(m_ship);
                 t->SetHealth(FLT_MIN, INT_MAX);
                 return t;
             },
             m_ship},
            {"OnEscort",
             [=, this] {
                 auto* t = Make<TriggerOnEscort>();
                 t->SetObject(m_owner);
                 return t;
             },
             m_owner},
            {"OnPilotIntoBase",
             [=, this] {
                 auto* t = Make<TriggerOnPilotIntoBase>();
                 t->SetObject(m_pilot);
                 return t;
             },
             m_pilot},
            {"OnUseSpecial",
             [=, this] {
                 auto* t = Make<TriggerOnUseSpecial>();
                 t->SetObject(m_pilot);
                 return t;
             },
             m_pilot},
            {"ItemInInventory",
             [=, this] {
                 auto* t = Make<TriggerItemInInventory>();
                 t->SetItem(longName, INT_MIN);
                 return t;
             },
             nullptr},
            {"ItemInHungar",
             [=, this] {
                 auto* t = Make<TriggerItemInHungar>();
                 t->SetItem(HashString("Fighter"), 1);
                 return t;
             },
             nullptr},
        };
    }
    static std::vector<unsigned char> Saved(Trigger& trigger)
    {
        // EXPECT is used because a fatal assertion can stand only in a function that returns void.
        // A failed save is reported and the test goes on with whatever bytes were written.
        MemoryStream out(0);
        EXPECT_TRUE(Serializable::SaveWithClassID(trigger, out));
        return Drain(out);
    }

    ShipCarcass* m_ship = nullptr;
    ShipCarcass* m_owner = nullptr;
    ShipFlight* m_flight = nullptr;
    GamePilot* m_pilot = nullptr;
};

// Comparing the second save with the first also covers fields that are not read through a getter
// here: one that is lost or loaded into the wrong place changes the bytes.
TEST_F(TriggerRecordTest, EveryKindLoadsBackItsRecordAndSavesItAgainByteForByte)
{
    for (const Sample& sample : Samples())
    {
        Trigger* original = sample.make();
        // Set outside the factories because it belongs to the common trigger part and applies to
        // all the kinds alike.
        original->SetAssociatedData(INT_MIN);
        const std::vector<unsigned char> bytes = Saved(*original);

        // Created before the load and asked to resolve after it. A new one per sample keeps the
        // links of one record apart from those of the next.
        ObjectLinkResolver resolver;
        MemoryStream in = StreamOf(bytes);
        std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(in);
        ASSERT_NE(loaded, nullptr) << sample.kind;
        // release() hands ownership to the fixture, so the copy is deleted once, in TearDown,
        // while the objects it watches still exist.
        auto* copy = static_cast<Trigger*>(Adopt(static_cast<Trigger*>(loaded.release())));
        // The load must use up exactly what the save wrote; a byte more or less would shift
        // whatever follows in a longer stream.
        EXPECT_EQ(in.BytesLeft(), 0) << sample.kind;
        EXPECT_EQ(copy->GetClassID(), original->GetClassID()) << sample.kind;
        resolver.ResolveAll();
        EXPECT_EQ(copy->GetTargetObject(), sample.target) << sample.kind << ": references are bound after the load";
        EXPECT_EQ(copy->GetAssociatedData(), INT_MIN);
        EXPECT_EQ(Saved(*copy), bytes) << sample.kind;
    }
}

TEST_F(TriggerRecordTest, ACutRecordIsRefusedAtEveryLength)
{
    for (const Sample& sample : Samples())
    {
        const std::vector<unsigned char> bytes = Saved(*sample.make());
        // The class id, then the record: every cut inside the record fails.
        for (size_t length = 4; length < bytes.size(); ++length)
        {
            // The first cut, at 4, leaves the class id with an empty record; the last one lacks a
            // single byte. A refused load returns null, so there is nothing to adopt.
            MemoryStream in = StreamOf({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
            EXPECT_EQ(Serializable::CreateAndLoad(in), nullptr) << sample.kind << " cut at " << length;
        }
    }
}

TEST_F(TriggerRecordTest, AHugeNameLengthIsRefusedWithoutAllocating)
{
    auto* side = Make<TriggerSideInsideVolume>();
    side->SetSide(HashString("Blue"));
    std::vector<unsigned char> bytes = Saved(*side);
    // The entrant's id (0) is followed by the name's length, 4.
    const size_t base = bytes.size() - (4 + 4 + 4 + 16 + 4);
    // Base lies 32 bytes before the end, at the entrant's id, so base + 4 is the low byte of the
    // length. Finding 4 there, for the letters of "Blue", proves the offset before the bytes are
    // overwritten; a change to the record's tail stops the test here.
    ASSERT_EQ(bytes[base + 4], 4u);
    // Low byte first, FF FF FF 7F is 0x7FFFFFFF, the largest positive 32-bit signed value. A check
    // for negative lengths would let it through, yet just 24 bytes follow it in the stream.
    bytes[base + 4] = 0xFF;
    bytes[base + 5] = 0xFF;
    bytes[base + 6] = 0xFF;
    bytes[base + 7] = 0x7F;
    MemoryStream in = StreamOf(bytes);
    EXPECT_EQ(Serializable::CreateAndLoad(in), nullptr);
}

TEST_F(TriggerRecordTest, TheBaseWordsFollowTheGameObjectRecord)
{
    auto* trigger = Make<TriggerOnCameraSwitch>();
    trigger->SetAssociatedData(77);
    // A new trigger has passive 1, so the 0 read back below is the value set here and not the
    // default.
    trigger->SetPassive(0);
    trigger->SetCameraType(4);
    MemoryStream out(0);
    // SaveState writes the record without the class id that Saved() puts in front.
    ASSERT_TRUE(trigger->SaveState(out));
    const std::vector<unsigned char> bytes = Drain(out);
    // Keeps the subtraction in word() from wrapping below zero when the record is too short.
    ASSERT_GE(bytes.size(), 16u);
    // Counts back from the end, so the length of the game object's part need not be known: word(8)
    // reads the four bytes starting 8 before the end. memcpy avoids a misaligned read.
    const auto word = [&](size_t fromEnd) {
        int32_t value = 0;
        std::memcpy(&value, &bytes[bytes.size() - fromEnd], 4);
        return value;
    };
    EXPECT_EQ(word(16), 0) << "state";
    EXPECT_EQ(word(12), 0) << "passive";
    EXPECT_EQ(word(8), 77) << "associated data";
    EXPECT_EQ(word(4), 4) << "camera type";
}

TEST_F(TriggerRecordTest, EventsRaiseTheIdCounterAndASavedZeroKeepsTheHeldId)
{
    // An id well ahead of the counter, so the counter passes it only if the event's constructor
    // lifts it.
    const uint32_t above = UniqID::GetCounter() + 100;
    TriggerEvent raised(kEventTimer, above);
    EXPECT_EQ(raised.GetValue(), kEventTimer);
    EXPECT_GT(UniqID::GetCounter(), above);
    // Make() assigns an id from the same counter, which shows that new objects cannot collide with
    // an id an event already carries.
    auto* next = Make<TriggerOnEscort>();
    EXPECT_GT(next->GetUniqID().Get(), above);

    MemoryStream out(0);
    ASSERT_TRUE(raised.SaveState(out));
    std::vector<unsigned char> bytes = Drain(out);
    // Four bytes for the event value, then four for the object id; the edits below depend on this
    // split.
    ASSERT_EQ(bytes.size(), 8u);
    MemoryStream in = StreamOf(bytes);
    TriggerEvent copy;
    ASSERT_TRUE(copy.LoadState(in));
    EXPECT_EQ(copy.GetValue(), kEventTimer);
    EXPECT_EQ(copy.GetObjectID().Get(), above);

    // Clears the id and leaves the value. A zero id is not an error: the load succeeds and the
    // event ends without a valid id.
    std::fill(bytes.begin() + 4, bytes.end(), 0);
    MemoryStream zero = StreamOf(bytes);
    TriggerEvent fresh;
    ASSERT_TRUE(fresh.LoadState(zero));
    EXPECT_FALSE(fresh.GetObjectID().IsValid());
    // Six bytes hold the value and half of the id, so the load must fail.
    MemoryStream cut = StreamOf({bytes.begin(), bytes.begin() + 6});
    EXPECT_FALSE(fresh.LoadState(cut));
}

TEST_F(TriggerRecordTest, AssociatedDataIsKeptThroughPollsAndAFreshTriggerIsPassive)
{
    auto* timer = Make<TriggerOnTime>();
    timer->SetAssociatedData(-42);
    // One second is less than the step of 3, so it is being passive, not the time, that holds back
    // the first poll.
    timer->SetTime(1.0f);
    EXPECT_EQ(timer->GetPassive(), 1);
    EXPECT_EQ(timer->UpdateTriggerState(3.0f), 0);
    timer->SetPassive(0);
    timer->UpdateTriggerState(3.0f);
    EXPECT_EQ(timer->GetAssociatedData(), -42);
    EXPECT_TRUE(timer->IsKindOf(Trigger::GetStaticClassID()));
    // The died kind derives from the alive kind, so code that tests for the latter also accepts
    // the former; a timer is not accepted.
    EXPECT_TRUE(Make<TriggerObjectDied>()->IsKindOf(TriggerObjectAlive::GetStaticClassID()));
    EXPECT_FALSE(timer->IsKindOf(TriggerObjectAlive::GetStaticClassID()));
    // Make() adds nothing to a layer, so a trigger joins it on its own while being created and
    // given its id.
    EXPECT_TRUE(timer->IsInLayer(*Root::Find<LayerManager>()->GetLayer(LAYER_TRIGGERS)));
}
} // namespace
