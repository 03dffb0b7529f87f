#pragma once
// The data of the script state as a stream: the numbers, texts and tables (to any
// reasonable depth, each with its script class) held in the Lua globals, written
// to a StreamOut, read back from a StreamIn, and cleared when the script state is
// reset. Functions, the libraries' own globals and the registered constants are
// no data: the scripts and the registrations make them again. Booleans are data:
// true is written as the number 1, false is not written.
//
// Stream: int32 37 (the script classes), int32 2, the text "GLOBAL_TABLE", then
// the globals as a table. A table: int32 3, its entries, int32 4, int32 class
// index (0 for an ordinary table). An entry: a key (int32 1 and a double, or
// int32 2 and a text) and a value (the same, or a table). Integers are 32-bit and
// doubles 64-bit, little-endian; a text is an int32 count and the bytes.

#include <lua.h>

class StreamIn;
class StreamOut;

class Script_LoadSave final
{
public:
    // Tables nested deeper than this are left out of a save and fail a load.
    static constexpr int kMaxDepth = 200;

    explicit Script_LoadSave(lua_State* L) : m_state(L) {}

    // Writes the globals' data; false when a write failed (the rest is still written). A table
    // that would contain itself leaves out the entry that closes the cycle.
    bool SaveState(StreamOut& out);
    // Reads a stream into the globals (existing keys are overwritten, others stay; unsaved names
    // are skipped); false, with what was read so far kept, at the first thing that does not fit
    // the format. The two header errors are logged.
    bool LoadState(StreamIn& in);
    // Sets every saved kind of global (and false) to nil, keeping the unsaved names; 1.
    int ResetState();

private:
    lua_State* m_state;
};
