#pragma once
// Keyframe curves: values given at times (normalised to 0..1 when a curve wraps)
// and evaluated between them with one of five interpolation kinds. The shield hit
// drives its fades with float curves; the camera paths keep positions and
// rotations in vector and quaternion curves.

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The interpolation kinds; any other number behaves as kStep.
enum CurveInterpolation : int32_t
{
    kCurveStep = 0,
    kCurveLinear = 1,
    kCurveEaseIn = 2,
    kCurveEaseOut = 3,
    kCurveSpline = 4,
};

// Where a time falls between two keys: the keys i and j and the fraction between them.
struct CurveSegment
{
    int32_t i = 0;
    int32_t j = 0;
    float f = 0.0f;
};

// The keys of one curve kind, kept sorted by time. The float and vector curves
// interpolate with the shared rules; the quaternion curve has its own.
template <class Value> class KeyframeCurveOf
{
public:
    struct Key
    {
        float time = 0.0f;
        Value value{};
    };

    // Inserts a key after the last key of a smaller time (at the front when there is none),
    // so a key lands before the keys of an equal time. Returns 1.
    int32_t AddKey(const Value& value, float time);
    // Removes every key.
    void Clear() { m_keys.clear(); }
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }
    const Key& GetKey(int32_t index) const { return m_keys[static_cast<size_t>(index)]; }
    // Multiplies every key's time by the factor.
    void ScaleTimes(float factor);

    // -1 without keys, 0 with one; else the key before the first key later than t, or the
    // last key when t lies before the first key or at or after the last.
    int32_t FindKeyIndex(float t) const;

    // The value at t; without keys the value type's zero (0, the zero vector, identity).
    Value Evaluate(float t, int32_t kind, bool wrap) const;

protected:
    // The keys and the fraction at t; the curve must have keys.
    CurveSegment FindSegment(float t, bool wrap) const;
    // The fraction in the interval from the last key back to the first: over the rest of
    // 0..1 after the last key, or for rotations from time 0 to the first key.
    float WrappedFraction(float t, const CurveSegment& s) const;

    // The outer keys of the spline around the segment.
    int32_t SplineBefore(const CurveSegment& s, bool wrap) const;
    int32_t SplineAfter(const CurveSegment& s, bool wrap) const;

    std::vector<Key> m_keys;
};

using KeyframeCurve = KeyframeCurveOf<float>;
using VectorKeyframeCurve = KeyframeCurveOf<Vector3>;
using QuaternionKeyframeCurve = KeyframeCurveOf<Quaternion>;

template <> float KeyframeCurveOf<Quaternion>::WrappedFraction(float t, const CurveSegment& s) const;
template <> Quaternion KeyframeCurveOf<Quaternion>::Evaluate(float t, int32_t kind, bool wrap) const;

extern template class KeyframeCurveOf<float>;
extern template class KeyframeCurveOf<Vector3>;
extern template class KeyframeCurveOf<Quaternion>;
