/*
 * Fills the AI tuning object from a text file by walking one constant table. Each row of the table
 * pairs a section and key with a pointer to the member that receives the value, wrapped in a small
 * struct that also fixes the value's kind, default and scale. The constructor publishes the
 * object, opens the file and, row by row, logs a missing key and then lets AIKeyReader pick the
 * matching getter and store the result. Adding a parameter therefore takes a field in the class
 * and a row in the table, with no new reading code. The table is shared and constant; the values
 * live in the object alone.
 */
#include "ai/AIParameters.h"

#include "core/INIFile.h"
#include "core/Log.h"

#include <variant>

// The constructor sets this before it reads the first key, so during reading it already points to
// an object whose later fields still hold their initial values.
AIParameters* g_AIParameters = nullptr;

namespace
{
// How a key is read and stored: a float scaled on reading, an integer, a flag, a text or a colour,
// each with its value when the key is missing.
struct AIFloatKey
{
    // A pointer to member names a field without naming an object, which lets the table be constant
    // and exist before any AIParameters does. The reader joins it to the real object.
    float AIParameters::*member;
    // Given in the units of the file, not of the field, because the scale is applied to it as
    // well. A default of 50 with kPercent would be stored as 0.5. The scaled rows in the table all
    // use 0, where this makes no difference.
    float missing = 0.0f;
    // 1 stores the number just as the file gives it.
    float scale = 1.0f;
};
// Integers have no scale: the number goes into the field unchanged.
struct AIIntKey
{
    int32_t AIParameters::*member;
    int32_t missing = 0;
};
// There is no default to choose here; the reader passes false for each flag.
struct AIBoolKey
{
    bool AIParameters::*member;
};
struct AITextKey
{
    String AIParameters::*member;
    // Points to a string literal, which lives as long as the program. The String is built from it
    // only when the key is read.
    const char* missing;
};
struct AIColorKey
{
    Color AIParameters::*member;
    // Handed to the getter as a whole colour, so a missing key replaces all the components
    // together.
    Color missing;
};

// One row of the table: where the value stands in the file and how it gets into the object.
struct AIKey
{
    // Section and key serve three times: for the presence test, for the log message and for the
    // getter.
    const char* section;
    const char* key;
    // The alternative held here selects the overload of AIKeyReader that runs. A new kind of value
    // needs both a new alternative and a new overload, or the std::visit in the constructor does
    // not compile.
    std::variant<AIFloatKey, AIIntKey, AIBoolKey, AITextKey, AIColorKey> target;
};

// Percentages in the file become fractions; angles in degrees become radians.
constexpr float kPercent = 0.01f;
// Pi divided by 180. An angle of 90 in the file is stored as about 1.5708.
constexpr float kDegrees = 0.017453292f;

using P = AIParameters;

// Every key in reading order; sections come back more than once.
const AIKey kAIKeys[] = {
    {"EPR", "vMin", AIFloatKey{&P::m_vMin}},
    {"EPR", "nEPR", AIFloatKey{&P::m_nEPR}},
    {"EPR", "nCloud", AIFloatKey{&P::m_nCloud}},
    {"EPR", "eprMin", AIFloatKey{&P::m_eprMin}},
    {"Module extraction", "PercentToExclude", AIFloatKey{&P::m_percentToExclude, 0.0f, kPercent}},
    {"Module extraction", "PercentToExcludeInventory",
     AIFloatKey{&P::m_percentToExcludeInventory, 0.0f, kPercent}},
    {"Jammer", "timeCheckJammer", AIFloatKey{&P::m_timeCheckJammer}},
    {"Jammer", "jammerDistance", AIFloatKey{&P::m_jammerDistance}},
    {"Jammer", "firstTimeNoJammer", AIFloatKey{&P::m_firstTimeNoJammer}},
    {"LaserParam", "LaserDispersion", AIFloatKey{&P::m_laserDispersion}},
    {"LaserParam", "LaserGunneryParam", AIFloatKey{&P::m_laserGunneryParam}},
    {"Global parameters", "GroupVisibleUpdatePeriod", AIFloatKey{&P::m_groupVisibleUpdatePeriod, 0.5f}},
    {"Global parameters", "GroupVisibleListCheckTime", AIFloatKey{&P::m_groupVisibleListCheckTime, 1.0f}},
    {"Global parameters", "MinFadeDistHelper", AIFloatKey{&P::m_minFadeDistHelper, 10.0f}},
    {"PilotManager", "pilotSoundPercentToPlay", AIIntKey{&P::m_pilotSoundPercentToPlay, 30}},
    {"PilotManager", "useLUAPerkProcessor", AIBoolKey{&P::m_useLUAPerkProcessor}},
    {"Module extraction", "sign", AITextKey{&P::m_sign, "selection_mark.dds"}},
    {"Module extraction", "signOffsetX", AIFloatKey{&P::m_signOffsetX}},
    {"Module extraction", "signOffsetY", AIFloatKey{&P::m_signOffsetY, 30.0f}},
    {"Module extraction", "signColor", AIColorKey{&P::m_signColor, Color(0.5f, 0.5f, 0.5f, 0.5f)}},
    {"RocketDetonator", "inactiveTime", AIFloatKey{&P::m_inactiveTime, 0.5f}},
    {"EPR", "distanceAmbush", AIFloatKey{&P::m_distanceAmbush}},
    {"EPR", "radiusCloak", AIFloatKey{&P::m_radiusCloak}},
    {"Global parameters", "ChaseDistance", AIFloatKey{&P::m_chaseDistance}},
    {"Global parameters", "CloseCombatDistance", AIFloatKey{&P::m_closeCombatDistance}},
    {"Global parameters", "distanceToReportAggressiveBehaviour",
     AIFloatKey{&P::m_distanceToReportAggressiveBehaviour}},
    {"Global parameters", "splashDamageMaxRadius", AIFloatKey{&P::m_splashDamageMaxRadius}},
    {"Global parameters", "ExpandDistance", AIFloatKey{&P::m_expandDistance}},
    {"Global parameters", "frameWidthMin", AIFloatKey{&P::m_frameWidthMin}},
    {"Global parameters", "HoldTimeLag", AIFloatKey{&P::m_holdTimeLag, 1.0f}},
    {"Global parameters", "wayCheckPeriod", AIFloatKey{&P::m_wayCheckPeriod}},
    {"DestroyAnythingWithBigShip", "keepDistance", AIFloatKey{&P::m_keepDistance}},
    {"AvoidCollision", "wayCheckFrequency", AIFloatKey{&P::m_wayCheckFrequency}},
    {"AvoidCollision", "assumedFlightSize", AIFloatKey{&P::m_assumedFlightSize}},
    {"AvoidCollision", "assumedAdditionalRadius", AIFloatKey{&P::m_assumedAdditionalRadius}},
    {"LeadToHangar", "leadToHangarPositioningAccuracy", AIFloatKey{&P::m_leadToHangarPositioningAccuracy}},
    {"LeadToHangar", "leadToHangarDockingDistance", AIFloatKey{&P::m_leadToHangarDockingDistance}},
    {"Global parameters", "collisionAvoidanceDistance", AIFloatKey{&P::m_collisionAvoidanceDistance}},
    {"Global parameters", "kinematicGunsRangeIncrement", AIFloatKey{&P::m_kinematicGunsRangeIncrement}},
    {"UnderAttack", "maxUnderAttackTime", AIFloatKey{&P::m_maxUnderAttackTime}},
    {"UnderAttack", "dirChangeTimeSpan", AIFloatKey{&P::m_dirChangeTimeSpan}},
    {"UnderAttack", "dirChangeTimeSpanDispersion", AIFloatKey{&P::m_dirChangeTimeSpanDispersion}},
    {"UnderAttack", "allowedAngle", AIFloatKey{&P::m_allowedAngle, 0.0f, kDegrees}},
    {"Attack", "targetingMinTargetSpeed", AIFloatKey{&P::m_targetingMinTargetSpeed}},
    {"Attack", "targetingAreaMinDistance", AIFloatKey{&P::m_targetingAreaMinDistance}},
    {"Attack", "targetingAreaMaxDistance", AIFloatKey{&P::m_targetingAreaMaxDistance}},
    {"Attack", "targetingAngle", AIFloatKey{&P::m_targetingAngle, 0.0f, kDegrees}},
    {"Attack", "attackTimeLimit", AIFloatKey{&P::m_attackTimeLimit}},
    {"FalseAttack", "falseTargetingMinTargetSpeed", AIFloatKey{&P::m_falseTargetingMinTargetSpeed}},
    {"FalseAttack", "falseTargetingAreaMinDistance", AIFloatKey{&P::m_falseTargetingAreaMinDistance}},
    {"FalseAttack", "falseTargetingAreaMaxDistance", AIFloatKey{&P::m_falseTargetingAreaMaxDistance}},
    {"FalseAttack", "falseTargetingAngle", AIFloatKey{&P::m_falseTargetingAngle, 0.0f, kDegrees}},
    {"FalseAttack", "falseAttackTimeLimit", AIFloatKey{&P::m_falseAttackTimeLimit}},
    {"TakeOff", "takeOff_time", AIFloatKey{&P::m_takeOffTime}},
    {"TakeOff", "takeOff_speed", AIFloatKey{&P::m_takeOffSpeed}},
    {"ComeTo", "smallShipPositioningAccuracy", AIFloatKey{&P::m_smallShipPositioningAccuracy}},
    {"ComeTo", "bigShipPositioningAccuracy", AIFloatKey{&P::m_bigShipPositioningAccuracy}},
    {"ComeTo", "enemySearchFrequency", AIFloatKey{&P::m_enemySearchFrequency}},
    {"Escort", "escortKeepDistance", AIFloatKey{&P::m_escortKeepDistance}},
    {"Escort", "escortEnemySearchDelay", AIFloatKey{&P::m_escortEnemySearchDelay}},
    {"Patrol", "patrolSmallShipMotionAccuracy", AIFloatKey{&P::m_patrolSmallShipMotionAccuracy}},
    {"Patrol", "patrolBigShipMotionAccuracy", AIFloatKey{&P::m_patrolBigShipMotionAccuracy}},
    {"Move", "moveHelperType", AIIntKey{&P::m_moveHelperType}},
    {"Destruction", "destructionHelperType", AIIntKey{&P::m_destructionHelperType}},
    {"Escort", "escortHelperType", AIIntKey{&P::m_escortHelperType}},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterMinDistance",
     AIFloatKey{&P::m_destroyBigShipWithFighterMinDistance}},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterMaxDistance",
     AIFloatKey{&P::m_destroyBigShipWithFighterMaxDistance}},
    {"DestroyBigShipWithFighter", "destroyBigShipWithFighterNextAttackPointSector",
     AIFloatKey{&P::m_destroyBigShipWithFighterNextAttackPointSector}},
    {"ComeToHangar", "comeToHangarHelperType", AIIntKey{&P::m_comeToHangarHelperType}},
    {"KeepLevel", "moduleAdsorbtionRadius", AIFloatKey{&P::m_moduleAdsorbtionRadius}},
    {"KeepLevel", "moduleAdsorbtionSpeed", AIFloatKey{&P::m_moduleAdsorbtionSpeed}},
    {"TurretModule", "turretTargetSwitchPeriod", AIFloatKey{&P::m_turretTargetSwitchPeriod}},
    {"Repair", "repairTimeLimit", AIFloatKey{&P::m_repairTimeLimit}},
    {"Repair", "repairDistance", AIFloatKey{&P::m_repairDistance}},
    {"LongRangeAttack", "targetNotificationDistance", AIFloatKey{&P::m_targetNotificationDistance}},
    {"LongRangeAttack", "longRangeAttackHelperType", AIIntKey{&P::m_longRangeAttackHelperType}},
    {"LongRangeAttack", "possibleDistanceToEnemy", AIFloatKey{&P::m_possibleDistanceToEnemy}},
    {"LongRangeAttack", "enemyDistortionRadius", AIFloatKey{&P::m_enemyDistortionRadius}},
    {"SummonNAVYSpecial", "DislocationRadius", AIFloatKey{&P::m_navyDislocationRadius}},
    {"SummonNAVYSpecial", "DislocationDistance", AIFloatKey{&P::m_navyDislocationDistance}},
    {"SummonBerserkSpecial", "DislocationRadius", AIFloatKey{&P::m_berserkDislocationRadius}},
    {"SummonBerserkSpecial", "DislocationDistance", AIFloatKey{&P::m_berserkDislocationDistance}},
    {"LeadToPortal", "LeadToPortalPositioningAccuracy", AIFloatKey{&P::m_leadToPortalPositioningAccuracy}},
    {"ComeToPortal", "ComeToPortalHelperType", AIIntKey{&P::m_comeToPortalHelperType}},
    {"EngineSound", "VolumeRiseTime", AIFloatKey{&P::m_volumeRiseTime}},
    {"EngineSound", "VolumeFallTime", AIFloatKey{&P::m_volumeFallTime}},
    {"EngineSound", "StartFrequency", AIIntKey{&P::m_startFrequency}},
    {"EngineSound", "EndFrequency", AIIntKey{&P::m_endFrequency}},
    {"EngineSound", "FrequencyRiseTime", AIFloatKey{&P::m_frequencyRiseTime}},
    {"EngineSound", "FrequencyFallTime", AIFloatKey{&P::m_frequencyFallTime}},
    {"EngineSound", "MaxDistance", AIFloatKey{&P::m_maxDistance}},
    {"EngineSound", "MinDistanceRatio", AIFloatKey{&P::m_minDistanceRatio}},
    {"DrawPointer", "TimeHide", AIFloatKey{&P::m_timeHide, 2.0f}},
};

// Reads one key into the object with its getter, the value when missing as the getter's default.
struct AIKeyReader
{
    // References only: a reader is built for a single row inside the std::visit call and must not
    // outlive the file or the object.
    const INIFile& file;
    AIParameters& parameters;
    const char* section;
    const char* key;

    void operator()(const AIFloatKey& target) const
    {
        // The getter supplies either the file's number or the default, and the scale is applied to
        // whichever came back. PercentToExclude = 25 gives 25 * 0.01 = 0.25; when the key is
        // missing, 0 * 0.01 stays 0.
        parameters.*target.member = file.GetFloat(section, key, target.missing) * target.scale;
    }
    void operator()(const AIIntKey& target) const
    {
        // moveHelperType and the other helper types come through here with a default of 0, while
        // pilotSoundPercentToPlay falls back to 30. That percentage stays a whole number and is
        // not turned into a fraction.
        parameters.*target.member = file.GetInt(section, key, target.missing);
    }
    void operator()(const AIBoolKey& target) const
    {
        // The default matches the field's own initial value, so a missing flag stays off.
        parameters.*target.member = file.GetBool(section, key, false);
    }
    void operator()(const AITextKey& target) const
    {
        // The literal from the table becomes a String here, since the getter takes its default in
        // that form.
        parameters.*target.member = file.GetString(section, key, String(target.missing));
    }
    void operator()(const AIColorKey& target) const
    {
        parameters.*target.member = file.GetColor(section, key, target.missing);
    }
};
} // namespace

// Runs through the whole table once. A missing key never ends the loop, so the object is complete
// when the constructor returns, whatever the file holds.
AIParameters::AIParameters()
{
    // From here GetAIParameter reads this object instead of returning a zero value.
    g_AIParameters = this;
    // Without the file the document stays empty: every key is then missing.
    INIFile file("DATA\\AI\\AI.ini");
    // Each row writes a field of its own, so the order of the rows shows only in the order of the
    // log messages.
    for (const AIKey& entry : kAIKeys)
    {
        // Presence is asked for separately because the getter cannot tell: a missing HoldTimeLag
        // and one written as 1 both come back as 1.
        if (!file.HasKey(entry.section, entry.key))
        {
            // Also reaches the log when this runs before the program opened it.
            LogOpen("LOGFILE.TXT");
            // The text says that the parameter is missing from the file Ai.ini. It is only a
            // message: the read below still runs and stores the default.
            LogError("В файле Ai.ini отсутствует параметр [%s] %s\n", entry.section, entry.key);
        }
        // Runs for missing keys too, since this is the step that puts the table's default into the
        // field. Skipping it would leave signOffsetY at 0 from the class instead of 30.
        std::visit(AIKeyReader{file, *this, entry.section, entry.key}, entry.target);
    }
    // Comes after the loop because each getter above reads from this object.
    file.Close();
}

// The pointer is cleared without asking which object it names, so the code counts on a single
// AIParameters at a time. Afterwards GetAIParameter returns zero values again, while direct use of
// the pointer needs a null test.
AIParameters::~AIParameters()
{
    g_AIParameters = nullptr;
}
