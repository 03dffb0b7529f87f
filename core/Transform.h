#pragma once
// Position, rotation and scale of a scene object. Invariant: without the
// has-scale flag the scale is exactly (1, 1, 1), so code may skip scaling.

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

// The inheritance modes of a child under its parent (see Transform::Combine).
enum InheritMode
{
    kInheritAll = 1,
    kInheritPosition = 2,
    kInheritRotation = 3,
    kInheritNegatedPosition = 4,
    kInheritInverseRotation = 5,
    kInheritScaledPosition = 6,
    kInheritAllButScale = 7,
};

class Transform
{
public:
    Vector3 position;
    Quaternion rotation;

    constexpr Transform() = default;
    // Scale (1, 1, 1), has-scale flag clear.
    constexpr Transform(const Vector3& position_, const Quaternion& rotation_)
        : position(position_), rotation(rotation_)
    {
    }

    // Position 0, identity rotation, no scale: the world transform given out for a missing object.
    static const Transform kIdentity;

    // The scale; exactly (1, 1, 1) when HasScale is false.
    const Vector3& GetScale() const { return m_scale; }
    // True when the scale differs from (1, 1, 1).
    bool HasScale() const { return m_hasScale; }
    // Stores the scale; a scale within 0.000001 of 1 in every component becomes exactly
    // (1, 1, 1) and clears the flag.
    void SetScale(const Vector3& scale);

    // Local to world: scale, rotate, translate.
    Vector3 TransformPoint(const Vector3& point) const;
    // World to local: the exact reverse of TransformPoint.
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // A world direction in local space; normalised when a scale was undone.
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    // Rotation, translation and (when set) scale as a row-vector matrix.
    Matrix4 ToMatrix() const;

    // position + (otherPosition - position) * t.
    Vector3 LerpPosition(const Vector3& otherPosition, float t) const;
    // scale + (otherScale - scale) * t.
    Vector3 LerpScale(const Vector3& otherScale, float t) const;
    // Slerped rotation, lerped position and scale (through SetScale) from this towards other.
    Transform Interpolate(const Transform& other, float t) const;

    // The world transform of a child under this parent for an inheritance mode (1 full,
    // 2 position only, 3 rotation only, 4 negated position, 5 inverse rotation,
    // 6 position times factor, 7 full without scale; any other mode: nothing inherited).
    Transform Combine(const Transform& child, int mode, float factor) const;
    // The position column of Combine alone.
    Vector3 CombinePosition(const Vector3& childPosition, int mode, float factor) const;
    // The rotation column of Combine alone.
    Quaternion CombineRotation(const Quaternion& childRotation, int mode) const;
    // The scale column of Combine alone (before SetScale).
    Vector3 CombineScale(const Vector3& childScale, int mode) const;

    // Applies this transform as one step of motion to the target: its position is scaled
    // and moved, its rotation followed by this rotation, its scale multiplied.
    void ApplyStep(Transform& target) const;

private:
    Vector3 m_scale = Vector3::kUnitScale;
    bool m_hasScale = false;
};

inline constexpr Transform Transform::kIdentity{};
