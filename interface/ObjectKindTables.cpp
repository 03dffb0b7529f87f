#include "interface/ObjectKindTables.h"

#include "core/ClassRegistry.h"
#include "gui/GUIStandartColors.h"

#include <optional>

namespace
{
struct KindColorRow
{
    int32_t kindId;
    const char* colorName;
};

// SystemModule, RocketModule, TurretModule, SmallGun, BigGun, BaseCarcass, AbstractModule.
constexpr KindColorRow kKindColors[] = {
    {25, "ColorSystem"}, {21, "ColorRocket"}, {20, "ColorTurret"}, {17, "ColorSmallGun"},
    {16, "ColorBigGun"}, {2, "ColorFighter"}, {1, "ColorCargo"},
};

constexpr Color kNoKindColor(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

const Color& GetObjectKindColor(int32_t classId)
{
    // A row's colour is looked up the first time the row answers and kept for the run, so every
    // screen shows a kind in one colour: a later change to the standard colours is not seen.
    static std::optional<Color> colors[std::size(kKindColors)];
    const ClassRegistry& registry = ClassRegistry::Instance();
    for (size_t row = 0; row < std::size(kKindColors); ++row)
    {
        if (!registry.Is_A(kKindColors[row].kindId, classId))
            continue;
        // An unknown name is reported by the table, and its answer is what the row keeps.
        if (!colors[row])
            colors[row] =
                g_StandartColors ? g_StandartColors->GetColor(kKindColors[row].colorName) : kNoKindColor;
        return *colors[row];
    }
    return kNoKindColor;
}
