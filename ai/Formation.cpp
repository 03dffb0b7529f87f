/*
 * Places a flight's ships around its leader. A formation fills six local offsets, fixed or from
 * Lua, and GetWorldSlots turns them into world points in the caller's array, whose storage is
 * reused between queries.
 */
#include "ai/Formation.h"

#include "script/ScriptParam.h"

#include <algorithm>

void Vector3Array::SetCount(int32_t count)
{
    count = std::max(count, 0);
    if (m_capacity < count)
    {
        // The division drops the remainder: 5 gives 6, 7 gives 12.
        const int32_t capacity = (count / Formation::kSlotCount + 1) * Formation::kSlotCount;
        auto data = std::make_unique<Vector3[]>(static_cast<size_t>(capacity));
        // m_count still holds the old count here, so only existing elements are copied.
        std::copy(m_data.get(), m_data.get() + m_count, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }
    m_count = count;
}

void Vector3Array::Append(const Vector3& v)
{
    SetCount(m_count + 1);
    m_data[m_count - 1] = v;
}

void Formation::GetWorldSlots(float size, int32_t count, const Vector3& position, const Quaternion& rotation,
                              Vector3Array& out)
{
    Vector3 slots[kSlotCount];
    GetSlots(size, count, slots);
    out.SetCount(0);
    for (Vector3& slot : slots)
    {
        // Rotation comes before the shift; otherwise the places would swing around the world's
        // origin.
        rotation.Rotate(slot);
        out.Append(slot + position);
    }
}

void DefaultShipFormation::GetSlots(float size, int32_t, Vector3 slots[kSlotCount])
{
    // Size 10 gives d = 20 and puts place 1 at (20, 0, -30).
    const float d = 2.0f * size;
    slots[0] = Vector3(0.0f, 0.0f, 0.0f);
    slots[1] = Vector3(d, 0.0f, -1.5f * d);
    slots[2] = Vector3(-d, 0.0f, -2.0f * d);
    slots[3] = Vector3(0.0f, d, -3.0f * d);
    slots[4] = Vector3(0.0f, -0.5f * d, -3.5f * d);
    slots[5] = Vector3(0.0f, 0.0f, -5.0f * d);
}

void ScriptDrivenFormation::GetSlots(float size, int32_t count, Vector3 slots[kSlotCount])
{
    ScriptParam call(m_functionName.c_str(), 2, kSlotCount);
    call.PushNumber(size);
    call.PushNumber(static_cast<float>(count));
    call.Execute();
    // Script results count from 1, places from 0.
    for (int k = 0; k < kSlotCount; ++k)
        slots[k] = call.GetVector3(k + 1);
}
