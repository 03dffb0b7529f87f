#pragma once
// The base of everything placed in the 3D world. It holds a transform relative
// to its parent and a tree of children, and derives its world values lazily:
// world position, rotation, scale, transform and matrix are computed when asked
// for and kept until a change of the object or of an ancestor clears them.
//
// Game logic runs in ticks while frames are drawn as often as possible, so every
// object also keeps its world transform as it was at the start of the tick (the
// previous transform) and is drawn between that and its current transform.

#include "core/IndexedList.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "core/Transform.h"
#include "core/Vector3.h"
#include "engine/SceneObjectKind.h"

#include <cstdint>
#include <memory>
#include <vector>

struct BoundingSphere
{
    float radius = 0.0f;
    Vector3 centre;

    // Grows the radius so that the sphere holds the other one; the centre stays.
    void Enclose(const BoundingSphere& other);
    // The distance along the unit ray to the sphere's surface, or -1 when the ray misses it or the
    // centre lies behind the origin (with the other collision geometry in MeshCollision.cpp).
    float RayDistance(const Vector3& origin, const Vector3& direction) const;
    // False when RayDistance is sure to answer -1: the centre lies behind the origin or farther from
    // the unit ray than the radius. Inline, for loops that try many spheres.
    bool RayMayHit(const Vector3& origin, const Vector3& direction) const
    {
        const float m = (centre - origin).Dot(direction);
        return m >= 0.0f && (centre - (origin + direction * m)).LengthSq() <= radius * radius;
    }
};

// An outer sphere and the finer spheres inside it, in the object's local space.
struct SphereSet
{
    BoundingSphere outer;
    std::vector<BoundingSphere> subSpheres;

    // -1 when the ray misses the outer sphere; else the nearest sub-sphere distance, -1 when none is hit.
    float RayDistance(const Vector3& origin, const Vector3& direction) const;
};

// Told when the sphere holding an object and its children may have changed, and when the object
// goes.
class BoundsListener
{
public:
    // Something in the object's subtree moved, came, went or turned, or the object itself moved.
    virtual void OnBoundsChanged() = 0;
    // The object is being deleted: its children are gone, and it has not yet left its parent.
    virtual void OnObjectDeleted() = 0;

protected:
    ~BoundsListener() = default;
};

class SceneObject
{
public:
    // The cache flags.
    static constexpr int32_t kOwnedByParent = 1;
    static constexpr int32_t kWorldPositionValid = 2;
    static constexpr int32_t kWorldRotationValid = 4;
    static constexpr int32_t kWorldScaleValid = 8;
    static constexpr int32_t kWorldTransformValid = 16;
    static constexpr int32_t kInterpolatedMatrixValid = 32;
    static constexpr int32_t kPreviousTransformValid = 64;
    static constexpr int32_t kWorldMatrixValid = 128;

    // The change flags passed to OnTransformChanged and InvalidateTransform.
    static constexpr int32_t kChangedPosition = 2;
    static constexpr int32_t kChangedRotation = 4;
    static constexpr int32_t kChangedScale = 8;
    static constexpr int32_t kChangedTransform = 14;
    static constexpr int32_t kChangedPrevious = 32;

    // The debug display flags.
    static constexpr int32_t kDebugAxes = 1;
    static constexpr int32_t kDebugBox = 2;
    static constexpr int32_t kDebugOuterSphere = 4;
    static constexpr int32_t kDebugMergedSphere = 8;
    static constexpr int32_t kDebugSubSpheres = 16;

    // Where a released child that its parent does not own goes: the node to attach it to, or
    // null to leave it detached. The scene that holds the world installs it.
    using ReleasedChildHome = SceneObject* (*)(const SceneObject& releasingParent);

    // Detached, identity transform, owned by its future parent, snapped until its first record.
    SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    // Releases the children, tells the bounds listener, then leaves the parent.
    virtual ~SceneObject();

    // Draws the debug shapes the flags ask for with the matrix.
    virtual void Render(int32_t debugFlags, const Matrix4& matrix);
    // Told of every change of the world placement (the change flags); nothing in the base.
    virtual void OnTransformChanged(int32_t) {}
    // Told that the subtree under the object leaves this object's subtree; nothing in the base.
    virtual void OnDescendantDetached(SceneObject& /*root*/) {}

    // Makes this object the child's parent with the inheritance mode; the child leaves its old parent.
    void AttachChild(SceneObject* child, int32_t mode);
    // Removes the child, which keeps its local transform as its world placement; false when
    // it is not a child of this object.
    bool DetachChild(SceneObject* child);
    // Deletes the children this object owns (all with deleteAll); the others keep their world
    // placement and go to the released-child home.
    void ReleaseChildren(bool deleteAll);
    // Appends the objects of the subtree whose name begins with the text, this object first.
    void FindByName(const char* text, IndexedList<SceneObject>& list);
    // Appends the objects of the subtree of that kind, this object first, children in order.
    void CollectByKind(int32_t kind, IndexedList<SceneObject>& list);

    // The local setters; each invalidates the object and its subtree.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetScale(const Vector3& scale);
    void SetLocalTransform(const Transform& transform);
    // Both values as one change, which the object, its subtree and the bounds listeners hear of once.
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // Clears the world values of the object and its subtree; bit 32 rebuilds the previous
    // transform from the parent's.
    void InvalidateTransform(int32_t flags);
    // Rotates the object about its own x axis by the angle in radians.
    void Pitch(float angle);
    // Moves the object by one tick's share of the motion (given per second) at every record.
    void SetConstantMotion(const Transform& perSecond);
    // Makes the previous transform of the object and its subtree the current one, so the next
    // frames draw it in place instead of moving it from where it was.
    void SnapTransform();

    const Vector3& GetWorldPosition() const;
    const Quaternion& GetWorldRotation() const;
    const Vector3& GetWorldScale() const;
    const Transform& GetWorldTransform() const;
    const Transform& GetPreviousTransform() const;
    const Matrix4& GetWorldMatrix() const;
    // The matrix between the previous and the current transform at t; the current one while
    // the object stands still or is snapped.
    const Matrix4& GetInterpolatedMatrix(float t) const;
    // The outer sphere in world space into out; returns its centre.
    Vector3 GetOwnWorldSphere(BoundingSphere& out) const;
    // The sphere holding the object (when of that kind) and its children of that kind.
    const BoundingSphere& GetBoundingSphere(int32_t kind) const;
    // Forgets the merged sphere of the object and of every ancestor, telling their listeners.
    static void InvalidateBoundsChain(SceneObject* object);
    // The listener told whenever the object's merged sphere may have changed, and when the object
    // is deleted; null for none.
    void SetBoundsListener(BoundsListener* listener) { m_boundsListener = listener; }

    // Records the world transform of the subtree as its previous transform; once per tick.
    void RecordPreviousTransforms();
    // Draws the debug shapes at t when any debug flag is set.
    void RenderDebugShapes(float t);

    // Sets the hook that takes released children in; null leaves them detached.
    static void SetReleasedChildHome(ReleasedChildHome home) { s_releasedChildHome = home; }

    const Transform& GetLocalTransform() const { return m_local; }
    SceneObject* GetParent() const { return m_parent; }
    // The children in the order they were attached.
    const std::vector<SceneObject*>& GetChildren() const { return m_children; }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    const String& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }
    int32_t GetDebugFlags() const { return m_debugFlags; }
    void SetDebugFlags(int32_t flags) { m_debugFlags = flags; }
    int32_t GetInheritanceMode() const { return m_inheritanceMode; }
    float GetInheritanceFactor() const { return m_inheritanceFactor; }
    // Sets the share of its parent's position a child in inheritance mode 6 follows, and invalidates
    // the object and its subtree as a change of position does.
    void SetInheritFactor(float factor)
    {
        m_inheritanceFactor = factor;
        InvalidateTransform(kChangedPosition);
    }
    // Whether the parent deletes this object when it releases its children.
    bool IsOwnedByParent() const { return (m_cacheFlags & kOwnedByParent) != 0; }
    // Sets or clears that ownership.
    void SetOwnedByParent(bool owned);
    bool IsUnchangedSinceRecord() const { return m_unchangedSinceRecord; }
    bool IsUnchangedForTick() const { return m_unchangedForTick; }
    bool IsSnapped() const { return m_snap; }
    const SphereSet& GetBounds() const { return m_bounds; }
    SphereSet& GetBounds() { return m_bounds; }

private:
    // What every local setter does after storing the value.
    void LocalTransformChanged(int32_t flags);
    // InvalidateTransform of every child with the flags and a change of position.
    void InvalidateChildren(int32_t flags);
    // RecordPreviousTransforms of an object whose subtree has been asked for that many generations
    // down (its own children the first), arrays and all but those of the last.
    void Record(int32_t prefetchedGenerations);
    // Asks for the memory lines RecordPreviousTransforms reads and writes of a generation of the
    // subtree: stage 2g those of the objects g generations down (the object itself at 0), stage 2g + 1
    // their children arrays. Each stage reads what the one before it asked for.
    void PrefetchStage(int32_t stage) const;
    // More children than the record asks for ahead of it: a list the stages do not go into.
    bool HasLongChildList() const;
    // Takes the child at the index out of the children, and tells it and its subtree.
    void DetachChildAt(int32_t index);
    bool HasFlag(int32_t flag) const { return (m_cacheFlags & flag) != 0; }
    void ClearFlags(int32_t flags) const { m_cacheFlags &= ~flags; }

    static ReleasedChildHome s_releasedChildHome;

    // First, beside the virtual table, what a record of the previous transforms and a change of
    // placement read and write of every object under the one that changed: each tick the moves of
    // the hulls walk their subtrees, and the record the whole scene, whose objects lie scattered
    // through memory.
    mutable int32_t m_cacheFlags = kOwnedByParent;
    mutable int32_t m_cachedKind = -1;
    bool m_unchangedSinceRecord = false;
    bool m_unchangedForTick = false;
    bool m_snap = true;
    int32_t m_kind = kSceneKindNone;
    int32_t m_inheritanceMode = 1;
    float m_inheritanceFactor = 1.0f;
    SceneObject* m_parent = nullptr;
    // In an array, side by side, for the walks that read every child.
    std::vector<SceneObject*> m_children;
    BoundsListener* m_boundsListener = nullptr;
    std::unique_ptr<Transform> m_constantMotion;
    Transform m_local;
    mutable Transform m_world;
    mutable Transform m_previous;
    mutable float m_cachedT = -1.0f;
    SphereSet m_bounds;
    int32_t m_debugFlags = 0;
    mutable BoundingSphere m_mergedSphere;
    mutable Matrix4 m_interpolatedMatrix;
    mutable Matrix4 m_worldMatrix;
    String m_name;
};
