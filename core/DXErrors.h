#pragma once
// Symbolic names of DirectDraw and Direct3D result codes, for log entries.

#include <cstdint>

// The name of a result code, or "Unknown error: #<low 16 bits>" for a code the table lacks;
// the text stays valid until the calling thread's next call.
const char* GetDXErrorName(uint32_t code);
