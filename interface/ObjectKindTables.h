#pragma once
// How a ship or module is presented by its kind wherever it is shown as an
// item: each table tests the kinds in its own order by derivation in the class
// registry, and the first kind that matches gives the value.

#include "core/Color.h"

#include <cstdint>

// The standard GUI colour of the class's kind ("ColorSystem" … "ColorCargo"), opaque white for a
// class outside the table, by reference to a value that lives for the run. Each colour is fetched
// from the standard colours the first time its row answers and kept for the rest of the run: a
// later change to the standard colours is not seen.
const Color& GetObjectKindColor(int32_t classId);
