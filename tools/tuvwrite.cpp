// Writes a ".tuv" cell file: the rectangles of a texture's cells.
//
//   kestrane_tuvwrite text|binary OUTPUT WIDTH HEIGHT --grid COLUMNS ROWS [COUNT]
//   kestrane_tuvwrite text|binary OUTPUT WIDTH HEIGHT --cells FILE
//
// WIDTH and HEIGHT are the texture's size in pixels. --grid makes COUNT cells (all
// COLUMNS x ROWS by default) of equal size, row by row from the top left; --cells
// reads one cell per line of FILE as "x1 y1 x2 y2" in pixels.
//
// The text form is "TUVTXT", "TUVCOUNT n", "TUVBASE W H" and n lines of pixel
// rectangles. The binary form is the line "TUVBIN\n", then the cell count as a
// 32-bit little-endian integer and n records of eight little-endian floats: the
// corners (u1 v1) (u2 v1) (u1 v2) (u2 v2) in texture space.

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Cell
{
    float x1, y1, x2, y2;
};

void Write32(std::ofstream& out, uint32_t value)
{
    const std::array<char, 4> bytes = {static_cast<char>(value), static_cast<char>(value >> 8),
                                       static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.write(bytes.data(), bytes.size());
}

bool ParseCount(const char* text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (*text == '\0' || *end != '\0' || parsed == 0 || parsed > 65536)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ReadCells(const char* path, std::vector<Cell>& cells)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        Cell cell;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (std::sscanf(line.c_str(), "%f %f %f %f", &cell.x1, &cell.y1, &cell.x2, &cell.y2) != 4)
            return false;
        cells.push_back(cell);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const bool usage = argc < 7 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "binary") != 0);
    uint32_t width = 0, height = 0;
    std::vector<Cell> cells;
    bool parsed = !usage && ParseCount(argv[3], width) && ParseCount(argv[4], height);
    if (parsed && std::strcmp(argv[5], "--grid") == 0 && (argc == 7 || argc == 8 || argc == 9))
    {
        uint32_t columns = 0, rows = 0, count = 0;
        parsed = argc >= 8 && ParseCount(argv[6], columns) && ParseCount(argv[7], rows);
        count = columns * rows;
        if (parsed && argc == 9)
            parsed = ParseCount(argv[8], count) && count <= columns * rows;
        const float cellWidth = static_cast<float>(width) / static_cast<float>(columns ? columns : 1);
        const float cellHeight = static_cast<float>(height) / static_cast<float>(rows ? rows : 1);
        for (uint32_t i = 0; parsed && i < count; ++i)
        {
            const auto column = static_cast<float>(i % columns);
            const auto row = static_cast<float>(i / columns);
            cells.push_back(
                {column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight});
        }
    }
    else if (parsed && std::strcmp(argv[5], "--cells") == 0 && argc == 7)
        parsed = ReadCells(argv[6], cells);
    else
        parsed = false;
    if (!parsed)
    {
        std::fprintf(
            stderr,
            "usage: %s text|binary OUTPUT WIDTH HEIGHT (--grid COLUMNS ROWS [COUNT] | --cells FILE)\n",
            argv[0]);
        return 2;
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (std::strcmp(argv[1], "text") == 0)
    {
        out << "TUVTXT\nTUVCOUNT " << cells.size() << "\nTUVBASE " << width << ' ' << height << '\n';
        for (const Cell& cell : cells)
            out << cell.x1 << ' ' << cell.y1 << ' ' << cell.x2 << ' ' << cell.y2 << '\n';
    }
    else
    {
        out << "TUVBIN\n";
        Write32(out, static_cast<uint32_t>(cells.size()));
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        for (const Cell& cell : cells)
        {
            for (const float value : {cell.x1 / w, cell.y1 / h, cell.x2 / w, cell.y1 / h, cell.x1 / w,
                                      cell.y2 / h, cell.x2 / w, cell.y2 / h})
                Write32(out, std::bit_cast<uint32_t>(value));
        }
    }
    if (!out.good())
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
