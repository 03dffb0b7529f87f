#pragma once
// The rubber-band rectangle of the box modes: drawn on the screen as four edges
// that fade from the corners to their middles, it highlights the objects inside
// it (which ones depends on its kind) and gives the object selectors its corners
// in viewport coordinates. The mode that holds it starts, updates, hides and
// clears it.

#include "core/GameObjectRef.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameObject;
class PlaneSymbol;
template <class T> class IndexedList;

class DragBox
{
public:
    // The box kinds, which decide what the box highlights.
    static constexpr int32_t kSelection = 0;
    static constexpr int32_t kAttack = 1;
    static constexpr int32_t kCamera = 2;
    static constexpr int32_t kOrder = 3;
    static constexpr int32_t kQuadCount = 8;

    DragBox();
    DragBox(const DragBox&) = delete;
    DragBox& operator=(const DragBox&) = delete;
    // Clears the box: the symbol goes and the highlights are switched off.
    ~DragBox();

    // Stores the kind and makes the hidden symbol of eight untextured quads, placed in pixels.
    void Start(int32_t kind);
    // The corner the drag began at and the one the mouse is at (pixels; z unused); lays the box out.
    void SetCorners(const Vector3& anchor, const Vector3& corner);
    // Shows or hides the symbol.
    void Show(bool on);
    // The second corner moves: the box is laid out again and highlights what now lies inside it.
    void Update(const Vector3& corner);
    // The top-left and bottom-right corners in viewport coordinates (-1..1, y up); both zero
    // without a screen size.
    void GetViewportCorners(Vector3& topLeft, Vector3& bottomRight) const;
    // Deletes the symbol.
    void Hide();
    // Deletes the symbol and switches off the labels of the live objects it highlighted.
    void Clear();

    // The ordered box in pixels.
    float GetLeft() const { return m_x0; }
    float GetTop() const { return m_y0; }
    float GetRight() const { return m_x1; }
    float GetBottom() const { return m_y1; }
    int32_t GetKind() const { return m_kind; }
    // The symbol; null while no box is shown.
    const PlaneSymbol* GetSymbol() const { return m_symbol.get(); }
    // The objects highlighted now (references to dead ones let go at the next update).
    std::vector<GameObjectRef>& GetHighlighted() { return m_highlighted; }

private:
    // Orders the box between the anchor and the corner and places the quads.
    void Layout(const Vector3& corner);
    // Keeps the objects the box kind highlights.
    void Filter(IndexedList<GameObject>& objects) const;
    // Switches the labels from the old highlights to the objects found, and keeps those.
    void Highlight(IndexedList<GameObject>& found);

    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 0.0f;
    float m_y1 = 0.0f;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    std::unique_ptr<PlaneSymbol> m_symbol;
    int32_t m_kind = kSelection;
    std::vector<GameObjectRef> m_highlighted;
};
