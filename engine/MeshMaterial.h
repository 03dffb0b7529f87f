#pragma once
// One material of a mesh file (a GMAT chunk): its colours as a device material
// record, its twelve texture slots and the render kind that tells the texture
// stages how the material blends (0 opaque; 2, 3, 4 transparent by type; 7, 8, 9
// transparent and textured).

#include "core/String.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>

class File;

class MeshMaterial final
{
public:
    static constexpr int32_t kSlotCount = 12;
    // The slot whose texture makes even an opaque material blend.
    static constexpr int32_t kBlendingSlot = 6;

    struct TextureSlot
    {
        String name;
        uint32_t value = 0;
    };

    // Not read yet: kind -1, name "not_inited", the default record.
    MeshMaterial();

    // Reads the chunk body; normalize replaces the lighting colours by white (keeping the emissive one).
    // False when a field is missing or a texture entry names a slot outside 0..11.
    bool Read(File& body, bool normalize);

    // What Read found: the render kind, the name, the material's number, its lighting colours and the
    // texture slot i (i from 0 to kSlotCount - 1).
    int32_t GetRenderKind() const { return m_renderKind; }
    const String& GetName() const { return m_name; }
    int32_t GetMaterialNumber() const { return m_materialNumber; }
    const MaterialRecord& GetRecord() const { return m_record; }
    const TextureSlot& GetSlot(int32_t i) const { return m_slots[i]; }

private:
    int32_t m_renderKind = -1;
    String m_name;
    int32_t m_materialNumber = 0;
    MaterialRecord m_record;
    TextureSlot m_slots[kSlotCount];
};
