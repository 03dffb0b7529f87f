/*
 * Turns cell files into texture rectangles and computes the cells of regular grids. LoadTUV
 * fetches the bytes and hands them to ParseTUV, whose first word selects the text or the binary
 * reader. Both readers check the stored count against the data at hand before they size the array.
 * The text form gives two corners per cell, to be divided by a base size, while the binary form
 * stores all four corners ready to use.
 */
#include "engine/TexRect.h"

#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
constexpr size_t kMaxFormWord = 49;
// Eight 32-bit floats, the u and v of four corners.
constexpr size_t kBinaryRecordBytes = 32;

// The lines of the text, without their "\r\n" or "\n" ends.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. Blank lines are kept,
    // because ParseText finds its lines by index.
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads the next blank-separated word of the line.
std::string_view NextWord(std::string_view& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
    {
        line = {};
        return {};
    }
    // The line shrinks past each word returned, so repeated calls walk it: " 12 34" gives "12" and
    // leaves " 34".
    line.remove_prefix(start);
    const size_t end = line.find_first_of(" \t\r");
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return word;
}

// Decimal numbers only: hexadecimal, infinities and NaNs are refused.
bool ReadNumber(std::string_view& line, float& value)
{
    const std::string_view word = NextWord(line);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12x" fails although its first two characters parse.
    return !word.empty() && error == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

bool ReadCount(std::string_view& line, int& value)
{
    const std::string_view word = NextWord(line);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A fraction such as "12.5" stops at the point and fails, as does a value too large for int. A
    // negative count passes here and is refused by ParseText.
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

bool ParseText(std::vector<TexRect>& cells, const std::vector<std::string_view>& lines)
{
    // A missing line becomes an empty view, whose first word cannot match. Passing both keyword
    // tests therefore proves at least three lines, which keeps the later subtraction of 3 from
    // wrapping.
    std::string_view countLine = lines.size() > 1 ? lines[1] : std::string_view();
    std::string_view baseLine = lines.size() > 2 ? lines[2] : std::string_view();
    int count = 0;
    float width = 0, height = 0;
    if (NextWord(countLine) != "TUVCOUNT" || !ReadCount(countLine, count) ||
        NextWord(baseLine) != "TUVBASE" || !ReadNumber(baseLine, width) || !ReadNumber(baseLine, height) ||
        width == 0 || height == 0)
        return false;
    // Every cell needs its line: a count the file cannot hold is refused before anything is sized.
    if (count < 0 || static_cast<size_t>(count) > lines.size() - 3)
        return false;
    // A count of 0 succeeds and leaves the caller's cells as they were.
    if (count > 0)
        cells.assign(static_cast<size_t>(count), TexRect());
    for (int i = 0; i < count; ++i)
    {
        std::string_view line = lines[3 + static_cast<size_t>(i)];
        float x1, y1, x2, y2;
        if (!ReadNumber(line, x1) || !ReadNumber(line, y1) || !ReadNumber(line, x2) || !ReadNumber(line, y2))
        {
            // The cells from the bad line on keep zero.
            for (size_t rest = static_cast<size_t>(i); rest < cells.size(); ++rest)
                cells[rest].Set(0, 0, 0, 0);
            return false;
        }
        // With a base of 256 by 128, the line "64 32 128 64" becomes (0.25, 0.25) to (0.5, 0.5).
        cells[static_cast<size_t>(i)].Set(x1 / width, y1 / height, x2 / width, y2 / height);
    }
    return true;
}

uint32_t Read32(const char* p)
{
    // Builds the value lowest byte first whatever the machine's byte order: 01 02 00 00 gives 513.
    // The cast to uint8_t stops a negative char from spreading its sign into the higher bytes.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return value;
}

// The count begins directly after the first line's "\n".
bool ParseBinary(std::vector<TexRect>& cells, const char* data, size_t size)
{
    const char* lineEnd = static_cast<const char*>(std::memchr(data, '\n', size));
    if (!lineEnd)
        return false;
    // The newline lies inside the data, so offset is at most size and the unsigned subtraction
    // below cannot wrap.
    size_t offset = static_cast<size_t>(lineEnd - data) + 1;
    if (size - offset < 4)
        return false;
    const auto count = static_cast<int32_t>(Read32(data + offset));
    offset += 4;
    // Dividing the remaining bytes, instead of multiplying the count, avoids overflow for a huge
    // count. Bytes left over after the last record are ignored.
    if (count < 0 || static_cast<size_t>(count) > (size - offset) / kBinaryRecordBytes)
        return false;
    if (count == 0)
        return true;
    cells.assign(static_cast<size_t>(count), TexRect());
    for (TexRect& cell : cells)
    {
        float* corners[8] = {&cell.u1, &cell.v1, &cell.u2, &cell.v2, &cell.u3, &cell.v3, &cell.u4, &cell.v4};
        for (float* corner : corners)
        {
            const uint32_t bits = Read32(data + offset);
            // Copies the bit pattern unchanged; a cast would convert the integer's value instead.
            std::memcpy(corner, &bits, 4);
            offset += 4;
        }
    }
    return true;
}
} // namespace

void TexRect::Set(float left, float top, float right, float bottom)
{
    u1 = left;
    v1 = top;
    u2 = right;
    v2 = top;
    u3 = left;
    v3 = bottom;
    u4 = right;
    v4 = bottom;
}

bool TexRect::SetGridCell(int i, float cellU, float cellV, float totalU, float totalV)
{
    // The division truncates, so a partial cell at the edge does not count: a total of 1 with
    // cells of 0.3 gives 3 columns. A size of 0 or less gives none, which makes the range test
    // fail before i is divided by columns.
    const int columns = cellU > 0 ? static_cast<int>(totalU / cellU) : 0;
    const int rows = cellV > 0 ? static_cast<int>(totalV / cellV) : 0;
    if (i >= 0 && i < columns * rows)
    {
        // Cells of 0.25 by 0.5 over 1 by 1 make 4 columns and 2 rows; i = 5 is column 1, row 1,
        // from (0.25, 0.5) to (0.5, 1).
        const auto column = static_cast<float>(i % columns);
        const auto row = static_cast<float>(i / columns);
        Set(cellU * column, cellV * row, cellU * (column + 1), cellV * (row + 1));
        return true;
    }
    Set(0, 0, totalU, totalV);
    return false;
}

bool ParseTUV(std::vector<TexRect>& cells, const char* data, size_t size)
{
    const std::string_view text(data, size);
    std::string_view firstLine = text.substr(0, text.find('\n'));
    // The cut cannot create a false match, as both form words are far shorter than the limit.
    const std::string_view word = NextWord(firstLine).substr(0, kMaxFormWord);
    if (word == "TUVBIN")
        return ParseBinary(cells, data, size);
    if (word == "TUVTXT")
        return ParseText(cells, SplitLines(text));
    return false;
}

bool LoadTUV(std::vector<TexRect>& cells, const char* path)
{
    VFS* vfs = Root::GetVFS();
    ByteBuffer bytes;
    if (!vfs || !vfs->ReadWholeFile(path, bytes))
    {
        LogError("LoadTUV error: cant open file %s\n", path);
        return false;
    }
    // The cells hold copied numbers, not views, so they stay valid once the buffer is gone.
    return ParseTUV(cells, bytes.GetData(), static_cast<size_t>(bytes.GetSize()));
}
