// dustwrite OUTPUT: the demo nebula, a dust cloud file in the game's byte layout (little-endian):
// the id "DustFX" with its length, the seven settings, the texture name, the camera factor (-1: the
// cloud stands in the world), the sprite records (position, width, height, angle) and per sprite its
// colour and texture cell. The sprites fill an ellipsoid, denser towards the middle, and take random
// cells of the 4 x 4 sheet "dust.dds"; a fixed seed makes the same file on every build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kSprites = 400;
constexpr float kRadius[3] = {120.0f, 50.0f, 90.0f};

class Writer
{
public:
    void Int(int32_t value) { Bytes(&value, 4); }
    void UInt(uint32_t value) { Bytes(&value, 4); }
    void Float(float value) { Bytes(&value, 4); }
    void Text(const char* text)
    {
        Int(static_cast<int32_t>(std::strlen(text)));
        Bytes(text, std::strlen(text));
    }
    void Bytes(const void* data, size_t count)
    {
        // Little-endian on every platform the project builds for.
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_out.insert(m_out.end(), bytes, bytes + count);
    }
    const std::vector<uint8_t>& Data() const { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

// A small fixed generator: the file must not depend on the C library's.
uint32_t g_state = 12345;
float Unit()
{
    g_state = g_state * 1664525u + 1013904223u;
    return static_cast<float>(g_state >> 8) / static_cast<float>(1u << 24);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: dustwrite OUTPUT\n");
        return 2;
    }
    Writer w;
    w.Int(6);
    w.Bytes("DustFX", 6);
    w.Int(3);        // every third sprite spins
    w.Float(0.2f);   // radians per second
    w.Float(40.0f);  // fading in up to 40
    w.Float(400.0f); // full up to 400
    w.Float(300.0f); // and out over 300
    w.Int(4);        // every fourth sprite grows with distance
    w.Float(0.01f);
    w.Text("dust.dds");
    w.Float(-1.0f);
    w.Int(kSprites);
    std::vector<uint32_t> cells;
    for (int32_t i = 0; i < kSprites; ++i)
    {
        float p[3];
        float length = 0.0f;
        do
        {
            for (int k = 0; k < 3; ++k)
                p[k] = Unit() * 2.0f - 1.0f;
            length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        } while (length > 1.0f);
        const float pull = i % 2 == 0 ? length : 1.0f;
        for (int k = 0; k < 3; ++k)
            w.Float(p[k] * pull * kRadius[k]);
        const float size = 12.0f + 20.0f * Unit();
        w.Float(size);
        w.Float(size);
        w.Float((Unit() * 2.0f - 1.0f) * 3.1415927f);
        cells.push_back(static_cast<uint32_t>(Unit() * 16.0f) % 16u);
    }
    for (int32_t i = 0; i < kSprites; ++i)
    {
        const uint32_t tint = 0x60u + static_cast<uint32_t>(Unit() * 0x60);
        w.UInt(0xA0000000u | (tint << 16) | (0x70u << 8) | 0xD0u);
        const float column = static_cast<float>(cells[static_cast<size_t>(i)] % 4u);
        const float row = static_cast<float>(cells[static_cast<size_t>(i)] / 4u);
        w.Float(column * 0.25f);
        w.Float(row * 0.25f);
        w.Float((column + 1.0f) * 0.25f);
        w.Float((row + 1.0f) * 0.25f);
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "dustwrite: cannot create %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(w.Data().data(), 1, w.Data().size(), file) == w.Data().size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
