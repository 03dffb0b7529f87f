/*
 * Maps the words in a shot's XML element to damage and graph types, and a graph type to its
 * gunnery hook.
 */
#include "ships/weapons/DamageTypes.h"

namespace
{
constexpr WordValue kDamageTypeWords[] = {
    {"", DAMAGE_IMPACT},
    {"IMPACT", DAMAGE_IMPACT},
    {"SPLASH", DAMAGE_SPLASH},
    {"LASER", DAMAGE_LASER},
};

constexpr WordValue kGraphTypeWords[] = {
    {"", GRAPH_NONE},         {"SMALL", GRAPH_SMALL}, {"BIG", GRAPH_BIG},
    {"PLASMA", GRAPH_PLASMA}, {"LASER", GRAPH_LASER},
};
} // namespace

std::span<const WordValue> GetDamageTypeWords()
{
    // The span views a static table, so it stays valid for the whole run.
    return kDamageTypeWords;
}

std::span<const WordValue> GetGraphTypeWords()
{
    return kGraphTypeWords;
}

void ReadShotTypes(const XML::XMLElement& element, int32_t& damageType, int32_t& graphType)
{
    ReadWordChild(element, "damage_type", kDamageTypeWords, damageType);
    ReadWordChild(element, "graph_type", kGraphTypeWords, graphType);
}

const char* GetGunneryHook(int32_t graphType)
{
    switch (graphType)
    {
    case GRAPH_SMALL:
        return "ImproveSmallGun";
    case GRAPH_BIG:
    // Plasma has no hook of its own and shares the big gun's.
    case GRAPH_PLASMA:
        return "ImproveBigGun";
    case GRAPH_LASER:
        return "ImproveLaser";
    default:
        // GRAPH_NONE and unlisted values end here, so callers must handle null.
        return nullptr;
    }
}
