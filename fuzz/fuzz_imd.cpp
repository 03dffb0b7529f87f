// Feeds arbitrary bytes to the ".imd" mesh reader with handlers that run the
// chunk record readers the mesh objects use, geometry and materials included.

#include "core/File.h"
#include "engine/IMDFileReader.h"
#include "engine/MeshFileChunks.h"
#include "engine/MeshMaterial.h"
#include "engine/RefPoint.h"
#include "fuzz/ChunkReaderFuzz.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Parses chunk bodies into local records that are dropped on return, so the class adds no state
// that could pass from one chunk to the next. The entry point hands the type and the raw input to
// the shared chunk driver, and most handlers answer with whether their record could be read.
class FuzzReader final : public IMDFileReader
{
protected:
    bool OnGNFO(File& body) override
    {
        MeshInfoChunk info;
        return info.Read(body);
    }
    bool OnGVTX(File& body) override
    {
        MeshPartChunk part;
        // The geometry is read into the same part, and only once its header has been accepted.
        return part.ReadHeader(body) && part.ReadGeometry(body);
    }
    bool OnGMAT(File& body) override
    {
        MeshMaterial material;
        // The flag follows the body's size, so the input alone reaches both values: 7 bytes give
        // true, 8 give false.
        return material.Read(body, (body.Size() & 1) != 0);
    }
    bool OnGNIN(File&) override { return true; }
    bool OnGREF(File& body) override
    {
        int32_t count = 0;
        if (!ReadMeshInt32(body, count))
            return false;
        // A zero or negative count reads no points and still accepts the chunk.
        for (int32_t i = 0; i < count; ++i)
        {
            RefPoint point;
            if (!point.Read(body))
                return false;
        }
        return true;
    }
    bool OnGBND(File& body) override
    {
        SphereSet spheres;
        return ReadMeshBounds(body, spheres);
    }
    bool OnGELP(File& body) override
    {
        MeshEllipsoidChunk ellipsoid;
        ellipsoid.Read(body);
        // The chunk is accepted whatever the ellipsoid reader made of the body.
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzChunkReader<FuzzReader>(data, size);
}
