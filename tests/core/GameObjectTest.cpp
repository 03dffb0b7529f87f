/*
 * Follows game objects from construction through ids, saved records and counted references to
 * deletion by the trash. A new object holds one reference to itself; killing it drops that one,
 * and the sweep deletes it once no other reference is left. References read from a stream carry
 * only ids and are bound later by a resolver. The id counter is shared by the whole program, so
 * tests that depend on it work from its current value. Objects are made with a bare new and left
 * to the trash or the root.
 */
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A game object that reports its deletion.
class Probe final : public GameObject
{
public:
    // The counter is borrowed and must outlive the object; null turns the counting off.
    explicit Probe(int* deletions = nullptr) : m_deletions(deletions) {}
    ~Probe() override
    {
        if (m_deletions != nullptr)
            ++*m_deletions;
    }

private:
    int* m_deletions;
};

// Takes the unread rest of the stream. Reading moves the stream on, so the caller cannot read
// those bytes from it again.
std::vector<uint8_t> BytesLeft(MemoryStream& stream)
{
    std::vector<uint8_t> bytes(size_t(stream.BytesLeft()));
    EXPECT_TRUE(stream.Read(bytes.data(), unsigned(bytes.size())));
    return bytes;
}

// The saved record of an object with that id and name.
MemoryStream Record(uint32_t id, const char* name)
{
    // Tests read this stream without rewinding it, because writing leaves the read position at the
    // start.
    MemoryStream stream(0);
    // LoadState checks this value first: a record that starts with 0 instead is refused.
    stream.WriteUInt32(0x0ABCDEF0);
    stream.WriteInt32(0);
    stream.WriteUInt32(id);
    stream.WriteUInt32(0);
    stream.WriteString(name);
    return stream;
}

class GameObjectTest : public EngineFixture
{
protected:
    // The root deletes the objects a test leaves alive after the test's body has returned, so their
    // count must outlive the body.
    int m_deletions = 0;
};

TEST_F(GameObjectTest, ANewObjectIsAliveOnceReferencedAndRegisteredForUpdateAndSearch)
{
    auto* object = new Probe();
    EXPECT_FALSE(object->IsDead());
    // The one reference is the object's own, the one that Kill drops.
    EXPECT_EQ(object->GetRefCount(), 1);
    // Id 0 means none yet: construction does not draw from the counter, AssignUID does.
    EXPECT_EQ(object->GetUniqID().Get(), 0u);
    EXPECT_EQ(object->GetName(), HashString("no_name"));
    EXPECT_TRUE(object->IsInLayer(*Layers().GetLayer(LAYER_GAMEOBJECT)));
    EXPECT_TRUE(object->IsInLayer(*Layers().GetLayer(LAYER_GAMEOBJECT_SEARCH)));
    EXPECT_EQ(object->GetClassID(), CLSID_GameObject);
    EXPECT_TRUE(object->IsKindOf(CLSID_GameObject));
    EXPECT_FALSE(object->IsKindOf(ClassID(1)));
    EXPECT_EQ(GameObject::FromLayerItem(Layers().GetLayer(LAYER_GAMEOBJECT)->GetFirstLink()->item), object);
}

TEST_F(GameObjectTest, IdsComeFromTheCounterAndLoadedIdsRaiseIt)
{
    auto* first = new Probe();
    auto* second = new Probe();
    // The counter holds the next id to be given. If it is 40, first gets 40 and second 41.
    const uint32_t next = UniqID::GetCounter();
    first->AssignUID();
    second->AssignUID();
    EXPECT_EQ(first->GetUniqID().Get(), next);
    EXPECT_EQ(second->GetUniqID().Get(), next + 1);

    auto* loaded = new Probe();
    // With next at 40 the loaded id is 540, so the counter must move to 541. Otherwise later
    // objects would in time be given an id already in use.
    MemoryStream record = Record(next + 500, "loaded");
    ASSERT_TRUE(loaded->LoadState(record));
    EXPECT_EQ(loaded->GetUniqID().Get(), next + 500);
    EXPECT_EQ(loaded->GetName(), HashString("loaded"));
    auto* fresh = new Probe();
    fresh->AssignUID();
    EXPECT_EQ(fresh->GetUniqID().Get(), next + 501);
}

TEST_F(GameObjectTest, TheRecordIsSeparatorVariablesAndName)
{
    auto* object = new Probe();
    MemoryStream source = Record(7, "abc");
    ASSERT_TRUE(object->LoadState(source));
    MemoryStream saved(0);
    ASSERT_TRUE(object->SaveState(saved));
    // Numbers are little-endian, so 0x0ABCDEF0 starts with F0. Then come a zero, the id 7, another
    // zero, the name's length 3 and its letters without a closing NUL: 23 bytes.
    const std::vector<uint8_t> expected = {0xF0, 0xDE, 0xBC, 0x0A, 0, 0, 0, 0, 7,   0,   0,  0,
                                           0,    0,    0,    0,    3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(BytesLeft(saved), expected);

    // A record that lost step with the writer is refused.
    MemoryStream shifted(0);
    shifted.WriteUInt32(0);
    EXPECT_FALSE(object->LoadState(shifted));
    // A record cut in the name still takes what was read of it and fails.
    MemoryStream cut = Record(7, "abc");
    MemoryStream truncated(0);
    std::vector<uint8_t> bytes = BytesLeft(cut);
    // 23 bytes less 3 leaves 20: the record still announces a name of three characters, but none
    // of them follow.
    truncated.Write(bytes.data(), unsigned(bytes.size() - 3));
    EXPECT_FALSE(object->LoadState(truncated));
}

TEST_F(GameObjectTest, ReferencesCountTheirObjectAndLetDeadOnesGo)
{
    auto* a = new Probe();
    auto* b = new Probe();
    {
        GameObjectRef reference(a);
        EXPECT_EQ(a->GetRefCount(), 2);
        reference.Assign(b);
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 2);
        reference.Assign(nullptr);
        EXPECT_EQ(b->GetRefCount(), 1);
        EXPECT_EQ(reference.Get(), nullptr);

        reference.Assign(a);
        // Three now: the object's own, reference and copy.
        GameObjectRef copy = reference;
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_TRUE(a->Kill());
        // The second Kill reports false and must not drop another count, or a holder's reference
        // would be lost.
        EXPECT_FALSE(a->Kill());
        EXPECT_EQ(a->GetRefCount(), 2);
        // Asking for a dead object makes the reference let go of it, 2 to 1. The second Get finds
        // the reference already empty and leaves the count to copy.
        EXPECT_EQ(reference.Get(), nullptr);
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(reference.Get(), nullptr);
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    // The copy let go when it went out of scope.
    EXPECT_EQ(a->GetRefCount(), 0);

    // Killing drops the object's own reference, releasing drops the holder's.
    GameObjectRef owner(b);
    owner.KillAndRelease();
    EXPECT_TRUE(b->IsDead());
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_TRUE(b->IsInLayer(*Layers().GetLayer(LAYER_GAMETRASH)));
    EXPECT_EQ(owner.Get(), nullptr);
}

TEST_F(GameObjectTest, TheTrashDeletesDeadObjectsOnlyOnceNothingRefersToThem)
{
    auto* free = new Probe(&m_deletions);
    auto* held = new Probe(&m_deletions);
    auto* alive = new Probe(&m_deletions);
    GameObjectRef holder(held);
    free->Kill();
    held->Kill();
    // A dead object outside the trash is never swept.
    auto* stray = new Probe(&m_deletions);
    // Drops the object's own reference without Kill, so the count is 0 but the object never enters
    // the trash layer.
    stray->RefCounted::Release();

    // Only free goes: held is dead too, but holder still counts it.
    EXPECT_EQ(EmptyGameTrash(), 1);
    EXPECT_EQ(m_deletions, 1);
    EXPECT_EQ(Layers().GetLayer(LAYER_GAMETRASH)->GetCount(), 1);
    // held, alive and stray remain: a dead object stays in the search layer until it is deleted.
    EXPECT_EQ(Layers().GetLayer(LAYER_GAMEOBJECT_SEARCH)->GetCount(), 3);

    holder.Release();
    EXPECT_EQ(EmptyGameTrash(), 1);
    EXPECT_EQ(m_deletions, 2);
    EXPECT_EQ(EmptyGameTrash(), 0);
    EXPECT_FALSE(alive->IsDead());
}

TEST_F(GameObjectTest, ReferencesReadBeforeTheirObjectsBindOnceTheObjectsExist)
{
    // The loads below queue here without being handed the resolver, so it has to exist before the
    // first of them.
    ObjectLinkResolver resolver;
    // Starting 100 past the counter keeps these ids clear of objects that already took theirs from
    // it.
    const uint32_t base = UniqID::GetCounter() + 100;
    MemoryStream stream(0);
    for (const uint32_t id : {base, base + 1, 0u, base + 2})
        stream.WriteUInt32(id);

    GameObjectRef toFirst, toDead, toNone, toMissing;
    for (GameObjectRef* reference : {&toFirst, &toDead, &toNone, &toMissing})
        ASSERT_TRUE(reference->Load(stream));
    // Four ids were read but only three wait, since 0 stands for no object.
    EXPECT_EQ(resolver.GetPendingCount(), 3);
    EXPECT_GT(UniqID::GetCounter(), base + 2) << "queued ids raise the counter";
    {
        // A reference that goes away while queued is never bound.
        GameObjectRef shortLived;
        MemoryStream one(0);
        one.WriteUInt32(base);
        ASSERT_TRUE(shortLived.Load(one));
        EXPECT_EQ(resolver.GetPendingCount(), 4);
    }
    EXPECT_EQ(resolver.GetPendingCount(), 3);

    // The objects of the load come into being afterwards.
    auto* first = new Probe();
    MemoryStream firstRecord = Record(base, "first");
    ASSERT_TRUE(first->LoadState(firstRecord));
    auto* dead = new Probe();
    MemoryStream deadRecord = Record(base + 1, "dead");
    ASSERT_TRUE(dead->LoadState(deadRecord));
    // Killed before resolving, so its id leads to an object that exists but may no longer be held.
    dead->Kill();
    resolver.ResolveAll();

    EXPECT_EQ(resolver.GetPendingCount(), 0);
    EXPECT_EQ(toFirst.Get(), first);
    // The object's own reference and toFirst; the short-lived reference to the same id added
    // nothing.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(toDead.Get(), nullptr);
    EXPECT_EQ(dead->GetRefCount(), 0);
    EXPECT_EQ(toNone.Get(), nullptr);
    EXPECT_EQ(toMissing.Get(), nullptr);

    // Reading the id of the object already held keeps it; 0 empties the reference.
    MemoryStream again(0);
    // Two ids in one stream: each Load takes the next one.
    again.WriteUInt32(base);
    again.WriteUInt32(0);
    ASSERT_TRUE(toFirst.Load(again));
    EXPECT_EQ(toFirst.Get(), first);
    // Nothing is queued, since the object asked for is already held.
    EXPECT_EQ(resolver.GetPendingCount(), 0);
    ASSERT_TRUE(toFirst.Load(again));
    EXPECT_EQ(toFirst.Get(), nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);

    MemoryStream saved(0);
    // A reference is saved as its object's id, and an empty one as 0, which is what Load reads
    // back.
    GameObjectRef(first).Save(saved);
    GameObjectRef().Save(saved);
    uint32_t id = 0;
    ASSERT_TRUE(saved.ReadUInt32(id));
    EXPECT_EQ(id, base);
    ASSERT_TRUE(saved.ReadUInt32(id));
    EXPECT_EQ(id, 0u);
}

} // namespace
