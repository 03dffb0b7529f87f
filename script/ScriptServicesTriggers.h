#pragma once
// The dispatcher's service part for the trigger, message-box, quest and
// mission-exit part of the script API, and the constants the scripts name.
// The root registers it right after storing the dispatcher.

#include "core/String.h"
#include "script/ScriptBase.h"

#include <cstdint>

class ScriptServicesTriggers : public virtual ScriptBase
{
public:
    ScriptServicesTriggers() = default;
    ~ScriptServicesTriggers() override = default;

    // Clears the in-trigger flag; with a state, registers the functions and constants; 1.
    int Register();
    // 1 while script triggers are being tested for an event, and after one fired.
    int32_t GetInTrigger() const { return m_inTrigger; }
    // The global functions the two buttons of the last script message box run.
    const String& GetFirstBoxFunction() const { return m_firstBoxFunction; }
    const String& GetSecondBoxFunction() const { return m_secondBoxFunction; }
    // The script message box's result: button 1 runs the first function, button 2 the second.
    static void OnMessageBoxResult(void* owner, int32_t code);

protected:
    int32_t m_inTrigger = 0;

private:
    static int ShowMsgBox(lua_State* L);

    String m_firstBoxFunction;
    String m_secondBoxFunction;
};
