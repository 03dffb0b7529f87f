/*
 * Joins program arguments with BuildCommandLine, compares the line, then parses it with
 * ParameterList to see that the value of -loadlevel survives.
 */
#include "game/GameCommandLine.h"

#include "core/ParameterList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(GameCommandLineTest, ArgumentsBecomeOneLineOfParameters)
{
    // The program's own name is dropped. A plain word after an option becomes its value, quoted if
    // it holds a space and stripped of inner quotes, while a following option leaves the first
    // without a value.
    const struct
    {
        std::vector<const char*> args;
        const char* line;
        const char* level;
    } cases[] = {
        {{"kestrane"}, "", ""},
        {{"kestrane", "-loadlevel:demo"}, "-loadlevel:demo", "demo"},
        {{"kestrane", "-loadlevel", "demo"}, "-loadlevel:demo", "demo"},
        {{"kestrane", "-LoadLevel=demo"}, "-LoadLevel=demo", "demo"},
        {{"kestrane", "-loadlevel", "my level"}, "-loadlevel:\"my level\"", "my level"},
        {{"kestrane", "-loadlevel", "-loadmesh:x"}, "-loadlevel -loadmesh:x", ""},
        {{"kestrane", "-loadlevel", "a\"b"}, "-loadlevel:ab", "ab"},
    };
    for (const auto& c : cases)
    {
        const String line = BuildCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line, c.line);
        ParameterList parameters;
        parameters.ParseText(line.c_str());
        EXPECT_EQ(parameters.GetValue("-loadlevel"), c.level) << c.line;
    }
}
} // namespace
