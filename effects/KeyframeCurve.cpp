/*
 * Stores keys sorted by time and computes values between them. Evaluate asks FindSegment for the
 * two keys around a time and the fraction between them, then blends their values by the requested
 * kind. Rotations share the key search but have their own blend and their own fraction for the
 * wrapped interval. The sorted order is what the search relies on, and AddKey keeps it.
 */
#include "effects/KeyframeCurve.h"

#include "core/MathUtil.h"

#include <cmath>

namespace
{
// The fraction reshaped by the easing kinds; the step kind never reaches here.
float Ease(float f, int32_t kind)
{
    // Halfway through, ease-in gives about 0.29 and ease-out about 0.71; both still meet 0 and 1
    // at the ends.
    if (kind == kCurveEaseIn)
        return 1.0f - std::cos(f * kHalfPi);
    if (kind == kCurveEaseOut)
        return std::sin(f * kHalfPi);
    return f;
}

// Catmull-Rom through p0..p3 at f, between p1 (f = 0) and p2 (f = 1).
template <class Value>
Value CatmullRom(const Value& p0, const Value& p1, const Value& p2, const Value& p3, float f)
{
    // The weights reduce to p1 at f = 0 and to p2 at f = 1, so the curve passes through its keys;
    // p0 and p3 only shape the slopes.
    const float f2 = f * f;
    const float f3 = f2 * f;
    return (p1 * 2.0f + (p2 - p0) * f + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * f2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * f3) *
           0.5f;
}

// The share of the way from a to b; 0 for an empty interval.
float Fraction(float t, float a, float b)
{
    // The test avoids a division by zero when two keys share a time.
    return b != a ? (t - a) / (b - a) : 0.0f;
}
} // namespace

template <class Value> int32_t KeyframeCurveOf<Value>::AddKey(const Value& value, float time)
{
    size_t at = m_keys.size();
    // Searching from the back makes appending in time order cheap. With keys at 0, 0.5 and 1,
    // another 0.5 lands at index 1.
    while (at > 0 && !(m_keys[at - 1].time < time))
        --at;
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), Key{time, value});
    return 1;
}

template <class Value> void KeyframeCurveOf<Value>::ScaleTimes(float factor)
{
    // The keys are not sorted again, so a negative factor would break their order.
    for (Key& key : m_keys)
        key.time *= factor;
}

template <class Value> int32_t KeyframeCurveOf<Value>::FindKeyIndex(float t) const
{
    const int32_t count = GetKeyCount();
    if (count <= 1)
        return count - 1;
    for (int32_t i = 0; i < count; ++i)
    {
        // With keys at 0.2, 0.5 and 0.8, a time of 0.6 gives index 1, while 0.1 gives 2, the last
        // key.
        if (m_keys[static_cast<size_t>(i)].time > t)
            return i > 0 ? i - 1 : count - 1;
    }
    return count - 1;
}

template <class Value> CurveSegment KeyframeCurveOf<Value>::FindSegment(float t, bool wrap) const
{
    const int32_t last = GetKeyCount() - 1;
    CurveSegment s;
    s.i = FindKeyIndex(t);
    s.j = s.i < last ? s.i + 1 : (wrap ? 0 : last);
    // The second index is smaller only when a wrapping curve runs from its last key to its first.
    // When both are equal the fraction stays 0.
    if (s.j < s.i)
        s.f = WrappedFraction(t, s);
    else if (s.j != s.i)
        s.f = Fraction(t, GetKey(s.i).time, GetKey(s.j).time);
    return s;
}

template <class Value> float KeyframeCurveOf<Value>::WrappedFraction(float t, const CurveSegment& s) const
{
    // With the last key at 0.8, a time of 0.9 is halfway to the end.
    return t == 1.0f ? 0.0f : Fraction(t, GetKey(s.i).time, 1.0f);
}

template <> float KeyframeCurveOf<Quaternion>::WrappedFraction(float t, const CurveSegment& s) const
{
    const float tj = GetKey(s.j).time;
    // With the first key at 0.2, a time of 0.1 gives 0.5.
    return tj == 0.0f ? 0.0f : t / tj;
}

template <class Value> int32_t KeyframeCurveOf<Value>::SplineBefore(const CurveSegment& s, bool wrap) const
{
    if (s.i > 0)
        return s.i - 1;
    // Without wrapping the end key stands in for its missing neighbour. With four wrapping keys,
    // the segment from 3 to 0 uses 2 before and 1 after.
    return wrap ? GetKeyCount() - 1 : 0;
}

template <class Value> int32_t KeyframeCurveOf<Value>::SplineAfter(const CurveSegment& s, bool wrap) const
{
    const int32_t last = GetKeyCount() - 1;
    if (s.j < last)
        return s.j + 1;
    return wrap ? 0 : last;
}

template <class Value> Value KeyframeCurveOf<Value>::Evaluate(float t, int32_t kind, bool wrap) const
{
    // An empty curve has nothing to index; it answers zero rather than reading key -1.
    if (m_keys.empty())
        return Value{};
    const CurveSegment s = FindSegment(t, wrap);
    const Value& a = GetKey(s.i).value;
    const Value& b = GetKey(s.j).value;
    switch (kind)
    {
    case kCurveLinear:
    case kCurveEaseIn:
    case kCurveEaseOut:
        return a + (b - a) * Ease(s.f, kind);
    case kCurveSpline:
        return CatmullRom(GetKey(SplineBefore(s, wrap)).value, a, b, GetKey(SplineAfter(s, wrap)).value, s.f);
    default:
        return a;
    }
}

template <> Quaternion KeyframeCurveOf<Quaternion>::Evaluate(float t, int32_t kind, bool wrap) const
{
    if (m_keys.empty())
        return Quaternion::kIdentity;
    const CurveSegment s = FindSegment(t, wrap);
    const Quaternion& a = GetKey(s.i).value;
    switch (kind)
    {
    case kCurveLinear:
    case kCurveEaseIn:
    case kCurveEaseOut:
    case kCurveSpline:
        // The spline of rotations is the plain slerp.
        return a.Slerp(GetKey(s.j).value, Ease(s.f, kind));
    default:
        return a;
    }
}

// The member bodies live only here and the header declares these instantiations extern, so another
// value type needs a line in both places to link.
template class KeyframeCurveOf<float>;
template class KeyframeCurveOf<Vector3>;
template class KeyframeCurveOf<Quaternion>;
