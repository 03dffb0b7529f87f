/*
 * Fills the three stored names from the constructor's arguments and binds each one to the key that
 * holds it in the record.
 */
#include "ships/weapons/RocketParams.h"

RocketParams::RocketParams(const char* rocketName, const char* seekerName, const char* detonatorName)
    : m_rocketName(String(rocketName)), m_seekerName(String(seekerName)),
      m_detonatorName(String(detonatorName))
{
    SetVariableName("RocketParams");
    AddVariable(m_rocketName, "rocket_name");
    AddVariable(m_seekerName, "seeker_name");
    AddVariable(m_detonatorName, "detonator_name");
}
