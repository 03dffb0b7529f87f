#pragma once
// The class ids of every saved class of the game, with the name and parent each
// class registers under and whether it can be created from its id. Ids are
// written into saves, so this table only ever grows. Each class registers
// itself (ClassRegistrar) when it is built; the tests hold every registration
// to this table.

#include <cstdint>
#include <span>

struct ClassTableEntry
{
    int32_t id;
    const char* name;
    int32_t parentId; // -1 for a root class
    bool creatable;   // has a create function in the ClassFactory
};

// Every entry, in ascending id order.
std::span<const ClassTableEntry> GetClassTable();
// The entry of the id; null for an id no class was given.
const ClassTableEntry* FindClassTableEntry(int32_t id);
