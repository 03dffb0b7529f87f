#pragma once
// Turns a pilot's stored skill values (its first skill set) into the base values
// of its four skills: either as they are, or through the scripts' "Calculate…"
// functions, which may raise them for perks and other script state.

class GamePilot;

class SkillCalculator
{
public:
    virtual ~SkillCalculator() = default;
    virtual float Piloting(const GamePilot& pilot) const = 0;
    virtual float Guns(const GamePilot& pilot) const = 0;
    virtual float Rockets(const GamePilot& pilot) const = 0;
    virtual float ElectronicWarfare(const GamePilot& pilot) const = 0;
};

// The stored values themselves.
class StoredSkillCalculator final : public SkillCalculator
{
public:
    float Piloting(const GamePilot& pilot) const override;
    float Guns(const GamePilot& pilot) const override;
    float Rockets(const GamePilot& pilot) const override;
    float ElectronicWarfare(const GamePilot& pilot) const override;
};

// The answer of the script function of each skill, called with the pilot's handle and the stored
// value of that skill; 0 (logged) when the function is missing or fails.
class ScriptSkillCalculator final : public SkillCalculator
{
public:
    float Piloting(const GamePilot& pilot) const override;
    float Guns(const GamePilot& pilot) const override;
    float Rockets(const GamePilot& pilot) const override;
    float ElectronicWarfare(const GamePilot& pilot) const override;
};
