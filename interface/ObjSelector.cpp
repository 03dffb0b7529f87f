/*
 * Finds the hull under the cursor or inside a screen rectangle by walking the hull layer, and
 * remembers the last pick for a short time. PickObject asks the view's ray test first, then the
 * remembered pick, and only then the coarser test against the selection frames. Update has to run
 * with the tick's step, or a remembered pick of a living hull does not expire. The battle searches
 * share two filters: the hull must be in the scene, and the player must know of it. They need the
 * camera from SetCamera and find nothing without it.
 */
#include "interface/ObjSelector.h"

#include "ai/AIParameters.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Frustum.h"
#include "engine/Input.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/MouseControl.h"
#include "forces/GamePlayer.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "interface/DragBox.h"
#include "interface/HullKinds.h"
#include "interface/battle/CarcassOverlays.h"
#include "ships/hulls/BigCarcass.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float kDefaultHoldTime = 1.0f;
// Portals are picked by a sphere wider than their mesh, so that their rings are easy to point at.
constexpr float kPortalRadiusFactor = 4.0f;

// Read anew for each newly remembered pick, so a changed parameter counts from the next pick on.
float HoldTimeLag()
{
    return g_AIParameters != nullptr ? g_AIParameters->m_holdTimeLag : kDefaultHoldTime;
}

// The player's group, which decides which ships of flights the player knows of; null without a
// player.
struct PlayerView
{
    // Kept apart from the group because the two cases differ: without a player PickAtCursor gives
    // up, while a player without a group can still pick hulls that belong to no flight.
    bool hasPlayer = false;
    ShipGroup* group = nullptr;
};

PlayerView GetPlayerView()
{
    GamePlayer* player = FindGamePlayer();
    return {player != nullptr, player != nullptr ? player->GetGroup() : nullptr};
}

// A ship of a flight counts only while the player's group sees it; any other hull always.
bool IsKnown(const PlayerView& view, BaseCarcass& carcass)
{
    const auto* ship = RTTI_cast<ShipCarcass>(&carcass);
    if (ship == nullptr || ship->GetFlight() == nullptr)
        return true;
    return view.group != nullptr && view.group->SeesObject(&carcass);
}

// The searches use GetMesh() without a test of their own and rely on the null check here.
bool IsInScene(const BaseCarcass& carcass)
{
    return !carcass.IsDead() && carcass.IsActive() && carcass.GetMesh() != nullptr;
}

// Calls visit on every live hull of the scene. The class test is the ids', not a dynamic_cast across the
// item's several bases: the markers and the pick walk the whole layer every tick.
template <class Visit> void ForEachHullInScene(Visit visit)
{
    const LayerManager* layers = Root::Find<LayerManager>();
    const Layer* layer = layers != nullptr ? layers->GetLayer(LAYER_GAMECARCAS) : nullptr;
    if (layer == nullptr)
        return;
    // The next link is read after visit returns, so a visitor must not take the hull's link out of
    // the layer.
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        auto* carcass = link->item != nullptr ? RTTI_cast<BaseCarcass>(link->item->AsGameObject()) : nullptr;
        if (carcass != nullptr && IsInScene(*carcass))
            visit(*carcass);
    }
}

// The distance along the unit ray to the hull: its bounding sphere, or its mesh's spheres; -1
// for a miss. A ray that misses the bounding sphere (widened as the mesh test widens it) cannot
// meet the mesh, so the mesh is not asked then.
float RayDistanceTo(BaseCarcass& carcass, const BoundingSphere& sphere, bool simple, const Vector3& origin,
                    const Vector3& direction)
{
    // The plain sphere is used as it stands: a portal gets no widening in the simple test.
    if (simple)
        return sphere.RayDistance(origin, direction);
    // A portal with a bounding radius of 50 is tested here with 200. The mesh test below must get
    // the same factor, or this early test would reject rays that the mesh test accepts.
    const float factor = carcass.IsKindOf(HullKinds::kPortal) ? kPortalRadiusFactor : 1.0f;
    const BoundingSphere widened{sphere.radius * factor, sphere.centre};
    if (widened.RayDistance(origin, direction) < 0.0f)
        return -1.0f;
    return carcass.GetMesh()->IntersectRay(origin, direction, true, nullptr, factor);
}
} // namespace

GamePlayer* FindGamePlayer()
{
    TeamManager* teams = Root::Find<TeamManager>();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

float ApparentWidth(const Camera& camera, const Vector3& position, float size, float screenWidth)
{
    // The camera's own right axis keeps the offset across the screen however the camera is turned.
    // With screen x values of 0.10 and 0.15 and a screen 1000 pixels wide the result is 50.
    const Vector3 right = camera.GetWorldRotation().GetAxisX();
    Vector3 p;
    Vector3 q;
    camera.WorldToScreen(position, p);
    camera.WorldToScreen(position + right * (size * 0.5f), q);
    return std::fabs(q.x - p.x) * screenWidth;
}

void ObjSelector::SelectInRect(IndexedList<GameObject>& list, const Vector3& a, const Vector3& b, float depth)
{
    // Emptied first, so that the count afterwards tells what this rectangle alone gave; SelectBox
    // relies on that.
    list.Clear();
    ForEachInRect(a, b, depth, [&list](GameObject& object) { list.Append(&object); });
}

void ObjSelector::Reset()
{
    m_pick.Release();
    m_holdTime = 0.0f;
}

void ObjSelector::Update(float step)
{
    // Get lets go of a dead pick.
    if (m_pick.Get() == nullptr || step == 0.0f)
        return;
    // A hold of 1.0 with steps of 0.4 goes to 0.6, 0.2 and -0.2, so the third update lets the pick
    // go.
    m_holdTime -= step;
    if (m_holdTime <= 0.0f)
        Reset();
}

BaseCarcass* ObjSelector::PickObject(bool simple)
{
    if (BaseCarcass* found = PickAtCursor(simple))
    {
        // Get lets go of a dead pick.
        if (m_pick.Get() == found)
            return found;
        m_pick.Assign(found);
        m_holdTime = HoldTimeLag();
        return found;
    }
    // The held pick comes before the fallback, so a neighbour's frame cannot take over during the
    // hold. The cast is valid because m_pick is assigned only in this method, from a BaseCarcass.
    if (GameObject* held = m_pick.Get())
        return static_cast<BaseCarcass*>(held);
    // The fallback's hull is not remembered: it has to be found again at each call.
    return PickFallback();
}

Vector3 ObjSelector::ConvertScreenToWorldVector(float x, float y) const
{
    if (m_camera == nullptr)
    {
        LogError("selectorCamera == NULL in ObjSelector::ConvertScreenToWorldVector\n");
        return Vector3::kZero;
    }
    return m_camera->ScreenToWorldDirection(x, y);
}

bool ObjSelector::SetCamera(Camera* camera)
{
    // Kept as a plain pointer: the camera must outlive its use here, or be replaced before it
    // goes.
    m_camera = camera;
    return true;
}

bool BattleObjSelector::UseSimplePick(bool simple, BaseCarcass& carcass) const
{
    // Comes before the caller's wish, so a big hull is tested by its mesh even when the simple
    // test is asked for.
    if (carcass.IsKindOf(BigCarcass::GetStaticClassID()))
        return false;
    if (simple)
        return true;
    const MainINI* ini = Root::Find<MainINI>();
    const Camera* camera = GetCamera();
    if (ini == nullptr || camera == nullptr)
        return false;
    const Vector3 position = carcass.GetPosition();
    // Either rule is enough by itself, and each has its own switch. With a distance limit of 5000,
    // a hull 6000 away is tested by its sphere whatever its size on the screen; a nearer one still
    // goes through the size rule.
    if (ini->m_useShipDistance != 0 && IsInScene(carcass) &&
        (position - camera->GetWorldPosition()).Length() > ini->m_distanceLength)
        return true;
    const Engine3D* engine = Root::Find<Engine3D>();
    if (ini->m_useLinearShipSize != 0 && engine != nullptr)
    {
        const auto screenWidth = static_cast<float>(engine->GetScreenWidth());
        return ApparentWidth(*camera, position, carcass.GetSize(), screenWidth) < ini->m_linearSizeLimit;
    }
    return false;
}

BaseCarcass* BattleObjSelector::PickAtCursor(bool simple)
{
    Camera* camera = GetCamera();
    const MouseControl* mouse = Root::Find<MouseControl>();
    const PlayerView view = GetPlayerView();
    if (camera == nullptr || mouse == nullptr || !view.hasPlayer)
        return nullptr;
    float x = 0.0f;
    float y = 0.0f;
    mouse->GetViewportPosition(x, y);
    const Vector3 origin = camera->GetWorldPosition();
    const Vector3 direction = camera->ScreenToWorldDirection(x, y);
    BaseCarcass* nearest = nullptr;
    float best = FLT_MAX;
    ForEachHullInScene(
        [&](BaseCarcass& carcass)
        {
            const BoundingSphere& sphere = carcass.GetMesh()->GetBoundingSphere(kSceneKindMesh);
            if (!camera->IsSphereVisible(sphere.centre, sphere.radius))
                return;
            const float distance =
                RayDistanceTo(carcass, sphere, UseSimplePick(simple, carcass), origin, direction);
            // IsKnown comes last, so it is asked only for a hull that would become the nearest. At
            // equal distances the hull met first in the layer stays.
            if (distance == -1.0f || distance >= best || !IsKnown(view, carcass))
                return;
            best = distance;
            nearest = &carcass;
        });
    return nearest;
}

BaseCarcass* BattleObjSelector::PickFallback()
{
    const Camera* camera = GetCamera();
    const Input* input = Root::Find<Input>();
    if (camera == nullptr || input == nullptr)
        return nullptr;
    const PlayerView view = GetPlayerView();
    const auto x = static_cast<int32_t>(input->GetMouseState().x);
    const auto y = static_cast<int32_t>(input->GetMouseState().y);
    const Vector3 eye = camera->GetWorldPosition();
    BaseCarcass* nearest = nullptr;
    float best = FLT_MAX;
    ForEachHullInScene(
        [&](BaseCarcass& carcass)
        {
            const SelectionFrame* frame = carcass.GetSelectionMarker();
            if (frame == nullptr)
                return;
            const ScreenRect rect = frame->GetScreenRect();
            // The last pixel belongs to the frame: left 100 and width 20 hold x from 100 to 119. A
            // frame of no width or height holds no point.
            if (x < rect.left || x > rect.left + rect.width - 1 || y < rect.top || y > rect.top + rect.height - 1)
                return;
            const Vector3 offset = carcass.GetPosition() - eye;
            // The squared distance orders the hulls just as the distance would, without a root; it
            // serves only for comparison here.
            const float distance = offset.Dot(offset);
            if (distance >= best || !IsKnown(view, carcass))
                return;
            best = distance;
            nearest = &carcass;
        });
    return nearest;
}

void BattleObjSelector::ForEachInRect(const Vector3& a, const Vector3& b, float depth,
                                      const std::function<void(GameObject&)>& visit)
{
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    Frustum frustum;
    camera->GetScreenRectFrustum(a, b, frustum, depth);
    const PlayerView view = GetPlayerView();
    ForEachHullInScene(
        [&](BaseCarcass& carcass)
        {
            // Only the hull's position counts: a hull that reaches into the rectangle with its
            // edge alone is not visited.
            if (!frustum.IsPointOutside(carcass.GetPosition()) && IsKnown(view, carcass))
                visit(carcass);
        });
}

void BattleObjSelector::SelectBox(IndexedList<GameObject>& list, float depth)
{
    // Without a registered box the list is left as it was, not emptied.
    if (m_dragBox == nullptr)
        return;
    Vector3 start;
    Vector3 end;
    m_dragBox->GetViewportCorners(start, end);
    SelectInRect(list, start, end, depth);
    // A box drawn the other way round is asked once more with its corners swapped, to the far plane.
    if (list.GetCount() == 0)
        SelectInRect(list, end, start, 0.0f);
    // The box is dropped even when nothing was found, so each selection needs its own SetDragBox
    // call first. Only the pointer is cleared; the box itself is not deleted.
    ClearDragBox();
}
