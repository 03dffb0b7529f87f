#include "core/StreamBytes.h"
#include "core/TypedObjectRef.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/PilotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

namespace
{
using PilotRef = TypedObjectRef<GamePilot>;

// What a read must answer, worked out afresh from the object held.
GamePilot* FreshPilotOf(const PilotRef& ref, bool live)
{
    GameObject* object = ref.PeekObject();
    if (object == nullptr || (live && object->IsDead()) || !object->IsKindOf(GamePilot::GetStaticClassID()))
        return nullptr;
    return static_cast<GamePilot*>(object);
}

// Both reads of the reference against the fresh answers; Get last, as it lets go of a dead object.
void ExpectFreshReads(PilotRef& ref, const char* step)
{
    EXPECT_EQ(ref.Peek(), FreshPilotOf(ref, false)) << step;
    GamePilot* expected = FreshPilotOf(ref, true);
    EXPECT_EQ(ref.Get(), expected) << step;
}

// A stream holding one reference's id.
MemoryStream IdStream(uint32_t id)
{
    MemoryStream out(0);
    EXPECT_TRUE(out.WriteUInt32(id));
    return StreamOf(Drain(out));
}

class TypedObjectRefTest : public PilotFixture
{
protected:
    // Loads the id into the reference and binds it as the level's load does.
    static void LoadAndBind(PilotRef& ref, uint32_t id)
    {
        ObjectLinkResolver resolver;
        MemoryStream in = IdStream(id);
        ASSERT_TRUE(ref.Load(in));
        resolver.ResolveAll();
    }
    static GamePilot* NewPilot(const char* name)
    {
        auto* pilot = new GamePilot(name);
        pilot->AssignUID();
        return pilot;
    }
    static uint32_t IdOf(const GameObject* object) { return object->GetUniqID().Get(); }
};

// Each kind of change a reference goes through, read after each one and compared with the answer
// worked out from the object it holds.
TEST_F(TypedObjectRefTest, EveryChangeReadsAsTheObjectHeldNow)
{
    GamePilot* first = NewPilot("first");
    GamePilot* second = NewPilot("second");
    GamePilot* doomed = NewPilot("doomed");
    auto* plain = new GameObject();
    plain->AssignUID();

    PilotRef ref;
    const struct
    {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"empty", [] {}},
        {"assigned", [&] { ref.Assign(first); }},
        {"assigned another", [&] { ref.Assign(second); }},
        {"assigned null", [&] { ref.Assign(nullptr); }},
        {"assigned again", [&] { ref.Assign(first); }},
        {"released", [&] { ref.Release(); }},
        {"loaded a pilot's id", [&] { LoadAndBind(ref, IdOf(second)); }},
        {"loaded the held pilot's id", [&] { LoadAndBind(ref, IdOf(second)); }},
        {"loaded another class's id", [&] { LoadAndBind(ref, IdOf(plain)); }},
        {"assigned over another class", [&] { ref.Assign(first); }},
        {"loaded no id", [&] { LoadAndBind(ref, 0); }},
        {"loaded an unknown id", [&] { LoadAndBind(ref, IdOf(doomed) + 1000); }},
        {"assigned one that dies", [&] { ref.Assign(doomed); }},
        {"its object died", [&] { doomed->Kill(); }},
        {"loaded the dead one's id", [&] { LoadAndBind(ref, IdOf(doomed)); }},
    };
    for (const auto& step : steps)
    {
        step.change();
        ExpectFreshReads(ref, step.step);
        // A second read answers the same.
        ExpectFreshReads(ref, step.step);
    }
    ref.Release();
    delete first;
    delete second;
    delete doomed;
    delete plain;
}

// An object of another class made where the last object read was: the reference must not answer
// what it found for the old one. A load binds it unread, and an assignment follows a release.
TEST_F(TypedObjectRefTest, AnotherObjectAtTheAddressOfTheLastReadIsReadAfresh)
{
    alignas(std::max(alignof(GamePilot), alignof(GameObject))) unsigned char
        slot[std::max(sizeof(GamePilot), sizeof(GameObject))];
    // The id the plain object will carry: taken from a record, as a load gives ids.
    MemoryStream record(0);
    uint32_t plainId = 0;
    {
        GameObject source;
        source.AssignUID();
        plainId = IdOf(&source);
        ASSERT_TRUE(source.SaveState(record));
    }
    const std::vector<unsigned char> plainRecord = Drain(record);

    PilotRef ref;
    GameObject* plain = nullptr;
    {
        // Loaded: the pilot read, then a load of the id of the object made in its place.
        auto* pilot = new (slot) GamePilot("in the slot");
        ref.Assign(pilot);
        ASSERT_EQ(ref.Get(), pilot);
        ObjectLinkResolver resolver;
        MemoryStream in = IdStream(plainId);
        ASSERT_TRUE(ref.Load(in));
        pilot->~GamePilot();
        plain = new (slot) GameObject();
        MemoryStream plainIn = StreamOf(plainRecord);
        ASSERT_TRUE(plain->LoadState(plainIn));
        resolver.ResolveAll();
        ASSERT_EQ(ref.PeekObject(), plain);
        EXPECT_EQ(ref.Get(), nullptr);
        EXPECT_EQ(ref.Peek(), nullptr);
    }
    {
        // Released: the plain object read, let go of, and a pilot assigned in its place.
        ASSERT_EQ(ref.Get(), nullptr);
        ref.Release();
        plain->~GameObject();
        auto* pilot = new (slot) GamePilot("in the slot again");
        ref.Assign(pilot);
        EXPECT_EQ(ref.Peek(), pilot);
        EXPECT_EQ(ref.Get(), pilot);
        ref.Release();
        pilot->~GamePilot();
    }
}
} // namespace
