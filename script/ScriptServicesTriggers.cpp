#include "script/ScriptServicesTriggers.h"

#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "forces/QuestList.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptConstants.h"
#include "script/ScriptDispatcher.h"

namespace
{
// "ExecuteScriptFile"(path): 1 when the file ran, else nil.
int ExecuteScriptFile(lua_State* L)
{
    const String path(ScriptArgs::Text(L, -1));
    if (lua_gettop(L) > 0)
        lua_pop(L, 1);
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (dispatcher && dispatcher->LoadScriptFile(path.c_str()))
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// "GetTriggerContext"([id]): the script trigger of the event being dispatched, or of the id. No
// script trigger exists until triggers are built, so every ask answers as for a missing context.
int GetTriggerContext(lua_State* L)
{
    LogWarn("[Script System] GetTriggerContext - no valid trigger context!");
    ScriptBase::PushScriptHandle(L, kScriptClassTrigger, UniqID());
    return 1;
}

// "GetTriggerUnit"(): a value while a trigger is dispatched, else nil.
int GetTriggerUnit(lua_State* L)
{
    const ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (dispatcher && dispatcher->GetInTrigger())
        return Lua4::ReturnNone(L);
    return 0;
}

// The level's quests; null outside a level (and in a root without the game).
QuestList* Quests()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetQuestList() : nullptr;
}

// The localised line of the key with the quest's localised title in place of its first "%s";
// the texts come from data files, so they are never used as a format.
String QuestLine(const char* key, const String& title)
{
    const LocalizationManager* loc = Root::GetLocalizationManager();
    if (loc == nullptr)
        return String();
    const String line = loc->GetString(key);
    const String shown = loc->GetString(title);
    const int32_t at = line.Find("%s");
    if (at < 0)
        return line;
    String text = line.Left(at);
    text += shown;
    text += line.c_str() + at + 2;
    return text;
}

// A quest line on the battle screen's log for the log's own time.
void ShowQuestLine(const char* key, const String& title)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->AddScreenLogLine(QuestLine(key, title), -1.0f);
}

// AddQuest(name, title, description, state): the line is shown whether or not the name was free.
int AddQuest(lua_State* L)
{
    if (lua_gettop(L) != 4)
    {
        LogError("[ScriptSystem] AddQuest Error!! wrong number of args!");
        return Lua4::ReturnNone(L);
    }
    QuestList* quests = Quests();
    if (quests == nullptr)
        return Lua4::ReturnNone(L);
    const String title = ScriptArgs::Text(L, 2);
    quests->AddQuest(ScriptArgs::Text(L, 1).c_str(), title.c_str(), ScriptArgs::Text(L, 3).c_str(),
                     ScriptArgs::Int(L, 4));
    ShowQuestLine("#UI_QuestAddedStr", title);
    return Lua4::ReturnNone(L);
}

int RemoveQuest(lua_State* L)
{
    if (lua_gettop(L) != 1)
        LogError("[ScriptSystem] RemoveQuest Error!! wrong number of args!");
    else if (QuestList* quests = Quests())
        quests->RemoveQuest(ScriptArgs::Text(L, 1).c_str());
    return Lua4::ReturnNone(L);
}

// SetQuestState(name, state): done and failed are announced, any other state silently kept.
int SetQuestState(lua_State* L)
{
    if (lua_gettop(L) != 2)
    {
        LogError("[ScriptSystem] AddQuest Error!! wrong number of args!");
        return Lua4::ReturnNone(L);
    }
    const QuestList* quests = Quests();
    Quest* quest = quests != nullptr ? quests->FindQuest(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (quest == nullptr)
        return Lua4::ReturnNone(L);
    quest->state = ScriptArgs::Int(L, 2);
    if (quest->state == Quest::kDone)
        ShowQuestLine("#UI_QuestCompletedStr", quest->title);
    else if (quest->state == Quest::kFailed)
        ShowQuestLine("#UI_QuestFailedStr", quest->title);
    return Lua4::ReturnNone(L);
}

// The exit code goes to the player's mission tree, which comes with the forces.
int SetMissionExitCode(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

} // namespace

int ScriptServicesTriggers::Register()
{
    m_inTrigger = 0;
    lua_State* L = GetState();
    if (!L)
        return 1;
    const ScriptFunction kBeforeConstants[] = {
        {"ExecuteScriptFile", ExecuteScriptFile},
        {"GetTriggerContext", GetTriggerContext},
        {"GetTriggerUnit", GetTriggerUnit},
        {"ShowMsgBox", ShowMsgBox},
    };
    RegisterScriptFunctions(kBeforeConstants);
    RegisterScriptConstants(L);
    const ScriptFunction kAfterConstants[] = {
        {"AddQuest", AddQuest},
        {"RemoveQuest", RemoveQuest},
        {"SetQuestState", SetQuestState},
        {"SetMissionExitCode", SetMissionExitCode},
    };
    RegisterScriptFunctions(kAfterConstants);
    return 1;
}

// "ShowMsgBox"(caption, text [, first function [, second function]]): a box with a button per
// function given; pressing one runs the global that held the function.
int ScriptServicesTriggers::ShowMsgBox(lua_State* L)
{
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (!dispatcher)
        return Lua4::ReturnNone(L);
    ScriptServicesTriggers& self = *dispatcher;
    self.m_secondBoxFunction = String();
    const int count = lua_gettop(L);
    if (count <= 2)
        return Lua4::ReturnNone(L);
    int32_t kind = 0;
    if (count == 3)
    {
        self.m_firstBoxFunction = Lua4::GlobalNameOf(L, 3);
        kind = 1;
    }
    else if (count == 4)
    {
        self.m_secondBoxFunction = Lua4::GlobalNameOf(L, 4);
        self.m_firstBoxFunction = Lua4::GlobalNameOf(L, 3);
        kind = 2;
    }
    const String caption(ScriptArgs::Text(L, 1));
    const String text(ScriptArgs::Text(L, 2));
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->ShowMessageBox(caption.c_str(), text.c_str(), kind, OnMessageBoxResult, nullptr);
    return Lua4::ReturnNone(L);
}

void ScriptServicesTriggers::OnMessageBoxResult(void*, int32_t code)
{
    // The box may outlive a dispatcher of a test; the game's lives longer than every window.
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (!dispatcher)
        return;
    if (code == 1)
        dispatcher->ExecuteScriptFunction(dispatcher->m_firstBoxFunction.c_str());
    else if (code == 2)
        dispatcher->ExecuteScriptFunction(dispatcher->m_secondBoxFunction.c_str());
}
