/*
 * Polls the running game for the conditions that level triggers wait for: a death, a timer, the
 * camera's movement or type, health, a pilot's place or actions, an item owned. Each
 * UpdateTriggerState looks its subject up afresh and holds no raw pointer between updates, so a
 * vanished object shows up as null and each class decides what that means. Many of them answer a
 * met condition with an event, while the two item triggers only keep m_state current. A nonzero
 * m_passive switches off the updates that test it. SetParams, SetHealth and SetItem supply the
 * values compared, and TransferFields passes them to a TriggerRecord.
 */
#include "triggers/ObjectTriggers.h"

#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/MeshObject.h"
#include "forces/GamePlayer.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "game/CameraController.h"
#include "game/CameraManager.h"
#include "game/Root.h"
#include "interface/CameraModeController.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "ships/Inventory.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// These constants exist for their constructors, which run during static initialisation; nothing
// below reads them. Each pairs a class with its name as text.
const TriggerRegistration<TriggerObjectAlive> kObjectAlive("TriggerObjectAlive", 58);
const TriggerRegistration<TriggerObjectDied> kObjectDied("TriggerObjectDied", 61);
const TriggerRegistration<TriggerItemInInventory> kItemInInventory("TriggerItemInInventory", 58);
const TriggerRegistration<TriggerItemInHungar> kItemInHungar("TriggerItemInHungar", 58);
const TriggerRegistration<TriggerOnTime> kOnTime("TriggerOnTime", 58);
const TriggerRegistration<TriggerFlightDied> kFlightDied("TriggerFlightDied", 58);
const TriggerRegistration<TriggerCameraRotate> kCameraRotate("TriggerCameraRotate", 58);
const TriggerRegistration<TriggerCameraReach> kCameraReach("TriggerCameraReach", 58);
const TriggerRegistration<TriggerOnFocus> kOnFocus("TriggerOnFocus", 58);
const TriggerRegistration<TriggerOnHealth> kOnHealth("TriggerOnHealth", 58);
const TriggerRegistration<TriggerOnCameraSwitch> kOnCameraSwitch("TriggerOnCameraSwitch", 58);
const TriggerRegistration<TriggerOnEscort> kOnEscort("TriggerOnEscort", 58);
const TriggerRegistration<TriggerOnPilotIntoBase> kOnPilotIntoBase("TriggerOnPilotIntoBase", 58);
const TriggerRegistration<TriggerOnUseSpecial> kOnUseSpecial("TriggerOnUseSpecial", 58);

// 180 divided by pi: an angle of 1.5708 radians becomes 90 degrees.
constexpr float kDegreesPerRadian = 57.295776f;

// The player's team; null before there is one.
GamePlayer* Player()
{
    TeamManager* teams = Root::GetTeamManager();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// The camera manager while the player's battle camera counts: none during a blend or a path,
// or under the strategic map's controller.
CameraManager* WatchedCamera()
{
    // Callers treat null as "do not judge now" and leave their own fields as they were, so a blend
    // or a scripted path neither adds to a rotation nor counts as reaching an object.
    CameraManager* cameras = Root::Find<CameraManager>();
    if (cameras == nullptr || cameras->GetState() == CameraManager::kBlend ||
        cameras->GetState() == CameraManager::kPath)
        return nullptr;
    const CameraController* controller = cameras->GetController();
    if (controller != nullptr && controller->GetType() == CameraController::kMap)
        return nullptr;
    return cameras;
}

// The camera's forward direction: its controller's, else the camera's; false with neither.
bool CameraForward(CameraManager& cameras, Vector3& forward)
{
    // The controller wins when both exist. On false, forward is left unwritten, so the result has
    // to be tested before it is used.
    if (CameraController* controller = cameras.GetController())
        forward = controller->GetOrientation().GetAxisZ();
    else if (const Camera* camera = cameras.GetCamera())
        forward = camera->GetWorldRotation().GetAxisZ();
    else
        return false;
    return true;
}
// The passive flag a trigger that watches a death takes: activating it needs its object alive,
// so one whose object already died cannot be armed again.
int32_t PassiveUnlessAlive(int32_t passive, GameObjectRef& watched)
{
    // A request of 0 becomes 1 when the watched object is gone and stays 0 when it lives; any
    // nonzero request passes through unchanged.
    return passive == 0 && watched.Get() == nullptr ? 1 : passive;
}

// A member's ship is its pilot's, so a flight whose pilots all died has none left to it.
bool HasPilotedShip(const ShipFlight& flight)
{
    // One piloted ship is enough. A flight with no members gives false and so counts as lost.
    for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
    {
        const ShipCarcass* ship = (*it)->GetShip();
        if (ship != nullptr && ship->GetPilot() != nullptr)
            return true;
    }
    return false;
}
} // namespace

bool ObjectWatchTrigger::Reset()
{
    // With the object gone the base Reset is not run at all, because && stops at the first false.
    return m_object.Get() != nullptr && Trigger::Reset();
}

void ObjectWatchTrigger::MoveToTrash()
{
    m_object.Release();
    Trigger::MoveToTrash();
}

int32_t TriggerObjectAlive::UpdateTriggerState(float)
{
    if (m_object.Get() != nullptr)
        return 1;
    // The state changes before the event goes out, so whatever the event sets off already finds 2
    // here.
    m_state = 2;
    Raise(kEventInsideVolume);
    return 1;
}

void TriggerObjectDied::SetPassive(int32_t passive)
{
    m_passive = PassiveUnlessAlive(passive, m_object);
}

int32_t TriggerObjectDied::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    // Null means the object is gone or is no BaseCarcass; both go on to the checks below.
    if (auto* carcass = RTTI_cast<BaseCarcass>(m_object.Get()))
    {
        const MeshObject* mesh = carcass->GetMesh();
        if (mesh == nullptr)
        {
            // A living object without a mesh is not a death: it is logged, and m_lastPosition
            // keeps its previous value.
            LogError(
                "TriggerObjectDied('%s')::UpdateTriggerState - targetObject('%s')->GetMesh() == NULL!!!\n",
                GetName().GetString().c_str(), carcass->GetName().GetString().c_str());
            return 0;
        }
        // Stored on every update while the object lives, since a dead one can no longer be asked
        // where it was.
        m_lastPosition = mesh->GetWorldPosition();
        return 1;
    }
    if (m_state == 1)
        return 0;
    FireQuietFirst(kEventObjectDied);
    return 1;
}

bool TriggerObjectDied::TransferFields(TriggerRecord& record)
{
    return TriggerObjectAlive::TransferFields(record) && record.Vector(m_lastPosition);
}

void TriggerFlightDied::SetFlight(GameObject* flight)
{
    // A null flight is ignored and the earlier reference stays.
    if (flight != nullptr)
        m_flight.Assign(flight);
}

void TriggerFlightDied::SetPassive(int32_t passive)
{
    m_passive = PassiveUnlessAlive(passive, m_flight);
}

int32_t TriggerFlightDied::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    auto* flight = RTTI_cast<ShipFlight>(m_flight.Get());
    // An existing flight can still count as dead: with three ships, of which one has a pilot,
    // nothing happens; once that pilot is gone too, the event fires.
    if (flight != nullptr && (m_state == 1 || HasPilotedShip(*flight)))
        return 0;
    FireQuietFirst(kEventFlightDied);
    return 1;
}

bool TriggerFlightDied::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_flight) && record.Reserved(3);
}

int32_t TriggerOnTime::UpdateTriggerState(float dt)
{
    if (m_passive != 0)
        return 0;
    // With 0.05 left and steps of 0.02 the time runs 0.03, 0.01, -0.01, so the third update fires.
    m_time -= dt;
    if (m_time <= 0.0f)
    {
        // Passive comes before the event: set afterwards, it would overwrite a handler that arms
        // this trigger again.
        SetPassive(1);
        Raise(kEventTimer);
    }
    return 1;
}

bool TriggerOnTime::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_flight) && record.Vector(m_destination) && record.Float(m_time);
}

Vector3 TriggerCameraRotate::CurrentDirection()
{
    Vector3 forward;
    // Asks for the manager directly and not through WatchedCamera, so a blend, a path or the map
    // does not stop it from answering.
    if (CameraManager* cameras = Root::Find<CameraManager>())
        CameraForward(*cameras, forward);
    return forward;
}

void TriggerCameraRotate::SetParams(const Vector3& direction, float limit, int32_t axisMode)
{
    // The first update measures from this direction. The limit is in degrees, like the sum it is
    // compared with, and m_turned is not cleared here.
    m_lastDirection = direction;
    m_limit = limit;
    m_axisMode = axisMode;
}

int32_t TriggerCameraRotate::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    CameraManager* cameras = WatchedCamera();
    Vector3 forward;
    if (cameras == nullptr || !CameraForward(*cameras, forward))
        return 0;
    // Dropping y leaves the turn within the XZ plane, dropping x the turn within the YZ plane; any
    // other mode measures the full angle.
    if (m_axisMode == kRotateByY)
        forward.y = 0.0f;
    else if (m_axisMode == kRotateByZ)
        forward.x = 0.0f;
    // Adds up the angle between successive updates: steps of 30, 30 and 40 degrees give 30, 60 and
    // 100, which passes a limit of 90 on the third.
    m_turned += AngleBetweenVectors(forward, m_lastDirection) * kDegreesPerRadian;
    m_lastDirection = forward;
    if (m_limit <= m_turned)
        FireOnce(kEventCameraRotate);
    return 1;
}

bool TriggerCameraRotate::TransferFields(TriggerRecord& record)
{
    // The && chain stops at the first field that fails, and the later ones are then not
    // transferred.
    return record.Float(m_limit) && record.Float(m_turned) && record.Vector(m_lastDirection) &&
           record.Int(m_axisMode);
}

void TriggerCameraReach::SetParams(GameObject* object, float distance, int32_t nearer)
{
    m_object.Assign(object);
    m_distance = distance;
    m_nearer = nearer;
}

int32_t TriggerCameraReach::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    auto* object = RTTI_cast<BaseCarcass>(m_object.Get());
    CameraManager* cameras = WatchedCamera();
    Vector3 camera;
    if (object == nullptr || cameras == nullptr || !cameras->GetCameraPosition(camera))
        return 0;
    const float d = (camera - object->GetPosition()).Length();
    // With a distance of 500, m_nearer 0 fires at 501 and any other value at 499; exactly 500
    // fires neither.
    if (m_nearer == 0 ? d > m_distance : d < m_distance)
        FireOnce(kEventCameraReach);
    return 1;
}

bool TriggerCameraReach::TransferFields(TriggerRecord& record)
{
    return record.Float(m_distance) && record.Int(m_nearer) && record.Ref(m_object);
}

int32_t TriggerOnCameraSwitch::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    // WatchedCamera would not do here: it gives null under the map's controller, so a wait for
    // that type could never end.
    const CameraManager* cameras = Root::Find<CameraManager>();
    const CameraController* controller = cameras != nullptr ? cameras->GetController() : nullptr;
    // Compares the current type, not a change, so a camera already of that type fires on the first
    // active update.
    if (controller != nullptr && controller->GetType() == m_cameraType)
        FireOnce(kEventOnCameraSwitch);
    return 1;
}

int32_t TriggerOnFocus::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    GameObject* object = m_object.Get();
    if (object == nullptr)
    {
        // Focus can no longer happen, so the trigger retires without raising its event.
        m_state = 2;
        SetPassive(1);
        return 0;
    }
    GameInterface* face = Root::Find<GameInterface>();
    if (face != nullptr && face->GetCameraModes().HasTarget(object))
        FireOnce(kEventOnFocus);
    return 1;
}

void TriggerOnHealth::SetHealth(float threshold, int32_t below)
{
    m_threshold = threshold;
    m_below = below;
}

int32_t TriggerOnHealth::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    const auto* carcass = RTTI_cast<BaseCarcass>(m_object.Get());
    if (m_below != 0)
    {
        // A missing carcass counts as having fallen below the threshold. Hit points equal to the
        // threshold fire in both modes.
        if (carcass == nullptr || carcass->GetHitPoints() <= m_threshold)
            FireOnce(kEventOnHealth);
        return 1;
    }
    if (carcass == nullptr)
    {
        // Something that is gone cannot rise to the threshold, so this mode retires without an
        // event.
        SetPassive(1);
        return 0;
    }
    if (carcass->GetHitPoints() >= m_threshold)
        FireOnce(kEventOnHealth);
    return 1;
}

bool TriggerOnHealth::TransferFields(TriggerRecord& record)
{
    return ObjectWatchTrigger::TransferFields(record) && record.Float(m_threshold) && record.Int(m_below);
}

int32_t TriggerOnEscort::UpdateTriggerState(float)
{
    // Only tells whether the trigger is active; no condition is tested and no event raised here.
    return m_passive != 0 ? 0 : 1;
}

int32_t TriggerOnPilotIntoBase::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    auto* pilot = RTTI_cast<GamePilot>(m_object.Get());
    // A missing pilot does not retire the trigger; it goes on waiting.
    if (pilot != nullptr && pilot->GetLocationState() == GamePilot::kLocationInBase)
        FireOnce(kEventOnPilotIntoBase);
    return 1;
}

int32_t TriggerOnUseSpecial::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    auto* pilot = RTTI_cast<GamePilot>(m_object.Get());
    if (pilot == nullptr)
        return 1;
    float recharging = 0.0f;
    // Use is inferred from recharging: remaining times of 0, 0 and 3.5 sum to 3.5 and fire. An
    // action still recharging when the trigger becomes active therefore fires too, and a pilot
    // with no actions does not.
    for (const auto& [type, action] : pilot->GetSpecialActions())
        recharging += action->GetRemainingTime();
    if (recharging > 0.0f)
        FireOnce(kEventOnUseSpecial);
    return 1;
}

void ItemTrigger::SetItem(const HashString& name, int32_t present)
{
    m_item = name;
    m_present = present;
}

bool ItemTrigger::Reset()
{
    // Without an item name there is nothing to look for, so the reset is refused.
    return !m_item.IsEmpty() && Trigger::Reset();
}

bool ItemTrigger::TransferFields(TriggerRecord& record)
{
    return record.Text(m_item) && record.Int(m_present);
}

int32_t ItemTrigger::Matches(bool found) const
{
    // With m_present 1, found gives 1 and not found 0; with any other value the answers swap, so
    // the trigger waits for absence.
    return (m_present == 1) == found ? 1 : 0;
}

int32_t TriggerItemInInventory::UpdateTriggerState(float)
{
    GamePlayer* player = Player();
    Inventory* hold = player != nullptr ? player->GetInventory() : nullptr;
    if (hold == nullptr)
        return 0;
    // Index 0 is a hit, hence >= 0. The state is worked out anew each time and drops back to 0
    // when the item's presence changes again.
    m_state = Matches(hold->FindByName(m_item.c_str()) >= 0);
    return 1;
}

int32_t TriggerItemInHungar::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    GamePlayer* player = Player();
    BigShipHangar* hangar = player != nullptr ? player->GetHangar() : nullptr;
    if (hangar == nullptr)
    {
        // A missing hangar retires this trigger, whereas a missing inventory above merely skips
        // the update.
        SetPassive(1);
        return 0;
    }
    m_state = Matches(hangar->HasShipNamed(m_item.c_str()) != 0);
    return 1;
}
