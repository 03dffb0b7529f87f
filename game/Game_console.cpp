// The game's console commands and variables.
#include "core/Console.h"
#include "core/HashStringCache.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "game/states/GameState.h"

namespace
{
ConsoleArgList NoArgs()
{
    return ConsoleArgList();
}

ConsoleArgList OneArg(int32_t kind, const char* name)
{
    ConsoleArgList args;
    args.Add(kind, name, 1);
    return args;
}

ConsoleArgList ResolutionArgs()
{
    ConsoleArgList args;
    args.Add(kConsoleInt, "XRes", 1).Add(kConsoleInt, "YRes", 1).Add(kConsoleInt, "BitDepth", 1);
    args.Add(kConsoleBool, "FullScreen", 1);
    return args;
}

// The first value of a variable's callback as a flag; false when there is none.
bool FirstFlag(IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* value = args.GetItem(0);
    return value && value->GetBool();
}

int PstrDump(Console& console, IndexedList<ConsoleArg>&)
{
    HashStringCache::GetInstance().DumpStatus();
    console.Print("@tab@</color:1 1 .1/>PStrCache status dumped to LOG-file");
    return 1;
}

int Quit(Console&, IndexedList<ConsoleArg>&)
{
    if (Game* game = Root::GetGame())
        game->GetStateManager().SetState(kStateQuit);
    return 1;
}

int ShowInvisible(Console&, IndexedList<ConsoleArg>& args)
{
    g_ShowInvisible = FirstFlag(args) ? 1 : 0;
    return 1;
}

int Cheats(Console&, IndexedList<ConsoleArg>& args)
{
    if (args.GetCount() != 1)
        return 0;
    if (Game* game = Root::GetGame())
        game->m_cheats = FirstFlag(args) ? 1 : 0;
    return 1;
}

// Sizes of 0 (or of no kind) become the device's size, or 800 x 600 before there is a device;
// a depth other than 16 or 32 becomes the device's depth, or 16. The values are used at the
// next start.
int InitResolution(Console&, IndexedList<ConsoleArg>& args)
{
    if (args.GetCount() < 3)
        return 1;
    ConsoleArg& width = *args.GetItem(0);
    ConsoleArg& height = *args.GetItem(1);
    ConsoleArg& depth = *args.GetItem(2);
    if (width.GetInt() == 0 || height.GetInt() == 0)
    {
        width.SetInt(800);
        height.SetInt(600);
    }
    const int32_t bits = depth.GetInt();
    if (bits != 16 && bits != 32)
        depth.SetInt(16);
    return 1;
}

int TextureDetail(Console&, IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* value = args.GetItem(0);
    if (value && g_MainINIPtr)
        g_MainINIPtr->m_textureDetail = value->GetInt();
    return 1;
}

int MipMapping(Console&, IndexedList<ConsoleArg>& args)
{
    if (g_MainINIPtr)
        g_MainINIPtr->m_textureMipLevels = FirstFlag(args) ? -1 : 1;
    return 1;
}

int AIShowState(Console&, IndexedList<ConsoleArg>& args)
{
    g_AIShowState = FirstFlag(args) ? 1 : 0;
    return 1;
}

int AIShowPointers(Console&, IndexedList<ConsoleArg>& args)
{
    g_AIShowPointers = FirstFlag(args) ? 1 : 0;
    return 1;
}

int AITogglePointers(Console&, IndexedList<ConsoleArg>&)
{
    g_AIShowPointers = g_AIShowPointers ? 0 : 1;
    return 1;
}

int ShowMissBound(Console&, IndexedList<ConsoleArg>& args)
{
    g_ShowMissBounds = FirstFlag(args) ? 1 : 0;
    return 1;
}

struct Entry
{
    const char* name;
    ConsoleCallback callback;
    ConsoleArgList (*args)();
    // -1 for a command, else the variable's profile flag.
    int32_t profileFlag;
};

ConsoleArgList FlagArg()
{
    return OneArg(kConsoleBool, "flag");
}

ConsoleArgList DetailArg()
{
    return OneArg(kConsoleInt, "detail_level");
}

ConsoleArgList UnnamedFlagArg()
{
    return OneArg(kConsoleBool, "");
}

constexpr int32_t kCommand = -1;

// Registered before "default.cfg" runs, so that its values reach these at once.
const Entry kFirstEntries[] = {
    {"__pstr_dump", PstrDump, NoArgs, kCommand},
    {"quit", Quit, NoArgs, kCommand},
    {"g_showinvisible", ShowInvisible, FlagArg, 1},
    {"g_cheats", Cheats, FlagArg, 1},
    {"gr_init_resolution", InitResolution, ResolutionArgs, 0},
    {"texture_detail", TextureDetail, DetailArg, 0},
    {"mip_mapping", MipMapping, FlagArg, 0},
    {"ai_showstate", AIShowState, FlagArg, 1},
    {"ai_showpointers", AIShowPointers, FlagArg, 1},
    {"ai_togglepointers", AITogglePointers, NoArgs, kCommand},
};

// Registered once the world exists.
const Entry kSecondEntries[] = {
    {"gr_showmissbound", ShowMissBound, UnnamedFlagArg, 1},
};

template <size_t N> void Register(const Entry (&entries)[N])
{
    Console* console = Root::GetConsole();
    if (!console)
        return;
    for (const Entry& entry : entries)
    {
        if (entry.profileFlag == kCommand)
            console->RegisterCommand(entry.name, entry.callback, entry.args());
        else
            console->RegisterVariable(entry.name, entry.callback, entry.args(), entry.profileFlag);
    }
}
} // namespace

void Game::RegisterFirstConsoleEntries()
{
    Register(kFirstEntries);
}

void Game::RegisterSecondConsoleEntries()
{
    Register(kSecondEntries);
}
