// Loads arbitrary bytes the way savers' records are read back: the bytes are a
// stream, and the first byte of each step picks the next record to read.

#include "core/FileStream.h"
#include "core/MemoryFile.h"
#include "core/MemoryStream.h"
#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Reads records until the stream runs dry; returns when a read fails.
void ReadRecords(StreamIn& in, int depth)
{
    uint32_t selector = 0;
    while (in.ReadUInt32(selector))
    {
        int32_t i = 0;
        float f = 0;
        bool b = false;
        String text;
        bool ok = true;
        switch (selector % 6)
        {
        case 0:
            ok = in.ReadInt32(i) && in.ReadFloat(f) && in.ReadBool(b);
            break;
        case 1:
            ok = in.ReadString(text);
            break;
        case 2:
        {
            // A block nested in the stream, read back on its own.
            MemoryStream block(256);
            ok = block.LoadFrom(in);
            if (ok && depth < 4)
                ReadRecords(block, depth + 1);
            break;
        }
        case 3:
        {
            std::vector<unsigned char> raw(selector % 97);
            ok = in.Read(raw.data(), static_cast<unsigned>(raw.size()));
            break;
        }
        case 4:
        {
            StreamTransfer transfer(in);
            ok = transfer.TransferInt32(i) && transfer.TransferFloat(f);
            break;
        }
        default:
            ok = in.Read(&i, 0);
            break;
        }
        if (!ok)
            return;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream stream(256);
    stream.Write(data, static_cast<unsigned>(size));
    ReadRecords(stream, 0);

    // The same bytes as a loaded file.
    std::vector<uint8_t> bytes(data, data + size);
    auto file = std::make_unique<MemoryFile>();
    if (file->OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead))
    {
        FileStreamIn in(std::move(file));
        ReadRecords(in, 0);
    }
    return 0;
}
