/*
 * Answers the questions strategies put about a target and about their surroundings, working
 * through the ship's services and a reference that may have lost its object. The lost and gap
 * tests both go through GetTargetCarcass, so an object of another class counts as no carcass. The
 * enemy search keeps its clock with the caller, and the helper line functions hold the place of
 * two fixed-size records in a strategy's save.
 */
#include "ai/TaskConventions.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "ai/Task.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// The helper lines' records: the pointer's style, shown flag, object flag, two ids and point
// (32 bytes), the map pointer's point, style, two ids and anchor (28 bytes).
constexpr int kPointerBytes = 32;
constexpr int kMapPointerBytes = 28;
} // namespace

BaseCarcass* GetTargetCarcass(GameObjectRef& target)
{
    GameObject* object = target.Get();
    return object != nullptr && object->IsKindOf(BaseCarcass::GetStaticClassID())
               ? static_cast<BaseCarcass*>(object)
               : nullptr;
}

bool IsTargetLost(const Task& task, GameObjectRef& target)
{
    if (!task.IsAttached())
        return true;
    GameObject* object = target.Get();
    if (object == nullptr)
        return true;
    return !task.GetServices()->CanSee(GetTargetCarcass(target), 0.0f);
}

float GetGapToTarget(const Task& task, GameObjectRef& target)
{
    BaseCarcass* carcass = GetTargetCarcass(target);
    if (!task.IsAttached() || carcass == nullptr)
        return 0.0f;
    PilotServices& services = *task.GetServices();
    // Centres 100 apart with sizes 20 and 30 leave 100 - 10 - 15 = 75; overlapping ones give a
    // negative gap.
    return (carcass->GetPosition() - services.GetPosition()).Length() - 0.5f * services.GetSize() -
           0.5f * carcass->GetSize();
}

ShipCarcass* SearchEnemy(PilotServices& services, float& lastSearchTime)
{
    if (services.IsPlayerMothership())
        return nullptr;
    const float now = services.GetTime();
    const float frequency = g_AIParameters != nullptr ? g_AIParameters->m_enemySearchFrequency : 0.0f;
    if (!(now - lastSearchTime > frequency))
        return nullptr;
    // The time is taken before the search, so one that finds nothing still waits out the full
    // period.
    lastSearchTime = now;
    IndexedList<BaseCarcass> enemies;
    services.CollectVisibleEnemies(enemies, services.GetChaseDistance());
    if (enemies.GetCount() == 0)
        return nullptr;
    BaseCarcass* pick = enemies.GetItem(Rand() % enemies.GetCount());
    return pick != nullptr && pick->IsKindOf(ShipCarcass::GetStaticClassID())
               ? static_cast<ShipCarcass*>(pick)
               : nullptr;
}

bool SaveUnsetHelperLines(StreamOut& out)
{
    // The pointer: style -1, shown 1, object flag 0, ids 0, point 0.
    bool ok = out.WriteInt32(-1);
    ok = out.WriteInt32(1) && ok;
    // Six zeros are the object flag, two ids and three coordinates; with style and shown flag that
    // makes 8 words, the 32 bytes SkipHelperLines expects.
    for (int i = 0; i < 6; ++i)
        ok = out.WriteInt32(0) && ok;
    // The map pointer: point 0, style -1, ids 0, anchor 0.
    for (int i = 0; i < 3; ++i)
        ok = out.WriteInt32(0) && ok;
    ok = out.WriteInt32(-1) && ok;
    for (int i = 0; i < 3; ++i)
        ok = out.WriteInt32(0) && ok;
    return ok;
}

bool SkipHelperLines(StreamIn& in)
{
    unsigned char bytes[kPointerBytes + kMapPointerBytes];
    return in.Read(bytes, sizeof bytes);
}
