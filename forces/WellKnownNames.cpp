/*
 * Owns the shared names and serves them through a global pointer that the static instance sets on
 * construction. Init fills the names and Release empties them; the free functions work at any
 * point, falling back to the empty name.
 */
#include "forces/WellKnownNames.h"

WellKnownNames* g_WellKnownNames = nullptr;

namespace
{
// The program's one instance, made before the root exists.
WellKnownNames s_wellKnownNames;

void MakeName(std::unique_ptr<HashString>& name, const char* text)
{
    // A repeated Init keeps existing objects, so references already handed out stay valid until
    // Release.
    if (name == nullptr)
        name = std::make_unique<HashString>(text);
}
} // namespace

WellKnownNames::WellKnownNames()
{
    g_WellKnownNames = this;
}

WellKnownNames::~WellKnownNames()
{
    Release();
    // Another instance may have taken over the pointer since; its registration is left alone.
    if (g_WellKnownNames == this)
        g_WellKnownNames = nullptr;
}

void WellKnownNames::Init()
{
    MakeName(m_playerTeam, "Player");
    MakeName(m_playerGroup, "PlayerGroup");
    MakeName(m_mothershipFlight, "Mothership");
}

void WellKnownNames::Release()
{
    m_playerTeam.reset();
    m_playerGroup.reset();
    m_mothershipFlight.reset();
}

const HashString& GetPlayerTeamName()
{
    return g_WellKnownNames != nullptr ? g_WellKnownNames->GetPlayerTeamName() : HashString::GetEmpty();
}

const HashString& GetPlayerGroupName()
{
    return g_WellKnownNames != nullptr ? g_WellKnownNames->GetPlayerGroupName() : HashString::GetEmpty();
}

const HashString& GetMothershipFlightName()
{
    return g_WellKnownNames != nullptr ? g_WellKnownNames->GetMothershipFlightName() : HashString::GetEmpty();
}
