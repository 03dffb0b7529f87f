#include "core/Transform.h"

#include <cmath>

namespace
{
constexpr float kScaleEpsilon = 0.000001f;
} // namespace

void Transform::SetScale(const Vector3& scale)
{
    const bool isUnit = std::fabs(scale.x - 1.0f) <= kScaleEpsilon &&
                        std::fabs(scale.y - 1.0f) <= kScaleEpsilon &&
                        std::fabs(scale.z - 1.0f) <= kScaleEpsilon;
    m_scale = isUnit ? Vector3::kUnitScale : scale;
    m_hasScale = !isUnit;
}

Vector3 Transform::TransformPoint(const Vector3& point) const
{
    Vector3 result = m_hasScale ? point.MultiplyComponents(m_scale) : point;
    rotation.Rotate(result);
    return result + position;
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const
{
    Vector3 result = point - position;
    rotation.Inverse().Rotate(result);
    return m_hasScale ? result.DivideComponents(m_scale) : result;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const
{
    Vector3 result = direction;
    rotation.Inverse().Rotate(result);
    if (m_hasScale)
        result = result.DivideComponents(m_scale).GetNormalized();
    return result;
}

Matrix4 Transform::ToMatrix() const
{
    Matrix4 matrix;
    matrix.SetRotationFromQuaternion(rotation);
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    matrix.m[14] = position.z;
    if (m_hasScale)
        matrix.ScaleRows(m_scale);
    return matrix;
}

Vector3 Transform::LerpPosition(const Vector3& otherPosition, float t) const
{
    return position + (otherPosition - position) * t;
}

Vector3 Transform::LerpScale(const Vector3& otherScale, float t) const
{
    return m_scale + (otherScale - m_scale) * t;
}

Transform Transform::Interpolate(const Transform& other, float t) const
{
    Transform result(LerpPosition(other.position, t), rotation.Slerp(other.rotation, t));
    result.SetScale(LerpScale(other.m_scale, t));
    return result;
}

Transform Transform::Combine(const Transform& child, int mode, float factor) const
{
    Transform result(CombinePosition(child.position, mode, factor), CombineRotation(child.rotation, mode));
    result.SetScale(CombineScale(child.m_scale, mode));
    return result;
}

Vector3 Transform::CombinePosition(const Vector3& childPosition, int mode, float factor) const
{
    switch (mode)
    {
    case kInheritAll:
    case kInheritAllButScale:
        return TransformPoint(childPosition);
    case kInheritPosition:
        return position + childPosition;
    case kInheritNegatedPosition:
        return -position;
    case kInheritScaledPosition:
        return position * factor + childPosition;
    default:
        return Vector3::kZero;
    }
}

Quaternion Transform::CombineRotation(const Quaternion& childRotation, int mode) const
{
    switch (mode)
    {
    case kInheritAll:
    case kInheritRotation:
    case kInheritAllButScale:
        return childRotation * rotation;
    case kInheritPosition:
    case kInheritScaledPosition:
        return childRotation;
    case kInheritInverseRotation:
        return rotation.Inverse();
    default:
        return Quaternion::kIdentity;
    }
}

Vector3 Transform::CombineScale(const Vector3& childScale, int mode) const
{
    return mode == kInheritAllButScale ? childScale : childScale.MultiplyComponents(m_scale);
}

void Transform::ApplyStep(Transform& target) const
{
    if (m_hasScale)
        target.position = target.position.MultiplyComponents(m_scale);
    target.position += position;
    target.rotation *= rotation;
    target.m_scale = target.m_scale.MultiplyComponents(m_scale);
    target.m_hasScale = target.m_hasScale || m_hasScale;
}
