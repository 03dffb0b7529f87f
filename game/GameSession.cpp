/*
 * Runs a level's upkeep and its removal: loaded references are bound on each update, console
 * commands inspect, kill and store objects, and a clear empties the level. The constructor hooks
 * the session into the save manager and the console, and the destructor unhooks both before it
 * kills any object. The console callbacks are plain functions, so they look up the game, session
 * or interface through Root when they run. Objects go in two stages: Kill is called on them first,
 * then sweeps of the trash layer delete the dead ones whose reference count is zero. The searches
 * and the object commands share one walker over the search layer.
 */
#include "game/GameSession.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/ClassID.h"
#include "core/ClassRegistry.h"
#include "core/Console.h"
#include "core/ConsoleArgList.h"
#include "core/ConsoleVariable.h"
#include "core/FileStream.h"
#include "core/GameObject.h"
#include "effects/FlareLayer.h"
#include "engine/Input.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/QuestList.h"
#include "forces/TeamManager.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/ObjectLinkResolver.h"
#include "game/Root.h"
#include "game/SaveManager.h"
#include "game/World.h"
#include "game/states/GameState.h"
#include "interface/GameInterface.h"
#include "platform/dinput/DirectInputKeys.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"

#include <cstdio>
#include <cstring>

namespace
{
// Gives null when there is no layer manager, so callers test only the layer: a walk then visits
// nothing and a sweep deletes nothing.
Layer* FindLayer(int32_t id)
{
    const LayerManager* layers = Root::GetLayerManager();
    return layers != nullptr ? layers->GetLayer(id) : nullptr;
}

// Calls the visitor with every game object of a layer, in layer order, until it answers false.
// The next link is taken before the call, so the visitor may move the object to another layer.
template <class Visitor> void ForEachGameObject(int32_t layerId, Visitor visit)
{
    const Layer* layer = FindLayer(layerId);
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;)
    {
        // Only the visited object may leave the layer during the call. A visitor that moved the
        // following one would leave the walk on a link that no longer belongs here.
        const LayerLink* next = link->next;
        // An item that yields no game object is stepped over; only a visitor's false ends the
        // walk.
        if (GameObject* object = GameObject::FromLayerItem(link->item); object != nullptr && !visit(*object))
            return;
        link = next;
    }
}

// The first game object of the search layer that passes the test; null when it is dead.
template <class Test> GameObject* FindFirstGameObject(Test test)
{
    GameObject* found = nullptr;
    ForEachGameObject(LAYER_GAMEOBJECT_SEARCH,
                      [&](GameObject& object)
                      {
                          if (!test(object))
                              return true;
                          // The first match ends the search even when it is dead. If a dead "gate"
                          // comes before a live "gate" in the layer, the result is null and the
                          // live one is not looked for.
                          found = object.IsDead() ? nullptr : &object;
                          return false;
                      });
    return found;
}

// The store commands use this only to learn whether a level is set up; the storage functions they
// then call are static and need no session.
GameSession* CurrentSession()
{
    const Game* game = Root::GetGame();
    return game != nullptr ? game->GetSession() : nullptr;
}

// Returns a pointer and not a copy, so use it at once, as the Print calls do, and do not keep it.
const char* ClassNameOf(const GameObject& object)
{
    return object.GetClassID().GetName().c_str();
}

// Lists the objects of the named class and of classes derived from it, taking GameObject when no
// name is typed. Dead objects that are still in the search layer are listed and counted too,
// marked "deleted".
int Dump(Console& console, IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* argument = args.GetItem(0);
    const String name = argument != nullptr ? argument->ToString() : String("GameObject");
    const int32_t classId = ClassRegistry::Instance().FindIDByName(name);
    if (classId < 0)
    {
        console.Print(" Error: wrong class name '%s'", name.c_str());
        return 0;
    }
    console.Print(" DUMP objects derived from %s:", name.c_str());
    int32_t count = 0;
    ForEachGameObject(LAYER_GAMEOBJECT_SEARCH,
                      [&](GameObject& object)
                      {
                          // The wanted base class goes first and the object's own class second;
                          // exchanged, the test would ask for ancestors instead of descendants.
                          if (ClassRegistry::Instance().Is_A(classId, object.GetClassID().GetID()))
                          {
                              console.Print("  Object:UID(%04u), %20s (State: %s, RefCount: %i).",
                                            object.GetUniqID().Get(), ClassNameOf(object),
                                            object.IsDead() ? "deleted" : "alive", object.GetRefCount());
                              ++count;
                          }
                          return true;
                      });
    console.Print(" %i objects dumped.", count);
    return 1;
}

// Calls Kill on one object or on all of the search layer. No trash sweep runs here, so freeing the
// objects is left to a later one.
int Delete(Console& console, IndexedList<ConsoleArg>& args)
{
    const String text = args.GetItem(0) != nullptr ? args.GetItem(0)->ToString() : String();
    const bool all = text == "all";
    // "%i" reads decimal, and hexadecimal after 0x (octal after a leading 0).
    int number = 0;
    // The text "all" skips the number test. Otherwise 0x1F reads as 31 and 12abc as 12, because
    // the scan stops at the first character that does not fit; 0 is refused like text without a
    // number.
    if (all)
        console.Print("  Deleting ALL objects!");
    else if (std::sscanf(text.c_str(), "%i", &number) != 1 || number == 0)
    {
        console.Print(" Error: wrong UID(%s).", text.c_str());
        return 0;
    }
    bool found = false;
    ForEachGameObject(LAYER_GAMEOBJECT_SEARCH,
                      [&](GameObject& object)
                      {
                          if (!all && object.GetUniqID().Get() != static_cast<uint32_t>(number))
                              return true;
                          // Printed before the kill, so the line shows the state and reference
                          // count the object had until now.
                          console.Print("  Delete object:UID(%04u), %20s (State: %s, RefCount: %i).",
                                        object.GetUniqID().Get(), ClassNameOf(object),
                                        object.IsDead() ? "DELETED" : "Alive", object.GetRefCount());
                          object.Kill();
                          found = true;
                          // A single id stops the walk at its match, while "all" carries it on to
                          // the end of the layer.
                          return all;
                      });
    // An id that matches nothing prints an error but still returns 1; 0 is returned only for text
    // that gives no usable id.
    if (!all && !found)
        console.Print(" Error: object with UID(%04u) not found.", static_cast<unsigned>(number));
    return 1;
}

// The store's file: the typed name, with ".fst" when it has no dot.
String StoreFileName(IndexedList<ConsoleArg>& args)
{
    String name = args.GetItem(0) != nullptr ? args.GetItem(0)->ToString() : String();
    // For example, "level1" becomes "level1.fst", while "level1.sav" is kept as typed.
    if (std::strchr(name.c_str(), '.') == nullptr)
        name += ".fst";
    return name;
}

int StoreWorld(Console& console, IndexedList<ConsoleArg>& args)
{
    const String name = StoreFileName(args);
    // Tested before the stream is opened, so that without a level no file is created or
    // overwritten.
    if (CurrentSession() == nullptr)
    {
        console.Print(" Error: GameManager not exist.");
        return 0;
    }
    FileStreamOut out(name.c_str());
    if (!out.IsOpen())
    {
        console.Print(" Error creating file(%s).", name.c_str());
        return 0;
    }
    // An incomplete write is reported in the text only. The command returns 0 just when there is
    // no session or the file cannot be opened.
    if (GameSession::WriteFullStorage(out))
        console.Print("  Full Store to file %s ok.", name.c_str());
    else
        console.Print("  Full Store to file %s not complete.", name.c_str());
    return 1;
}

// Mirrors StoreWorld with the same file naming and return values. Reading only compares the tag,
// so no object of the running level is changed.
int RestoreWorld(Console& console, IndexedList<ConsoleArg>& args)
{
    const String name = StoreFileName(args);
    if (CurrentSession() == nullptr)
    {
        console.Print(" Error: GameManager not exist.");
        return 0;
    }
    FileStreamIn in(name.c_str());
    if (!in.IsOpen())
    {
        console.Print(" Error opening file(%s).", name.c_str());
        return 0;
    }
    if (GameSession::ReadFullStorage(in))
        console.Print("  Full Restore from file %s ok.", name.c_str());
    else
        console.Print("  Full Restore from file %s not complete.", name.c_str());
    return 1;
}

// Acts only while battle or camera rotation is the top mode; under another mode it changes nothing
// and still returns 1.
int TogglePause(Console&, IndexedList<ConsoleArg>& args)
{
    GameInterface* face = Root::GetGameInterface();
    Game* game = Root::GetGame();
    if (face == nullptr || game == nullptr)
        return 1;
    const int32_t top = face->GetModes().GetTopKind();
    if (top != kModeBattle && top != kModeCameraRotate)
        return 1;
    // Resuming always returns to normal speed, whatever ran before the pause.
    const ConsoleArg* flag = args.GetItem(0);
    // A typed value sets the pause outright, and without one the present state is flipped: a
    // running game gets speed 0, a paused one speed 1.
    const bool pause = flag != nullptr ? flag->GetBool() : !game->IsPaused();
    game->SetTimeSpeed(pause ? 0 : 1);
    return 1;
}

int ClearLevel(Console& console, IndexedList<ConsoleArg>&)
{
    console.Print("@tab@<color:1 1 1>g_clear_level <color:1 1 .1>executed");
    return 1;
}

// Only sets flags on the game. The session's destructor unregisters this very command, so the
// level must not be torn down inside the callback.
int ExitToMenu(Console&, IndexedList<ConsoleArg>&)
{
    if (Game* game = Root::GetGame())
    {
        game->m_backToBase = 0;
        game->m_leaveLevelRequested = 1;
    }
    return 1;
}

// The missions belong to the player's team, which the forces keep; until they exist no team
// has a mission tree.
int WinMission(Console& console, IndexedList<ConsoleArg>&)
{
    console.Print("@tab@Error: mission tree is NULL!");
    return 0;
}

int FailMission(Console& console, IndexedList<ConsoleArg>&)
{
    console.Print("@tab@Error: mission tree is NULL or current mission is not set!");
    return 0;
}

// One row of the command table. A null argumentName means the command takes no argument, and then
// argumentKind and required are not read.
struct SessionCommand
{
    const char* name;
    ConsoleCallback callback;
    int32_t argumentKind;
    const char* argumentName;
    int32_t required;
};

// The constructor and the destructor both walk this table, so a new row is registered and
// unregistered without further changes.
constexpr SessionCommand kCommands[] = {
    {"g_dump", Dump, kConsoleString, "classname", 0},
    {"g_delete", Delete, kConsoleString, "objectUID|all", 1},
    {"g_storeworld", StoreWorld, kConsoleString, "filename", 1},
    {"g_restoreworld", RestoreWorld, kConsoleString, "filename", 1},
    {"g_togglepause", TogglePause, kConsoleBool, "IsPaused", 0},
    {"g_clear_level", ClearLevel, kConsoleUnassigned, nullptr, 0},
    {"exit_to_menu", ExitToMenu, kConsoleUnassigned, nullptr, 0},
    {"g_win_mission", WinMission, kConsoleInt, "exit code", 0},
    {"g_fail_mission", FailMission, kConsoleUnassigned, nullptr, 0},
};

// Counts both the moment the key goes down and the time it is held, so a modifier works however
// long ago it was pressed.
bool IsKeyDown(const Input& input, int32_t code)
{
    const int32_t state = input.GetKeyState(code);
    return state == kKeyWentDown || state == kKeyHeld;
}
} // namespace

GameSession::GameSession(Game& owner) : m_owner(owner)
{
    // A save made during the mission holds the world store.
    if (SaveManager* saves = Root::Find<SaveManager>())
        saves->SetBody(kStateMission, {WriteFullStorage, ReadFullStorage});
    Console* console = Root::GetConsole();
    // The save body is already set at this point, so saving works without a console; only the
    // commands are left out.
    if (console == nullptr)
        return;
    for (const SessionCommand& command : kCommands)
    {
        // Built anew for each command, so that one row's argument does not carry over to the next.
        ConsoleArgList args;
        if (command.argumentName != nullptr)
            args.Add(command.argumentKind, command.argumentName, command.required);
        console->RegisterCommand(command.name, command.callback, args);
    }
}

// Takes back the save body and the commands first, so neither can be called while objects go. The
// resolver is deleted after the objects, and the projectile manager, a member, outlives this whole
// body.
GameSession::~GameSession()
{
    if (SaveManager* saves = Root::Find<SaveManager>())
        saves->SetBody(kStateMission, {});
    if (Console* console = Root::Find<Console>())
        for (const SessionCommand& command : kCommands)
            console->UnregisterCommand(command.name);
    ClearGameObjects(3);
    m_resolver.reset();
}

bool GameSession::Init()
{
    // Shots without their atlas or descriptions are logged by the manager; the level goes on.
    m_projectiles.Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx");
    m_resolver = std::make_unique<ObjectLinkResolver>();
    // The resolver searches the same layer as the find functions below, and its answer is the
    // result of Init.
    return m_resolver->SetSearchLayer(LAYER_GAMEOBJECT_SEARCH);
}

void GameSession::Update(float)
{
    // Null until Init has run; an earlier update just skips the binding.
    if (m_resolver)
        m_resolver->ResolveAll();
    // The reload test empties the level, so a player's keystroke must never reach it.
    const MainINI* ini = Root::Find<MainINI>();
    const Input* input = Root::Find<Input>();
    if (ini == nullptr || !ini->m_debugMode || input == nullptr)
        return;
    // Fires when M is released with Left Ctrl down, so one press runs the test once and not on
    // each tick it is held.
    if (IsKeyDown(*input, Platform::DIK_LCONTROL) && input->GetKeyState(Platform::DIK_M) == kKeyWentUp)
        LevelReloadTest();
}

// Static, with no session state, so the save manager and g_storeworld can share it. Whatever it
// writes must match what ReadFullStorage expects.
bool GameSession::WriteFullStorage(StreamOut& out)
{
    // The level itself is read again from its scripts when such a store is loaded.
    return out.WriteString(String(kFullStorageTag));
}

bool GameSession::ReadFullStorage(StreamIn& in)
{
    String tag;
    return in.ReadString(tag) && tag == kFullStorageTag;
}

// Kills the whole object layer, then sweeps the trash several times, because dead objects can hold
// each other. If A refers to B, B's count can reach zero only after A is deleted, so B has to wait
// for a later pass. A longer chain needs more passes.
bool GameSession::ClearGameObjects(int32_t passes)
{
    ForEachGameObject(LAYER_GAMEOBJECT,
                      [](GameObject& object)
                      {
                          object.Kill();
                          return true;
                      });
    Layer* trash = FindLayer(LAYER_GAMETRASH);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        EmptyGameTrash();
        // EmptyGameTrash starts a deletion only when it flagged something itself. This call also
        // takes items flagged earlier, such as the leftovers of a previous clear.
        if (trash != nullptr)
            trash->DeleteFlaggedItems();
    }
    bool cleared = true;
    for (const LayerLink* link = trash != nullptr ? trash->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
    {
        // An item without the flag was still referred to or not dead during the passes. It is
        // flagged now but not deleted in this call, and one such item is enough to make the result
        // false.
        if (link->item->GetDeleteFlag() == 0)
        {
            link->item->SetDeleteFlag(1);
            cleared = false;
        }
    }
    return cleared;
}

// Empties the level in place while the game and this session live on. Systems that are absent are
// skipped one by one, so the test also runs with only part of the game set up.
void GameSession::LevelReloadTest()
{
    // The level's writer and reader write and read nothing, so the file stays empty.
    {
        FileStreamOut out("test_save.stream");
    }
    if (World* world = m_owner.GetWorld())
        world->ClearEnvironment();
    // The teams go with the other game objects below, whatever holds them.
    if (TeamManager* teams = Root::Find<TeamManager>())
        teams->Reset();
    if (World* world = m_owner.GetWorld())
    {
        // The scene must not be reached as the current one while its objects go, so the meshes
        // cannot take their flares away as they go: the flares go first.
        RootScene* current = g_RootScene;
        if (current != nullptr && current->GetFlareLayer() != nullptr)
            current->GetFlareLayer()->RemoveFlaresUnder(world->GetWorld());
        g_RootScene = nullptr;
        world->GetWorld().ReleaseChildren(false);
        // The scene was only hidden, not replaced: the same pointer goes back as soon as the
        // children are released.
        g_RootScene = current;
    }
    const SoundManager* sound = Root::Find<SoundManager>();
    if (MusicManager* music = sound != nullptr ? sound->GetMusicManager() : nullptr)
    {
        music->StopMusic(-1.0f);
        music->StopPlayList(-1.0f);
    }
    if (ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>())
        scripts->Reset();
    if (DiplomacyManager* diplomacy = Root::Find<DiplomacyManager>())
        diplomacy->Clear();
    if (QuestList* quests = m_owner.GetQuestList())
        quests->Clear();
    if (GameInterface* face = Root::Find<GameInterface>())
        face->ClearLevel();
    if (ModuleManager* modules = Root::Find<ModuleManager>())
        modules->ClearFloatingModules();
    // Comes after the other systems have let go. An object one of them still referred to would
    // keep a count above zero and stay in the trash.
    ClearGameObjects(3);
    // Last, because a resource counts as unused only once the objects that used it are gone.
    Game::ReleaseUnusedResources();
    FileStreamIn in("test_save.stream");
}

GameObject* FindGameObjectByUID(UniqID id)
{
    if (!id.IsValid())
        return nullptr;
    // A walk from the front of the layer, so the cost grows with the number of objects; the search
    // by name works the same way.
    return FindFirstGameObject([id](const GameObject& object) { return object.GetUniqID() == id; });
}

GameObject* FindGameObjectByName(const HashString& name)
{
    // Without this test, the first object that has no name would match an empty one.
    if (name.IsEmpty())
        return nullptr;
    return FindFirstGameObject([&name](const GameObject& object) { return object.GetName() == name; });
}

// Flags during the walk and deletes after it, so the loop does not read the next link of an item
// already deleted. Of three dead objects with reference counts 0, 2 and 0, two are flagged and the
// result is 2.
int32_t EmptyGameTrash()
{
    Layer* trash = FindLayer(LAYER_GAMETRASH);
    if (trash == nullptr)
        return 0;
    int32_t flagged = 0;
    for (const LayerLink* link = trash->GetFirstLink(); link != nullptr; link = link->next)
    {
        GameObject* object = GameObject::FromLayerItem(link->item);
        // A dead object that is still referred to must stay, or its holders would be left with a
        // dangling pointer.
        if (object != nullptr && object->IsDead() && object->GetRefCount() == 0)
        {
            object->SetDeleteFlag(1);
            ++flagged;
        }
    }
    if (flagged > 0)
        trash->DeleteFlaggedItems();
    return flagged;
}
