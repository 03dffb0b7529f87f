#include "engine/OccluderGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The radius is widened by this share, and by this share of the distances involved, so that a line
// the float tests of the callers find within the radius is never left out by rounding here.
constexpr float kRelativeSlack = 1e-3f;
constexpr float kDistanceSlack = 1e-4f;

// The range of slopes a / b over the disc of the radius about (a, b), for b above the radius: the
// two tangents from the origin, t = (a b -+ r sqrt(a^2 + b^2 - r^2)) / (b^2 - r^2).
void SlopeRange(float a, float b, float radius, float& low, float& high)
{
    const float inner = b * b - radius * radius;
    const float spread = radius * std::sqrt(a * a + inner);
    low = (a * b - spread) / inner;
    high = (a * b + spread) / inner;
}
} // namespace

void OccluderGrid::Start(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& forward)
{
    m_eye = eye;
    m_right = right;
    m_up = up;
    m_forward = forward;
    m_count = 0;
    m_cells.resize(static_cast<size_t>(kCells * kCells));
    for (std::vector<int32_t>& cell : m_cells)
        cell.clear();
    m_everywhere.clear();
}

int32_t OccluderGrid::Column(float slope)
{
    const float cell = (slope + kReach) * (static_cast<float>(kCells) / (2.0f * kReach));
    if (!(cell > 0.0f))
        return 0;
    return cell >= static_cast<float>(kCells - 1) ? kCells - 1 : static_cast<int32_t>(cell);
}

void OccluderGrid::Add(int32_t index, const BoundingSphere& sphere)
{
    ++m_count;
    const Vector3 offset = sphere.centre - m_eye;
    float x = offset.Dot(m_right);
    float y = offset.Dot(m_up);
    float z = offset.Dot(m_forward);
    const float radius = sphere.radius * (1.0f + kRelativeSlack) +
                         kDistanceSlack * (1.0f + offset.Length() + sphere.centre.Length() + m_eye.Length());
    // A line meets a sphere behind the eye where it meets the sphere mirrored through the eye.
    if (z < 0.0f)
    {
        x = -x;
        y = -y;
        z = -z;
    }
    // A sphere reaching round the eye's plane (or holding the eye) meets lines of any slope.
    if (!(z > radius * (1.0f + kRelativeSlack)))
    {
        m_everywhere.push_back(index);
        return;
    }
    float lowX = 0.0f;
    float highX = 0.0f;
    float lowY = 0.0f;
    float highY = 0.0f;
    SlopeRange(x, z, radius, lowX, highX);
    SlopeRange(y, z, radius, lowY, highY);
    const int32_t x0 = Column(lowX);
    const int32_t x1 = Column(highX);
    const int32_t y0 = Column(lowY);
    const int32_t y1 = Column(highY);
    if (!(lowX <= highX && lowY <= highY) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerSphere)
    {
        m_everywhere.push_back(index);
        return;
    }
    for (int32_t row = y0; row <= y1; ++row)
        for (int32_t column = x0; column <= x1; ++column)
            m_cells[static_cast<size_t>(row * kCells + column)].push_back(index);
}

bool OccluderGrid::CellOf(const Vector3& point, int32_t& cell) const
{
    const Vector3 offset = point - m_eye;
    const float z = offset.Dot(m_forward);
    const float slopeX = offset.Dot(m_right) / z;
    const float slopeY = offset.Dot(m_up) / z;
    if (!std::isfinite(slopeX) || !std::isfinite(slopeY))
        return false;
    cell = Column(slopeY) * kCells + Column(slopeX);
    return true;
}
