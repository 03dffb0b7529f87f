/*
 * Checks how Color packs float components into 32-bit ARGB words and unpacks them again, and how
 * it interpolates and clamps. Colours are built in r, g, b, a order while the packed words read
 * alpha, red, green, blue, so a table row lists the channels in two different orders.
 */
#include "core/Color.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace
{
TEST(Color, ToARGBPacksTruncatedBytes)
{
    const struct
    {
        Color color;
        uint32_t expected;
    } cases[] = {
        {{1, 0.5f, 0, 1}, 0xFFFF7F00u}, // 0.5 * 255 truncates to 127
        {{0, 0, 0, 0}, 0x00000000u},
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u},
        // Out of range components clamp instead of spilling into the next byte.
        {{1.5f, -0.2f, 2, 1}, 0xFFFF00FFu},
        {{0, 0, 0, 1.01f}, 0xFF000000u},
        {{0, 0, 1.004f, -3}, 0x000000FFu},
        {{NAN, 0, 0, 1}, 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.ToARGB(), c.expected) << std::hex << c.expected;
}

TEST(Color, FromARGBRoundTripsEveryByte)
{
    for (uint32_t value = 0; value < 256; ++value)
    {
        // Each channel passes through all 256 byte values, so a component that came back slightly
        // below its byte would lose one to truncation and show up here. Value 1 packs to
        // 0x01FE015B.
        const uint32_t packed = (value << 24) | ((255 - value) << 16) | (value << 8) | (value ^ 0x5A);
        Color color;
        color.FromARGB(packed);
        EXPECT_EQ(color.ToARGB(), packed);
    }
    Color color;
    color.FromARGB(0x80FF0033u);
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.b, 0.2f);
}

TEST(Color, LerpToARGB)
{
    const Color black(0, 0, 0, 1);
    const Color white(1, 1, 1, 1);
    EXPECT_EQ(black.LerpToARGB(white, 0.0f), 0xFF000000u);
    EXPECT_EQ(black.LerpToARGB(white, 0.5f), 0xFF7F7F7Fu);
    EXPECT_EQ(black.LerpToARGB(white, 1.0f), 0xFFFFFFFFu);
    // Overshooting interpolation clamps.
    EXPECT_EQ(black.LerpToARGB(white, 1.5f), 0xFFFFFFFFu);
    EXPECT_EQ(white.LerpToARGB(black, 2.0f), 0xFF000000u);
    // Red is 0.75 * 255 = 191.25, cut to 0xBF; blue and alpha are 63.75, cut to 0x3F.
    EXPECT_EQ(Color(1, 0, 0, 0).LerpToARGB(Color(0, 0, 1, 1), 0.25f), 0x3FBF003Fu);
}

TEST(Color, ClampBringsComponentsIntoRange)
{
    Color color(-0.5f, 0.25f, 7, NAN);
    color.Clamp();
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_EQ(color.a, 0.0f);
}
} // namespace
