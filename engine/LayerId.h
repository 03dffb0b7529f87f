#pragma once
// The numbered layers. The ids are fixed: the layer manager runs its passes in
// ascending id, and code finds the registries of object kinds by these numbers.

#include <cstdint>

enum LayerId : int32_t
{
    LAYER_ROOTSCENE = 0,
    LAYER_PROCTIMER = 1,
    LAYER_GAMETRASH = 2,
    LAYER_GAMEOBJECT = 3,
    LAYER_GAMEOBJECT_SEARCH = 4,
    LAYER_GAMECARCAS = 5,
    LAYER_MAPCARCASS = 6,
    LAYER_TRIGGERS = 7,
    LAYER_SHIPFLIGHTS = 8,
    LAYER_SHIPGROUPS = 9,
    LAYER_GAMETEAMS = 10,
    LAYER_MAPOBJECT = 11,
    LAYER_NET = 12,
    LAYER_CAMERA = 13,
    LAYER_FONEPLANES = 14,
    LAYER_FAROBJECTS = 15,
    LAYER_FARTRANSPARANTOBJECTS = 16,
    LAYER_OBJECTS = 17,
    LAYER_TRANSPARANTOBJECTS = 18,
    LAYER_ALLMESHOBJECTS = 19,
    LAYER_LIGHT = 20,
    LAYER_MAPITEM = 21,
    LAYER_TEXTURETRASNFORM = 22,
    LAYER_PARTICLES = 23,
    LAYER_LINEOBJECTS = 24,
    LAYER_MAPMANAGER = 25,
    LAYER_LENSFLARE = 26,
    LAYER_PLAINFX = 27,
    LAYER_FLATSYM = 28,
    LAYER_PLANESYM = 29,
    LAYER_PLANEHUD = 30,
    LAYER_MOUSE = 31,
    LAYER_RES_TEXTURES = 32,
    LAYER_RES_PLAINRES = 33,
    LAYER_RES_MATERIALS = 34,
    LAYER_RES_MESHES = 35,
    LAYER_RES_SOUNDS = 36,
};

// The number of named layers (ids 0 to 36).
inline constexpr int32_t kNamedLayerCount = 37;
// The number of layer slots; ids 37 and above have no name and are never used.
inline constexpr int32_t kMaxLayerCount = 50;

// The layer's name as the world report prints it ("LAYER_OBJECTS"); null for an id without a name.
const char* GetLayerName(int32_t id);
