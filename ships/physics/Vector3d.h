#pragma once
// Three doubles: every position and velocity of the particle physics and the hull bodies. The
// rest of the game speaks the single-precision Vector3 and converts at the bodies' edges.

#include "core/Vector3.h"

#include <cmath>

struct Vector3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3d(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

    constexpr Vector3d operator+(const Vector3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3d operator-(const Vector3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3d& operator+=(const Vector3d& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    constexpr Vector3d& operator-=(const Vector3d& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    constexpr bool operator==(const Vector3d& b) const = default;

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    // This vector divided by its length (NaN components for the zero vector).
    Vector3d GetNormalized() const { return *this / Length(); }
    constexpr bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    bool HasNaN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }
    // Narrowed to single precision.
    constexpr Vector3 ToVector3() const { return {float(x), float(y), float(z)}; }
};

class StreamIn;
class StreamOut;

// Doubles and double vectors in saves: IEEE doubles, little-endian, x, y, z in turn.
namespace DoubleCodec
{
bool Write(StreamOut& out, double value);
bool Write(StreamOut& out, const Vector3d& value);
// A failed read leaves the target as it was.
bool Read(StreamIn& in, double& target);
bool Read(StreamIn& in, Vector3d& target);
} // namespace DoubleCodec
