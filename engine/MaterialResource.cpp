/*
 * Stores a colour record and compares it with others by bit pattern instead of by float value.
 */
#include "engine/MaterialResource.h"

#include "engine/LayerId.h"

#include <bit>
#include <cstdint>

namespace
{
bool SameBits(float a, float b)
{
    // Unlike ==, this tells 0.0 from -0.0, so records differing only in that sign get separate
    // materials.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameColor(const Color& a, const Color& b)
{
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
}
} // namespace

MaterialResource::MaterialResource(const MaterialRecord& record)
    : Resource(LAYER_RES_MATERIALS), m_record(record)
{
}

bool MaterialResource::HasRecord(const MaterialRecord& record) const
{
    // A field added to the record must be compared here too, or materials differing only in it
    // would be shared.
    return SameColor(m_record.ambient, record.ambient) && SameColor(m_record.diffuse, record.diffuse) &&
           SameColor(m_record.specular, record.specular) && SameColor(m_record.emissive, record.emissive) &&
           SameBits(m_record.power, record.power);
}
