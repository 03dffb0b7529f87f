#pragma once
// The tables of keys: the names that configuration files give keys by, and the keys
// that type text.

#include <cstdint>
#include <span>

struct KeyName
{
    int32_t code;
    const char* name;      // the key constant's name, "DIK_SPACE"
    const char* shortName; // the name without its prefix, "SPACE"
};

// Every key name in table order: "NONE" first (code -1), the aliases last.
std::span<const KeyName> GetKeyNames();

// The virtual-key code whose text a key types; 0 for keys that type no text.
int32_t TextKeyToVirtualKey(int32_t code);
