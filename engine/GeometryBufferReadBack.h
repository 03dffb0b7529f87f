#pragma once
// Copies a geometry buffer's positions and indices back to the CPU, for the
// collision and picking code that cannot read GPU memory.

#include "core/Vector3.h"

#include <cstdint>
#include <vector>

class GeometryBuffer;

// Fills positions with the first three floats of every vertex and indices with every index
// widened to 32 bits. False (both arrays emptied) when a buffer is missing or cannot be
// locked for reading.
bool ReadBackGeometry(const GeometryBuffer& buffer, std::vector<Vector3>& positions,
                      std::vector<int32_t>& indices);
