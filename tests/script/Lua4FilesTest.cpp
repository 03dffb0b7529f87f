/*
 * Runs short chunks that call dofile on files written to the test's folder, and checks the value,
 * the nil and error kind, or the log line that comes back.
 */
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using Lua4FilesTest = ScriptFixture;

TEST_F(Lua4FilesTest, DoFileReadsThroughTheVirtualFileSystemOnly)
{
    std::filesystem::create_directories(Folder().Path() / "DATA" / "Scripts");
    Folder().WriteFile("DATA/Scripts/Common.script", "included = 5\nreturn included * 2\n");
    Folder().WriteFile("DATA/Scripts/Empty.script", "local unused = 1\n");
    Folder().WriteFile("DATA/Scripts/Broken.script", "return = 1\n");
    // The length is given because the text holds a zero byte, which would end a plain C string.
    // The leading bytes mark a precompiled Lua chunk.
    Folder().WriteFile("DATA/Scripts/Compiled.script", std::string("\x1bLuaQ\0\1\4\x08", 8));

    struct Case
    {
        const char* chunk;
        double value;
    };
    // The order matters: the second case reads the global that the first one's file set to 5,
    // which also shows that dofile runs in the caller's globals.
    const Case cases[] = {
        {"return dofile('data\\\\scripts\\\\COMMON.script')", 10},
        {"return included", 5},
        {"return dofile('DATA/Scripts/Empty.script') == true and 1 or 0", 1},
        {"local ok, kind = dofile('DATA/Scripts/Missing.script'); return ok == nil and kind == 'file error' "
         "and 1 or 0",
         1},
        {"local ok, kind = dofile('DATA/Scripts/Broken.script'); return ok == nil and kind == 'syntax error' "
         "and 1 or 0",
         1},
        {"return dofile('DATA/Scripts/Compiled.script') == nil and 1 or 0", 1},
        {"return dofile('/etc/passwd') == nil and 1 or 0", 1},
        {"return dofile('../../../../../../etc/passwd') == nil and 1 or 0", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.value) << c.chunk;
    EXPECT_EQ(LogCount("[ScriptError] cannot read the script file \"DATA/Scripts/Missing.script\"\n"), 1);
}
} // namespace
