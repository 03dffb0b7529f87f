#include "script/Script_LoadSave.h"

#include "core/Log.h"
#include "core/Stream.h"
#include "core/String.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kTagCount = kScriptClassCount;
constexpr int32_t kGlobalTableId = 2;
constexpr const char* kGlobalTableName = "GLOBAL_TABLE";
constexpr int32_t kKindNumber = 1;
constexpr int32_t kKindText = 2;
constexpr int32_t kTableBegin = 3;
constexpr int32_t kTableEnd = 4;

bool WriteDouble(StreamOut& out, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return out.Write(bytes, sizeof bytes);
}

bool ReadDouble(StreamIn& in, double& value)
{
    unsigned char bytes[8];
    if (!in.Read(bytes, sizeof bytes))
        return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// The count and the bytes, which may hold zeros.
bool WriteText(StreamOut& out, const char* text, size_t length)
{
    if (length > INT32_MAX || !out.WriteInt32(static_cast<int32_t>(length)))
        return false;
    return length == 0 || out.Write(text, static_cast<unsigned>(length));
}

// A text whose count fits in what the stream has left.
bool ReadText(StreamIn& in, std::string& text)
{
    int32_t length = 0;
    if (!in.ReadInt32(length) || length < 0 || length > in.BytesLeft())
        return false;
    text.resize(static_cast<size_t>(length));
    return length == 0 || in.Read(text.data(), static_cast<unsigned>(length));
}

// The text key at the index names a global the saved state leaves out.
bool IsUnsavedKey(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING && ScriptBase::IsUnsavedName(String(lua_tostring(L, index)));
}

// Whether the pair at the top (key -2, value -1) is data of the saved state.
bool IsSavedPair(lua_State* L)
{
    const int key = lua_type(L, -2);
    if (key != LUA_TNUMBER && key != LUA_TSTRING)
        return false;
    switch (lua_type(L, -1))
    {
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE:
        break;
    case LUA_TBOOLEAN:
        if (!lua_toboolean(L, -1))
            return false;
        break;
    default:
        return false;
    }
    return !IsUnsavedKey(L, -2);
}

// The script class whose tag the table at the index carries; 0 for none.
int32_t ClassIndexOf(lua_State* L, int index)
{
    const int tag = Lua4::Tag(L, index);
    for (int32_t i = 0; i < kScriptClassCount; ++i)
        if (ScriptClassTable[i] == tag)
            return i;
    return 0;
}

class Writer
{
public:
    Writer(lua_State* L, StreamOut& out) : m_state(L), m_out(out) {}

    // The table at the absolute index, which is on the path already.
    bool WriteTable(int table)
    {
        lua_State* L = m_state;
        bool ok = m_out.WriteInt32(kTableBegin);
        long long walked = 0;
        lua_pushnil(L);
        while (lua_next(L, table))
        {
            ++walked;
            if (IsSavedPair(L) && !ClosesCycle())
                ok = WriteEntry() && ok;
            lua_pop(L, 1);
        }
        Lua4::AddInstructions(L, walked);
        ok = m_out.WriteInt32(kTableEnd) && ok;
        return m_out.WriteInt32(ClassIndexOf(L, table)) && ok;
    }

    std::vector<const void*> m_path;

private:
    // A value table already on the path would repeat without end; one deeper than the limit is
    // left out as well.
    bool ClosesCycle() const
    {
        if (!lua_istable(m_state, -1))
            return false;
        if (m_path.size() >= static_cast<size_t>(Script_LoadSave::kMaxDepth))
            return true;
        const void* table = lua_topointer(m_state, -1);
        for (const void* onPath : m_path)
            if (onPath == table)
                return true;
        return false;
    }

    bool WriteScalar(int index)
    {
        lua_State* L = m_state;
        if (lua_type(L, index) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return m_out.WriteInt32(kKindText) && WriteText(m_out, text, length);
        }
        return m_out.WriteInt32(kKindNumber) && WriteDouble(m_out, Lua4::ToNumber(L, index));
    }

    bool WriteEntry()
    {
        lua_State* L = m_state;
        bool ok = WriteScalar(-2);
        if (!lua_istable(L, -1))
            return WriteScalar(-1) && ok;
        if (!Lua4::CheckStack(L, 3))
            return false;
        m_path.push_back(lua_topointer(L, -1));
        ok = WriteTable(lua_gettop(L)) && ok;
        m_path.pop_back();
        return ok;
    }

    lua_State* m_state;
    StreamOut& m_out;
};

class Reader
{
public:
    Reader(lua_State* L, StreamIn& in) : m_state(L), m_in(in) {}

    // The entries of the table at the absolute index, up to its end code and class index.
    bool ReadEntries(int table, int depth)
    {
        lua_State* L = m_state;
        if (depth > Script_LoadSave::kMaxDepth || !Lua4::CheckStack(L, 4))
            return false;
        for (;;)
        {
            int32_t code = 0;
            if (!m_in.ReadInt32(code))
                return false;
            if (code == kTableEnd)
                return ReadClassIndex(table);
            if (code != kKindNumber && code != kKindText)
                return false;
            if (!ReadScalar(code) || !ReadValue(depth))
            {
                lua_settop(L, table);
                return false;
            }
            // No save holds an unsaved name; a stream that does must not replace a library or
            // the class table.
            if (IsUnsavedKey(L, -2))
                lua_pop(L, 2);
            else
                lua_rawset(L, table);
        }
    }

private:
    // Pushes a number or text of that kind. NaN is no key Lua takes, and no value a save holds.
    bool ReadScalar(int32_t kind)
    {
        lua_State* L = m_state;
        if (kind == kKindNumber)
        {
            double value = 0;
            if (!ReadDouble(m_in, value) || std::isnan(value))
                return false;
            lua_pushnumber(L, value);
            return true;
        }
        std::string text;
        if (!ReadText(m_in, text))
            return false;
        lua_pushlstring(L, text.data(), text.size());
        return true;
    }

    bool ReadValue(int depth)
    {
        int32_t kind = 0;
        if (!m_in.ReadInt32(kind))
            return false;
        if (kind == kKindNumber || kind == kKindText)
            return ReadScalar(kind);
        if (kind != kTableBegin)
            return false;
        lua_newtable(m_state);
        return ReadEntries(lua_gettop(m_state), depth + 1);
    }

    bool ReadClassIndex(int table)
    {
        int32_t index = 0;
        if (!m_in.ReadInt32(index) || index < 0 || index >= kScriptClassCount)
            return false;
        if (index == 0)
            return true;
        // A class not registered in this process gets a tag of its own, as later tables of it will.
        if (ScriptClassTable[index] == 0)
            ScriptClassTable[index] = Lua4::NewTag(m_state);
        lua_pushvalue(m_state, table);
        Lua4::SetTag(m_state, ScriptClassTable[index]);
        lua_pop(m_state, 1);
        return true;
    }

    lua_State* m_state;
    StreamIn& m_in;
};
} // namespace

bool Script_LoadSave::SaveState(StreamOut& out)
{
    lua_State* L = m_state;
    if (!L || !Lua4::CheckStack(L, 3))
        return false;
    bool ok = out.WriteInt32(kTagCount);
    ok = out.WriteInt32(kGlobalTableId) && ok;
    ok = WriteText(out, kGlobalTableName, std::strlen(kGlobalTableName)) && ok;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Writer writer(L, out);
    writer.m_path.push_back(lua_topointer(L, -1));
    ok = writer.WriteTable(lua_gettop(L)) && ok;
    lua_pop(L, 1);
    return ok;
}

bool Script_LoadSave::LoadState(StreamIn& in)
{
    lua_State* L = m_state;
    if (!L || !Lua4::CheckStack(L, 1))
        return false;
    int32_t tagCount = 0;
    if (!in.ReadInt32(tagCount) || tagCount != kTagCount)
    {
        LogError("Script_LoadSave: invalid _TAG_COUNT\n");
        return false;
    }
    int32_t id = 0;
    std::string name;
    int32_t begin = 0;
    if (!in.ReadInt32(id) || id != kGlobalTableId || !ReadText(in, name) || name != kGlobalTableName ||
        !in.ReadInt32(begin) || begin != kTableBegin)
    {
        LogError("Script_LoadSave::LoadState: invalid GLOBAL_TABLE id\n");
        return false;
    }
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const bool ok = Reader(L, in).ReadEntries(lua_gettop(L), 1);
    lua_settop(L, top);
    return ok;
}

int Script_LoadSave::ResetState()
{
    lua_State* L = m_state;
    if (!L || !Lua4::CheckStack(L, 4))
        return 1;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    long long walked = 0;
    lua_pushnil(L);
    while (lua_next(L, -2))
    {
        ++walked;
        const int value = lua_type(L, -1);
        const bool data =
            value == LUA_TNUMBER || value == LUA_TSTRING || value == LUA_TTABLE || value == LUA_TBOOLEAN;
        const int key = lua_type(L, -2);
        if (data && (key == LUA_TNUMBER || (key == LUA_TSTRING && !IsUnsavedKey(L, -2))))
        {
            // Setting an existing field to nil during the walk is allowed.
            lua_pushvalue(L, -2);
            lua_pushnil(L);
            lua_rawset(L, -5);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    Lua4::AddInstructions(L, walked);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 1;
}
