#pragma once
// A flight's formation: six places around its leader, in the leader's frame (x
// right, y up, z forward, in world units), given the flight's largest ship size
// and its ship count. Place 0 is the leader's own. The built-in formation
// computes them; a script-driven one asks the mission's Lua function of its name
// on every query, which is slow.

#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>

// The growable array that receives a formation's world places. Setting the count to n beyond the
// capacity makes the capacity the next multiple of 6 above n (n + 6 when n is one already),
// keeping the elements.
class Vector3Array
{
public:
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    void SetCount(int32_t count);
    void Append(const Vector3& v);
    const Vector3& operator[](int32_t index) const { return m_data[index]; }
    Vector3& operator[](int32_t index) { return m_data[index]; }

private:
    std::unique_ptr<Vector3[]> m_data;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class Formation
{
public:
    static constexpr int kSlotCount = 6;

    virtual ~Formation() = default;
    // The six places in the leader's frame.
    virtual void GetSlots(float size, int32_t count, Vector3 slots[kSlotCount]) = 0;
    // Empties the array and appends the six places turned by the rotation and moved to the
    // leader's position.
    void GetWorldSlots(float size, int32_t count, const Vector3& position, const Quaternion& rotation,
                       Vector3Array& out);
};

// With d = 2 x size: (0, 0, 0), (d, 0, -1.5d), (-d, 0, -2d), (0, d, -3d), (0, -0.5d, -3.5d),
// (0, 0, -5d); the count is not used.
class DefaultShipFormation final : public Formation
{
public:
    void GetSlots(float size, int32_t count, Vector3 slots[kSlotCount]) override;
};

// Calls the global Lua function of its name with size and count; place k is result k as a
// Vector3. A missing or failing function, or a result that is no Vector3, gives (0, 0, 0) for
// that place, with the script runtime's log lines.
class ScriptDrivenFormation final : public Formation
{
public:
    explicit ScriptDrivenFormation(const char* functionName) : m_functionName(functionName) {}
    void GetSlots(float size, int32_t count, Vector3 slots[kSlotCount]) override;
    const String& GetFunctionName() const { return m_functionName; }

private:
    String m_functionName;
};
