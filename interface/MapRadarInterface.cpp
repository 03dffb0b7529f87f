/*
 * Registers the radar base under class id 181 and answers kind queries, trying its own id before
 * asking SerializableObject.
 */
#include "interface/MapRadarInterface.h"

#include "core/ClassRegistry.h"

namespace
{
const ClassRegistrar kMapRadarInterfaceRow(181, "MapRadarInterface", -1);
const ClassID CLSID_MapRadarInterface(181);
} // namespace

const ClassID& MapRadarInterface::GetStaticClassID()
{
    return CLSID_MapRadarInterface;
}

bool MapRadarInterface::IsKindOf(const ClassID& id) const
{
    return id == CLSID_MapRadarInterface || SerializableObject::IsKindOf(id);
}
