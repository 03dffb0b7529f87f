#pragma once
// The rubber-band rectangle of the box modes, as the object selectors read it:
// its two corners in viewport coordinates (-1..1, y up), in the order the drag
// made them. Drawing it and highlighting what lies inside come with the modes'
// visuals.

#include "core/Vector3.h"

class DragBox
{
public:
    // The corner the drag started at and the one the mouse is at now.
    void SetCorners(const Vector3& start, const Vector3& end)
    {
        m_start = start;
        m_end = end;
    }
    void GetViewportCorners(Vector3& start, Vector3& end) const
    {
        start = m_start;
        end = m_end;
    }

private:
    Vector3 m_start;
    Vector3 m_end;
};
