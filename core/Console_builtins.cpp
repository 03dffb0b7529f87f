// The console's own commands.
#include "core/Console.h"

#include "core/VFS.h"
#include "game/Root.h"

namespace
{
int Exec(Console& console, IndexedList<ConsoleArg>& args)
{
    const String fileName = args.GetItem(0)->ToString();
    VFS* vfs = Root::GetVFS();
    if (vfs == nullptr || !vfs->Exists(fileName.c_str()))
    {
        console.Print("@tab@</color:1 .2 .2/>file not found: </color:1 1 .1/>'%s'", fileName.c_str());
        return 0;
    }
    // The 1 makes the file's lines run as if typed: they enter the history, and values given to an
    // unknown name are not stored for later.
    return console.ExecFile(fileName.c_str(), 1) ? 1 : 0;
}

int CmdList(Console& console, IndexedList<ConsoleArg>& args)
{
    if (args.GetCount() > 0)
    {
        // A completer of its own, so that the window's cycling through matches is kept.
        ConsoleCompleter completer;
        completer.ListMatches(args.GetItem(0)->ToString(), &console);
        return 1;
    }
    console.Print("</color:1 1 .1/>Command list:");
    for (int32_t i = 0; i < console.GetEntryCount(); ++i)
        console.Print("@tab@%s", console.GetEntry(i)->GetName().c_str());
    console.Print("%d command(s)||", console.GetEntryCount());
    return 1;
}

// A message of several words needs quotes: in echo hello world the second word exceeds the single
// spec, so the command is not run and its usage is printed.
int Echo(Console& console, IndexedList<ConsoleArg>& args)
{
    console.Print("</color:1 1 .1/>");
    const String message = args.GetCount() > 0 ? args.GetItem(0)->ToString() : String();
    // Passed through "%s" so that a '%' in the message is not read as a format.
    console.Print("%s", message.c_str());
    return 1;
}

int Cls(Console& console, IndexedList<ConsoleArg>&)
{
    if (ConsoleWindow* window = console.GetWindow())
        window->ClearText();
    return 1;
}
} // namespace

// Exec reads its argument 0 without a count check and so relies on the 1 given to Add; CmdList and
// Echo, registered with 0, test the count first.
void Console::RegisterBuiltins()
{
    RegisterCommand("exec", Exec, ConsoleArgList().Add(kConsoleString, "filename", 1));
    RegisterCommand("cmdlist", CmdList, ConsoleArgList().Add(kConsoleString, "command", 0));
    RegisterCommand("echo", Echo, ConsoleArgList().Add(kConsoleString, "message", 0));
    RegisterCommand("cls", Cls, ConsoleArgList());
}
