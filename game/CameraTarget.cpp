/*
 * Keeps a camera's look-at position up to date by push and pull. A marker under a scene object
 * hands its new position to its point, which stores it and sets a changed mark; the target takes
 * it over later, when GetPosition or GetRadius finds the target out of date. Point and marker hold
 * plain pointers to each other, so whichever is destroyed first must clear the other's: the point
 * through ForgetPoint, the marker through Detach.
 */
#include "game/CameraTarget.h"

#include "engine/MeshObject.h"
#include "ships/hulls/BaseCarcass.h"

#include <algorithm>

void CameraTargetPoint::SetPosition(const Vector3& position)
{
    m_position = position;
    m_changed = true;
}

const Vector3& CameraTargetPoint::TakePosition()
{
    m_changed = false;
    return m_position;
}

SceneObjectTargetPoint::SceneObjectTargetPoint(SceneObject& object) : m_marker(new TargetPointMarker(this))
{
    // The full transform, so the marker sits where the object is.
    object.AttachChild(m_marker, 1);
}

SceneObjectTargetPoint::~SceneObjectTargetPoint()
{
    DeleteMarker();
}

void SceneObjectTargetPoint::DeleteMarker()
{
    if (!m_marker)
        return;
    // Unhooked first, or the marker's destructor would call Detach on the point that is deleting
    // it.
    m_marker->ForgetPoint();
    delete m_marker;
    m_marker = nullptr;
}

bool SceneObjectTargetPoint::GetOrientation(Quaternion& out) const
{
    const SceneObject* object = m_marker ? m_marker->GetParent() : nullptr;
    if (m_invalid || !object)
        return false;
    out = object->GetLocalTransform().rotation;
    return true;
}

float SceneObjectTargetPoint::GetRadius() const
{
    const SceneObject* object = m_marker ? m_marker->GetParent() : nullptr;
    if (m_invalid || !object)
        return 0.0f;
    BoundingSphere sphere;
    object->GetOwnWorldSphere(sphere);
    return sphere.radius;
}

void SceneObjectTargetPoint::Invalidate()
{
    CameraTargetPoint::Invalidate();
    DeleteMarker();
}

void SceneObjectTargetPoint::Detach()
{
    // Runs from the marker's destructor, so the pointer is dropped and not deleted; a delete here
    // would destroy the marker twice.
    m_invalid = true;
    m_marker = nullptr;
}

TargetPointMarker::TargetPointMarker(CameraTargetPoint* point) : m_point(point)
{
    // The point deletes the marker, so the parent must not.
    SetOwnedByParent(false);
}

TargetPointMarker::~TargetPointMarker()
{
    if (m_point)
        m_point->Detach();
}

void TargetPointMarker::OnTransformChanged(int32_t flags)
{
    if (m_point && !m_point->IsInvalid() && (flags & kChangedPosition) != 0)
        m_point->SetPosition(GetWorldPosition());
}

bool CameraTarget::GetOrientation(Quaternion& out) const
{
    out = Quaternion::kIdentity;
    return false;
}

void CameraTarget::RefreshWhenOutOfDate()
{
    if (IsOutOfDate())
        Refresh();
}

const Vector3& CameraTarget::GetPosition()
{
    RefreshWhenOutOfDate();
    return m_position;
}

float CameraTarget::GetRadius()
{
    RefreshWhenOutOfDate();
    return m_radius.GetValue();
}

FixedCameraTarget::FixedCameraTarget(const Vector3& position)
{
    m_position = position;
}

SingleCameraTarget::SingleCameraTarget(std::unique_ptr<CameraTargetPoint> point) : m_point(std::move(point))
{
    // Marked so that the first GetPosition fetches the point's position. The radius below is read
    // just this once; Refresh does not renew it.
    m_point->MarkChanged();
    m_radius.SetValue(m_point->GetRadius());
}

bool SingleCameraTarget::GetOrientation(Quaternion& out) const
{
    return IsValid() && m_point->GetOrientation(out);
}

bool GroupCameraTarget::Add(CameraTargetPoint* point)
{
    const auto held = [point](const std::unique_ptr<CameraTargetPoint>& p) { return p.get() == point; };
    // A second unique_ptr to the same point would delete it twice. On false the group still owns
    // the point, so the caller must not delete it.
    if (std::any_of(m_points.begin(), m_points.end(), held))
        return false;
    point->MarkChanged();
    m_points.emplace_back(point);
    return true;
}

bool GroupCameraTarget::GetOrientation(Quaternion& out) const
{
    return !m_points.empty() && m_points.front()->GetOrientation(out);
}

bool GroupCameraTarget::IsOutOfDate() const
{
    // Invalid points count too, so that Refresh gets to drop them; an empty group is never out of
    // date.
    return std::any_of(m_points.begin(), m_points.end(),
                       [](const std::unique_ptr<CameraTargetPoint>& p)
                       { return p->IsInvalid() || p->IsChanged(); });
}

void GroupCameraTarget::Refresh()
{
    std::erase_if(m_points, [](const std::unique_ptr<CameraTargetPoint>& p) { return p->IsInvalid(); });
    // With no points left the last centre and radius stay, and a division by a count of zero is
    // avoided.
    if (m_points.empty())
        return;
    Vector3 centre;
    for (const std::unique_ptr<CameraTargetPoint>& point : m_points)
        centre += point->TakePosition();
    centre = centre.Divide(static_cast<float>(m_points.size()));
    float radius = 0.0f;
    // Needs the finished centre, hence the second pass. Points at x = 0 and x = 10 with radii 1
    // and 3 give the centre 5 and the radius max(1 + 5, 3 + 5) = 8.
    for (const std::unique_ptr<CameraTargetPoint>& point : m_points)
        radius = std::max(radius, point->GetRadius() + (point->TakePosition() - centre).Length());
    m_position = centre;
    m_radius.SetValue(radius);
}

ObjectTargetPoint::ObjectTargetPoint(BaseCarcass& carcass)
    : SceneObjectTargetPoint(*carcass.GetMesh()), m_object(&carcass)
{
}

float ObjectTargetPoint::GetRadius() const
{
    // A reference that meets its object dead lets go of it.
    if (m_object.Get() == nullptr)
        return 0.0f;
    return SceneObjectTargetPoint::GetRadius();
}

void ObjectTargetPoint::Invalidate()
{
    // Released here as well as in Detach, because DeleteMarker unhooks the marker first and Detach
    // is then not called.
    m_object.Release();
    SceneObjectTargetPoint::Invalidate();
}

void ObjectTargetPoint::Detach()
{
    m_object.Release();
    SceneObjectTargetPoint::Detach();
}
