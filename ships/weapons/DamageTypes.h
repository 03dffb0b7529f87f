#pragma once
// The two small integers every shot carries besides its damage: the damage kind
// the hit hull takes (IMPACT, SPLASH, LASER; poison is 3 and no shot's), and the
// graph type, which picks the projectile's look and the pilot's gunnery hook.
// Descriptions give both as words, looked up in one shared pair of tables.

#include "ships/AbstractModule.h"

#include <cstdint>
#include <span>

enum DamageType : int32_t
{
    DAMAGE_IMPACT = 1,
    DAMAGE_SPLASH = 2,
    DAMAGE_LASER = 4,
};

enum GraphType : int32_t
{
    GRAPH_NONE = 0,
    GRAPH_SMALL = 1,
    GRAPH_BIG = 2,
    GRAPH_PLASMA = 3,
    GRAPH_LASER = 4,
};

// The word tables; the empty word comes first, so a missing element gives IMPACT and no graph family.
std::span<const WordValue> GetDamageTypeWords();
std::span<const WordValue> GetGraphTypeWords();

// Reads the "damage_type" and "graph_type" children of the element into the two values; an unlisted
// word leaves its value as it was.
void ReadShotTypes(const XML::XMLElement& element, int32_t& damageType, int32_t& graphType);

// The pilot's gunnery hook a graph type calls before each shot; null for none.
const char* GetGunneryHook(int32_t graphType);
