#pragma once
// The three names that tie the player's side together: the team "Player", its
// group "PlayerGroup" and, in that group, the flight "Mothership" that holds the
// player's mothership. One static instance holds them as interned names from
// the root's start-up to its release, so every comparison with them is one
// pointer comparison; before that (and after) every name is empty.

#include "core/HashString.h"

#include <memory>

class WellKnownNames
{
public:
    // Sets the global pointer; the names are null until Init.
    WellKnownNames();
    // Releases the names and clears the global pointer.
    virtual ~WellKnownNames();
    WellKnownNames(const WellKnownNames&) = delete;
    WellKnownNames& operator=(const WellKnownNames&) = delete;

    // Makes each name that is still null, in the order team, group, flight.
    void Init();
    // Releases every name that exists.
    void Release();

    // The name, or the empty name while it is not made.
    const HashString& GetPlayerTeamName() const { return Read(m_playerTeam); }
    const HashString& GetPlayerGroupName() const { return Read(m_playerGroup); }
    const HashString& GetMothershipFlightName() const { return Read(m_mothershipFlight); }

private:
    static const HashString& Read(const std::unique_ptr<HashString>& name)
    {
        return name != nullptr ? *name : HashString::GetEmpty();
    }

    std::unique_ptr<HashString> m_playerTeam;
    std::unique_ptr<HashString> m_playerGroup;
    std::unique_ptr<HashString> m_mothershipFlight;
};

// The one instance's names; null only before static construction and after static destruction.
extern WellKnownNames* g_WellKnownNames;

// The names through the global pointer, empty without it.
const HashString& GetPlayerTeamName();
const HashString& GetPlayerGroupName();
const HashString& GetMothershipFlightName();
