#pragma once
// What a launched rocket is made of: the names of its hull, seeker and detonator
// in the rocket database, read from a "RocketParams" element with the keys
// "rocket_name", "seeker_name" and "detonator_name". Launchers and the splitting
// MIRV detonator hold one.
//
// Record: the three names' variable records.

#include "core/StoredVariables.h"
#include "core/VarStruct.h"

class RocketParams final : public VarStruct
{
public:
    RocketParams(const char* rocketName = "", const char* seekerName = "", const char* detonatorName = "");

    const String& GetRocketName() const { return m_rocketName.Get(); }
    const String& GetSeekerName() const { return m_seekerName.Get(); }
    const String& GetDetonatorName() const { return m_detonatorName.Get(); }

private:
    StoredString m_rocketName;
    StoredString m_seekerName;
    StoredString m_detonatorName;
};
