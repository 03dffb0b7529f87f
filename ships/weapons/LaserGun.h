#pragma once
// The big gun of the laser family: it runs the gun cycle and shot pipeline, but
// aims straight at the target without lead, describes its shot by its own
// "damage" and "sfx_index", fires with speed 0 (an instant beam) and scales the
// gunnery scatter and the dispersion by the AI's laser parameters.
//
// Record: the weapon's, then the damage type and the graph type (int32 each).

#include "ships/weapons/GunModule.h"

class LaserGun final : public BigGun
{
public:
    explicit LaserGun(const char* name = "no_name");
    WEAPON_MODULE_CLASS(BigGun)

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    // The module's words, then the damage and graph words; false when the module's part fails.
    bool OnLoaded(const XML::XMLElement& element) override;

    float GetDamage() override { return m_damage.Get(); }
    // The first solution aims from the ship's centre at the target's, at once.
    void CalcPredictedPointToShoot() override;
    void Fire(ModulePoint& point, const Vector3& direction, int32_t flag) override;

    int32_t GetDamageType() const { return m_damageType; }
    int32_t GetGraphType() const { return m_graphType; }
    int32_t GetSfxIndex() const { return m_sfxIndex.Get(); }

private:
    StoredFloat m_damage{0.0f};
    StoredInt m_sfxIndex{0};
    int32_t m_damageType = DAMAGE_IMPACT;
    int32_t m_graphType = GRAPH_NONE;
};
