// The script state as a stream: its bytes, what it leaves out, the reset, the
// refusals of a bad stream, and "reload_script" through "ScriptFile.SAV".
#include "script/Script_LoadSave.h"

#include "DispatcherFixture.h"
#include "core/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// A stream built by hand: int32s, doubles and texts little-endian.
class Bytes
{
public:
    Bytes& Int(int32_t value)
    {
        // Low byte first: 37 becomes 25 00 00 00 in hex. The shift works on the unsigned value, so
        // -1 simply gives four FF bytes.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    Bytes& Double(double value)
    {
        // memcpy takes the bit pattern without a conversion: 5.0 is 4014000000000000 in hex and is
        // written as six zero bytes, then 14 and 40.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<char>(bits >> (8 * i)));
        return *this;
    }
    Bytes& Text(const std::string& text)
    {
        // The length goes in front and no terminator follows, so a text may hold a zero byte.
        Int(static_cast<int32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    // The header of a state up to the globals' begin code.
    Bytes& Header() { return Int(37).Int(2).Text("GLOBAL_TABLE").Int(3); }
    // The reference lives only as long as the builder, which for a chain on a temporary is the end
    // of the full expression; whoever keeps the bytes must copy them into a std::string.
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

class ScriptStateTest : public DispatcherFixture
{
protected:
    std::string Save()
    {
        MemoryStream stream(0);
        EXPECT_TRUE(Script_LoadSave(L()).SaveState(stream));
        std::string bytes(static_cast<size_t>(stream.Size()), '\0');
        // The stream is read without a rewind after SaveState. An empty result skips the read.
        EXPECT_TRUE(bytes.empty() || stream.Read(bytes.data(), static_cast<unsigned>(bytes.size())));
        return bytes;
    }
    bool Load(const std::string& bytes)
    {
        // The load goes into the fixture's live state, on top of the globals already there, and
        // its verdict is returned unchecked so that a test can expect a refusal.
        MemoryStream stream(0);
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return Script_LoadSave(L()).LoadState(stream);
    }
};

TEST_F(ScriptStateTest, AFreshStateSavesNoDataAndNumbersAndTextsByteForByte)
{
    // Functions, libraries, constants and the unsaved names are no data.
    EXPECT_EQ(Save(), Bytes().Header().Int(4).Int(0).Get());
    Run("Alpha = 5");
    // An entry is a key code with its key, then a value kind with its value. Here code 2 is the
    // text key Alpha and kind 1 the number 5.0; the closing 4 ends the table of globals, and the 0
    // after it stands where a handle has its class index.
    EXPECT_EQ(Save(), Bytes().Header().Int(2).Text("Alpha").Int(1).Double(5.0).Int(4).Int(0).Get());
    Run("Alpha = nil List = {10, 20}");
    // Kind 3 opens a nested table whose entries follow at once, under the number keys 1.0 and 2.0.
    // The first pair of 4 and 0 closes List, the second the globals. Alpha was set to nil so that
    // one global is left and the whole stream can be compared: Lua promises no order among
    // several.
    EXPECT_EQ(Save(), Bytes()
                          .Header()
                          .Int(2)
                          .Text("List")
                          .Int(3)
                          .Int(1)
                          .Double(1.0)
                          .Int(1)
                          .Double(10.0)
                          .Int(1)
                          .Double(2.0)
                          .Int(1)
                          .Double(20.0)
                          .Int(4)
                          .Int(0)
                          .Int(4)
                          .Int(0)
                          .Get());
    // Booleans are data: true is the number 1, false is left out.
    Run("List = nil Flag = true Off = false Name = 'a\\0b'");
    const std::string saved = Save();
    EXPECT_NE(saved.find(Bytes().Int(2).Text("Flag").Int(1).Double(1.0).Get()), std::string::npos);
    // The length is given because a std::string made from the literal alone would stop at the zero
    // byte.
    EXPECT_NE(saved.find(Bytes().Int(2).Text("Name").Int(2).Text(std::string("a\0b", 3)).Get()),
              std::string::npos);
    EXPECT_EQ(saved.find("Off"), std::string::npos);
}

TEST_F(ScriptStateTest, HandlesKeepTheirClassAndConstantsAndFunctionsStayOut)
{
    ScriptBase::RegisterScriptClass(L(), kScriptClassCarcass, [](lua_State*) {});
    ScriptBase::PushScriptHandle(L(), kScriptClassCarcass, UniqID(7));
    lua_setglobal(L(), "Ship");
    Run("ROLE_LEADER = 9 PI = 4 PLAYER_TEAM = 'Other' function Hook() end");
    // The handle is saved as a table with its id and closed by its class index. ROLE_LEADER, PI
    // and PLAYER_TEAM stay out although the script has just assigned them, so a new value does not
    // turn a constant into data.
    EXPECT_EQ(Save(), Bytes()
                          .Header()
                          .Int(2)
                          .Text("Ship")
                          .Int(3)
                          .Int(2)
                          .Text("id")
                          .Int(1)
                          .Double(7.0)
                          .Int(4)
                          .Int(kScriptClassCarcass)
                          .Int(4)
                          .Int(0)
                          .Get());
    const std::string saved = Save();
    // Read back into a state whose class has another tag.
    Run("Ship = nil");
    ScriptBase::RegisterScriptClass(L(), kScriptClassCarcass, [](lua_State*) {});
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Run("return Ship.id"), "7");
    lua_getglobal(L(), "Ship");
    // The stream holds the class index, not the tag, so the expected tag is the one the second
    // registration left in the table.
    EXPECT_EQ(Lua4::Tag(L(), -1), ScriptClassTable[kScriptClassCarcass]);
    lua_settop(L(), 0);
    // The reset clears data, not functions or constants.
    Run("Count = 3 Text = 'x' Table = {1} Yes = true No = false");
    // A global under a number key has to go as well; the loop below can ask for it because each
    // name is pasted into a return statement. There No must read nil, not false, to count as
    // cleared.
    Run("_G[5] = 1");
    EXPECT_EQ(Dispatcher().Reset(), 1);
    for (const char* name : {"Count", "Text", "Table", "Yes", "No", "Ship", "_G[5]"})
        EXPECT_EQ(Run(std::string("return ") + name), "nil") << name;
    EXPECT_EQ(Run("return ROLE_LEADER"), "9");
    EXPECT_EQ(Run("return PI"), "4");
    EXPECT_EQ(Run("return PLAYER_TEAM"), "Other");
    EXPECT_EQ(Run("return type(Hook)"), "function");
    EXPECT_EQ(Run("return string.format('%d', 7)"), "7") << "the libraries survive the reset";
}

TEST_F(ScriptStateTest, ALoadMergesIntoTheGlobalsAndStopsAtTheFirstBadByte)
{
    Run("Kept = 'mine' Over = 1");
    // Kept is missing from this stream and Over is in both, so the load turns 1 into 2 and leaves
    // Kept alone.
    const std::string good = Bytes().Header().Int(2).Text("Over").Int(1).Double(2.0).Int(4).Int(0).Get();
    EXPECT_TRUE(Load(good));
    EXPECT_EQ(Run("return Kept"), "mine");
    EXPECT_EQ(Run("return Over"), "2");

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* log;
    };
    // Lua raises an error when NaN is used as a table key, so the load must refuse it itself. The
    // rest of this stream is complete, which leaves the key as the only reason to fail.
    const std::string nan = Bytes().Header().Int(1).Double(std::nan("")).Int(1).Double(1).Int(4).Int(0).Get();
    // A bad header is refused with a message, and an empty stream fails at the same first number
    // as a wrong tag count. The class indices lie on both sides of the range: 37 equals the count
    // in the header, and -1 is below zero.
    const Case cases[] = {
        {"tag count 36", Bytes().Int(36).Int(2).Text("GLOBAL_TABLE").Int(3).Int(4).Int(0).Get(),
         "(ERROR) Script_LoadSave: invalid _TAG_COUNT\n"},
        {"table id 3", Bytes().Int(37).Int(3).Text("GLOBAL_TABLE").Int(3).Get(),
         "(ERROR) Script_LoadSave::LoadState: invalid GLOBAL_TABLE id\n"},
        {"table name", Bytes().Int(37).Int(2).Text("GLOBAL_TABLF").Int(3).Get(),
         "(ERROR) Script_LoadSave::LoadState: invalid GLOBAL_TABLE id\n"},
        {"no begin", Bytes().Int(37).Int(2).Text("GLOBAL_TABLE").Int(4).Get(),
         "(ERROR) Script_LoadSave::LoadState: invalid GLOBAL_TABLE id\n"},
        {"empty", "", "(ERROR) Script_LoadSave: invalid _TAG_COUNT\n"},
        {"cut short", Bytes().Header().Int(2).Text("Bad").Int(1).Get(), ""},
        {"no end", Bytes().Header().Get(), ""},
        {"key code 3", Bytes().Header().Int(3).Get(), ""},
        {"key code 5", Bytes().Header().Int(5).Get(), ""},
        {"value kind 4", Bytes().Header().Int(2).Text("Bad").Int(4).Get(), ""},
        {"text longer than the stream", Bytes().Header().Int(2).Int(1000000).Get(), ""},
        {"negative text", Bytes().Header().Int(2).Int(-1).Get(), ""},
        {"class index 37", Bytes().Header().Int(2).Text("Bad").Int(3).Int(4).Int(37).Int(4).Int(0).Get(), ""},
        {"class index -1", Bytes().Header().Int(2).Text("Bad").Int(3).Int(4).Int(-1).Int(4).Int(0).Get(), ""},
        {"NaN key", nan, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MarkLog();
        EXPECT_FALSE(Load(c.bytes));
        ExpectLogged(c.log);
        // Some streams fail inside a table that is already open, and even then nothing may stay on
        // the Lua stack.
        EXPECT_EQ(lua_gettop(L()), 0);
    }
    EXPECT_EQ(Run("return Kept"), "mine");
}

TEST_F(ScriptStateTest, CyclesAndDeepNestingAreLeftOutOfASaveAndRefusedByALoad)
{
    // Only the two references back to Loop are dropped; name and n beside them must survive, which
    // gives "loop1" after the load.
    Run("Loop = {name = 'loop'} Loop.self = Loop Loop.inner = {back = Loop, n = 1}");
    Run("Deep = {} local t = Deep for i = 1, 300 do t.next = {} t = t.next end");
    const std::string saved = Save();
    Run("Loop = nil Deep = nil");
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Run("return Loop.name .. Loop.inner.n"), "loop1");
    EXPECT_EQ(Run("return tostring(Loop.self) .. tostring(Loop.inner.back)"), "nilnil");
    // The globals and 199 tables below them are kept; what lies deeper is left out.
    EXPECT_EQ(Run("local n, t = 0, Deep while t.next do n = n + 1 t = t.next end return n"), "198");

    Bytes deep;
    deep.Header();
    // This opens 200 tables below the globals, one more than a save writes. All of them and the
    // globals are closed again further down, so depth is the only thing wrong with the stream.
    for (int i = 0; i < 200; ++i)
        deep.Int(2).Text("t").Int(3);
    for (int i = 0; i < 200; ++i)
        deep.Int(4).Int(0);
    deep.Int(4).Int(0);
    EXPECT_FALSE(Load(deep.Get()));
}

TEST_F(ScriptStateTest, ReloadScriptKeepsTheDataThroughItsFile)
{
    Run("Nested = {a = {b = {c = 'deep'}}} Place = Vector3(1, 2, 3) Yes = true No = false Count = 4 "
        "function Hook() return 1 end");
    MarkLog();
    EXPECT_EQ(Run("return Outcome(reload_script)"), "nil");
    EXPECT_EQ(NewLog(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder.Path() / "ScriptFile.SAV"));
    EXPECT_EQ(Run("return Nested.a.b.c"), "deep");
    // The sum works only if Place came back with its Vector3 tag, since a plain table has no
    // addition.
    EXPECT_EQ(Run("local v = Place + Vector3(1, 1, 1) return v.x .. v.y .. v.z"), "234");
    EXPECT_EQ(Run("return Yes"), "1");
    EXPECT_EQ(Run("return No"), "nil");
    // Hook is not in the file; it is still there because the reset leaves functions alone.
    EXPECT_EQ(Run("return Count + Hook()"), "5");

    // A file that cannot be written clears nothing.
    std::filesystem::remove(m_folder.Path() / "ScriptFile.SAV");
    // A folder that is not empty now stands at the file's path, so opening it for writing fails.
    // The old file had to go first, as no folder can be made where a file is. Nested surviving
    // shows that the reset waits for a successful write.
    std::filesystem::create_directories(m_folder.Path() / "ScriptFile.SAV" / "inside");
    MarkLog();
    EXPECT_EQ(Run("return Outcome(reload_script)"), "nil");
    ExpectLogged("(ERROR) [ScriptSystem] reload_script: cannot write ScriptFile.SAV\n");
    EXPECT_EQ(Run("return Nested.a.b.c"), "deep");
}
} // namespace
