#pragma once
// The dispatcher's service part for loose modules and the hold of the player's
// mothership: "CreateModule" makes a module by name, "GetInventory" hands out the
// one handle of the hold, whose methods add modules, rocket loads and ships by
// name, remove a module and ask for an item. Every method works on the hold of
// the player's mothership whatever the handle's id, and does nothing without one.

#include "script/ScriptBase.h"

class ScriptServiceModule : public virtual ScriptBase
{
public:
    // The script classes: a module made by name (no methods) and the player's hold.
    static constexpr int kClassModule = 33;
    static constexpr int kClassInventory = 34;

    ScriptServiceModule() = default;
    ~ScriptServiceModule() override = default;

protected:
    // Registers "CreateModule", the class Module, "GetInventory" and the class Inventory, in
    // that order.
    static void RegisterModuleFunctions(lua_State* L);
};
