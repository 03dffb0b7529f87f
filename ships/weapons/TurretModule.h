#pragma once
// A gun that turns. The turret hangs on a ship's "TURRET" point with a mesh of
// its own; its "TURRETGUNS" point names the barrels mesh, the barrels' rise
// limits ("MinRiseAngle", "MaxRiseAngle", degrees) and where the barrels sit.
// The turret turns about its up axis and tilts its barrels at limited speeds
// towards the predicted aim point, fires bursts like every gun but only when the
// aim is good and its own hull is not in the way, fires its barrels in turn and,
// unless told otherwise, picks its own enemies, re-choosing periodically. A target
// given from outside becomes its preferred target, engaged at the next update
// when it can be reached.
//
// Record: the weapon's (its stored variables add the rise limits, the barrels
// mesh's name, the barrel index, the auto-targeting flag and the re-target
// countdown), then the preferred target's UniqID (0 for none).

#include "core/Transform.h"
#include "ships/weapons/GunModule.h"

#include <vector>

class MeshObject;

// Switches a turret's own choice of targets.
class TurretAutoTarget
{
public:
    // Turns the choice on and chooses at once; the choice's result.
    virtual int EnableAutoTarget() = 0;
    // Turns the choice off and lets go of the target.
    virtual void DisableAutoTarget() = 0;

protected:
    ~TurretAutoTarget() = default;
};

class TurretModule final : public BulletGun<GunModule>, public TurretAutoTarget
{
public:
    explicit TurretModule(const char* name = "no_name");
    ~TurretModule() override;
    WEAPON_MODULE_CLASS(GunModule)

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool OnStateLoaded() override;
    int32_t HasAttachMesh() const override { return 1; }
    void OnAttach() override;
    void OnDetach() override;

    // The current barrel's gun point, or the module's own without barrels.
    ModulePoint& GetModulePoint() override;
    // The solver from the barrels' place.
    void CalcPredictedPointToShoot() override;
    // The shot, then the next barrel when it was made.
    void Fire(ModulePoint& point, const Vector3& direction, int32_t flag) override;

    // The target becomes the preferred one, considered at the next update.
    void SetTarget(BaseCarcass* target, int32_t mode, int32_t reserved) override;
    void ClearTarget() override;
    int EnableAutoTarget() override;
    void DisableAutoTarget() override;

    // Builds the barrels on the turret mesh from its "TURRETGUNS" point.
    void SetupMeshes();
    // Engages the reachable preferred target (0), or one of the enemy ships it can reach (1); 0 when
    // there is none.
    int ChooseTarget();
    // Engaging a target puts the ship's group at war with the target's, both ways with the player's
    // group, and both groups recolour for the player.
    static void DeclareWar(ShipCarcass* ship, BaseCarcass* target);
    // Some solution from the barrels reaches the target inside the rise limits and the range.
    bool CanReachTarget(BaseCarcass* target);
    // Turns towards the point as far as the speeds allow in dt.
    void AimAt(const Vector3& point, float dt);
    // Turns towards the azimuth and rise (radians) as far as the speeds allow in dt, the shorter way
    // round, the rise kept within its limits.
    void Rotate(float azimuth, float rise, float dt);
    // The point's rise lies within the limits, both ends included.
    bool IsRiseInRange(const Vector3& point);
    // No part of the ship lies along the current gun point's forward axis for the ship's size.
    bool IsClearOfOwnHull();
    // The barrels' world transform; the zero transform without barrels or a live ship.
    Transform GetBarrelsTransform();
    // Told that the sides' relations changed: a dead target is dropped, and so is a ship whose
    // group is no longer at war with the turret's (both groups named and different).
    void RecheckTarget();

    void Update(float dt) override;

    // The angles of a vector in the turret's frame, and the turret's current ones.
    static float AzimuthOf(const Vector3& v);
    static float RiseOf(const Vector3& v);
    float GetCurrentAzimuth();
    float GetCurrentRise();

    float GetMinRise() const { return m_minRise.Get(); }
    float GetMaxRise() const { return m_maxRise.Get(); }
    const String& GetBarrelsMeshName() const { return m_barrelsName.Get(); }
    int32_t GetBarrelIndex() const { return m_barrelIndex.Get(); }
    int32_t GetBarrelCount() const { return static_cast<int32_t>(m_barrelPoints.size()); }
    bool IsAutoTargeting() const { return m_autoTarget.Get(); }
    MeshObject* GetBarrelsMesh() const { return m_barrels; }
    // The live preferred target, or null.
    BaseCarcass* GetPreferredTarget();

private:
    // The turret's own mesh on the ship, or null.
    MeshObject* GetTurretMesh();
    // CanReachTarget with the range already asked of GetMaxDistance.
    bool CanReachTarget(BaseCarcass* target, float range);
    // A world point in the frame of the barrels' mount on the turret at rest.
    Vector3 ToTurretFrame(const Vector3& point);
    bool IsOnLiveShip();
    void ReleaseBarrels();
    // The barrels' gun points, one per "GUNPOINT" of the barrels mesh.
    void CollectBarrelPoints();

    StoredFloat m_azimuthSpeed{0.0f};
    StoredFloat m_riseSpeed{0.0f};
    StoredFloat m_minRise{0.0f};
    StoredFloat m_maxRise{0.0f};
    StoredString m_barrelsName{String()};
    StoredInt m_barrelIndex{0};
    StoredBool m_autoTarget{true};
    StoredFloat m_retargetCountdown{0.0f};

    // Owned here: the turret mesh, which the attachment record deletes, does not own it.
    MeshObject* m_barrels = nullptr;
    Transform m_rest;
    Transform m_mount;
    std::vector<ModulePoint> m_barrelPoints;
    GameObjectRef m_preferred;
    bool m_meshesSetUp = false;
};
