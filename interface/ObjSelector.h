#pragma once
// The object selectors: what lies under the mouse cursor and what lies inside
// a screen rectangle, for one view. The battle view's selector tests rays and
// screen rectangles against the hulls in the scene; the strategic map's asks
// the map, and comes with it. The game keeps one of them active and updates it
// every tick.
//
// A found object is remembered for a short hold time, so that the pick does not
// flicker while the ray just misses it.

#include "core/GameObjectRef.h"
#include "core/Vector3.h"

#include <functional>

class BaseCarcass;
class Camera;
class DragBox;
class GameObject;
template <class T> class IndexedList;

class ObjSelector
{
public:
    ObjSelector() = default;
    ObjSelector(const ObjSelector&) = delete;
    ObjSelector& operator=(const ObjSelector&) = delete;
    virtual ~ObjSelector() = default;

    // Lets go of the remembered pick; hold time 0.
    virtual void Reset();
    // Counts the hold time down by the step; a dead or expired pick is let go.
    virtual void Update(float step);
    // The view's points against the world's.
    virtual Vector3 ToViewSpace(const Vector3& point) const = 0;
    virtual float GetViewScale() const = 0;
    virtual Vector3 FromViewSpace(const Vector3& point) const = 0;
    // The object under the cursor by the view's own test; null for none.
    virtual BaseCarcass* PickAtCursor(bool simple) = 0;
    // The object under the cursor by a coarser test, when the first found none.
    virtual BaseCarcass* PickFallback() = 0;
    // The objects inside the registered drag box, up to the depth (0: the far plane), into the
    // list; the box is forgotten.
    virtual void SelectBox(IndexedList<GameObject>& list, float depth) = 0;
    virtual void ClearDragBox() = 0;
    virtual bool SetDragBox(DragBox* box) = 0;
    // Visits the objects inside the viewport rectangle of the two corners, up to the depth (0: the
    // far plane), in the view's order.
    virtual void ForEachInRect(const Vector3& a, const Vector3& b, float depth,
                               const std::function<void(GameObject&)>& visit) = 0;
    // The objects ForEachInRect visits, into the emptied list.
    void SelectInRect(IndexedList<GameObject>& list, const Vector3& a, const Vector3& b, float depth);
    // The point of the view under the cursor; false when there is none.
    virtual bool GetMapPoint(Vector3& out) = 0;

    // The object under the cursor, held for "HoldTimeLag" seconds after the ray last found it.
    BaseCarcass* PickObject(bool simple);
    // The world direction of the ray through the viewport point (-1..1, y up); zero without a
    // camera.
    Vector3 ConvertScreenToWorldVector(float x, float y) const;
    bool SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_camera; }
    float GetHoldTime() const { return m_holdTime; }

private:
    GameObjectRef m_pick;
    float m_holdTime = 0.0f;
    Camera* m_camera = nullptr;
};

class BattleObjSelector final : public ObjSelector
{
public:
    Vector3 ToViewSpace(const Vector3& point) const override { return point; }
    float GetViewScale() const override { return 1.0f; }
    Vector3 FromViewSpace(const Vector3& point) const override { return point; }
    // The nearest hull along the ray through the cursor that the player may know of.
    BaseCarcass* PickAtCursor(bool simple) override;
    // The nearest hull whose selection frame holds the cursor.
    BaseCarcass* PickFallback() override;
    void SelectBox(IndexedList<GameObject>& list, float depth) override;
    void ClearDragBox() override { m_dragBox = nullptr; }
    bool SetDragBox(DragBox* box) override
    {
        m_dragBox = box;
        return true;
    }
    void ForEachInRect(const Vector3& a, const Vector3& b, float depth,
                       const std::function<void(GameObject&)>& visit) override;
    bool GetMapPoint(Vector3&) override { return false; }

    // True when the hull is tested by its bounding sphere instead of its mesh: never for a big
    // hull; always when asked; else by the main.ini [SELECTION] distance and size rules.
    bool UseSimplePick(bool simple, BaseCarcass& carcass) const;

private:
    DragBox* m_dragBox = nullptr;
};

// The hull's apparent width in pixels: the screen distance between its position and the point
// half its size to the camera's right, times the screen width.
float ApparentWidth(const Camera& camera, const Vector3& position, float size, float screenWidth);
