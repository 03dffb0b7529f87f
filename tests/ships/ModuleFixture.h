#pragma once
// A test program folder with its log, and a root holding the layers (where game
// objects live and die) and a module manager, so that databases written by the
// test can be loaded and objects created from them.

#include "core/GameObject.h"
#include "core/LogCapture.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"
#include "ships/ModuleManager.h"

#include <memory>
#include <string>

// The ten children every module and hull element needs, with the given cost.
inline std::string ModuleChildren(const char* cost = "100")
{
    return std::string(
               "<short_name>Crate</short_name><hint/><short_desc/><long_desc/><mesh_name>box</mesh_name>"
               "<flat_image>crate</flat_image><hit_points>30</hit_points><mass>2</mass>"
               "<disable_trade>0</disable_trade><cost>") +
           cost + "</cost>";
}

class ModuleFixture : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<LayerManager>());
        m_modules = g_Root->Set(std::make_unique<ModuleManager>());
    }
    void TearDown() override
    {
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }

    // Writes the elements inside a root element as the module database "modules.xml" and loads it.
    void LoadModules(const std::string& elements)
    {
        m_folder.WriteFile("modules.xml", "<Modules>" + elements + "</Modules>");
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }

    // The game objects that are alive: in their layer and not dead.
    static int LiveObjects()
    {
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        int live = 0;
        for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link != nullptr;
             link = link->next)
        {
            const GameObject* object = GameObject::FromLayerItem(link->item);
            live += object != nullptr && !object->IsDead() ? 1 : 0;
        }
        return live;
    }
    // The dead objects waiting in the trash.
    static int DeadInTrash()
    {
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMETRASH);
        int dead = 0;
        for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link != nullptr;
             link = link->next)
        {
            const GameObject* object = GameObject::FromLayerItem(link->item);
            dead += object != nullptr && object->IsDead() ? 1 : 0;
        }
        return dead;
    }

    ModuleManager* m_modules = nullptr;
};
