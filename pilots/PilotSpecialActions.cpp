/*
 * Keeps a pilot's learnt actions and running effects in two maps keyed by type, and saves, loads
 * and steps them. Both sets share the entry helpers below: a load reads a count, makes each object
 * by its class id and passes it to the set's own insertion method, so loaded entries follow the
 * same replace-by-type rule as those added in play. The map key is not written apart, because it
 * is taken again from the object's GetType. Levels gained or taken back come in as clones, so the
 * definitions stay with their catalogue.
 */
#include "pilots/PilotSpecialActions.h"

#include "core/Stream.h"
#include "core/String.h"
#include "game/Root.h"
#include "pilots/SpecialsManager.h"

namespace
{
// Reads a count and refuses one the stream cannot hold: every entry begins with its 4-byte class id.
bool ReadEntryCount(StreamIn& in, int32_t& count)
{
    // With 40 bytes left a count of 10 passes and 11 is refused before any entry is made. Zero
    // passes and gives an empty set.
    return in.ReadInt32(count) && count >= 0 && count <= in.BytesLeft() / 4;
}

// Loads count objects by class id and hands each that is a kind of T to take; false when an entry
// cannot be made or is of another kind (it is deleted).
template <class T, class Take> bool LoadEntries(StreamIn& in, int32_t count, Take take)
{
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<SerializableObject> object = Serializable::CreateAndLoad(in);
        if (object == nullptr || !object->IsKindOf(T::GetStaticClassID()))
        {
            // The loop goes on so that the later entries are still read, but the result stays
            // false even when they load.
            ok = false;
            continue;
        }
        // The static_cast relies on the IsKindOf test above. The release hands the object over, so
        // it has one owner throughout.
        take(std::unique_ptr<T>(static_cast<T*>(object.release())));
    }
    return ok;
}

// Writes the size, then the objects in map order, and stops at the first failed write, so the
// stream may then hold part of a record.
template <class Map> bool SaveEntries(StreamOut& out, const Map& map)
{
    if (!out.WriteInt32(static_cast<int32_t>(map.size())))
        return false;
    for (const auto& [type, object] : map)
    {
        if (!Serializable::SaveWithClassID(*object, out))
            return false;
    }
    return true;
}
} // namespace

bool PilotSpecialActions::SaveState(StreamOut& out)
{
    return out.WriteInt32(m_reserved) && SaveEntries(out, m_actions);
}

bool PilotSpecialActions::LoadState(StreamIn& in)
{
    // The result is kept instead of tested at once so that the clear below runs either way: a
    // failed load does not leave the old actions behind.
    const bool reservedRead = in.ReadInt32(m_reserved);
    m_actions.clear();
    int32_t count = 0;
    if (!reservedRead || !ReadEntryCount(in, count))
        return false;
    // Going through Insert gives each loaded action this set's owner and lets a later entry
    // replace an earlier one of its type.
    return LoadEntries<BaseSpecialAction>(
        in, count, [this](std::unique_ptr<BaseSpecialAction> action) { Insert(std::move(action)); });
}

BaseSpecialAction* PilotSpecialActions::FindByType(int32_t type) const
{
    const auto found = m_actions.find(type);
    return found != m_actions.end() ? found->second.get() : nullptr;
}

BaseSpecialAction* PilotSpecialActions::FindByTypeName(const String& name) const
{
    for (const auto& [type, action] : m_actions)
    {
        if (action->GetTypeName() == name)
            return action.get();
    }
    return nullptr;
}

void PilotSpecialActions::Insert(std::unique_ptr<BaseSpecialAction> action)
{
    if (action == nullptr)
        return;
    action->SetOwner(m_owner);
    const int32_t type = action->GetType();
    // Assigning over a held action deletes it, so a pointer got earlier from FindByType for this
    // type must not be used afterwards.
    m_actions.insert_or_assign(type, std::move(action));
}

bool PilotSpecialActions::Add(const BaseSpecialAction& definition)
{
    if (!definition.CanBeAddedTo(*this))
        return false;
    // A higher level of a held type takes the place of the lower one instead of standing beside
    // it.
    Insert(definition.Clone());
    return true;
}

bool PilotSpecialActions::RemoveLevel(const BaseSpecialAction& definition)
{
    const auto held = m_actions.find(definition.GetType());
    // Held at level 2 with level 3 to take back, nothing changes; held at 3, the search below
    // looks for level 2.
    if (held == m_actions.end() || held->second->GetLevel() < definition.GetLevel())
        return true;
    // Nothing lies below level 1, so the action goes without a look at the catalogue.
    if (definition.GetLevel() == 1)
    {
        m_actions.erase(held);
        return true;
    }
    const SpecialsManager* specials = Root::GetSpecialsManager();
    if (specials == nullptr)
        return false;
    for (const auto& lower : specials->GetDefinitions())
    {
        if (lower->GetType() == definition.GetType() && lower->GetLevel() == definition.GetLevel() - 1)
        {
            // The held action is deleted with its own charges and timer; the clone brings those of
            // the definition.
            Insert(lower->Clone());
            return true;
        }
    }
    return false;
}

void PilotSpecialActions::Update(float dt)
{
    for (const auto& [type, action] : m_actions)
        action->Update(dt);
}

void PilotSpecialActions::RechargeAll()
{
    for (const auto& [type, action] : m_actions)
        action->Recharge();
}

void PilotSpecialActions::SetOwner(GamePilot* owner)
{
    // The owner is kept for later Inserts as well as passed to the actions already held; SaveState
    // does not write it.
    m_owner = owner;
    for (const auto& [type, action] : m_actions)
        action->SetOwner(owner);
}

bool PilotSpecialImplementations::SaveState(StreamOut& out)
{
    return SaveEntries(out, m_implementations);
}

bool PilotSpecialImplementations::LoadState(StreamIn& in)
{
    m_implementations.clear();
    int32_t count = 0;
    if (!ReadEntryCount(in, count))
        return false;
    return LoadEntries<BaseSpecialImplementation>(
        in, count,
        [this](std::unique_ptr<BaseSpecialImplementation> implementation)
        { Add(std::move(implementation)); });
}

BaseSpecialImplementation* PilotSpecialImplementations::FindByType(int32_t type) const
{
    const auto found = m_implementations.find(type);
    return found != m_implementations.end() ? found->second.get() : nullptr;
}

void PilotSpecialImplementations::Add(std::unique_ptr<BaseSpecialImplementation> implementation)
{
    if (implementation == nullptr)
        return;
    const int32_t type = implementation->GetType();
    // The old effect goes before the new one takes its place.
    m_implementations.erase(type);
    // emplace does not replace an existing key, so without the erase above the old effect would
    // stay and the new one would be lost.
    m_implementations.emplace(type, std::move(implementation));
}

void PilotSpecialImplementations::Update(float dt)
{
    auto it = m_implementations.begin();
    while (it != m_implementations.end())
    {
        // The step comes before the test, so an effect that runs out in this step is removed in
        // the same call.
        it->second->Update(dt);
        if (it->second->IsExpired())
        {
            m_implementations.erase(it);
            // With types 1, 4 and 7 held and 4 expiring, the steps run 1, 4, 1, 7, so type 1
            // receives dt twice.
            it = m_implementations.begin();
        }
        else
        {
            ++it;
        }
    }
}
