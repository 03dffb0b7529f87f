/*
 * Checks how texture rectangles are computed from a grid index and how they are parsed from cell
 * files in text and binary form. ExpectRect compares the four corners, and Binary builds the
 * binary form in memory so that no files are needed. The parsing test runs a table of good and bad
 * inputs, looking at the result and at the size left in the array, and then checks the coordinates
 * themselves.
 */
#include "engine/TexRect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void ExpectRect(const TexRect& r, float left, float top, float right, float bottom)
{
    EXPECT_FLOAT_EQ(r.u1, left);
    EXPECT_FLOAT_EQ(r.v1, top);
    EXPECT_FLOAT_EQ(r.u2, right);
    EXPECT_FLOAT_EQ(r.v2, top);
    EXPECT_FLOAT_EQ(r.u3, left);
    EXPECT_FLOAT_EQ(r.v3, bottom);
    EXPECT_FLOAT_EQ(r.u4, right);
    EXPECT_FLOAT_EQ(r.v4, bottom);
}

TEST(TexRect, GridCellsCountRowByRowAndFallBackToTheWhole)
{
    // 64 x 64 cells of a 256 x 128 texture: 4 columns, 2 rows.
    TexRect cell;
    // Index 5 with 4 columns is column 5 % 4 = 1 and row 5 / 4 = 1, hence u from 0.25 and v from
    // 0.5.
    EXPECT_TRUE(cell.SetGridCell(5, 0.25f, 0.5f, 1, 1));
    ExpectRect(cell, 0.25f, 0.5f, 0.5f, 1.0f);
    EXPECT_TRUE(cell.SetGridCell(7, 0.25f, 0.5f, 1, 1));
    ExpectRect(cell, 0.75f, 0.5f, 1.0f, 1.0f);
    EXPECT_FALSE(cell.SetGridCell(8, 0.25f, 0.5f, 1, 1));
    ExpectRect(cell, 0, 0, 1, 1);
    // A cell width of 0 gives no column count, so it is refused like the index past the end.
    EXPECT_FALSE(cell.SetGridCell(0, 0, 0.5f, 1, 1));
    ExpectRect(TexRect(), 0, 0, 1, 1);
}

std::string Binary(int32_t count, const std::vector<float>& values)
{
    std::string out = "TUVBIN\n";
    const auto put = [&out](uint32_t v)
    {
        // The lowest byte goes first, so the bytes are little-endian whatever machine runs the
        // test.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(count));
    for (const float v : values)
        put(std::bit_cast<uint32_t>(v));
    return out;
}

TEST(TexRect, CellFilesInBothForms)
{
    const std::vector<float> oneCell = {0.5f, 0.25f, 1, 0.25f, 0.5f, 0.75f, 1, 0.75f};
    struct Case
    {
        const char* name;
        std::string file;
        bool result;
        size_t cells; // the array's size afterwards (it starts with 3)
    };
    // The sizes show when parsing gave up: input refused before the cells leaves the 3 old
    // entries, while a bad cell line comes after the array took the file's count. A count of 0
    // succeeds and also leaves the array alone.
    const Case cases[] = {
        {"text", "TUVTXT\r\nTUVCOUNT 2\r\nTUVBASE 64 32\r\n32 8 64 24\r\n0 0 16 16\r\n", true, 2},
        {"binary", Binary(1, oneCell), true, 1},
        {"binary count 0", Binary(0, {}), true, 3},
        {"text count 0", "TUVTXT\nTUVCOUNT 0\nTUVBASE 64 32\n", true, 3},
        {"other first word", "TUVXML\nTUVCOUNT 1\n", false, 3},
        {"short cell line", "TUVTXT\nTUVCOUNT 2\nTUVBASE 64 32\n32 8 64 24\n0 0 16\n", false, 2},
        {"hexadecimal number", "TUVTXT\nTUVCOUNT 1\nTUVBASE 64 32\n0x10 8 64 24\n", false, 1},
        {"missing base", "TUVTXT\nTUVCOUNT 1\n32 8 64 24\n", false, 3},
        {"zero base", "TUVTXT\nTUVCOUNT 1\nTUVBASE 0 32\n32 8 64 24\n", false, 3},
        {"text count beyond the lines", "TUVTXT\nTUVCOUNT 100000000\nTUVBASE 64 32\n1 1 2 2\n", false, 3},
        {"negative count", "TUVTXT\nTUVCOUNT -1\nTUVBASE 64 32\n", false, 3},
        {"binary count beyond the data", Binary(2, oneCell), false, 3},
        {"binary huge count", Binary(0x7FFFFFFF, oneCell), false, 3},
        {"binary without its count", "TUVBIN\n\x01", false, 3},
        {"empty", "", false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TexRect> cells(3);
        EXPECT_EQ(ParseTUV(cells, c.file.data(), c.file.size()), c.result);
        EXPECT_EQ(cells.size(), c.cells);
    }

    std::vector<TexRect> cells;
    const std::string text = cases[0].file;
    ASSERT_TRUE(ParseTUV(cells, text.data(), text.size()));
    ExpectRect(cells[0], 0.5f, 0.25f, 1.0f, 0.75f);
    const std::string binary = cases[1].file;
    ASSERT_TRUE(ParseTUV(cells, binary.data(), binary.size()));
    ExpectRect(cells[0], 0.5f, 0.25f, 1.0f, 0.75f);
    // After a bad cell line the cells from it on are zero.
    const std::string bad = cases[5].file;
    // Default rectangles cover the whole texture, so zeros in the second one can only have come
    // from the parser.
    cells.assign(2, TexRect());
    EXPECT_FALSE(ParseTUV(cells, bad.data(), bad.size()));
    ExpectRect(cells[1], 0, 0, 0, 0);
}
} // namespace
