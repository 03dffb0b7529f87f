// Feeds arbitrary bytes to the chunk container reader, with a subclass that
// reads all, half or none of each body depending on the chunk id.

#include "core/ChunkFileReader.h"
#include "core/File.h"
#include "fuzz/ChunkReaderFuzz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
class FuzzReader final : public ChunkFileReader
{
protected:
    bool CheckVersion(uint32_t version) override { return version != 0xFFFFFFFF; }
    bool OnChunk(uint32_t id, uint32_t third, File& body) override
    {
        const int32_t size = body.Size();
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        switch (id % 4)
        {
        case 0:
            return true;
        case 1:
            return body.Read(bytes.data(), size, nullptr);
        case 2:
            return body.Read(bytes.data(), size / 2, nullptr) &&
                   body.Seek(static_cast<int32_t>(third % 64), 1);
        default:
            return third % 2 == 0;
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzChunkReader<FuzzReader>(data, size);
}
