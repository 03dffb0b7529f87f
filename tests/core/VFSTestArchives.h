/*
 * MakeZip and MakePak turn a list of path and content pairs into the complete bytes of an archive,
 * held in a string, and WriteBytes puts such a string on disk. Both builders append file data to
 * one buffer and directory records to a second in the same pass, because each record needs the
 * offset its data has just received. They join the two at the end, once the data's size and with
 * it the directory's position is known. Numbers go through PutU16 and PutU32 byte by byte, so they
 * are little-endian on any host.
 */
#pragma once
// Builds the two archive formats the game's data may come in, small and
// uncompressed, so that tests can make their own archives: a ZIP with stored
// members and a Quake PAK.

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>; // path, content

namespace TestArchives
{
// Writes the low 16 bits, low byte first, and drops the rest: 0x12345 comes out as 45 23.
inline void PutU16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data)
    {
        // Without the cast a byte such as 0xE9 could be sign-extended and flip the upper 24 bits
        // too.
        crc ^= static_cast<unsigned char>(c);
        // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string MakeZip(const ArchiveEntries& entries)
{
    std::string out;
    std::string directory;
    for (const auto& [name, content] : entries)
    {
        // Taken before the local header is appended, because the directory record must point at
        // that header and not at the content.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc32(content);
        const auto size = static_cast<uint32_t>(content.size());
        const auto nameSize = static_cast<uint32_t>(name.size());
        PutU32(out, 0x04034B50);
        PutU16(out, 20);         // version needed
        PutU16(out, 0);          // flags
        PutU16(out, 0);          // stored
        PutU32(out, 0x00210000); // 1980-01-01 00:00
        PutU32(out, crc);
        // Stored members have equal compressed and uncompressed sizes, hence the same number
        // twice.
        PutU32(out, size);
        PutU32(out, size);
        PutU16(out, nameSize);
        PutU16(out, 0);
        out += name;
        out += content;

        PutU32(directory, 0x02014B50);
        PutU16(directory, 20); // made by
        PutU16(directory, 20); // needed
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU32(directory, 0x00210000);
        PutU32(directory, crc);
        PutU32(directory, size);
        PutU32(directory, size);
        PutU16(directory, nameSize);
        PutU16(directory, 0); // extra
        PutU16(directory, 0); // comment
        PutU16(directory, 0); // disk
        PutU16(directory, 0); // internal attributes
        PutU32(directory, 0); // external attributes
        PutU32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<uint32_t>(entries.size()));
    PutU16(out, static_cast<uint32_t>(entries.size()));
    PutU32(out, static_cast<uint32_t>(directory.size()));
    PutU32(out, directoryOffset);
    PutU16(out, 0);
    return out;
}

inline std::string MakePak(const ArchiveEntries& entries)
{
    constexpr size_t kHeaderSize = 12;
    constexpr size_t kNameSize = 56;
    std::string body;
    std::string directory;
    for (const auto& [name, content] : entries)
    {
        std::string paddedName = name;
        // Pads with NULs, or cuts a longer name, so that each record is exactly 56 + 4 + 4 = 64
        // bytes.
        paddedName.resize(kNameSize, '\0');
        directory += paddedName;
        // Offsets count from the start of the file: the first entry lies at 12, and after 5 bytes
        // of content the next lies at 17.
        PutU32(directory, static_cast<uint32_t>(kHeaderSize + body.size()));
        PutU32(directory, static_cast<uint32_t>(content.size()));
        body += content;
    }
    std::string out = "PACK";
    PutU32(out, static_cast<uint32_t>(kHeaderSize + body.size()));
    PutU32(out, static_cast<uint32_t>(directory.size()));
    return out + body + directory;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends unchanged. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace TestArchives
