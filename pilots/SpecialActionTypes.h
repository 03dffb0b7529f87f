#pragma once
// The numbers that name the kinds of special action and the branches they are
// grouped into. A pilot keeps its actions and their running effects by type.

#include <cstdint>

// The type of a special action and of the effects it starts; 5 is not used.
enum SpecialActionType : int32_t
{
    kActionNone = 0,
    kActionLucky = 1,
    kActionFinesse = 2,
    kActionInspire = 3,
    kActionBoost = 4,
    kActionSnakeAttack = 6,
    kActionBurst = 7,
    kActionMissleSalvo = 8,
    kActionWeakSpot = 9,
    kActionCoupDeGrace = 10,
    kActionDepolarization = 11,
    kActionPolarization = 12,
    kActionJinxed = 13,
    kActionSnipeOut = 14,
    kActionHackShip = 15,
    kActionHackBerserk = 16,
    kActionSummonNAVY = 17,
    kActionSummonBerserk = 18,
};

// The branch a special action belongs to.
enum SpecializationKind : int32_t
{
    kSpecializationNone = 0,
    kSpecializationLuck = 1,
    kSpecializationSniper = 2,
    kSpecializationLeadership = 3,
    kSpecializationDogfight = 4,
    kSpecializationGunner = 5,
    kSpecializationDemolition = 6,
    kSpecializationHacker = 7,
    kSpecializationUnifiedFieldTheory = 8,
};
