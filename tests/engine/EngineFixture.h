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
        g_Root->g_LayerManager = new LayerManager();
        g_Root->g_TimeManager = new TimeManager([this] { return m_clock; });
        g_Root->g_TimeManager->Init(10.0f);
    }
    void TearDown() override
    {
        delete g_Root->g_LayerManager;
        delete g_Root->g_TimeManager;
        delete g_Root;
        g_Root = nullptr;
    }

    // Advances the clock by one tick interval and lets the clock declare the tick.
    void RunTick()
    {
        m_clock += 0.1;
        Time().Update();
    }
    LayerManager& Layers() { return *g_Root->g_LayerManager; }
    TimeManager& Time() { return *g_Root->g_TimeManager; }

    double m_clock = 0.0;
};
