/*
 * Turns a layer id into its printable name by indexing a table laid out in id order.
 */
#include "engine/LayerId.h"

namespace
{
// The position is the id, so the entries must keep the order of LayerId: entry 17 is
// "LAYER_OBJECTS" because LAYER_OBJECTS is 17.
constexpr const char* kLayerNames[kNamedLayerCount] = {
    "LAYER_ROOTSCENE",
    "LAYER_PROCTIMER",
    "LAYER_GAMETRASH",
    "LAYER_GAMEOBJECT",
    "LAYER_GAMEOBJECT_SEARCH",
    "LAYER_GAMECARCAS",
    "LAYER_MAPCARCASS",
    "LAYER_TRIGGERS",
    "LAYER_SHIPFLIGHTS",
    "LAYER_SHIPGROUPS",
    "LAYER_GAMETEAMS",
    "LAYER_MAPOBJECT",
    "LAYER_NET",
    "LAYER_CAMERA",
    "LAYER_FONEPLANES",
    "LAYER_FAROBJECTS",
    "LAYER_FARTRANSPARANTOBJECTS",
    "LAYER_OBJECTS",
    "LAYER_TRANSPARANTOBJECTS",
    "LAYER_ALLMESHOBJECTS",
    "LAYER_LIGHT",
    "LAYER_MAPITEM",
    "LAYER_TEXTURETRASNFORM",
    "LAYER_PARTICLES",
    "LAYER_LINEOBJECTS",
    "LAYER_MAPMANAGER",
    "LAYER_LENSFLARE",
    "LAYER_PLAINFX",
    "LAYER_FLATSYM",
    "LAYER_PLANESYM",
    "LAYER_PLANEHUD",
    "LAYER_MOUSE",
    "LAYER_RES_TEXTURES",
    "LAYER_RES_PLAINRES",
    "LAYER_RES_MATERIALS",
    "LAYER_RES_MESHES",
    "LAYER_RES_SOUNDS",
};
} // namespace

const char* GetLayerName(int32_t id)
{
    // Ids 37 to 49 are valid layer slots yet give null here, so a caller must check before
    // printing.
    if (id < 0 || id >= kNamedLayerCount)
        return nullptr;
    return kLayerNames[id];
}
