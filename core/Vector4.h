#pragma once
// Four-component float vector: homogeneous points and four-float colours.

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Writes this + t * (other - this), component by component, into result.
    void Lerp(const Vector4& other, float t, Vector4& result) const;
};
