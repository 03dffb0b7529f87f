#include "engine/SceneObject.h"

#include "core/Prefetch.h"
#include "engine/Engine3D.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr float kTickStep = 1.0f / 30.0f;
// The stages of a subtree the record of the previous transforms asks for ahead: the lines of a
// generation, then its children arrays, for the child and its next three generations (whose arrays
// are left to their own records).
constexpr int32_t kRecordStages = 7;
// Everything derived from the world placement, which any change of it voids.
constexpr int32_t kWorldFlags = SceneObject::kWorldPositionValid | SceneObject::kWorldRotationValid |
                                SceneObject::kWorldScaleValid | SceneObject::kWorldTransformValid |
                                SceneObject::kInterpolatedMatrixValid | SceneObject::kWorldMatrixValid;

// The debug shapes' colours and sizes.
constexpr uint32_t kBoxColor = 0xFFFFFF00;
constexpr uint32_t kOuterSphereColor = 0xFF17FFF9;
constexpr uint32_t kMergedSphereColor = 0xFF20455F;
constexpr uint32_t kSubSphereColor = 0xFFFF00D8;
constexpr float kAxesReach = 1.4f;
constexpr int32_t kSphereSegments = 32;
} // namespace

SceneObject::ReleasedChildHome SceneObject::s_releasedChildHome = nullptr;

void BoundingSphere::Enclose(const BoundingSphere& other)
{
    const float reach = (other.centre - centre).Length() + other.radius;
    if (reach > radius)
        radius = reach;
}

SceneObject::SceneObject()
{
    SetPosition(Vector3::kZero);
    SetRotation(Quaternion::kIdentity);
    SetScale(Vector3::kUnitScale);
}

SceneObject::~SceneObject()
{
    ReleaseChildren(false);
    if (m_boundsListener != nullptr)
        m_boundsListener->OnObjectDeleted();
    if (m_parent != nullptr)
        m_parent->DetachChild(this);
}

void SceneObject::Render(int32_t debugFlags, const Matrix4& matrix)
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    const BoundingSphere& outer = m_bounds.outer;
    if (debugFlags & kDebugBox)
    {
        const Vector3 reach{outer.radius, outer.radius, outer.radius};
        engine->DrawBox(outer.centre - reach, outer.centre + reach, matrix, kBoxColor);
    }
    if (debugFlags & kDebugAxes)
    {
        const float length = kAxesReach * outer.radius;
        engine->DrawAxes(outer.centre, length, length, length, matrix);
    }
    if (debugFlags & kDebugOuterSphere)
        engine->DrawSphereCircles(outer, matrix, kOuterSphereColor, kSphereSegments);
    if (debugFlags & kDebugMergedSphere)
        engine->DrawSphereCircles(GetBoundingSphere(kSceneKindMesh), Matrix4::kIdentity, kMergedSphereColor,
                                  kSphereSegments);
    if (debugFlags & kDebugSubSpheres)
    {
        for (const BoundingSphere& sphere : m_bounds.subSpheres)
            engine->DrawSphereCircles(sphere, matrix, kSubSphereColor, kSphereSegments);
    }
}

void SceneObject::AttachChild(SceneObject* child, int32_t mode)
{
    if (child->m_parent != nullptr)
        child->m_parent->DetachChild(child);
    child->m_inheritanceMode = mode;
    // A child is among its parent's children exactly while it names that parent, and it was detached
    // just above: it cannot be there twice.
    m_children.push_back(child);
    child->m_parent = this;
    // A parent that moved in this tick hands its previous transform down, so the child
    // interpolates along with it instead of jumping.
    child->InvalidateTransform(m_unchangedSinceRecord ? kChangedTransform
                                                      : kChangedTransform | kChangedPrevious);
    child->GetPreviousTransform();
}

bool SceneObject::DetachChild(SceneObject* child)
{
    // The search starts at the end, where the shots and effects, the children that come and go
    // most, were attached last (the world's array is long).
    int32_t index = static_cast<int32_t>(m_children.size()) - 1;
    while (index >= 0 && m_children[static_cast<size_t>(index)] != child)
        --index;
    if (index < 0)
        return false;
    DetachChildAt(index);
    return true;
}

void SceneObject::DetachChildAt(int32_t index)
{
    SceneObject* child = m_children[static_cast<size_t>(index)];
    m_children.erase(m_children.begin() + index);
    for (SceneObject* above = this; above != nullptr; above = above->m_parent)
        above->OnDescendantDetached(*child);
    if (child->m_kind == m_cachedKind)
        InvalidateBoundsChain(this);
    child->ClearFlags(~(kOwnedByParent | kPreviousTransformValid));
    child->m_unchangedSinceRecord = false;
    child->m_unchangedForTick = false;
    child->m_cachedKind = -1;
    child->m_parent = nullptr;
    // The whole placement changed, the world transform included.
    constexpr int32_t kDetached = 30;
    child->OnTransformChanged(kDetached);
    for (SceneObject* grandchild : child->m_children)
        grandchild->InvalidateTransform(kDetached);
}

void SceneObject::ReleaseChildren(bool deleteAll)
{
    size_t index = 0;
    while (index < m_children.size())
    {
        SceneObject* child = m_children[index];
        if (child->IsOwnedByParent() || deleteAll)
        {
            DetachChildAt(static_cast<int32_t>(index));
            delete child;
            continue;
        }
        const Transform placement = child->GetWorldTransform();
        DetachChildAt(static_cast<int32_t>(index));
        SceneObject* home = s_releasedChildHome != nullptr ? s_releasedChildHome(*this) : nullptr;
        if (home != nullptr && home != this)
            home->AttachChild(child, 1);
        child->SetLocalTransform(placement);
        // A home inside this subtree could put the child back at this index; step over it then.
        if (index < m_children.size() && m_children[index] == child)
            ++index;
    }
}

void SceneObject::FindByName(const char* text, IndexedList<SceneObject>& list)
{
    if (m_name.Find(text) == 0)
        list.Append(this);
    for (SceneObject* child : m_children)
        child->FindByName(text, list);
}

void SceneObject::CollectByKind(int32_t kind, IndexedList<SceneObject>& list)
{
    if (m_kind == kind)
        list.Append(this);
    for (SceneObject* child : m_children)
        child->CollectByKind(kind, list);
}

void SceneObject::SetPosition(const Vector3& position)
{
    m_local.position = position;
    LocalTransformChanged(kChangedPosition);
}

void SceneObject::SetRotation(const Quaternion& rotation)
{
    m_local.rotation = rotation;
    LocalTransformChanged(kChangedRotation);
}

void SceneObject::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    m_local.position = position;
    m_local.rotation = rotation;
    LocalTransformChanged(kChangedPosition | kChangedRotation);
}

void SceneObject::SetScale(const Vector3& scale)
{
    m_local.SetScale(scale);
    LocalTransformChanged(kChangedScale);
}

void SceneObject::SetLocalTransform(const Transform& transform)
{
    m_local = transform;
    LocalTransformChanged(kChangedTransform);
}

void SceneObject::LocalTransformChanged(int32_t flags)
{
    ClearFlags(kWorldFlags);
    m_unchangedSinceRecord = false;
    m_unchangedForTick = false;
    InvalidateBoundsChain(this);
    OnTransformChanged(flags);
    InvalidateChildren(flags);
}

void SceneObject::InvalidateTransform(int32_t flags)
{
    ClearFlags(kWorldPositionValid | kWorldRotationValid | kWorldScaleValid);
    if (flags != 0)
    {
        ClearFlags(kWorldTransformValid | kInterpolatedMatrixValid | kWorldMatrixValid);
        m_unchangedSinceRecord = false;
        m_unchangedForTick = false;
    }
    InvalidateBoundsChain(this);
    OnTransformChanged(flags);
    if ((flags & kChangedPrevious) != 0 && m_parent != nullptr)
    {
        m_previous =
            m_parent->GetPreviousTransform().Combine(m_local, m_inheritanceMode, m_inheritanceFactor);
        m_cacheFlags |= kPreviousTransformValid;
    }
    InvalidateChildren(flags);
}

void SceneObject::InvalidateChildren(int32_t flags)
{
    // The children lie scattered through memory: all of them are asked for before the first is
    // walked into, so that they arrive together rather than one after another. What a child's
    // invalidation reads runs from its start to its bounds listener, over two lines mostly.
    for (SceneObject* child : m_children)
        PrefetchLines(child, &child->m_boundsListener + 1);
    for (SceneObject* child : m_children)
        child->InvalidateTransform(flags | kChangedPosition);
}

void SceneObject::Pitch(float angle)
{
    Quaternion rotation = m_local.rotation;
    rotation *= Quaternion::FromAxisAngle(m_local.rotation.GetAxisX(), angle);
    SetRotation(rotation);
}

void SceneObject::SetConstantMotion(const Transform& perSecond)
{
    m_constantMotion = std::make_unique<Transform>(Transform::kIdentity.Interpolate(perSecond, kTickStep));
}

void SceneObject::SnapTransform()
{
    m_previous = GetWorldTransform();
    m_cacheFlags |= kPreviousTransformValid;
    m_snap = true;
    for (SceneObject* child : m_children)
        child->SnapTransform();
}

void SceneObject::SetOwnedByParent(bool owned)
{
    if (owned)
        m_cacheFlags |= kOwnedByParent;
    else
        ClearFlags(kOwnedByParent);
}

const Vector3& SceneObject::GetWorldPosition() const
{
    if (!HasFlag(kWorldPositionValid))
    {
        m_world.position = m_parent != nullptr ? m_parent->GetWorldTransform().CombinePosition(
                                                     m_local.position, m_inheritanceMode, m_inheritanceFactor)
                                               : m_local.position;
        m_cacheFlags |= kWorldPositionValid;
    }
    return m_world.position;
}

const Quaternion& SceneObject::GetWorldRotation() const
{
    if (!HasFlag(kWorldRotationValid))
    {
        m_world.rotation =
            m_parent != nullptr
                ? m_parent->GetWorldTransform().CombineRotation(m_local.rotation, m_inheritanceMode)
                : m_local.rotation;
        m_cacheFlags |= kWorldRotationValid;
    }
    return m_world.rotation;
}

const Vector3& SceneObject::GetWorldScale() const
{
    if (!HasFlag(kWorldScaleValid))
    {
        m_world.SetScale(m_parent != nullptr ? m_parent->GetWorldTransform().CombineScale(m_local.GetScale(),
                                                                                          m_inheritanceMode)
                                             : m_local.GetScale());
        m_cacheFlags |= kWorldScaleValid;
    }
    return m_world.GetScale();
}

const Transform& SceneObject::GetWorldTransform() const
{
    if (!HasFlag(kWorldTransformValid))
    {
        GetWorldPosition();
        GetWorldRotation();
        GetWorldScale();
        m_cacheFlags |= kWorldTransformValid;
    }
    return m_world;
}

const Transform& SceneObject::GetPreviousTransform() const
{
    if (!HasFlag(kPreviousTransformValid))
    {
        m_previous = GetWorldTransform();
        m_cacheFlags |= kPreviousTransformValid;
    }
    return m_previous;
}

const Matrix4& SceneObject::GetWorldMatrix() const
{
    if (!HasFlag(kWorldMatrixValid))
    {
        m_worldMatrix = GetWorldTransform().ToMatrix();
        m_cacheFlags |= kWorldMatrixValid;
    }
    return m_worldMatrix;
}

const Matrix4& SceneObject::GetInterpolatedMatrix(float t) const
{
    if (m_unchangedSinceRecord || m_snap)
        t = 1.0f;
    if (HasFlag(kInterpolatedMatrixValid) && t == m_cachedT)
        return m_interpolatedMatrix;
    m_cachedT = t;
    m_cacheFlags |= kInterpolatedMatrixValid;
    if (t >= 1.0f)
        m_interpolatedMatrix = GetWorldMatrix();
    else if (t > 0.0f)
        m_interpolatedMatrix = GetPreviousTransform().Interpolate(GetWorldTransform(), t).ToMatrix();
    else
        m_interpolatedMatrix = GetPreviousTransform().ToMatrix();
    return m_interpolatedMatrix;
}

Vector3 SceneObject::GetOwnWorldSphere(BoundingSphere& out) const
{
    const Transform& world = GetWorldTransform();
    out = m_bounds.outer;
    if (world.HasScale())
    {
        // A mirrored axis has a negative scale; the sphere grows by its magnitude all the same.
        const Vector3& scale = world.GetScale();
        out.radius *= std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    }
    out.centre = world.TransformPoint(out.centre);
    return out.centre;
}

const BoundingSphere& SceneObject::GetBoundingSphere(int32_t kind) const
{
    if (kind == m_cachedKind)
        return m_mergedSphere;
    if (kind == m_kind)
        GetOwnWorldSphere(m_mergedSphere);
    else
        m_mergedSphere = BoundingSphere{0.0f, GetWorldPosition()};
    for (const SceneObject* child : m_children)
    {
        if (child->m_kind == kind)
            m_mergedSphere.Enclose(child->GetBoundingSphere(kind));
    }
    m_cachedKind = kind;
    return m_mergedSphere;
}

void SceneObject::InvalidateBoundsChain(SceneObject* object)
{
    for (; object != nullptr; object = object->m_parent)
    {
        object->m_cachedKind = -1;
        if (object->m_boundsListener != nullptr)
            object->m_boundsListener->OnBoundsChanged();
    }
}

void SceneObject::RecordPreviousTransforms()
{
    Record(0);
}

void SceneObject::Record(int32_t prefetchedGenerations)
{
    if (m_unchangedSinceRecord)
        m_unchangedForTick = true;
    m_unchangedSinceRecord = true;
    m_snap = false;
    m_previous = GetWorldTransform();
    if (prefetchedGenerations > 0 && !HasLongChildList())
    {
        for (SceneObject* child : m_children)
            child->Record(prefetchedGenerations - 1);
    }
    else if (!m_children.empty())
    {
        // The objects lie scattered through memory, and reaching a child's children takes a load of
        // the child and then one of its array: the subtree of a child a few places on is asked for a
        // stage at a time, one stage more each place nearer, so each stage finds the lines of the one
        // before it in. The first children go through the stages before the first record. A long list
        // of children is always walked so, as the stages never ask for one (the world's hulls would
        // all be asked for at once).
        const auto count = static_cast<ptrdiff_t>(m_children.size());
        for (ptrdiff_t i = -ptrdiff_t{kRecordStages}; i < count; ++i)
        {
            for (int32_t stage = 0; stage < kRecordStages; ++stage)
            {
                const ptrdiff_t ahead = i + kRecordStages - stage;
                if (ahead >= 0 && ahead < count)
                    m_children[static_cast<size_t>(ahead)]->PrefetchStage(stage);
            }
            if (i >= 0)
                m_children[static_cast<size_t>(i)]->Record(kRecordStages / 2);
        }
    }

    if (m_constantMotion != nullptr)
    {
        m_constantMotion->ApplyStep(m_local);
        LocalTransformChanged(kChangedTransform);
    }
}

void SceneObject::PrefetchStage(int32_t stage) const
{
    if (stage == 0)
    {
        // The fields a record touches run from the cache flags to the end of the previous transform.
        PrefetchLines(&m_cacheFlags, &m_previous + 1);
    }
    else if (stage == 1)
        PrefetchLines(m_children.data(), m_children.data() + m_children.size());
    else if (!HasLongChildList())
    {
        for (const SceneObject* child : m_children)
            child->PrefetchStage(stage - 2);
    }
}

bool SceneObject::HasLongChildList() const
{
    return m_children.size() > static_cast<size_t>(kRecordStages);
}

void SceneObject::RenderDebugShapes(float t)
{
    if (m_debugFlags != 0)
        Render(m_debugFlags, GetInterpolatedMatrix(t));
}
