#include "game/states/StateManager.h"

#include "core/Log.h"

#include "game/states/StateDirectLevel.h"
#include "game/states/StateEditor.h"
#include "game/states/StateIntroVideos.h"
#include "game/states/StateLeaveLevel.h"
#include "game/states/StateLoadLevel.h"
#include "game/states/StateMainMenu.h"
#include "game/states/StateMission.h"
#include "game/states/StateQuit.h"
#include "game/states/StateStartup.h"

StateManager::~StateManager()
{
    // Only the flow's own switches run Leave; at the end of the program the state just goes.
    m_current.reset();
}

GameStateKind StateManager::GetCurrentStateID() const
{
    return m_current ? m_current->GetID() : kStateNone;
}

int StateManager::SetState(GameStateKind kind)
{
    if (m_current && m_current->GetID() == kind)
        return 1;
    // The new state exists before the old one leaves, and the old one is gone before the
    // new one enters; a state switching from inside itself is deleted here.
    const auto creator = m_creators.find(kind);
    std::unique_ptr<GameState> next = creator != m_creators.end() ? creator->second() : CreateState(kind);
    // Leaving for nothing would leave a black screen with no way on.
    if (!next && kind != kStateNone)
    {
        LogError("StateManager::SetState(): no game state of kind %d, the current state stays\n", kind);
        return 0;
    }
    if (m_current)
    {
        m_current->Leave();
        m_current.reset();
    }
    m_current = std::move(next);
    if (m_current)
        m_current->Enter();
    return 1;
}

void StateManager::SetCreator(GameStateKind kind, Creator creator)
{
    if (creator)
        m_creators[kind] = std::move(creator);
    else
        m_creators.erase(kind);
}

void StateManager::Update(float tickStep)
{
    if (m_current)
        m_current->OnProcessState(tickStep);
}

std::unique_ptr<GameState> StateManager::CreateState(GameStateKind kind)
{
    switch (kind)
    {
    case kStateStartup:
        return std::make_unique<StateStartup>();
    case kStateQuit:
        return std::make_unique<StateQuit>();
    case kStateMainMenu:
        return std::make_unique<StateMainMenu>();
    case kStateIntroVideos:
        return std::make_unique<StateIntroVideos>();
    case kStateDirectLevel:
        return std::make_unique<StateDirectLevel>();
    case kStateMission:
        return std::make_unique<StateMission>();
    case kStateEditEnvironment:
        return std::make_unique<StateEditEnvironment>();
    case kStateEditClouds:
        return std::make_unique<StateEditClouds>();
    case kStateLoadLevel:
        return std::make_unique<StateLoadLevel>();
    case kStateLeaveLevel:
        return std::make_unique<StateLeaveLevel>();
    default:
        // The base, the saved game's loading and the movie states come with the campaign.
        return nullptr;
    }
}
