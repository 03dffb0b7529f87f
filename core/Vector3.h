#pragma once
// Three-component float vector; Direct3D's left-handed frame (+Z forward, +Y up).

#include <cmath>

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static const Vector3 kZero;
    static const Vector3 kAxisX;
    static const Vector3 kAxisY;
    static const Vector3 kAxisZ;
    static const Vector3 kUnitScale;

    // Component-wise sum.
    constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    // Component-wise difference, this minus the argument.
    constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    // Every component negated.
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Every component times 1/s (one division).
    Vector3 Divide(float s) const;
    // Component-wise product (scales).
    constexpr Vector3 MultiplyComponents(const Vector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
    // Component-wise quotient (undoing a scale).
    constexpr Vector3 DivideComponents(const Vector3& b) const { return {x / b.x, y / b.y, z / b.z}; }

    // Dot product.
    constexpr float Dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    // this x b.
    constexpr Vector3 Cross(const Vector3& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    // x^2 + y^2 + z^2.
    constexpr float LengthSq() const { return x * x + y * y + z * z; }
    // Euclidean length.
    float Length() const { return std::sqrt(LengthSq()); }
    // Scales this vector to unit length; must not be the zero vector.
    void Normalize() { *this *= 1.0f / Length(); }
    // This vector at unit length; must not be the zero vector.
    Vector3 GetNormalized() const
    {
        const float s = 1.0f / Length();
        return {x * s, y * s, z * s};
    }
    // True when all three components are exactly 0.
    constexpr bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    // 0, 1 or 2: the component of largest magnitude (ties go to the later axis).
    int LargestAxis() const;

    // a + (b - a) * t.
    static Vector3 Lerp(float t, const Vector3& a, const Vector3& b);
    // Lerp with t eased in as sin(t * pi/2).
    static Vector3 EaseLerp(float t, const Vector3& a, const Vector3& b);
    // Azimuth atan2(x, z) in [0, 2pi) and elevation asin(y) of a unit direction
    // (elevation 0 when |y| > 1).
    static void ToAzimuthElevation(const Vector3& direction, float& azimuth, float& elevation);
};

inline constexpr Vector3 Vector3::kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::kAxisX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::kAxisY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::kAxisZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::kUnitScale{1.0f, 1.0f, 1.0f};

// Every component times the scalar.
constexpr Vector3 operator*(const Vector3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

// Angle in radians between two directions; 0 when either is the zero vector.
float AngleBetweenVectors(const Vector3& a, const Vector3& b);

// Up vector to pair with a look direction: unit length, perpendicular to the
// direction in its vertical plane, pointing upwards; (0, 1, 0) for a horizontal
// look and (0, 0, 1) for a vertical one. The direction must not be zero.
Vector3 GetUpVector(const Vector3& direction);
