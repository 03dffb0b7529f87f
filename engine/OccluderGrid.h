#pragma once
// Spheres sorted by the lines through one eye point that may meet them. Every
// line through the eye has a slope (x / z, y / z) in the eye's frame, and the
// lines that pass within a sphere's radius of its centre form a cone whose
// slopes fill a bounded patch when the sphere lies wholly in front of the eye or
// wholly behind it. A grid over the slopes keeps each sphere in the cells its
// patch covers, so a point's line to the eye is tried only against the spheres
// of one cell (and the few that reach round the eye, kept apart). The scene asks
// it whether a glow or a marker is hidden from the camera: many points, one eye.

#include "core/Vector3.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

class OccluderGrid
{
public:
    // Sorts the spheres (sphere(i) for i below count) as seen from the eye with the frame right, up,
    // forward (unit length, at right angles).
    template <class Sphere>
    void Build(int32_t count, Sphere sphere, const Vector3& eye, const Vector3& right, const Vector3& up,
               const Vector3& forward)
    {
        Start(eye, right, up, forward);
        for (int32_t i = 0; i < count; ++i)
            Add(i, sphere(i));
    }

    // Whether test(i) holds for some sphere i whose centre may lie within its radius of the line
    // through the eye and the point. Every sphere that does is tried (with some that do not); every
    // sphere when the point lies on the eye's plane. Stops at the first that passes.
    template <class Test> bool AnyOnLine(const Vector3& point, Test test) const
    {
        int32_t cell = 0;
        if (!CellOf(point, cell))
        {
            for (int32_t i = 0; i < m_count; ++i)
                if (test(i))
                    return true;
            return false;
        }
        for (const int32_t i : m_everywhere)
            if (test(i))
                return true;
        for (const int32_t i : m_cells[static_cast<size_t>(cell)])
            if (test(i))
                return true;
        return false;
    }

    int32_t GetCount() const { return m_count; }

private:
    // Cells per side, over slopes -kReach..kReach; the edge cells take the slopes beyond.
    static constexpr int32_t kCells = 32;
    static constexpr float kReach = 2.0f;
    // A sphere covering more cells than this is tried for every line instead.
    static constexpr int32_t kMaxCellsPerSphere = 64;

    void Start(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& forward);
    void Add(int32_t index, const BoundingSphere& sphere);
    // The cell of the line through the eye and the point; false when the point lies on the eye's plane
    // or its slope is no number.
    bool CellOf(const Vector3& point, int32_t& cell) const;
    static int32_t Column(float slope);

    Vector3 m_eye;
    Vector3 m_right;
    Vector3 m_up;
    Vector3 m_forward;
    int32_t m_count = 0;
    std::vector<std::vector<int32_t>> m_cells;
    std::vector<int32_t> m_everywhere;
};
