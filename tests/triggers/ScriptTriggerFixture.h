#pragma once
// The script triggers over the trigger fixture's world: the root's dispatcher
// takes the raised events (each still recorded), a Blue ship, its flight and
// pilot are the script globals "ship", "flight" and "pilot", and the script
// function ClassOf(h) answers the script class of a handle.

#include "TriggerFixture.h"
#include "engine/Layer.h"
#include "game/GameSession.h"
#include "script/ScriptDispatcher.h"
#include "tests/script/ScriptCalls.h"

#include <string>

class ScriptTriggerFixture : public ScriptCalls<TriggerFixture>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScriptCalls::SetUp());
        m_dispatcher = Root::GetScriptDispatcher();
        ASSERT_NE(m_dispatcher, nullptr);
        Trigger::SetEventReceiver([this](std::unique_ptr<TriggerEvent> event) {
            events.push_back({event->GetValue(), event->GetObjectID().Get()});
            return m_dispatcher->OnEvent(std::move(event));
        });
        std::string classes = "CLASS_OF_TAG = {}\n";
        for (int index = 1; index < kScriptClassCount; ++index)
            classes += "CLASS_OF_TAG[" + std::to_string(ScriptClassTable[index]) + "] = " + std::to_string(index) + "\n";
        classes += "function ClassOf(h) return CLASS_OF_TAG[tag(h)] end\n";
        ASSERT_EQ(Lua4::DoString(L(), classes.c_str()), Lua4::kStatusOk);
        m_ship = BlueShip(Vector3(0.0f, 0.0f, 0.0f), "F");
        Global("ship", kScriptClassCarcass, *m_ship);
        Global("flight", kScriptClassFlight, *m_ship->GetPilot()->GetFlight());
        Global("pilot", kScriptClassPilot, *m_ship->GetPilot());
        ASSERT_NO_FATAL_FAILURE(DefineOutcome());
    }
    void TearDown() override
    {
        m_dispatcher->Reset();
        // The world triggers the scripts made let go of what they watch before it goes.
        std::vector<GameObject*> made;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_TRIGGERS);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr && link->item != nullptr; link = link->next)
            made.push_back(GameObject::FromLayerItem(link->item));
        for (GameObject* object : made)
            object->Kill();
        EmptyGameTrash();
        ScriptCalls::TearDown();
    }

    void Global(const char* name, int classIndex, const GameObject& object)
    {
        ScriptBase::PushScriptHandle(L(), classIndex, object.GetUniqID());
        lua_setglobal(L(), name);
    }
    // The script trigger of the handle the expression gives; null for none.
    ScriptTrigger* ScriptTriggerOf(const std::string& handle)
    {
        return m_dispatcher->FindTrigger(static_cast<uint32_t>(std::stoul(Run("return " + handle + ".id"))));
    }
    // The live world trigger of the kind the script trigger of the handle is attached to.
    template <class Kind = Trigger> Kind* WorldOf(const std::string& handle)
    {
        const ScriptTrigger* trigger = ScriptTriggerOf(handle);
        return trigger != nullptr ? RTTI_cast<Kind>(FindGameObjectByUID(trigger->GetEvent().GetObjectID())) : nullptr;
    }
    // Dispatches the world trigger's event of the script trigger of the handle.
    int32_t Raise(const std::string& handle)
    {
        const ScriptTrigger* trigger = ScriptTriggerOf(handle);
        return m_dispatcher->OnEvent(std::make_unique<TriggerEvent>(trigger->GetEvent().GetValue(),
                                                                    trigger->GetEvent().GetObjectID().Get()));
    }

    ScriptDispatcher* m_dispatcher = nullptr;
    ShipCarcass* m_ship = nullptr;
};
