#pragma once
// The tuning values of the pilot AI and of the systems around it (weapons,
// rockets, signatures, helper lines, engine sound, group visibility,
// diplomacy), read once from "DATA\AI\AI.ini" when the root creates this
// object. One field per key of the file, named after the key; readers take the
// fields directly through g_AIParameters. A missing key is logged and takes its
// default (0 unless the constructor's table gives another); percentages are
// stored as fractions and angles in radians.

#include "core/Color.h"
#include "core/String.h"

#include <cstdint>

class AIParameters
{
public:
    // Reads every key of "DATA\AI\AI.ini" in the file's reading order, logging each missing one,
    // and becomes g_AIParameters. A missing file leaves every value at its default.
    AIParameters();
    // Clears g_AIParameters.
    virtual ~AIParameters();
    AIParameters(const AIParameters&) = delete;
    AIParameters& operator=(const AIParameters&) = delete;

    // [EPR]
    float m_vMin = 0.0f;
    float m_nEPR = 0.0f;
    float m_nCloud = 0.0f;
    float m_eprMin = 0.0f;
    // [Module extraction], as fractions.
    float m_percentToExclude = 0.0f;
    float m_percentToExcludeInventory = 0.0f;
    // [Jammer]
    float m_timeCheckJammer = 0.0f;
    float m_jammerDistance = 0.0f;
    float m_firstTimeNoJammer = 0.0f;
    // [LaserParam]
    float m_laserDispersion = 0.0f;
    float m_laserGunneryParam = 0.0f;
    // [Global parameters]
    float m_groupVisibleUpdatePeriod = 0.0f;
    float m_groupVisibleListCheckTime = 0.0f;
    float m_minFadeDistHelper = 0.0f;
    // [PilotManager]
    int32_t m_pilotSoundPercentToPlay = 0;
    bool m_useLUAPerkProcessor = false;
    // [Module extraction]
    String m_sign;
    float m_signOffsetX = 0.0f;
    float m_signOffsetY = 0.0f;
    Color m_signColor;
    // [RocketDetonator]
    float m_inactiveTime = 0.0f;
    // [EPR]
    float m_distanceAmbush = 0.0f;
    float m_radiusCloak = 0.0f;
    // [Global parameters]
    float m_chaseDistance = 0.0f;
    float m_closeCombatDistance = 0.0f;
    float m_distanceToReportAggressiveBehaviour = 0.0f;
    float m_splashDamageMaxRadius = 0.0f;
    float m_expandDistance = 0.0f;
    float m_frameWidthMin = 0.0f;
    float m_holdTimeLag = 0.0f;
    float m_wayCheckPeriod = 0.0f;
    // [DestroyAnythingWithBigShip]
    float m_keepDistance = 0.0f;
    // [AvoidCollision]
    float m_wayCheckFrequency = 0.0f;
    float m_assumedFlightSize = 0.0f;
    float m_assumedAdditionalRadius = 0.0f;
    // [LeadToHangar]
    float m_leadToHangarPositioningAccuracy = 0.0f;
    float m_leadToHangarDockingDistance = 0.0f;
    // [Global parameters]
    float m_collisionAvoidanceDistance = 0.0f;
    float m_kinematicGunsRangeIncrement = 0.0f;
    // [UnderAttack], the angle in radians.
    float m_maxUnderAttackTime = 0.0f;
    float m_dirChangeTimeSpan = 0.0f;
    float m_dirChangeTimeSpanDispersion = 0.0f;
    float m_allowedAngle = 0.0f;
    // [Attack], the angle in radians.
    float m_targetingMinTargetSpeed = 0.0f;
    float m_targetingAreaMinDistance = 0.0f;
    float m_targetingAreaMaxDistance = 0.0f;
    float m_targetingAngle = 0.0f;
    float m_attackTimeLimit = 0.0f;
    // [FalseAttack], the angle in radians.
    float m_falseTargetingMinTargetSpeed = 0.0f;
    float m_falseTargetingAreaMinDistance = 0.0f;
    float m_falseTargetingAreaMaxDistance = 0.0f;
    float m_falseTargetingAngle = 0.0f;
    float m_falseAttackTimeLimit = 0.0f;
    // [TakeOff]
    float m_takeOffTime = 0.0f;
    float m_takeOffSpeed = 0.0f;
    // [ComeTo]
    float m_smallShipPositioningAccuracy = 0.0f;
    float m_bigShipPositioningAccuracy = 0.0f;
    float m_enemySearchFrequency = 0.0f;
    // [Escort]
    float m_escortKeepDistance = 0.0f;
    float m_escortEnemySearchDelay = 0.0f;
    // [Patrol]
    float m_patrolSmallShipMotionAccuracy = 0.0f;
    float m_patrolBigShipMotionAccuracy = 0.0f;
    // [Move], [Destruction], [Escort]
    int32_t m_moveHelperType = 0;
    int32_t m_destructionHelperType = 0;
    int32_t m_escortHelperType = 0;
    // [DestroyBigShipWithFighter]
    float m_destroyBigShipWithFighterMinDistance = 0.0f;
    float m_destroyBigShipWithFighterMaxDistance = 0.0f;
    float m_destroyBigShipWithFighterNextAttackPointSector = 0.0f;
    // [ComeToHangar]
    int32_t m_comeToHangarHelperType = 0;
    // [KeepLevel]
    float m_moduleAdsorbtionRadius = 0.0f;
    float m_moduleAdsorbtionSpeed = 0.0f;
    // [TurretModule]
    float m_turretTargetSwitchPeriod = 0.0f;
    // [Repair]
    float m_repairTimeLimit = 0.0f;
    float m_repairDistance = 0.0f;
    // [LongRangeAttack]
    float m_targetNotificationDistance = 0.0f;
    int32_t m_longRangeAttackHelperType = 0;
    float m_possibleDistanceToEnemy = 0.0f;
    float m_enemyDistortionRadius = 0.0f;
    // [SummonNAVYSpecial] and [SummonBerserkSpecial]: the same two keys in each.
    float m_navyDislocationRadius = 0.0f;
    float m_navyDislocationDistance = 0.0f;
    float m_berserkDislocationRadius = 0.0f;
    float m_berserkDislocationDistance = 0.0f;
    // [LeadToPortal]
    float m_leadToPortalPositioningAccuracy = 0.0f;
    // [ComeToPortal]
    int32_t m_comeToPortalHelperType = 0;
    // [EngineSound]
    float m_volumeRiseTime = 0.0f;
    float m_volumeFallTime = 0.0f;
    int32_t m_startFrequency = 0;
    int32_t m_endFrequency = 0;
    float m_frequencyRiseTime = 0.0f;
    float m_frequencyFallTime = 0.0f;
    float m_maxDistance = 0.0f;
    float m_minDistanceRatio = 0.0f;
    // [DrawPointer]
    float m_timeHide = 0.0f;
};

// The one AIParameters while it exists; null before the root creates it and after it is deleted.
extern AIParameters* g_AIParameters;

// A field of g_AIParameters; 0 (false, empty) while there is none.
template <class T> T GetAIParameter(T AIParameters::*field)
{
    return g_AIParameters != nullptr ? g_AIParameters->*field : T();
}
