/*
 * Checks how the console splits a line, converts arguments, calls commands and variables, and
 * reports errors. Most tests are tables of typed lines that RunCases feeds to one Console,
 * comparing the result, the text sent to the recording window and the callback log. Small helpers
 * rebuild the coloured messages, so a table row names only what varies. The remaining tests cover
 * which lines enter the history and where long text is cut.
 */
#include "core/Console.h"

#include "core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Records "name(v1,v2)" for a command and "name=v1,v2" for a variable.
std::string Describe(IndexedList<ConsoleArg>& args)
{
    std::string text;
    for (int i = 0; i < args.GetCount(); ++i)
        text += (i > 0 ? "," : "") + std::string(args.GetItem(i)->ToString().c_str());
    return text;
}

int Num(Console&, IndexedList<ConsoleArg>& args)
{
    CallbackLog().push_back("num(" + Describe(args) + ")");
    return 1;
}

// Returns 5 rather than 1, so the tables can tell that a command's own result becomes the result
// of the line.
int Pair(Console&, IndexedList<ConsoleArg>& args)
{
    CallbackLog().push_back("pair(" + Describe(args) + ")");
    return 5;
}

// Returns 0, yet setting fvar is expected to give 1: the result of a variable's callback is not
// the result of the line.
int FVar(Console&, IndexedList<ConsoleArg>& values)
{
    CallbackLog().push_back("fvar=" + Describe(values));
    return 0;
}

// Echo prints this tag as a line of its own before the text, so each echo accounts for two
// recorded lines.
const std::string kColour = "</color:1 1 .1/>";
const std::string kUsage = "</color:1 1 .1/>usage:";

std::string NotFound(const std::string& name)
{
    return "@tab@</color:1 .2 .2/>command not found: </color:1 1 .1/>'" + name + "'";
}

std::string Illegal(const std::string& name, int required, int passed)
{
    return "@tab@</color:1 1 .1/>'" + name +
           "'</color:1 .2 .2/>: illegal number of arguments: required </color:1 1 .1/>" +
           std::to_string(required) + "</color:1 .2 .2/>, but passed </color:1 1 .1/>" +
           std::to_string(passed) + "</color:1 .2 .2/>";
}

// The position counts from 1. A word that fails to convert is not counted as passed, which is why
// "num abc" is followed by a count error with 0 passed.
std::string CannotConvert(const std::string& name, int position, const std::string& word,
                          const std::string& kind)
{
    return "@tab@cmd </color:1 1 .1/>'" + name + "' arg </color:1 1 .1/>#" + std::to_string(position) +
           "</color:1 .2 .2/>; cannot convert from </color:1 1 .1/>'" + word +
           "'</color:1 .2 .2/> to type </color:1 1 .1/><" + kind + "></color:1 .2 .2/>";
}

std::string ValueLine(const std::string& name, const std::string& values)
{
    return "@tab@</color:1 1 .1/>" + name + ": " + values;
}

const std::string kNumUsage = "@tab@num <INT 'n'>";
// Required arguments appear in angle brackets and optional ones in square brackets. The second
// argument is registered with an empty name, so only its type is shown.
const std::string kPairUsage = "@tab@pair <INT 'a'> [FLOAT]";
const std::string kSizeUsage = "@tab@size <INT 'w'> <INT 'h'>";

struct LineCase
{
    const char* line;
    int expectedResult;
    Lines expectedOutput;
    Lines expectedCalls;
};

class ConsoleInterpreter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CallbackLog().clear();
        console.RegisterBuiltins();
        console.SetWindow(&window);
        console.RegisterCommand("num", Num, ConsoleArgList().Add(kConsoleInt, "n", 1));
        console.RegisterCommand("pair", Pair,
                                ConsoleArgList().Add(kConsoleInt, "a", 1).Add(kConsoleFloat, "", 0));
        console.RegisterVariable("fvar", FVar, ConsoleArgList().Add(kConsoleFloat, "value", 1), 1);
        // flag, sv and size have no callback, so setting them must work without one and their rows
        // expect no logged calls.
        console.RegisterVariable("flag", nullptr, ConsoleArgList().Add(kConsoleBool, "on", 1), 1);
        console.RegisterVariable("sv", nullptr, ConsoleArgList().Add(kConsoleString, "text", 1), 1);
        console.RegisterVariable("size", nullptr,
                                 ConsoleArgList().Add(kConsoleInt, "w", 1).Add(kConsoleInt, "h", 1), 1);
        // Registering a variable can call its callback, so the log is cleared again to start each
        // test empty.
        CallbackLog().clear();
    }

    // The rows share one console and run in order, so a value set in one row is still there in the
    // next. The window lines are taken and the log is cleared for each row, so output never
    // carries over.
    void RunCases(const std::vector<LineCase>& cases)
    {
        for (const LineCase& c : cases)
        {
            SCOPED_TRACE(std::string("line: ") + c.line);
            CallbackLog().clear();
            EXPECT_EQ(console.Execute(String(c.line), 0, 0), c.expectedResult);
            EXPECT_EQ(window.TakeLines(), c.expectedOutput);
            EXPECT_EQ(CallbackLog(), c.expectedCalls);
        }
    }

    ConsoleRecorder window;
    Console console;
};

TEST_F(ConsoleInterpreter, TypedLines)
{
    // Names are listed in registration order: four built-ins, then the fixture's two commands and
    // four variables, 10 in all. A new built-in changes both this list and the count.
    const Lines commandList = {
        "</color:1 1 .1/>Command list:",
        "@tab@exec",
        "@tab@cmdlist",
        "@tab@echo",
        "@tab@cls",
        "@tab@num",
        "@tab@pair",
        "@tab@fvar",
        "@tab@flag",
        "@tab@sv",
        "@tab@size",
        "10 command(s)||",
    };
    // The result is that of the last part, so "echo a;" gives 0 for the empty part after the
    // semicolon, although the echo ran. A line that starts with a semicolon is a comment to its
    // end, so its "echo x" does not run.
    RunCases({
        {"  cmdlist  ", 1, commandList, {}},
        {"CMDLIST", 1, commandList, {}},
        {"cmdlist F", 1, {"</color:1 1 .1/>Command list:", "@tab@fvar", "@tab@flag", "2 command(s)||"}, {}},
        {"echo \"a b\"; echo c", 1, {kColour, "a b", kColour, "c"}, {}},
        {"echo a;", 0, {kColour, "a"}, {}},
        {"; comment; echo x", 0, {}, {}},
        {"", 0, {}, {}},
        {"echo \">>\"", 1, {kColour, ">>"}, {}},
        {"echo \"a;b\"", 1, {kColour, "a;b"}, {}},
        {"echo \"\"", 1, {kColour, ""}, {}},
        {"echo", 1, {kColour, ""}, {}},
        {"echo 100%s", 1, {kColour, "100%s"}, {}},
        // A word whose quote never closes is dropped.
        {"echo \"abc", 1, {kColour, ""}, {}},
        {"exec", 0, {Illegal("exec", 1, 0), kUsage, "@tab@exec <String 'filename'>"}, {}},
        {"cmdlist a b", 0, {Illegal("cmdlist", 1, 2), kUsage, "@tab@cmdlist [String 'command']"}, {}},
        {"cls", 1, {}, {}},
        {"nosuchname 1 2", 0, {NotFound("nosuchname")}, {}},
        {"NoSuchName /?", 0, {NotFound("NoSuchName")}, {}},
    });
    // Still the four variables from SetUp: typing an unknown name must not create a record for it.
    EXPECT_EQ(console.GetVariableCount(), 4);
    EXPECT_EQ(window.clears, 1);
}

TEST_F(ConsoleInterpreter, CommandArguments)
{
    // A wrong number of arguments ends only its own part, so "num 1 2; num 4" still logs num(4),
    // while a word that cannot be converted ends the whole line. The help switch works only as a
    // bare word: in quotes it is an ordinary argument and fails to convert. -4294967296 is refused
    // because its magnitude needs 33 bits.
    RunCases({
        {"num 7", 1, {}, {"num(7)"}},
        {"NUM\t7", 1, {}, {"num(7)"}},
        {"num \"7\"", 1, {}, {"num(7)"}},
        {"num 0x10", 1, {}, {"num(16)"}},
        {"num 0", 1, {}, {"num(0)"}},
        {"num .5", 1, {}, {"num(0)"}},
        {"num 5abc", 1, {}, {"num(5)"}},
        // A number beyond 32 bits would wrap to an unrelated value; within them it wraps as "%i" does.
        {"num 4294967295", 1, {}, {"num(-1)"}},
        {"num 0xFFFFFFFF", 1, {}, {"num(-1)"}},
        {"num 99999999999",
         0,
         {CannotConvert("num", 1, "99999999999", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage},
         {}},
        {"num -4294967296",
         0,
         {CannotConvert("num", 1, "-4294967296", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage},
         {}},
        {"num abc", 0, {CannotConvert("num", 1, "abc", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage}, {}},
        {"num -0", 0, {CannotConvert("num", 1, "-0", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage}, {}},
        {"num \"\"", 0, {CannotConvert("num", 1, "", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage}, {}},
        {"num 1 2", 0, {Illegal("num", 1, 2), kUsage, kNumUsage}, {}},
        {"num 1 2 3", 0, {Illegal("num", 1, 1), kUsage, kNumUsage}, {}},
        {"num", 0, {Illegal("num", 1, 0), kUsage, kNumUsage}, {}},
        {"num /?", 0, {kUsage, kNumUsage}, {}},
        {"num /? abc", 0, {kUsage, kNumUsage}, {}},
        {"num \"/?\"",
         0,
         {CannotConvert("num", 1, "/?", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage},
         {}},
        {"pair 3", 5, {}, {"pair(3)"}},
        {"pair 3 2.5", 5, {}, {"pair(3,2.5000)"}},
        {"pair 3 inf",
         0,
         {CannotConvert("pair", 2, "inf", "FLOAT"), Illegal("pair", 2, 1), kUsage, kPairUsage},
         {}},
        // Chains run each part; the last part's result is the line's.
        {"num 3; nosuchname; num 4", 1, {NotFound("nosuchname")}, {"num(3)", "num(4)"}},
        {"num 1 2; num 4", 1, {Illegal("num", 1, 2), kUsage, kNumUsage}, {"num(4)"}},
        // An argument error abandons the rest of the line.
        {"num abc; num 4",
         0,
         {CannotConvert("num", 1, "abc", "INT"), Illegal("num", 1, 0), kUsage, kNumUsage},
         {}},
    });
}

TEST_F(ConsoleInterpreter, Variables)
{
    // The order of rows matters: "FVAR" shows 0.2500 because the row before set it. Setting a
    // variable prints the new value just as asking for it does, with a blank after each value and
    // single quotes around strings.
    RunCases({
        {"fvar", 1, {ValueLine("fvar", "0.0000 ")}, {}},
        {"fvar 0.25", 1, {ValueLine("fvar", "0.2500 ")}, {"fvar=0.2500"}},
        {"FVAR", 1, {ValueLine("fvar", "0.2500 ")}, {}},
        {"fvar x",
         0,
         {CannotConvert("fvar", 1, "x", "FLOAT"), Illegal("fvar", 1, 0), kUsage, "@tab@fvar <FLOAT 'value'>"},
         {}},
        {"flag t", 1, {ValueLine("flag", "TRUE ")}, {}},
        {"flag True", 1, {ValueLine("flag", "FALSE ")}, {}},
        {"sv \"hello world\"", 1, {ValueLine("sv", "'hello world' ")}, {}},
        {"sv 50%", 1, {ValueLine("sv", "'50%' ")}, {}},
        {"size 5",
         1,
         {
             Illegal("size", 2, 1),
             kUsage,
             kSizeUsage,
         },
         {}},
        {"size", 1, {ValueLine("size", "0 0 ")}, {}},
        {"size 5 6", 1, {ValueLine("size", "5 6 ")}, {}},
        {"size 5 6 7", 0, {Illegal("size", 2, 3), kUsage, kSizeUsage}, {}},
    });
}

TEST_F(ConsoleInterpreter, HistoryKeepsTypedLinesOnly)
{
    console.Execute(String("  echo a; echo b "), 0, 0);
    // A 1 in either flag keeps the line out of the history, and so does running it through
    // ExecuteF.
    console.Execute(String("echo c"), 1, 0);
    console.Execute(String("echo d"), 0, 1);
    console.ExecuteF("echo %d", 5);
    ConsoleHistory& history = console.GetHistory();
    // Each part of a chain is run as a line of its own, and the line is kept as it was passed.
    ASSERT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.Older(), " echo b ");
    // The chain is stored whole first. The rest after the first semicolon is then run and stored
    // as " echo b ", which makes it the newer entry; "echo a" gets no entry of its own.
    EXPECT_EQ(history.Older(), "  echo a; echo b ");
}

TEST_F(ConsoleInterpreter, ExecuteFCutsLongLines)
{
    const std::string longWord(2000, 'x');
    console.ExecuteF("echo %s", longWord.c_str());
    const Lines lines = window.TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    // The cut applies to the whole formatted line of 1023 characters. "echo " uses 5 of them, so
    // 1018 of the 2000 remain.
    EXPECT_EQ(lines[1], std::string(1023 - 5, 'x'));
}

TEST_F(ConsoleInterpreter, PrintCutsLongTextAndNeverReformatsIt)
{
    const std::string longText(3000, 'y');
    console.Print("%s", longText.c_str());
    // The text is full of format marks. If it were used as a format a second time, "%s" and "%n"
    // would look for arguments that were never passed.
    console.Print("%s", "%d%s%n");
    const Lines lines = window.TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(1023, 'y'));
    EXPECT_EQ(lines[1], "%d%s%n");

    // Without a window nothing is shown and nothing breaks.
    console.SetWindow(nullptr);
    // Echo and cls both act on the window, so the pair covers printing and clearing without one.
    // The result is still 1 because the commands themselves ran.
    EXPECT_EQ(console.Execute(String("echo quiet; cls"), 0, 0), 1);
}
} // namespace
