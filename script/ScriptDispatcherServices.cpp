// The general and game-flow functions. Each reads its arguments by position,
// logs or ignores what it cannot use and never raises a Lua error. The
// functions whose subsystems come later (dialogs, the battle screen, the
// mission exit, portal glows, dust clouds) keep their argument checks and
// change nothing until those exist.

#include "script/ScriptDispatcherServices.h"

#include "audio/SoundManager.h"
#include "audio/SoundStream.h"
#include "core/Color.h"
#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/VFS.h"
#include "effects/DustFX.h"
#include "effects/EffectCreation.h"
#include "effects/FlashFX.h"
#include "effects/SkyBox.h"
#include "engine/LayerManager.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/World.h"
#include "game/video/VideoTitles.h"
#include "interface/GameInterface.h"
#include "interface/battle/GameWindow2.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptClassCarcass.h"
#include "script/ScriptClassForces.h"
#include "script/ScriptClassPilot.h"
#include "script/ScriptServicesCreation.h"
#include "script/ScriptVectors.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <cstring>

namespace
{
// The fade screen's colour: a dark grey, clear at the ends and opaque in the middle.
constexpr float kFadeGrey = 5.0f / 255.0f;

int LOG(lua_State* L)
{
    if (lua_isstring(L, 1))
        Log("[ScriptSystem] %s\n", ScriptArgs::Text(L, 1).c_str());
    return Lua4::ReturnNone(L);
}

// Every non-empty line of the text, cut at "\n" and "\r\n", as a console line.
int SLOG(lua_State* L)
{
    Console* console = lua_isstring(L, 1) ? Root::GetConsole() : nullptr;
    if (!console)
        return Lua4::ReturnNone(L);
    const String text = ScriptArgs::Text(L, 1);
    const char* line = text.c_str();
    while (*line)
    {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        const size_t next = length + (end ? 1 : 0);
        if (end && length > 0 && line[length - 1] == '\r')
            --length;
        if (length > 0)
            console->Print("@tab@</color:.5 .5 1/>[ScriptSystem] %.*s", static_cast<int>(length), line);
        line += next;
    }
    return Lua4::ReturnNone(L);
}

// FocusOn(objects [, direction [, distance]]): the objects must be ship or portal handles; the
// hulls found among them become the battle camera's targets, and a following camera then takes
// the direction's angles and the distance.
int FocusOn(lua_State* L)
{
    if (!lua_istable(L, 1))
        return Lua4::ReturnNone(L);
    const auto isShip = [L](int index)
    {
        return ScriptArgs::HasClassTag(L, index, kScriptClassCarcass) ||
               ScriptArgs::HasClassTag(L, index, kScriptClassPortal);
    };
    const auto take = [L](int index, IndexedList<GameObject>& focus)
    {
        GameObject* object = ScriptArgs::FindObject(ScriptArgs::HandleID(L, index));
        if (dynamic_cast<BaseCarcass*>(object) != nullptr)
            focus.Append(object);
    };
    IndexedList<GameObject> focus;
    const int count = Lua4::GetN(L, 1);
    if (count == 0)
    {
        if (!isShip(1))
        {
            Log("[ScriptSystem] Error : FocusOn() param isn't 'ship' classname\n");
            return Lua4::ReturnNone(L);
        }
        take(1, focus);
    }
    const int top = lua_gettop(L);
    for (int i = 1; i <= count && Lua4::CheckStack(L, 1); ++i)
    {
        lua_rawgeti(L, 1, i);
        const bool ship = isShip(-1);
        if (ship)
            take(lua_gettop(L), focus);
        lua_settop(L, top);
        if (!ship)
        {
            Log("[ScriptSystem] Error : FocusOn() param isn't 'carcass' classname\n");
            return Lua4::ReturnNone(L);
        }
    }
    if (Root::GetGameInterface() == nullptr)
        return Lua4::ReturnNone(L);
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float distance = 10.0f;
    if (const Vector3 direction = top >= 2 ? ScriptArgs::Vector(L, 2) : Vector3::kZero;
        direction.LengthSq() > 0.0f)
        Vector3::ToAzimuthElevation(direction.GetNormalized(), azimuth, elevation);
    if (top == 3)
        distance = ScriptArgs::Float(L, 3);
    ScriptDispatcherServices::FocusCamera(focus, azimuth, elevation, distance);
    return Lua4::ReturnNone(L);
}

int Message(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count != 1 && count != 2)
        return Lua4::ReturnNone(L);
    const String text(ScriptArgs::Text(L, 1));
    const float time = count == 2 ? ScriptArgs::Float(L, 2) : -1.0f;
    if (GameInterface* face = Root::GetGameInterface())
        face->ShowMessage(text, time);
    return Lua4::ReturnNone(L);
}

int Pause(lua_State* L)
{
    const int flag = ScriptArgs::Int(L, 1);
    if (Game* game = Root::GetGame())
        game->SetTimeSpeed(flag != 0 ? 0 : 1);
    return Lua4::ReturnNone(L);
}

int Terminate(lua_State* L)
{
    if (Console* console = Root::GetConsole())
        console->Execute("exit_to_menu", 0, 1);
    return Lua4::ReturnNone(L);
}

// The radio message on the battle screen, when that is the top window, ends without its function.
int ClearFuncMessage(lua_State* L)
{
    GameInterface* face = Root::Find<GameInterface>();
    if (auto* top = dynamic_cast<GameWindow2*>(face != nullptr ? face->GetWindows().GetTop() : nullptr))
        top->ClearFuncMessage();
    return Lua4::ReturnNone(L);
}

// The dialogs and the mission exit: their subsystems are not built, so they do nothing yet.
int NothingYet(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

// The player's team, which every loaded level has; null outside a level.
GamePlayer* PlayerTeam()
{
    TeamManager* teams = Root::Find<TeamManager>();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// The player's credits changed by the truncated amount: kept within the int range.
int ChangePlayerCredits(lua_State* L, int sign)
{
    if (GamePlayer* player = PlayerTeam())
    {
        const int64_t credits =
            static_cast<int64_t>(player->GetCredits()) + sign * int64_t{ScriptArgs::Int(L, 1)};
        player->SetCredits(ScriptArgs::ClampToInt(static_cast<double>(credits)));
    }
    return Lua4::ReturnNone(L);
}

int SetPlayerCredits(lua_State* L)
{
    if (GamePlayer* player = PlayerTeam())
        player->SetCredits(ScriptArgs::Int(L, 1));
    return Lua4::ReturnNone(L);
}

int AddPlayerCredits(lua_State* L)
{
    return ChangePlayerCredits(L, 1);
}

int SubPlayerCredits(lua_State* L)
{
    return ChangePlayerCredits(L, -1);
}

int GetPlayerCredits(lua_State* L)
{
    const GamePlayer* player = PlayerTeam();
    if (player == nullptr)
        return Lua4::ReturnNone(L);
    lua_pushnumber(L, player->GetCredits());
    return 1;
}

// Every pilot of the player's group outside the mothership's flight gains the amount, and the
// battle screen's log says so.
int AddPlayerExperience(lua_State* L)
{
    GamePlayer* player = PlayerTeam();
    if (player == nullptr)
        return Lua4::ReturnNone(L);
    player->GiveExperienceToAll(ScriptArgs::Float(L, 1));
    const LocalizationManager* loc = Root::GetLocalizationManager();
    GameInterface* face = Root::GetGameInterface();
    if (loc != nullptr && face != nullptr)
        face->AddScreenLogLine(loc->GetString("#UI_ExperienceRecieved"), -1.0f);
    return Lua4::ReturnNone(L);
}

// The difficulty the player's team keeps; -1 without a player team.
int GetLevelDifficult(lua_State* L)
{
    const GamePlayer* player = PlayerTeam();
    lua_pushnumber(L, player != nullptr ? player->GetDifficulty() : GamePlayer::kNoDifficulty);
    return 1;
}

int CreatePortalGlow(lua_State* L)
{
    // The portal glow effect joins with the portal effects; the count is checked as it will be.
    if (lua_gettop(L) <= 2)
        Log("CreatePortalGlow(): invalid number of arguments!\n");
    return Lua4::ReturnNone(L);
}

// A fade to the dark grey and back: rise, fall and hold times in argument order.
int CreateFadeScreen(lua_State* L)
{
    if (lua_gettop(L) <= 2)
    {
        Log("CreateFadeScreen(): invalid number of arguments!\n");
        return Lua4::ReturnNone(L);
    }
    // The flash's layer owns it and deletes it when it is done.
    if (Root::GetLayerManager())
    {
        const Color clear(kFadeGrey, kFadeGrey, kFadeGrey, 0.0f);
        const Color opaque(kFadeGrey, kFadeGrey, kFadeGrey, 1.0f);
        auto* flash = new FlashFX(1);
        flash->Setup(clear, opaque, clear, ScriptArgs::Float(L, 1), ScriptArgs::Float(L, 2),
                     ScriptArgs::Float(L, 3), true);
        flash->Start(0.0f);
    }
    return Lua4::ReturnNone(L);
}

// GetCarcassCountInSphere(centre, radius): the live, active hulls whose bounding spheres meet it.
int GetCarcassCountInSphere(lua_State* L)
{
    if (lua_gettop(L) < 2)
        return Lua4::ReturnNone(L);
    const Vector3 centre = ScriptArgs::Vector(L, 1);
    const float radius = ScriptArgs::Float(L, 2);
    int count = 0;
    if (CollisionManager* collisions = Root::GetCollisionManager())
    {
        IndexedList<BaseCarcass> found;
        collisions->GetCarcassesInSphere(found, radius, centre);
        for (int32_t i = 0; i < found.GetCount(); ++i)
            if (const BaseCarcass* carcass = found.GetItem(i);
                carcass && !carcass->IsDead() && carcass->IsActive())
                ++count;
    }
    lua_pushnumber(L, count);
    return 1;
}

// OutputToScreenLog(text, value): a line of the battle screen's log, the value its display time.
int OutputToScreenLog(lua_State* L)
{
    if (lua_gettop(L) != 2)
    {
        Log("OutputToScreenLog: invalid number of arguments!\n");
        return Lua4::ReturnNone(L);
    }
    if (GameInterface* face = Root::GetGameInterface())
        face->AddScreenLogLine(ScriptArgs::Text(L, 1), ScriptArgs::Float(L, 2));
    return Lua4::ReturnNone(L);
}

// LoadCloud(name [, position [, direction]]): a dust cloud of that file, facing the direction.
int LoadCloud(lua_State* L)
{
    const int count = lua_gettop(L);
    DustFX* cloud = count >= 1 ? LoadDustFX(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (cloud == nullptr)
    {
        LogError("ScriptServiceDispatcher:LoadDust: Cloud not created!\n");
        return Lua4::ReturnNone(L);
    }
    cloud->SetRotation(count >= 3 ? QuaternionFromDirection(ScriptArgs::Vector(L, 3)) : Quaternion::kIdentity);
    cloud->SetPosition(count >= 2 ? ScriptArgs::Vector(L, 2) : Vector3());
    return Lua4::ReturnNone(L);
}

int PlayVideo(lua_State* L)
{
    if (lua_gettop(L) < 1)
        return Lua4::ReturnNone(L);
    const String name(ScriptArgs::Text(L, 1));
    if (Game* game = Root::GetGame())
        game->GetVideoTitles().PlayDescription(name.c_str());
    return Lua4::ReturnNone(L);
}

// The previous mission's exit code: the game keeps no finished mission yet, so it is the 0 its
// mission results start with.
int GetPrevMissionExitCode(lua_State* L)
{
    lua_pushnumber(L, 0);
    return 1;
}

// RotateSkyBox(degrees): the sky box turns by these speeds; the zero vector stops it.
int RotateSkyBox(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return Lua4::ReturnNone(L);
    const Game* game = Root::GetGame();
    const World* world = game ? game->GetWorld() : nullptr;
    SkyBox* sky = world ? world->GetSkyBox() : nullptr;
    if (!sky)
        return Lua4::ReturnNone(L);
    const Vector3 speed = ScriptArgs::Vector(L, 1) * kDegreesToRadians;
    if (speed.x == 0.0f && speed.y == 0.0f && speed.z == 0.0f)
        sky->StopRotation();
    else
        sky->SetRotation(speed.x, speed.y, speed.z);
    return Lua4::ReturnNone(L);
}

int GetUserFolder(lua_State* L)
{
    const VFS* vfs = Root::GetVFS();
    const char* folder = vfs ? vfs->GetWriteDir() : nullptr;
    lua_pushstring(L, folder ? folder : "");
    return 1;
}

// SoundLength(name): the seconds of the level sound, -1 when it cannot be opened.
int SoundLength(lua_State* L)
{
    if (lua_gettop(L) < 1)
        return Lua4::ReturnNone(L);
    SoundManager* sound = Root::GetSoundManager();
    SoundStream* stream =
        sound ? sound->OpenMusicStream(GetLevelSoundPath(ScriptArgs::Text(L, 1).c_str()).c_str()) : nullptr;
    if (!stream)
    {
        lua_pushnumber(L, -1);
        return 1;
    }
    lua_pushnumber(L, stream->GetLength());
    sound->CloseMusicStream(stream);
    return 1;
}

// In the API's order.
constexpr ScriptFunction kFunctions[] = {
    {"LOG", LOG},
    {"SLOG", SLOG},
    {"FocusOn", FocusOn},
    {"Message", Message},
    {"StartDialog", NothingYet},
    {"Pause", Pause},
    {"SetPlayerCredits", SetPlayerCredits},
    {"AddPlayerCredits", AddPlayerCredits},
    {"SubPlayerCredits", SubPlayerCredits},
    {"GetPlayerCredits", GetPlayerCredits},
    {"Exit", NothingYet},
    {"Terminate", Terminate},
    {"CreatePilot", ScriptServicesCreation::CreatePilot},
    {"AssignPilotToShip", ScriptServicesCreation::AssignPilotToShip},
    {"CreateTeam", ScriptServicesCreation::CreateTeam},
    {"CreateCarcass", ScriptServicesCreation::CreateCarcass},
    {"Vector3", ScriptVectors::NewVector3},
    {"Quaternion", ScriptVectors::NewQuaternion},
    {"SetPlayerMotherShip", ScriptServicesCreation::SetPlayerMotherShip},
    {"AddPilotToPlayer", ScriptServicesCreation::AddPilotToPlayer},
    {"PlaceModule", ScriptServicesCreation::PlaceModule},
    {"GetPlayerMotherShip", ScriptServicesCreation::GetPlayerMotherShip},
    {"PlacePlayerShipsToHangar", ScriptServicesCreation::PlacePlayerShipsToHangar},
    {"CreatePortalGlow", CreatePortalGlow},
    {"CreateFadeScreen", CreateFadeScreen},
    {"AddPlayerExperience", AddPlayerExperience},
    {"SetInitTeamRelation", ScriptServicesCreation::SetInitTeamRelation},
    {"SetGroupRelation", ScriptServicesCreation::SetGroupRelation},
    {"GetGroupRelation", ScriptServicesCreation::GetGroupRelation},
    {"GetLevelDifficult", GetLevelDifficult},
    {"CreatePlayerTeam", ScriptServicesCreation::CreatePlayerTeam},
    {"GetCarcassCountInSphere", GetCarcassCountInSphere},
    {"OutputToScreenLog", OutputToScreenLog},
    {"LoadCloud", LoadCloud},
    {"PlayVideo", PlayVideo},
    {"GetPrevMissionExitCode", GetPrevMissionExitCode},
    {"RotateSkyBox", RotateSkyBox},
    {"GetUserFolder", GetUserFolder},
    {"SoundLength", SoundLength},
    {"ClearFuncMessage", ClearFuncMessage},
};

struct Difficulty
{
    const char* name;
    int32_t value;
};
constexpr Difficulty kDifficulties[] = {{"NOINIT", -1}, {"EASY", 0}, {"NORMAL", 1}, {"HARD", 2}};
} // namespace

void ScriptDispatcherServices::FocusCamera(const IndexedList<GameObject>& objects, float azimuth, float elevation,
                                           float distance)
{
    GameInterface* face = Root::GetGameInterface();
    if (face == nullptr)
        return;
    face->FocusCameraOnList(objects, true);
    face->GetCameraModes().SetFollowAngles(azimuth, elevation, distance);
}

void ScriptDispatcherServices::RegisterGeneralFunctions(lua_State* L)
{
    RegisterScriptFunctions(kFunctions);
    ScriptClassForces::RegisterTeamClass(L);
    ScriptClassForces::RegisterGroupClass(L);
    ScriptClassForces::RegisterFlightClass(L);
    ScriptCarcass::RegisterCarcassClass(L);
    ScriptVectors::RegisterVector3Class(L);
    ScriptVectors::RegisterQuaternionClass(L);
    ScriptClassPilot::RegisterPilotClass(L);
    ScriptClassForces::RegisterRadarClass(L);
    for (const Difficulty& difficulty : kDifficulties)
        RegisterScriptConstant(L, difficulty.name, difficulty.value);
}
