// The game's console commands and variables.
#include "core/Console.h"
#include "core/HashStringCache.h"
#include "engine/Engine3D.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderKernel.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "game/UserProfileManager.h"
#include "game/states/GameState.h"
#include "script/ScriptBase.h"

namespace
{
// A function and not a shared list, because the tables store a pointer to a list builder that
// Register calls for each row.
ConsoleArgList NoArgs()
{
    return ConsoleArgList();
}

// The last value passed to Add marks the argument as required.
ConsoleArgList OneArg(int32_t kind, const char* name)
{
    ConsoleArgList args;
    args.Add(kind, name, 1);
    return args;
}

// The order matters: InitResolution reads width, height and depth by position as items 0, 1 and 2.
// FullScreen comes fourth and is not examined there.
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

int ClearScreenLog(Console&, IndexedList<ConsoleArg>&)
{
    if (ScreenLog* screenLog = Root::GetScreenLog())
        screenLog->Clear();
    return 1;
}

// Requests the quit state from the state manager, so the game ends by way of its states and not
// inside the console callback.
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
    // With no value FirstFlag would answer false and switch the cheats off, so a call without
    // exactly one argument is refused before it changes anything.
    if (args.GetCount() != 1)
        return 0;
    if (Game* game = Root::GetGame())
        game->m_cheats = FirstFlag(args) ? 1 : 0;
    return 1;
}

// Sizes that are not positive (0, of no kind, or negative, which no device takes) become the
// device's size, or 800 x 600 before there is a device; a depth other than 16 or 32 becomes the
// device's depth, or 16. The values are used at the next start.
int InitResolution(Console&, IndexedList<ConsoleArg>& args)
{
    if (args.GetCount() < 3)
        return 1;
    // These are references into the argument list: corrections are written back there, which is
    // how the caller receives them.
    ConsoleArg& width = *args.GetItem(0);
    ConsoleArg& height = *args.GetItem(1);
    ConsoleArg& depth = *args.GetItem(2);
    const Engine3D* engine = Root::Find<Engine3D>();
    const RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
    // One bad side replaces both, so width and height stay a matching pair. Without a device, 1024
    // x 0 becomes 800 x 600 and not 1024 x 600.
    if (width.GetInt() <= 0 || height.GetInt() <= 0)
    {
        width.SetInt(kernel ? kernel->GetWidth() : 800);
        height.SetInt(kernel ? kernel->GetHeight() : 600);
    }
    const int32_t bits = depth.GetInt();
    if (bits != 16 && bits != 32)
    {
        // A negative format means there is no device format to look up, so the description is not
        // asked for. A typed depth of 24 becomes 32 on a 32-bit back buffer, and 16 without a
        // device.
        const int32_t format = kernel ? kernel->GetBackBufferFormat() : -1;
        depth.SetInt(format >= 0 ? GetPixelFormatDesc(format).bitsPerPixel : 16);
    }
    return 1;
}

// Hands the level to the texture manager and to the settings independently. When the texture
// manager does not exist yet, the settings alone take the value. The number is passed on as typed,
// with no range check here.
int TextureDetail(Console&, IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* value = args.GetItem(0);
    if (!value)
        return 1;
    if (TextureManager* textures = Root::GetTextureManager())
        textures->SetDetailLevel(value->GetInt());
    if (MainINI* ini = Root::Find<MainINI>())
        ini->m_textureDetail = value->GetInt();
    return 1;
}

// Changes only the settings and calls nothing on the texture manager. On is stored as -1 and off
// as 1, so code that reads the level count must expect a negative value.
int MipMapping(Console&, IndexedList<ConsoleArg>& args)
{
    if (MainINI* ini = Root::Find<MainINI>())
        ini->m_textureMipLevels = FirstFlag(args) ? -1 : 1;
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

// Flips the global directly, without going through ai_showpointers; any nonzero value becomes 0.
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

int ShowFps(Console&, IndexedList<ConsoleArg>& args)
{
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->SetShowFrameRate(FirstFlag(args));
    return 1;
}

// Sends the opposite value through gr_showfps instead of setting the engine, so the console
// variable and the engine get the same value. With the rate shown it runs "gr_showfps 0". Both
// names are in the same table, so they are registered together.
int ToggleFps(Console& console, IndexedList<ConsoleArg>&)
{
    if (const Engine3D* engine = Root::Find<Engine3D>())
        console.ExecuteF("gr_showfps %d", engine->GetShowFrameRate() ? 0 : 1);
    return 1;
}

int ShowFpsCounter(Console& console, IndexedList<ConsoleArg>&)
{
    if (const Engine3D* engine = Root::Find<Engine3D>())
        console.Print("@tab@</color:1 1 .1/>current FPS value is: %.2f",
                      static_cast<double>(engine->GetFramesPerSecond()));
    return 1;
}

// Runs the typed text as a script chunk; its truth is the command's result.
int RunScript(Console& console, IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* text = args.GetItem(0);
    // A missing argument counts as false and runs no script.
    const bool result = text && ScriptBase::ExecuteChunk(text->ToString().c_str());
    if (result)
        console.Print("@tab@</color:0 1 0/>Script result = true");
    else
        console.Print("@tab@</color:1 0 0/>Script result = false");
    return result ? 1 : 0;
}

// Null while there is no game or its profiles are not created, so callers must test the result.
UserProfileManager* Profiles()
{
    const Game* game = Root::GetGame();
    return game ? game->GetUserProfileManager() : nullptr;
}

int CurrentProfile(Console&, IndexedList<ConsoleArg>& args)
{
    // Exactly one argument is demanded, which is why item 0 is used below without a null test.
    if (args.GetCount() != 1)
        return 0;
    if (UserProfileManager* profiles = Profiles())
        profiles->SelectCurrent(args.GetItem(0)->ToString());
    return 1;
}

ConsoleArgList NameArg()
{
    return OneArg(kConsoleString, "name");
}

// One row of the tables below. It holds a function for the arguments instead of a finished list,
// so the list is built only when the row is registered.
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

ConsoleArgList StringArg()
{
    return OneArg(kConsoleString, "string");
}

ConsoleArgList UnnamedFlagArg()
{
    return OneArg(kConsoleBool, "");
}

// The variables in the tables use the flags 0 and 1, so -1 cannot be mistaken for one of them.
constexpr int32_t kCommand = -1;

// Registered before "default.cfg" runs, so that its values reach these at once.
const Entry kFirstEntries[] = {
    {"__pstr_dump", PstrDump, NoArgs, kCommand},
    {"__clear_slog", ClearScreenLog, NoArgs, kCommand},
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
    {"gr_showfps", ShowFps, FlagArg, 1},
    {"gr_togglefps", ToggleFps, NoArgs, kCommand},
    {"gr_showfpscounter", ShowFpsCounter, NoArgs, kCommand},
    {"runscript", RunScript, StringArg, kCommand},
};

// Registered once the profiles are loaded; a stored value selects its profile at once.
const Entry kProfileEntries[] = {
    {"g_current_profile", CurrentProfile, NameArg, 0},
};

// Takes the table by reference so that its size is deduced and a new row needs no count. Without a
// console nothing is registered and no error is reported.
template <size_t N> void Register(const Entry (&entries)[N])
{
    Console* console = Root::GetConsole();
    if (!console)
        return;
    for (const Entry& entry : entries)
    {
        // Registering a variable can pass it a stored value at once, so a table may be registered
        // only when what its callbacks need exists. Commands wait until they are typed or
        // executed.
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

// Creates and loads the profiles before anything can ask for them. On failure it returns before
// the console variable and the configuration source are set up, though m_profiles keeps the
// manager.
bool Game::InitProfiles()
{
    m_profiles = std::make_unique<UserProfileManager>();
    if (!m_profiles->Init())
        return false;
    // Must follow the loading: a stored g_current_profile runs CurrentProfile immediately, and
    // that finds the profiles through the game Root returns.
    Register(kProfileEntries);
    if (Console* console = Root::GetConsole())
    {
        // Asks this game, not the root, so the settings still reach the profile while the game
        // is deleted; the game takes the source away before its profiles go.
        console->SetProfileConfigSource(
            [this]
            {
                // Looked up on each call, so a change of profile is followed without setting the
                // source again. With no current profile the file name is empty.
                const UserProfile* current = m_profiles ? m_profiles->GetCurrent() : nullptr;
                return current ? current->GetConfigFile() : String();
            });
    }
    return true;
}
