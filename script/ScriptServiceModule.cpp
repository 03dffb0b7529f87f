#include "script/ScriptServiceModule.h"

#include "core/Log.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "ships/BaseModule.h"
#include "ships/Inventory.h"
#include "ships/ModuleManager.h"

// Named apart: the unity build joins this file's unnamed namespace with its neighbours'.
namespace ModuleApi
{
// The hold of the player's mothership; null without a player or a mothership.
Inventory* PlayerHold()
{
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    return player != nullptr ? player->GetInventory() : nullptr;
}

// The name argument at the index; false for a value that is no text.
bool NameArg(lua_State* L, int index, String& name)
{
    if (lua_gettop(L) < index || !lua_isstring(L, index))
        return false;
    name = ScriptArgs::Text(L, index);
    return true;
}

int CreateModule(lua_State* L)
{
    String name;
    if (!NameArg(L, 1, name))
        return Lua4::ReturnNone(L);
    ModuleManager* modules = Root::GetModuleManager();
    BaseModule* module = modules != nullptr ? modules->CreateModule(name.c_str()) : nullptr;
    if (module == nullptr)
    {
        LogError("ScriptServiceModule::CreateModule - error creating module ('%s')\n", name.c_str());
        return Lua4::ReturnNone(L);
    }
    ScriptBase::PushScriptHandle(L, ScriptServiceModule::kClassModule, module->GetUniqID());
    return 1;
}

// The one hold there is, whatever becomes of the mothership: the handle's id is never read.
int GetInventory(lua_State* L)
{
    ScriptBase::PushScriptHandle(L, ScriptServiceModule::kClassInventory, UniqID());
    return 1;
}

// AddModule(name [, count]) and AddRocket(name [, count]): the count is read only with exactly
// three arguments. A count below 1 adds nothing: the hold would keep an entry it never hands out.
int AddNamed(lua_State* L, const char* noParams)
{
    const int count = lua_gettop(L);
    if (count <= 1)
    {
        Log("%s", noParams);
        return Lua4::ReturnNone(L);
    }
    String name;
    const int pieces = count == 3 ? ScriptArgs::Int(L, 3) : 1;
    Inventory* hold = PlayerHold();
    if (NameArg(L, 2, name) && pieces >= 1 && hold != nullptr)
        hold->AddModuleWithName(name.c_str(), pieces);
    return Lua4::ReturnNone(L);
}

int AddModule(lua_State* L)
{
    return AddNamed(L, "Warning! Inventory:AddModule has no params!\n");
}

// A launcher's count is that many full loads of rockets.
int AddRocket(lua_State* L)
{
    return AddNamed(L, "Warning! Inventory:AddRocket has no params!\n");
}

// AddShip(name): the ship of that description stripped into the hold.
int AddShip(lua_State* L)
{
    if (lua_gettop(L) != 2)
    {
        Log("Warning! Inventory:AddShip has no params!\n");
        return Lua4::ReturnNone(L);
    }
    String name;
    Inventory* hold = PlayerHold();
    if (NameArg(L, 2, name) && hold != nullptr)
        hold->AddCarcassWithName(name.c_str());
    return Lua4::ReturnNone(L);
}

// DeleteModule(name): one piece of the module leaves the hold and dies.
int DeleteModule(lua_State* L)
{
    String name;
    Inventory* hold = PlayerHold();
    if (!NameArg(L, 2, name) || hold == nullptr)
        return Lua4::ReturnNone(L);
    if (AbstractModule* module = hold->RemoveModuleWithName(name.c_str(), 1))
        module->Kill();
    return Lua4::ReturnNone(L);
}

// IsExist(name): 1 when an entry holds an object of that name in any letter case, else nil.
int IsExist(lua_State* L)
{
    String name;
    Inventory* hold = PlayerHold();
    if (!NameArg(L, 2, name) || hold == nullptr || hold->FindByName(name.c_str()) < 0)
        return 0;
    lua_pushnumber(L, 1);
    return 1;
}

void FillModule(lua_State*) {}

void FillInventory(lua_State* L)
{
    const ScriptFunction methods[] = {
        {"AddModule", AddModule}, {"DeleteModule", DeleteModule}, {"AddRocket", AddRocket},
        {"AddShip", AddShip},     {"IsExist", IsExist},
    };
    for (const ScriptFunction& method : methods)
        ScriptBase::RegisterScriptMethod(L, method.name, method.function);
}
} // namespace ModuleApi

void ScriptServiceModule::RegisterModuleFunctions(lua_State* L)
{
    RegisterScriptFunction("CreateModule", ModuleApi::CreateModule);
    RegisterScriptClass(L, kClassModule, ModuleApi::FillModule);
    RegisterScriptFunction("GetInventory", ModuleApi::GetInventory);
    RegisterScriptClass(L, kClassInventory, ModuleApi::FillInventory);
}
