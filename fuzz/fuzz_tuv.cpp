// Feeds arbitrary bytes to the ".tuv" cell-file reader.

#include "engine/TexRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<TexRect> cells(1);
    ParseTUV(cells, reinterpret_cast<const char*>(data), size);
    return 0;
}
