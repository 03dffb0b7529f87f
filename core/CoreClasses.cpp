// The classes the core itself registers. GameObject is abstract for the
// factory: it is only ever created as the base of a subclass.
//
// Nothing refers to this file, so its registration is present only because the
// game library is linked whole; the core tests check for it.

#include "core/ClassRegistry.h"

namespace
{
const ClassRegistrar kGameObjectRegistrar(0, "GameObject", -1);
} // namespace
