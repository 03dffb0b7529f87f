// The cursor cells the battle mode and the order modes show beside the cursor (the selection,
// the camera box, the attack, the missiles, the move, the height, the special action and the
// escort) each have a shape of their own in the demo's addition sheet.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
TEST(BattleModeCursorCells, EachModesCellHasAShapeOfItsOwn)
{
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::ifstream file(build / "DATA" / "TEXTURE" / "CURSOR" / "cur_addition.dds", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    // A 64 x 64 sheet of 4 x 4 cells, two bytes a pixel (A4R4G4B4) after the file's header.
    constexpr size_t kHeader = 128;
    constexpr int kSide = 64;
    constexpr int kCell = 16;
    ASSERT_GE(bytes.size(), kHeader + kSide * kSide * 2);
    const auto shape = [&bytes](int cell)
    {
        std::string pixels;
        for (int y = 0; y < kCell; ++y)
        {
            for (int x = 0; x < kCell; ++x)
            {
                const size_t at = kHeader + (((cell / 4) * kCell + y) * kSide + (cell % 4) * kCell + x) * 2;
                const uint16_t pixel = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
                pixels += (pixel >> 12) == 0 ? '.' : ((pixel & 0x0FFF) != 0 ? 'W' : 'B');
            }
        }
        return pixels;
    };
    std::set<std::string> shapes;
    for (const int cell : {1, 3, 4, 6, 7, 9, 10, 14})
    {
        const std::string pixels = shape(cell);
        EXPECT_NE(pixels.find('W'), std::string::npos) << "cell " << cell << " is drawn";
        shapes.insert(pixels);
    }
    EXPECT_EQ(shapes.size(), 8u);
}
} // namespace
