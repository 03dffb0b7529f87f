#pragma once
// What the target-following camera controllers look at: a fixed point, one
// followed point, or the centre of a group of followed points, with a radius
// that tells how big the thing looked at is. A followed point is fed by an
// invisible marker hung under a scene object, which the scene graph tells
// whenever the object moves.

#include "core/GameObjectRef.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "effects/ValueRange.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseCarcass;
class TargetPointMarker;

// A followed point. It is valid until it is invalidated or detached, and never valid again.
class CameraTargetPoint
{
public:
    enum Kind : int32_t
    {
        kSceneObjectPoint = 1,
        kGameObjectPoint = 2,
    };

    CameraTargetPoint() = default;
    CameraTargetPoint(const CameraTargetPoint&) = delete;
    CameraTargetPoint& operator=(const CameraTargetPoint&) = delete;
    virtual ~CameraTargetPoint() = default;

    virtual int32_t GetKind() const = 0;
    // The followed thing's rotation into out; false when there is none.
    virtual bool GetOrientation(Quaternion& out) const = 0;
    virtual float GetRadius() const { return 0.0f; }
    // Makes the point invalid for good.
    virtual void Invalidate() { m_invalid = true; }
    // Makes the point invalid because its marker is going away.
    virtual void Detach() = 0;

    // Stores the position and marks it changed.
    void SetPosition(const Vector3& position);
    // Clears the changed mark and returns the position.
    const Vector3& TakePosition();
    void MarkChanged() { m_changed = true; }
    bool IsChanged() const { return m_changed; }
    bool IsInvalid() const { return m_invalid; }

protected:
    Vector3 m_position;
    bool m_changed = true;
    bool m_invalid = false;
};

// A point that follows a scene object through a marker hung under it.
class SceneObjectTargetPoint : public CameraTargetPoint
{
public:
    // Hangs a new marker under the object, taking on its whole transform.
    explicit SceneObjectTargetPoint(SceneObject& object);
    // Deletes the marker.
    ~SceneObjectTargetPoint() override;

    int32_t GetKind() const override { return kSceneObjectPoint; }
    // The local rotation of the object the marker hangs from; false when invalid.
    bool GetOrientation(Quaternion& out) const override;
    // The world bounding-sphere radius of that object; 0 when invalid.
    float GetRadius() const override;
    // Invalid, and the marker deleted.
    void Invalidate() override;
    // Invalid, and the marker forgotten without deleting it.
    void Detach() override;

    TargetPointMarker* GetMarker() const { return m_marker; }

private:
    // Deletes the marker unless it is already gone.
    void DeleteMarker();

    TargetPointMarker* m_marker = nullptr;
};

// A point that follows a hull on its mesh and holds a counted reference to it, which it lets go
// once the hull is dead or the point invalid.
class ObjectTargetPoint final : public SceneObjectTargetPoint
{
public:
    // The hull must have a mesh.
    explicit ObjectTargetPoint(BaseCarcass& carcass);

    int32_t GetKind() const override { return kGameObjectPoint; }
    // 0 once the hull is gone or dead; else the mesh's radius.
    float GetRadius() const override;
    void Invalidate() override;
    void Detach() override;

private:
    mutable GameObjectRef m_object;
};

// An invisible scene object that tells its point where it is. Its parent does not own it: when
// the parent lets its children go, the marker keeps its world place and the point its position.
class TargetPointMarker : public SceneObject
{
public:
    explicit TargetPointMarker(CameraTargetPoint* point);
    // Detaches the point, which makes it invalid.
    ~TargetPointMarker() override;

    // Hands the new world position to the point when the position changed.
    void OnTransformChanged(int32_t flags) override;
    // Forgets the point, which is going away itself.
    void ForgetPoint() { m_point = nullptr; }

private:
    CameraTargetPoint* m_point;
};

class CameraTarget
{
public:
    enum Kind : int32_t
    {
        kFixed = 0,
        kSingle = 1,
        kGroup = 2,
    };

    static constexpr float kMinRadius = 0.0001f;
    static constexpr float kMaxRadius = 1000.0f;

    CameraTarget() = default;
    CameraTarget(const CameraTarget&) = delete;
    CameraTarget& operator=(const CameraTarget&) = delete;
    virtual ~CameraTarget() = default;

    // The target's rotation into out; false (and the identity) when it has none.
    virtual bool GetOrientation(Quaternion& out) const;
    virtual bool IsOutOfDate() const = 0;
    virtual bool IsValid() const = 0;
    virtual int32_t GetKind() const = 0;

    // The position and the radius, refreshed first when out of date.
    const Vector3& GetPosition();
    float GetRadius();

protected:
    // Recomputes the position (and for groups the radius).
    virtual void Refresh() = 0;
    void RefreshWhenOutOfDate();

    ValueRange m_radius{kMinRadius, kMaxRadius, kMinRadius, false};
    Vector3 m_position;
};

class FixedCameraTarget : public CameraTarget
{
public:
    explicit FixedCameraTarget(const Vector3& position);

    bool IsOutOfDate() const override { return m_outOfDate; }
    bool IsValid() const override { return true; }
    int32_t GetKind() const override { return kFixed; }

protected:
    void Refresh() override { m_outOfDate = false; }

private:
    bool m_outOfDate = true;
};

class SingleCameraTarget : public CameraTarget
{
public:
    // Takes the point over and takes its radius once.
    explicit SingleCameraTarget(std::unique_ptr<CameraTargetPoint> point);

    bool GetOrientation(Quaternion& out) const override;
    bool IsOutOfDate() const override { return m_point->IsChanged(); }
    bool IsValid() const override { return !m_point->IsInvalid(); }
    int32_t GetKind() const override { return kSingle; }

protected:
    void Refresh() override { m_position = m_point->TakePosition(); }

private:
    std::unique_ptr<CameraTargetPoint> m_point;
};

class GroupCameraTarget : public CameraTarget
{
public:
    // Takes the point over and marks it changed; false when the group already holds it.
    bool Add(CameraTargetPoint* point);
    int32_t GetPointCount() const { return static_cast<int32_t>(m_points.size()); }

    // The first point's rotation; false when the group is empty.
    bool GetOrientation(Quaternion& out) const override;
    bool IsOutOfDate() const override;
    bool IsValid() const override { return !m_points.empty(); }
    int32_t GetKind() const override { return kGroup; }

protected:
    // Drops the invalid points, then centres on the rest and takes the radius that holds them.
    void Refresh() override;

private:
    std::vector<std::unique_ptr<CameraTargetPoint>> m_points;
};
