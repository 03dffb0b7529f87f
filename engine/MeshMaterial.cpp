/*
 * Reads one material chunk in file order: name, number and transparency type, the colours, then
 * the texture entries. The render kind is worked out on the way from the diffuse alpha, the
 * transparency type and the textures, and is stored only when the whole chunk was read, so a
 * failed read leaves it as it was.
 */
#include "engine/MeshMaterial.h"

#include "core/File.h"
#include "engine/MeshFileChunks.h"

namespace
{
constexpr int32_t kKindOpaque = 0;
constexpr int32_t kKindBlended = 2;
constexpr int32_t kTexturedStep = 5;
constexpr float kNormalizedPower = 50.0f;
// The smallest texture entry: slot, empty name, value.
constexpr int64_t kEntrySize = 12;

bool ReadColor(File& body, Color& color)
{
    return ReadMeshFloat(body, color.r) && ReadMeshFloat(body, color.g) && ReadMeshFloat(body, color.b) &&
           ReadMeshFloat(body, color.a);
}
} // namespace

MeshMaterial::MeshMaterial() : m_name("not_inited")
{
    m_record.ambient.FromARGB(0xFFFF0000);
    m_record.diffuse.FromARGB(0x00FFFFFF);
    m_record.specular.FromARGB(0);
    m_record.emissive.FromARGB(0);
    m_record.power = 0.0f;
}

bool MeshMaterial::Read(File& body, bool normalize)
{
    int32_t transparency = 0;
    if (!body.ReadString(m_name) || !ReadMeshInt32(body, m_materialNumber) ||
        !ReadMeshInt32(body, transparency))
        return false;
    MaterialRecord record;
    if (!ReadColor(body, record.ambient) || !ReadColor(body, record.diffuse) ||
        !ReadColor(body, record.specular) || !ReadColor(body, record.emissive) ||
        !ReadMeshFloat(body, record.power))
        return false;

    // Chosen before normalize overwrites the diffuse alpha it depends on: alpha 0.5 with type 1
    // gives 3, and a texture entry later makes it 8.
    int32_t kind = kKindOpaque;
    if (record.diffuse.a < 1.0f && transparency >= 0 && transparency <= 2)
        kind = kKindBlended + transparency;
    if (normalize)
    {
        record.ambient = record.diffuse = record.specular = Color(1.0f, 1.0f, 1.0f, 1.0f);
        record.power = kNormalizedPower;
        if (kind != kKindOpaque)
        {
            record.specular = Color(0.0f, 0.0f, 0.0f, 0.0f);
            record.power = 0.0f;
        }
    }
    m_record = record;

    int32_t count = 0;
    if (!ReadMeshInt32(body, count) || count < 0 || count * kEntrySize > MeshBytesLeft(body))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t slot = 0;
        String name;
        int32_t value = 0;
        if (!ReadMeshInt32(body, slot) || slot < 0 || slot >= kSlotCount || !body.ReadString(name) ||
            !ReadMeshInt32(body, value))
            return false;
        // A later entry for the same slot replaces the earlier one.
        m_slots[slot].name = name;
        m_slots[slot].value = static_cast<uint32_t>(value);
    }
    // This step comes before the blending slot is looked at, so an opaque material with that slot
    // filled ends as 2, not 7.
    if (count > 0 && kind != kKindOpaque)
        kind += kTexturedStep;
    if (!m_slots[kBlendingSlot].name.IsEmpty() && kind == kKindOpaque)
        kind = kKindBlended;
    m_renderKind = kind;
    return true;
}
