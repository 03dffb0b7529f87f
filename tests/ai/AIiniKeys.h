/*
 * Holds the expected side of the AI.ini tests: a table of section and key pairs, and two functions
 * that turn it into the log text for missing keys. The tests walk the table to generate a complete
 * file and to build the full list of error lines, or pass single pairs to check one line. Since
 * the full list is compared as one string, the order of the rows and the letter case of the names
 * are part of what is tested.
 */
#pragma once
// The keys of "DATA\AI\AI.ini" in the order they are read, each with its section.

#include <string>

// An aggregate of two pointers to literals, so it can be constexpr and written in braces on the
// spot. Comparing the pointers with == would compare addresses; turn them into std::string first,
// as the tests do.
struct AIiniKey
{
    const char* section;
    const char* key;
};

// Rows follow the reading order, not the sections: "Module extraction" appears near the top and
// again after "PilotManager". A new key goes where it is read, otherwise the comparison of the
// whole log fails. A key name alone is not unique, since DislocationRadius stands under two
// sections. The names test writes 35 for a key unless it has its own branch there, so a key that
// needs another form of value needs such a branch.
inline constexpr AIiniKey kAIiniKeys[] = {
    {"EPR", "vMin"},
    {"EPR", "nEPR"},
    {"EPR", "nCloud"},
    {"EPR", "eprMin"},
    {"Module extraction", "PercentToExclude"},
    {"Module extraction", "PercentToExcludeInventory"},
    {"Jammer", "timeCheckJammer"},
    {"Jammer", "jammerDistance"},
    {"Jammer", "firstTimeNoJammer"},
    {"LaserParam", "LaserDispersion"},
    {"LaserParam", "LaserGunneryParam"},
    {"Global parameters", "GroupVisibleUpdatePeriod"},
    {"Global parameters", "GroupVisibleListCheckTime"},
    {"Global parameters", "MinFadeDistHelper"},
    {"PilotManager", "pilotSoundPercentToPlay"},
    {"PilotManager", "useLUAPerkProcessor"},
    {"Module extraction", "sign"},
    {"Module extraction", "signOffsetX"},
    {"Module extraction", "signOffsetY"},
    {"Module extraction", "signColor"},
    {"RocketDetonator", "inactiveTime"},
    {"EPR", "distanceAmbush"},
    {"EPR", "radiusCloak"},
    {"Global parameters", "ChaseDistance"},
    {"Global parameters", "CloseCombatDistance"},
    {"Global parameters", "distanceToReportAggressiveBehaviour"},
    {"Global parameters", "splashDamageMaxRadius"},
    {"Global parameters", "ExpandDistance"},
    {"Global parameters", "frameWidthMin"},
    {"Global parameters", "HoldTimeLag"},
    {"Global parameters", "wayCheckPeriod"},
    {"DestroyAnythingWithBigShip", "keepDistance"},
    {"AvoidCollision", "wayCheckFrequency"},
    {"AvoidCollision", "assumedFlightSize"},
    {"AvoidCollision", "assumedAdditionalRadius"},
    {"LeadToHangar", "leadToHangarPositioningAccuracy"},
    {"LeadToHangar", "leadToHangarDockingDistance"},
    {"Global parameters", "collisionAvoidanceDistance"},
    {"Global parameters", "kinematicGunsRangeIncrement"},
    {"UnderAttack", "maxUnderAttackTime"},
    {"UnderAttack", "dirChangeTimeSpan"},
    {"UnderAttack", "dirChangeTimeSpanDispersion"},
    {"UnderAttack", "allowedAngle"},
    {"Attack", "targetingMinTargetSpeed"},
    {"Attack", "targetingAreaMinDistance"},
    {"Attack", "targetingAreaMaxDistance"},
    {"Attack", "targetingAngle"},
    {"Attack", "attackTimeLimit"},
    {"FalseAttack", "falseTargetingMinTargetSpeed"},
    {"FalseAttack", "falseTargetingAreaMinDistance"},
    {"FalseAttack", "falseTargetingAreaMaxDistance"},
    {"FalseAttack", "falseTargetingAngle"},
    {"FalseAttack", "falseAttackTimeLimit"},
    {"TakeOff", "takeOff_time"},
    {"TakeOff", "takeOff_speed"},
    {"ComeTo", "smallShipPositioningAccuracy"},
    {"ComeTo", "bigShipPositioningAccuracy"},
    {"ComeTo", "enemySearchFrequency"},
    {"Escort", "escortKeepDistance"},
    {"Escort", "escortEnemySearchDelay"},
    {"Patrol", "patrolSmallShipMotionAccuracy"},
    {"Patrol", "patrolBigShipMotionAccuracy"},
    {"Move", "moveHelperType"},
    {"Destruction", "destructionHelperType"},
    {"Escort", "escortHelperType"},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterMinDistance"},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterMaxDistance"},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterNextAttackPointSector"},
    {"ComeToHangar", "comeToHangarHelperType"},
    {"KeepLevel", "moduleAdsorbtionRadius"},
    {"KeepLevel", "moduleAdsorbtionSpeed"},
    {"TurretModule", "turretTargetSwitchPeriod"},
    {"Repair", "repairTimeLimit"},
    {"Repair", "repairDistance"},
    {"LongRangeAttack", "targetNotificationDistance"},
    {"LongRangeAttack", "longRangeAttackHelperType"},
    {"LongRangeAttack", "possibleDistanceToEnemy"},
    {"LongRangeAttack", "enemyDistortionRadius"},
    {"SummonNAVYSpecial", "DislocationRadius"},
    {"SummonNAVYSpecial", "DislocationDistance"},
    {"SummonBerserkSpecial", "DislocationRadius"},
    {"SummonBerserkSpecial", "DislocationDistance"},
    {"LeadToPortal", "LeadToPortalPositioningAccuracy"},
    {"ComeToPortal", "ComeToPortalHelperType"},
    {"EngineSound", "VolumeRiseTime"},
    {"EngineSound", "VolumeFallTime"},
    {"EngineSound", "StartFrequency"},
    {"EngineSound", "EndFrequency"},
    {"EngineSound", "FrequencyRiseTime"},
    {"EngineSound", "FrequencyFallTime"},
    {"EngineSound", "MaxDistance"},
    {"EngineSound", "MinDistanceRatio"},
    {"DrawPointer", "TimeHide"},
};

// The log line of a missing key, as the reader writes it.
inline std::string MissingAIiniKeyLine(const AIiniKey& entry)
{
    // The std::string around the literal is required, as two char pointers cannot be added. The
    // pair "Jammer", "jammerDistance" ends the line with "[Jammer] jammerDistance" and a line
    // break.
    return std::string("(ERROR) В файле Ai.ini отсутствует параметр [") + entry.section + "] " + entry.key +
           "\n";
}

// Every key's missing line in reading order.
inline std::string EveryMissingAIiniKeyLine()
{
    std::string lines;
    // Each line brings its own line break, so plain appending gives the log text. A missing,
    // repeated or swapped line in the log makes the comparison fail.
    for (const AIiniKey& entry : kAIiniKeys)
        lines += MissingAIiniKeyLine(entry);
    return lines;
}
