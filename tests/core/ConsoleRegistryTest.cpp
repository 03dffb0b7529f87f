/*
 * Tests console arguments, their specifications and the registry that ties commands and variables
 * to names. The argument tests work on standalone values, while the registry tests share a fixture
 * with its own console and a process-wide callback log. In the registry tests a line run through
 * Execute ends up in a variable record, registration binds that record to an entry, and
 * RecordValues writes the bound values to the log, where the tests compare them as text. Order
 * matters: a config line has to run before the registration that should pick up its values. The
 * last test reaches the console through the root object and has to delete that root again.
 */
#include "core/Console.h"
#include "game/Root.h"

#include "core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The flag 1 makes the argument required. Returning by value gives the caller its own list, so
// nothing refers to the temporary that Add was called on.
ConsoleArgList OneOf(int32_t kind)
{
    return ConsoleArgList().Add(kind, "v", 1);
}

// The setter that is called decides the kind, not the specification, which is left at its default.
// A kind without a case leaves the argument as constructed, and the getter table relies on that
// for its unassigned row.
ConsoleArg Make(int32_t kind, const char* text)
{
    ConsoleArg arg{ConsoleArgSpec()};
    switch (kind)
    {
    case kConsoleInt:
        arg.SetInt(String(text).ToInt());
        break;
    case kConsoleFloat:
        arg.SetFloat(String(text).ToFloat());
        break;
    case kConsoleBool:
        // The exact text "1" makes a true BOOL and other text a false one, so table rows for this
        // kind have to write 1 and 0, not words.
        arg.SetBool(String(text) == "1");
        break;
    case kConsoleString:
        arg.SetString(text);
        break;
    default:
        break;
    }
    return arg;
}

TEST(ConsoleArgList, RequiredArgumentMakesEarlierOnesRequired)
{
    ConsoleArgList list;
    // The flags are 0, 1, 0. Since "b" at index 1 is required, "a" before it has to be given too,
    // which makes the required count 2; "c" comes after it and stays optional.
    list.Add(kConsoleInt, "a", 0).Add(kConsoleFloat, "b", 1).Add(kConsoleBool, "c", 0);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetRequiredCount(), 2);
    EXPECT_EQ(list.GetSpec(0).IsRequired(), 1);
    EXPECT_EQ(list.GetSpec(1).IsRequired(), 1);
    EXPECT_EQ(list.GetSpec(2).IsRequired(), 0);
    EXPECT_EQ(list.GetSpec(2).GetKind(), kConsoleBool);
    EXPECT_EQ(list.GetSpec(1).GetName(), "b");

    // The required count has to travel with the specifications, or a copied list would accept
    // fewer arguments than its source.
    const ConsoleArgList copy(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetRequiredCount(), 2);
}

TEST(ConsoleArgList, KindNames)
{
    EXPECT_STREQ(ConsoleArgKindName(0), "UNASSIGNED");
    EXPECT_STREQ(ConsoleArgKindName(1), "INT");
    EXPECT_STREQ(ConsoleArgKindName(2), "FLOAT");
    EXPECT_STREQ(ConsoleArgKindName(3), "BOOL");
    EXPECT_STREQ(ConsoleArgKindName(4), "String");
    // A number outside 0 to 4 gives null instead of a placeholder text, so a caller has to check
    // the result before building a string from it.
    EXPECT_EQ(ConsoleArgKindName(5), nullptr);
    EXPECT_EQ(ConsoleArgKindName(-1), nullptr);
}

// One row: the kind and text that Make turns into an argument, followed by what each getter should
// return for it.
struct GetterCase
{
    int32_t kind;
    const char* value;
    int32_t asInt;
    float asFloat;
    bool asBool;
    const char* asText;
};

TEST(ConsoleArg, GettersConvertFromEveryKind)
{
    // Reading a FLOAT as INT cuts toward zero, so -2.75 gives -2, and 0.5 gives 0 although it is
    // true as BOOL. Strings are parsed separately for each getter: "0x1A" is 26 as INT but 0 as
    // FLOAT, and "1.5e1" stops at the dot for INT, giving 1, but is 15 as FLOAT. Read as BOOL,
    // "true", "T" and "1" are true, while "True" and "12" are not.
    const GetterCase cases[] = {
        {kConsoleInt, "-7", -7, -7.0f, true, "-7"},
        {kConsoleInt, "0", 0, 0.0f, false, "0"},
        {kConsoleFloat, "-2.75", -2, -2.75f, true, "-2.7500"},
        {kConsoleFloat, "0.5", 0, 0.5f, true, "0.5000"},
        {kConsoleBool, "1", 1, 1.0f, true, "TRUE"},
        {kConsoleBool, "0", 0, 0.0f, false, "FALSE"},
        {kConsoleString, "12", 12, 12.0f, false, "12"},
        {kConsoleString, "0x1A", 26, 0.0f, false, "0x1A"},
        {kConsoleString, "abc", 0, 0.0f, false, "abc"},
        {kConsoleString, "1.5e1", 1, 15.0f, false, "1.5e1"},
        {kConsoleString, "true", 0, 0.0f, true, "true"},
        {kConsoleString, "T", 0, 0.0f, true, "T"},
        {kConsoleString, "True", 0, 0.0f, false, "True"},
        {kConsoleString, "1", 1, 1.0f, true, "1"},
        {kConsoleString, "inf", 0, 0.0f, false, "inf"},
        {kConsoleUnassigned, "", 0, 0.0f, false, ""},
    };
    for (const GetterCase& c : cases)
    {
        // Building a std::string from a null pointer is undefined, so the rows must keep to kinds
        // that have a name.
        SCOPED_TRACE(std::string(ConsoleArgKindName(c.kind)) + " " + c.value);
        const ConsoleArg arg = Make(c.kind, c.value);
        EXPECT_EQ(arg.GetKind(), c.kind);
        EXPECT_EQ(arg.GetInt(), c.asInt);
        EXPECT_FLOAT_EQ(arg.GetFloat(), c.asFloat);
        EXPECT_EQ(arg.GetBool(), c.asBool);
        EXPECT_EQ(arg.ToString(), c.asText);
    }
}

TEST(ConsoleArg, HugeFloatsClampWhenReadAsInt)
{
    ConsoleArg arg{ConsoleArgSpec()};
    // 1e20 lies far outside the int32 range, and a plain C++ cast of such a float is undefined.
    // The getter therefore has to limit the value before it converts.
    arg.SetFloat(1e20f);
    EXPECT_EQ(arg.GetInt(), INT32_MAX);
    arg.SetFloat(-1e20f);
    EXPECT_EQ(arg.GetInt(), INT32_MIN);
}

TEST(ConsoleArg, AssignTakesKindValueAndSpecWithoutGoingThroughText)
{
    ConsoleArg source{ConsoleArgSpec(kConsoleFloat, "speed", 0)};
    // With the four decimals that ToString prints, 0.00001 would become 0.0000. A copy made
    // through text would arrive as zero, which the exact comparison below would show.
    source.SetFloat(0.00001f);
    ConsoleArg target{ConsoleArgSpec(kConsoleString, "other", 1)};
    target.SetString("old");
    target.Assign(source);
    EXPECT_EQ(target.GetKind(), kConsoleFloat);
    EXPECT_EQ(target.GetFloat(), 0.00001f);
    EXPECT_EQ(target.GetName(), "speed");
    EXPECT_EQ(target.IsRequired(), 0);

    target.ResetToKind(kConsoleBool);
    EXPECT_EQ(target.GetKind(), kConsoleBool);
    EXPECT_FALSE(target.GetBool());
    // 9 is not a known kind, so the argument falls back to unassigned instead of keeping a number
    // that the getters have no case for.
    target.ResetToKind(9);
    EXPECT_EQ(target.GetKind(), kConsoleUnassigned);
    EXPECT_EQ(target.ToString(), "");
}

class ConsoleRegistry : public ::testing::Test
{
protected:
    // The log is a static shared by the whole test program, so without this clear a test would
    // also see what earlier tests recorded.
    void SetUp() override { CallbackLog().clear(); }

    // Runs ".cfg" lines, which leave values for names not registered yet.
    void Config(const char* line) { console.Execute(String(line), 1, 0); }

    // GoogleTest builds a new fixture object for each test, so entries and variable records do not
    // carry over from one test to the next.
    Console console;
};

TEST_F(ConsoleRegistry, NamesIgnoreCaseAndAreUnique)
{
    // A successful registration returns the entry's index. "Foo" takes 0, the refused attempts
    // return -1 without using up an index, and "Var" therefore gets 1. Commands and variables
    // share one set of names, which is why the variable "FOO" collides with the command.
    EXPECT_EQ(console.RegisterCommand("Foo", Nothing, ConsoleArgList()), 0);
    EXPECT_EQ(console.RegisterCommand("foo", Nothing, ConsoleArgList()), -1);
    EXPECT_EQ(console.RegisterVariable("FOO", RecordValues, OneOf(kConsoleInt), 1), -1);
    // A command needs a callback and a variable needs at least one argument. A variable without a
    // callback is accepted, as the registration of "Var" shows.
    EXPECT_EQ(console.RegisterCommand("bar", nullptr, ConsoleArgList()), -1);
    EXPECT_EQ(console.RegisterVariable("empty", RecordValues, ConsoleArgList(), 1), -1);
    EXPECT_EQ(console.RegisterVariable("Var", nullptr, OneOf(kConsoleInt), 0), 1);

    ConsoleCommandEntry* entry = console.FindEntry("FOO");
    ASSERT_NE(entry, nullptr);
    // The entry keeps its name in lower case, so the spelling used at registration is lost.
    EXPECT_EQ(entry->GetName().GetString(), "foo");
    EXPECT_EQ(entry->GetProfileFlag(), 1);
    EXPECT_EQ(entry->GetVariable(), nullptr);
    EXPECT_TRUE(console.Contains("vAR"));
    EXPECT_EQ(console.FindEntry("var")->GetProfileFlag(), 0);
    EXPECT_EQ(console.FindEntry(""), nullptr);

    const ConsoleArgList oneInt = OneOf(kConsoleInt);
    const ConsoleArgList oneFloat = OneOf(kConsoleFloat);
    const ConsoleArgList none;
    // With a list given, the name alone is not enough: the argument kinds have to match too. "var"
    // takes an INT, so asking for it with a FLOAT or with no arguments gives -1.
    EXPECT_EQ(console.IndexOf("var", &oneInt), 1);
    EXPECT_EQ(console.IndexOf("var", &oneFloat), -1);
    EXPECT_EQ(console.IndexOf("foo", &none), 0);
    EXPECT_EQ(console.IndexOf("var", &none), -1);
}

TEST_F(ConsoleRegistry, NextAndPrevNameStepThroughRegistrationOrder)
{
    // While nothing is registered there is no entry to step to, so the name comes back unchanged.
    EXPECT_EQ(console.NextName("x"), "x");
    EXPECT_EQ(console.PrevName("x"), "x");
    console.RegisterCommand("a", Nothing, ConsoleArgList());
    console.RegisterCommand("b", Nothing, ConsoleArgList());
    console.RegisterCommand("c", Nothing, ConsoleArgList());
    // Stepping stops at both ends instead of wrapping round: after "c" comes "c", and before "a"
    // comes "a". An unknown name leads to the first entry in both directions.
    EXPECT_EQ(console.NextName("A"), "b");
    EXPECT_EQ(console.NextName("c"), "c");
    EXPECT_EQ(console.NextName("zz"), "a");
    EXPECT_EQ(console.PrevName("c"), "b");
    EXPECT_EQ(console.PrevName("a"), "a");
    EXPECT_EQ(console.PrevName("zz"), "a");
}

TEST_F(ConsoleRegistry, RegisteringBindsAndTellsTheCallbackOnce)
{
    console.RegisterVariable("num", RecordValues, OneOf(kConsoleInt), 1);
    console.RegisterVariable("flag", RecordValues, OneOf(kConsoleBool), 1);
    // Registering calls the callback once with the starting values. The INT starts at 0, while the
    // BOOL has no value yet and is logged as an empty text.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"0", ""}));

    IndexedList<ConsoleArg> values;
    ASSERT_TRUE(console.GetVariableValues("NUM", values));
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_EQ(values.GetItem(0)->GetKind(), kConsoleInt);
    // A new BOOL value stays unassigned until it is set.
    IndexedList<ConsoleArg> flag;
    ASSERT_TRUE(console.GetVariableValues("flag", flag));
    EXPECT_EQ(flag.GetItem(0)->GetKind(), kConsoleUnassigned);

    console.RegisterCommand("cmd", Nothing, ConsoleArgList());
    EXPECT_FALSE(console.GetVariableValues("cmd", values));
    EXPECT_FALSE(console.GetVariableValues("none", values));
    // The two failed lookups above must leave the caller's list as it was, so it still holds the
    // single value read for "NUM".
    EXPECT_EQ(values.GetCount(), 1);
}

struct PendingCase
{
    const char* configLine;
    const char* name;
    ConsoleArgList args;
    // A row can describe up to three arguments. Just as many kinds are compared as the variable
    // has arguments, so shorter rows may leave the rest out.
    int32_t expectedKinds[3];
    const char* expectedValues;
};

TEST_F(ConsoleRegistry, PendingValuesBindWhenTheVariableRegisters)
{
    // Text that does not fit the described kind is replaced by that kind's starting value: "abc"
    // is no number and 99999999999 exceeds 32 bits, so both become INT 0. Text that does fit stays
    // a STRING, even ".0", whose value is zero as well. Surplus values are dropped, so 1 2 3 for
    // two arguments binds 1 and 2.
    const PendingCase cases[] = {
        // A number given as text stays text and is read through the getters.
        {"myvar \"12\"", "myvar", OneOf(kConsoleInt), {kConsoleString}, "12"},
        // The name of a hand-written line may be in any case.
        {"MixedVar 3", "mixedvar", OneOf(kConsoleInt), {kConsoleString}, "3"},
        {"badint abc", "badint", OneOf(kConsoleInt), {kConsoleInt}, "0"},
        {"bigint 99999999999", "bigint", OneOf(kConsoleInt), {kConsoleInt}, "0"},
        {"badfloat x", "badfloat", OneOf(kConsoleFloat), {kConsoleFloat}, "0.0000"},
        {"zerofloat .0", "zerofloat", OneOf(kConsoleFloat), {kConsoleString}, ".0"},
        {"toomany 1 2 3",
         "toomany",
         ConsoleArgList().Add(kConsoleInt, "a", 1).Add(kConsoleInt, "b", 1),
         {kConsoleString, kConsoleString},
         "1,2"},
        // Missing values are made as for a new record.
        {"toofew 5",
         "toofew",
         ConsoleArgList().Add(kConsoleInt, "a", 1).Add(kConsoleInt, "b", 1).Add(kConsoleString, "c", 1),
         {kConsoleString, kConsoleInt, kConsoleUnassigned},
         "5,0,"},
        {"text \"a b\"", "text", OneOf(kConsoleString), {kConsoleString}, "a b"},
    };
    for (const PendingCase& c : cases)
    {
        SCOPED_TRACE(c.configLine);
        // The rows share one console and one log. The log is emptied for each row, and the names
        // have to differ or a later registration would be refused.
        CallbackLog().clear();
        Config(c.configLine);
        const int32_t recordsBefore = console.GetVariableCount();
        ASSERT_GE(console.RegisterVariable(c.name, RecordValues, c.args, 1), 0);
        // The config line has already created the record, so registering has to adopt it. A higher
        // count would mean that a second record was made and the pending values were missed.
        EXPECT_EQ(console.GetVariableCount(), recordsBefore);
        EXPECT_EQ(CallbackLog(), std::vector<std::string>{c.expectedValues});

        IndexedList<ConsoleArg> values;
        ASSERT_TRUE(console.GetVariableValues(c.name, values));
        ASSERT_EQ(values.GetCount(), c.args.GetCount());
        for (int i = 0; i < values.GetCount(); ++i)
            EXPECT_EQ(values.GetItem(i)->GetKind(), c.expectedKinds[i]) << "value " << i;
    }
    IndexedList<ConsoleArg> values;
    console.GetVariableValues("myvar", values);
    // The value was bound as STRING "12", yet a caller that expects an INT can read it as a number
    // without converting it first.
    EXPECT_EQ(values.GetItem(0)->GetInt(), 12);
}

TEST_F(ConsoleRegistry, TypedLinesLeaveNoPendingValues)
{
    // The second argument of Execute makes the difference: with 0 an unknown name leaves no
    // record, while the same line run with 1 through Config leaves one.
    console.Execute(String("later 1 2"), 0, 0);
    EXPECT_EQ(console.GetVariableCount(), 0);
    Config("later 1 2");
    ASSERT_EQ(console.GetVariableCount(), 1);
    ConsoleVariable* record = console.GetVariable(0);
    EXPECT_EQ(record->GetName().GetString(), "later");
    EXPECT_EQ(record->GetHasValues(), 1);
    // The words after the name become separate values, kept as STRING because no specification
    // says yet what kinds they should have.
    ASSERT_EQ(record->GetValues().GetCount(), 2);
    EXPECT_EQ(record->GetValues().GetItem(1)->GetKind(), kConsoleString);
    EXPECT_EQ(record->GetValues().GetItem(1)->ToString(), "2");
}

TEST_F(ConsoleRegistry, ValuesSurviveUnregistering)
{
    console.RegisterVariable("keep", RecordValues, OneOf(kConsoleInt), 1);
    console.Execute(String("keep 42"), 0, 0);
    // Unregistering ignores letter case and reports whether it removed something, so a second
    // attempt returns false.
    EXPECT_TRUE(console.Unregister("KEEP"));
    EXPECT_FALSE(console.Unregister("keep"));
    EXPECT_FALSE(console.UnregisterCommand("keep"));
    EXPECT_EQ(console.FindEntry("keep"), nullptr);

    CallbackLog().clear();
    // The record outlives its entry. Registering the name again finds that record, so the callback
    // hears 42 instead of the starting value 0, and the record count stays at 1.
    console.RegisterVariable("keep", RecordValues, OneOf(kConsoleInt), 1);
    EXPECT_EQ(CallbackLog(), std::vector<std::string>{"42"});
    EXPECT_EQ(console.GetVariableCount(), 1);
}

TEST_F(ConsoleRegistry, SetValuesKeepsLaterValuesAndHonoursTheLimit)
{
    console.RegisterVariable("pair", RecordValues,
                             ConsoleArgList().Add(kConsoleInt, "a", 1).Add(kConsoleInt, "b", 0), 1);
    ConsoleCommandEntry* entry = console.FindEntry("pair");
    IndexedList<ConsoleArg> source;
    // The list stores the addresses it is given, so these arguments have to live as long as the
    // list is used.
    ConsoleArg first = Make(kConsoleInt, "5");
    ConsoleArg second = Make(kConsoleInt, "6");
    ConsoleArg third = Make(kConsoleInt, "7");
    source.Append(&first);
    source.Append(&second);
    source.Append(&third);
    CallbackLog().clear();
    // The entry sets at most one value per described argument and tells the callback.
    EXPECT_TRUE(entry->SetValues(console, source));
    // Three values are offered for two arguments, so 5 and 6 are stored and 7 is dropped.
    EXPECT_EQ(CallbackLog(), std::vector<std::string>{"5,6"});

    // The record alone keeps further values, honours the limit and tells nobody.
    ConsoleVariable* record = entry->GetVariable();
    source.Clear();
    source.Append(&third);
    // The limit 0 does not mean that nothing is set: the 7 still replaces the first value, and the
    // second keeps its 6 because the source has no item for it.
    record->SetValues(source, 0);
    EXPECT_EQ(CallbackLog().size(), 1u);
    // Setting values on the record does not reach the callback, so whoever changes the record
    // directly has to send the notice separately.
    entry->NotifyChanged(console);
    EXPECT_EQ(CallbackLog().back(), "7,6");
}

TEST(ConsoleRoot, TheRootCreatesTheConsoleWithItsBuiltinsInOrder)
{
    CreateRoot();
    Console* console = Root::GetConsole();
    ASSERT_NE(console, nullptr);
    // The loop reads entries 0 to 3, so the test has to stop here if there are fewer. More entries
    // may follow the four that are checked.
    ASSERT_GE(console->GetEntryCount(), 4);
    const char* builtins[] = {"exec", "cmdlist", "echo", "cls"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(console->GetEntry(i)->GetName().GetString(), builtins[i]);
    // The root is global. Leaving it in place would let its state leak into later tests, and the
    // global pointer has to be null again afterwards.
    DeleteRoot();
    EXPECT_EQ(g_Root, nullptr);
}
} // namespace
