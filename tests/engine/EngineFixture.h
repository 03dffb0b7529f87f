#pragma once
// A root holding only what the scene code reaches: a layer manager and a game
// clock driven by hand.

#include "core/TimeManager.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

#include <gtest/gtest.h>

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Root = new Root();
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TimeManager>([this] { return m_clock; }));
        Root::Find<TimeManager>()->Init(10.0f);
    }
    void TearDown() override
    {
        delete g_Root;
        g_Root = nullptr;
    }

    // Advances the clock by one tick interval and lets the clock declare the tick.
    void RunTick()
    {
        m_clock += 0.1;
        Time().Update();
    }
    LayerManager& Layers() { return *Root::Find<LayerManager>(); }
    TimeManager& Time() { return *Root::Find<TimeManager>(); }

    double m_clock = 0.0;
};
