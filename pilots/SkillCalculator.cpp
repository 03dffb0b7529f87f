/*
 * Gives a pilot's four base skills as floats, either straight from the stored values or through
 * one script function per skill. Both calculators start from the same GetStored values and keep no
 * state of their own. The script calculator's methods differ only in the function name and the
 * stored value they hand to CallSkillFunction.
 */
#include "pilots/SkillCalculator.h"

#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"

namespace
{
float CallSkillFunction(const char* function, const GamePilot& pilot, int32_t stored)
{
    // The 2 and 1 match the two pushes and the one result read below. The script receives the
    // pilot's handle first and the stored value second.
    ScriptParam call(function, 2, 1);
    call.PushHandle(GamePilot::kScriptClass, pilot.GetUniqID());
    call.PushNumber(static_cast<float>(stored));
    call.Execute();
    return static_cast<float>(call.GetNumber(1, stored));
}
} // namespace

float StoredSkillCalculator::Piloting(const GamePilot& pilot) const
{
    return static_cast<float>(pilot.GetStoredPiloting());
}

float StoredSkillCalculator::Guns(const GamePilot& pilot) const
{
    return static_cast<float>(pilot.GetStoredGuns());
}

float StoredSkillCalculator::Rockets(const GamePilot& pilot) const
{
    return static_cast<float>(pilot.GetStoredRockets());
}

float StoredSkillCalculator::ElectronicWarfare(const GamePilot& pilot) const
{
    return static_cast<float>(pilot.GetStoredElectronicWarfare());
}

float ScriptSkillCalculator::Piloting(const GamePilot& pilot) const
{
    // This function name has no Skill ending, unlike the other three.
    return CallSkillFunction("CalculatePiloting", pilot, pilot.GetStoredPiloting());
}

float ScriptSkillCalculator::Guns(const GamePilot& pilot) const
{
    return CallSkillFunction("CalculateGunsSkill", pilot, pilot.GetStoredGuns());
}

float ScriptSkillCalculator::Rockets(const GamePilot& pilot) const
{
    return CallSkillFunction("CalculateRocketsSkill", pilot, pilot.GetStoredRockets());
}

float ScriptSkillCalculator::ElectronicWarfare(const GamePilot& pilot) const
{
    return CallSkillFunction("CalculateElectronicWarfareSkill", pilot, pilot.GetStoredElectronicWarfare());
}
