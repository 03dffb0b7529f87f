#pragma once
// The searches through which the whole game finds a game object, and the sweep
// that deletes dead game objects from the trash.

#include "core/HashString.h"
#include "core/UniqID.h"

#include <cstdint>

class GameObject;

// The object of that id in LAYER_GAMEOBJECT_SEARCH (the first that has it); null for id 0,
// when none has it, or when that object is dead.
GameObject* FindGameObjectByUID(UniqID id);
// The first object of LAYER_GAMEOBJECT_SEARCH with that name; null for an empty name, when
// none has it, or when that object is dead.
GameObject* FindGameObjectByName(const HashString& name);
// Flags for deletion every dead object in LAYER_GAMETRASH that nothing refers to, and lets the
// trash delete them; returns the number flagged.
int32_t EmptyGameTrash();
