// Feeds arbitrary bytes to the console as a ".cfg" file, run as the start-up runs
// "default.cfg" and again as typed lines, with the built-in commands and variables of
// every kind registered (some only afterwards, so that pending values bind). Output
// files go to a scratch program folder. The configuration is then written, read by a
// second console as the next start would, and written again: both writes must match.

#include "core/Console.h"
#include "core/MemoryFile.h"
#include "core/TextFile.h"
#include "core/VFS.h"
#include "fuzz/ScratchRoot.h"
#include "game/Root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

int Command(Console& console, IndexedList<ConsoleArg>& args)
{
    for (int32_t i = 0; i < args.GetCount(); ++i)
        console.Print("%s", args.GetItem(i)->ToString().c_str());
    return 1;
}

// Reads every value through every getter, as callbacks do.
int Variable(Console&, IndexedList<ConsoleArg>& values)
{
    for (int32_t i = 0; i < values.GetCount(); ++i)
    {
        const ConsoleArg& value = *values.GetItem(i);
        value.GetInt();
        value.GetFloat();
        value.GetBool();
        value.ToString();
    }
    return 0;
}

// Short names the fuzzer finds easily; "a" to "d" register before the file runs, "w" to "z" after.
void RegisterEarly(Console& console)
{
    console.RegisterBuiltins();
    console.RegisterCommand(
        "c", Command,
        ConsoleArgList().Add(kConsoleInt, "i", 1).Add(kConsoleFloat, "f", 0).Add(kConsoleString, "s", 0));
    console.RegisterVariable("a", Variable, ConsoleArgList().Add(kConsoleInt, "i", 1), 1);
    console.RegisterVariable("b", Variable, ConsoleArgList().Add(kConsoleFloat, "f", 1), 1);
    console.RegisterVariable("d", Variable,
                             ConsoleArgList().Add(kConsoleBool, "b", 1).Add(kConsoleString, "s", 0), 0);
    // A BOOL never set is written as "" and read back as FALSE; set, it reads back the same.
    console.Execute(String("d f"), 1, 1);
}

void RegisterLate(Console& console)
{
    console.RegisterVariable("w", Variable,
                             ConsoleArgList().Add(kConsoleInt, "i", 1).Add(kConsoleInt, "j", 1), 1);
    console.RegisterVariable("x", Variable, ConsoleArgList().Add(kConsoleFloat, "f", 1), 1);
    console.RegisterVariable("y", Variable, ConsoleArgList().Add(kConsoleBool, "b", 1), 1);
    console.RegisterVariable("z", nullptr, ConsoleArgList().Add(kConsoleString, "s", 1), 0);
}

std::string ReadScratchFile(const char* name)
{
    std::ifstream in(ScratchRoot::g_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ScratchRoot::MakeFolder("console");
    ScratchRoot::Mount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    Console console;
    RegisterEarly(console);
    for (const int interactive : {0, 1})
    {
        MemoryFile source;
        TextFile lines;
        if (!source.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace) ||
            !lines.Attach(source, kFileRead))
            return 0;
        console.ExecuteFile(lines, interactive);
        if (interactive == 0)
            RegisterLate(console);
    }
    String completed;
    console.GetCompleter().Complete(completed, String("c"), &console, 0);
    console.GetHistory().Older();

    // The next start reads what this one wrote.
    if (!console.SaveConfig("first.cfg"))
        return 0;
    Console next;
    RegisterEarly(next);
    next.ExecFile("first.cfg", 0);
    RegisterLate(next);
    if (!next.SaveConfig("second.cfg") || ReadScratchFile("first.cfg") != ReadScratchFile("second.cfg"))
        std::abort();
    return 0;
}
