#pragma once
// The base of every hull: ships, big ships, stations, portals, rockets, floating
// holders and debris. A hull joins the mesh that is drawn, the physics body that
// moves it and the game object with its stored variables. Every tick its update
// steps the body and leaves the difference between body and mesh as a pending
// move, which the collision pass carries out (or shortens) afterwards.
//
// Full save record: the game-object record; the body; the escort dispatcher; the
// mesh's world position (3 floats) and rotation (x, y, z, w); the pending move
// (translation, rotation, scale, word: 44 bytes); dying time (float) and flag
// (int32); the explosion parameters' name (int32 length and characters); the
// material-effect flag (int32, always 0 so far); the script-attached effects
// (count, then kind, name and local position each); the command word.
// Minimal record: the game-object record and the command word.

#include "ai/EscortDispatcher.h"
#include "ai/FlagSet.h"
#include "core/IndexedList.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "engine/RefPoint.h"
#include "engine/SceneObject.h"
#include "ships/AbstractModule.h"

#include <cstdint>
#include <memory>

class AttachedSymbol;
class CarcassExplosionParams;
struct CollisionHit;
class SceneObject;
class ShaderFX;
class Command;
class GamePilot;
class KinematicCarcass;
class MeshObject;
class ObjectHoverLabel;
class SelectionFrame;
class SoundObject;

// The debris keys of an explosion script: how many different meshes ("<stem>NN"), at most how
// many pieces, the bound of their random extra lifetime, the particle system burning on each, and
// their base and random extra scale.
struct DebrisParams
{
    int32_t meshCount = -1;
    int32_t maxCount = 0;
    float lifetimeBound = 1.0f;
    String meshStem;
    String particleSystem;
    float baseScale = 1.0f;
    float extraScale = 0.0f;
};

// The wreck keys of an explosion script: the flame effect on the pieces, its burning time and
// random extra time, the number of flames and their size.
struct WreckParams
{
    String flameEffect;
    float burnTime = 1.0f;
    float randomBurnTime = 0.0f;
    int32_t flameCount = -1;
    float flameSize = -1.0f;
};

class BaseCarcass : public AbstractModule
{
public:
    // The prefix of the names of the effects scripts hang on a hull's mesh.
    static constexpr const char* kScriptEffectPrefix = "@Script@";
    // The smallest size a hull has, with or without a mesh.
    static constexpr float kMinSize = 0.001f;

    // Active, shown and collidable, with an immovable body at the origin; in LAYER_GAMECARCAS.
    explicit BaseCarcass(const char* name);
    // Deletes the mesh, the body, the markers and the work sound.
    ~BaseCarcass() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;
    // Completes the explosion script's name; true.
    bool PostLoad() override;
    // Shows the hull when it is active and shown, else hides it; true.
    bool OnStateLoaded() override;
    // Takes the technology word, then gives the body the mass read; true.
    bool OnLoaded(const XML::XMLElement& element) override;

    // Id and full hit points, the mesh, the work sound and the explosion script's name; false when
    // the id or the mesh name is missing.
    bool Init() override;
    // The body's mass (+infinity for an immovable body).
    float GetMass() const override;
    // The mass value and the body's mass.
    void SetMass(float mass) override;
    // The mass value itself (0 or less makes the body immovable).
    float GetMassValue() const { return AbstractModule::GetMass(); }
    // Takes the hull out of play.
    void OnStored(Inventory* inventory) override;

    virtual float GetSignature() { return m_signature.Get(); }
    virtual void SetSignature(float signature) { m_signature.Set(signature); }
    // Moves the mesh (with snap, drawn there at once) and then the body.
    virtual void SetPosition(const Vector3& position, bool snap);
    virtual void SetOrientation(const Quaternion& orientation, bool snap);
    // Puts the hull in play or out of it; unforced, nothing when already so.
    virtual void SetActive(bool on, bool force);
    // Gives the mesh's engine trails opaque white.
    virtual void UpdateTrailColor();

    // Damage: the hit points left after the hit, and destruction.
    virtual float TakeDamage(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit,
                             GamePilot* pilot);
    virtual void AddPendingDamage(float amount) { m_pendingDamage.Set(m_pendingDamage.Get() + amount); }
    virtual void HeavyDamageFX(int32_t kind, const Vector3* direction, const CollisionHit* hit);
    // While the hull burns through its explosion script's fire phase, the script's flame where the
    // hit landed, on the part it hit.
    void FireHitExplosion(const CollisionHit& hit);
    virtual float TakeSplashDamage(float amount, const Vector3& direction);
    virtual int Destroy();
    virtual void OnDestroyed() {}
    virtual String GetExplosionScript() const { return m_explosionScript.Get(); }
    void SetExplosionScript(const char* name) { m_explosionScript.Set(String(name)); }
    virtual String GetWreckMeshName() const { return m_explosionScript.Get(); }
    virtual bool SplitWreck() const { return true; }
    // Throws pieces of debris off the hull: "Garbage" space objects that fly off tumbling and
    // go when their lifetime runs out.
    void ThrowDebris(const DebrisParams& params);
    // Leaves the wreck mesh in pieces that drift on as space objects; the first piece, or null
    // without a wreck mesh.
    BaseCarcass* CreateWreck(const WreckParams& params);
    // A random push of the body, as a destruction with a burning phase starts.
    void RandomPush();
    // The burning phase of a destruction by explosion script: counts the dying time down, then throws
    // the end debris, leaves the wreck with its end explosion and kills the hull.
    void DyingUpdate(float dt);
    // The pilot's remark on a hit from old to current hit points: 15 for crossing half strength
    // downwards, else 14 for crossing 90 %, else 0.
    static int32_t DamageSpeechEvent(float oldHitPoints, float hitPoints, float maxHitPoints);

    // The mesh's reference points of the type; false without a mesh.
    virtual bool GetRefPointsOfType(RefPoint::Type type, IndexedList<RefPoint>& list) const;
    // The first point whose name is the text trimmed and upper-cased; null for none.
    virtual RefPoint* FindRefPoint(const char* name) const;
    // Builds (or keeps) the mesh of the name; false when the name was empty ("empty_mesh" then).
    virtual bool InitCarcass(const char* meshName);
    // Deletes the mesh; the size becomes the smallest.
    virtual int DropMesh();
    virtual bool IsShown() const;
    virtual int Show();
    virtual int Hide();

    // The update of a tick on game time.
    void UpdatePass2(float dt) override { Update(dt); }
    virtual void Update(float dt);
    // Drops the mesh and the markers on the way to the trash.
    void MoveToTrash() override;

    Vector3 GetPosition() const;
    Quaternion GetOrientation() const;
    Vector3 GetPhysicsVelocity() const;
    Vector3 GetParticleVelocity(int index) const;
    Vector3 GetParticlePosition(int index) const;
    void AddImpulse(const Vector3& impulse, int index);
    void ApplyImpulseAtPosition(const Vector3& impulse, const Vector3& position);
    // Moves the body without turning it: 0.28 of the impulse to the centre particle, 0.12 to each end.
    virtual void PushWholeBody(const Vector3& impulse);
    float GetImpulseForSpeed(float speed) const;
    static float GetUnitImpulseForSpeed(float speed);
    void EnableRestDetection();
    void DisableRestDetection();
    KinematicCarcass& GetBody() const { return *m_body; }
    EscortDispatcher& GetEscortDispatcher() { return m_escortDispatcher; }

    void SetAlwaysVisible(bool visible);
    bool IsAlwaysVisible() const { return m_alwaysVisible.Get(); }
    int RefreshShown(bool force);
    bool IsShownFlag() const { return m_shown.Get(); }

    // Marks the tick's collision and hands a collision command to the hull's receiver when it
    // accepts one.
    void OnCollision(const CollisionHit& hit);
    // Moves the mesh by the pending move and clears it.
    void ApplyPendingMove();
    void SetPendingTranslation(const Vector3& translation);
    void SetPendingRotation(const Quaternion& rotation);
    void ClearPendingRotation();
    bool HasPendingTranslation() const { return m_translationFlag.Get(); }
    bool HasPendingRotation() const { return m_rotationFlag.Get(); }
    const Vector3& GetPendingTranslation() const { return m_pendingTranslation; }
    const Quaternion& GetPendingRotation() const { return m_pendingRotation; }
    // Forgets the pending move.
    void ResetPendingMove();

    // The looping 3D work sound under the mesh; false only when the sound could not be made.
    bool CreateWorkSound();
    SoundObject* GetWorkSound() const { return m_workSound; }

    // Effects scripts hang on the mesh, by kind and name.
    bool AddMeshFX(const String& kind, const String& name, const Vector3& offset);
    bool RemoveMeshFX(const char* text);
    // The hover label, the selection frame and the developer's text over the hull.
    void SetHoverLabel(bool on);
    void SetHoverLabelFocus(bool on);
    void SetSelectionMarker(bool on);
    // The frame's opacity, when the hull has a frame.
    void SetSelectionMarkerState(float value);
    SelectionFrame* GetSelectionMarker() const { return m_selectionFrame.get(); }
    ObjectHoverLabel* GetHoverLabel() const { return m_hoverLabel.get(); }
    void SetDebugText(const char* text, const char* fontName, uint32_t color);
    void RemoveDebugText();
    AttachedSymbol* GetDebugText() const { return m_debugText; }
    void SetHealthLabelTimer(float seconds) { m_healthLabelTimer = seconds; }

    MeshObject* GetMesh() const { return m_mesh; }
    // A mesh handed over before Init, taken as the hull's mesh by InitCarcass.
    void SetPendingMesh(MeshObject* mesh) { m_pendingMesh = mesh; }
    float GetSize() const { return m_size; }
    float GetPendingDamage() const { return m_pendingDamage.Get(); }
    bool IsCollidable() const { return m_collidable.Get(); }
    void SetCollidable(bool collidable) { m_collidable.Set(collidable); }
    bool IsActive() const { return m_active.Get(); }
    bool IsDying() const { return m_dyingFlag != 0; }
    float GetDyingTime() const { return m_dyingTime; }
    bool HadCollision() const { return m_collisionFlag != 0; }
    bool IsSilent() const { return m_silence.Get(); }
    const String& GetWorkSoundName() const { return m_workSoundName.Get(); }
    const String& GetExplosionParamsName() const { return m_explosionParamsName; }
    // The explosion script a destruction loaded; null before.
    const CarcassExplosionParams* GetExplosionParams() const { return m_explosionParams.get(); }
    FlagSet& GetReceiver() { return m_receiver; }
    // The hull's handling of a command; 0 here.
    virtual int OnCommand(Command* /*command*/) { return 0; }
    // True for a hull the collision pass and the queries consider.
    bool IsEligible() const { return !IsDead() && IsCollidable() && IsActive(); }

    // Where the collision manager's grid keeps the hull: its range of cells, and the mark of the
    // last query that took it as a candidate. Kept by the manager only.
    struct GridPlace
    {
        // First, to share the line of the collidable flag stored before the place (see the members).
        uint64_t mark = 0;
        int32_t low[3] = {0, 0, 0};
        int32_t high[3] = {-1, -1, -1};
        // Its index in the manager's list of hulls to place again before the next query (their reach
        // may have changed in place); -1 when not listed.
        int32_t listed = -1;
        bool registered = false;
        bool everywhere = false;
    };
    GridPlace& GetGridPlace() { return m_gridPlace; }
    // The order of the hulls' layer: a later hull comes first.
    uint64_t GetLayerSequence() const { return m_layerSequence; }

protected:
    // The stored "EPR": ships keep their base signature as its default and the effective one as
    // its value.
    StoredFloat& GetSignatureVariable() { return m_signature; }
    // A composite explosion at the position (local to the parent when there is one) with the
    // inheritance mode, delay and ownership flags of the effect subsystem's CreateExplosion.
    virtual void CreateExplosion(const char* name, const Vector3& position, SceneObject* parent, int32_t a,
                                 int32_t b, int32_t c);
    // Forgets the mesh without deleting it and answers it; its work sound goes.
    MeshObject* ReleaseMesh();
    // Gives the mesh the transform and draws it there at once.
    void PlaceMesh(const Vector3& position, const Quaternion& orientation);

private:
    class Receiver final : public FlagSet
    {
    public:
        explicit Receiver(BaseCarcass& carcass) : m_carcass(carcass) {}
        int OnCommand(Command* command) override { return m_carcass.OnCommand(command); }

    private:
        BaseCarcass& m_carcass;
    };

    // Hears of every change of the mesh's merged sphere, which a mesh hanging under it can make
    // without the hull moving (a turret turning, a module mesh coming or going), and of the mesh's
    // deletion by someone else (the scene clearing its objects).
    class ReachListener final : public BoundsListener
    {
    public:
        explicit ReachListener(BaseCarcass& carcass) : m_carcass(carcass) {}
        void OnBoundsChanged() override;
        void OnObjectDeleted() override;

    private:
        BaseCarcass& m_carcass;
    };

    // The NaN repair of the update: back to the place before the step, or a free place.
    void RepairTransform(bool validBefore, const Vector3& oldPosition, const Quaternion& oldRotation);
    // Sets the pending move from the difference between body and mesh.
    void ComputePendingMove();
    // Logs the save or load line when the body's transform holds a NaN.
    void CheckTransform(const char* what) const;
    bool SaveScriptEffects(StreamOut& out);
    bool LoadScriptEffects(StreamIn& in);
    // The material effect the mesh shows (its first ShaderFX), or null; the full record carries it.
    const ShaderFX* GetMaterialEffect() const;
    // Reads the material-effect flag and, when set, the effect, which the mesh then shows.
    bool LoadMaterialEffect(StreamIn& in);
    // Refreshes the hover label and the selection frame; a dead or inactive hull deletes both.
    void TickMarkers();
    void DeleteMarkers();
    void DeleteWorkSound();
    // Takes the mesh and listens to it.
    void TakeMesh(MeshObject* mesh);
    // Told by the listener: the mesh and the sound under it are gone.
    void OnMeshDeleted();
    // Tells the collision manager that the hull's mesh moved, came or went.
    void ReportMoved();
    // Gives the mesh (drawn there at once with snap) and then the body the position, the
    // orientation or both, whichever is given; a mesh that moved is filed anew.
    void PlaceMeshAndBody(const Vector3* position, const Quaternion* orientation, bool snap);

    // What a grid query reads of each candidate hull besides its dead flag, on two cache lines: a
    // flag's stored value ends its object, so the mark that follows the collidable flag shares its
    // line, and the mesh, size, layer order, body and kept velocity that follow the active flag share
    // that one's.
    alignas(64) StoredBool m_collidable{true};
    GridPlace m_gridPlace;
    StoredBool m_active{true};
    MeshObject* m_mesh = nullptr;
    float m_size = kMinSize;
    uint64_t m_layerSequence = 0;
    std::unique_ptr<KinematicCarcass> m_body;
    // The body's velocity as GetPhysicsVelocity answers it, on the line the queries read anyway
    // rather than two lines away in the body: the AI asks it of every hull it steers around. The
    // body clears the flag with every change of its particles.
    mutable Vector3 m_keptVelocity;
    mutable bool m_keptVelocityValid = false;
    Receiver m_receiver{*this};
    ReachListener m_reachListener{*this};
    float m_healthLabelTimer = 0.0f;
    StoredBool m_alwaysVisible{false};
    float m_dyingTime = 0.0f;
    int32_t m_dyingFlag = 0;
    String m_explosionParamsName;
    std::unique_ptr<CarcassExplosionParams> m_explosionParams;
    MeshObject* m_pendingMesh = nullptr;
    StoredBool m_shown{true};
    StoredFloat m_signature{0.0f};
    StoredBool m_silence{false};
    StoredString m_workSoundName{String()};
    AttachedSymbol* m_debugText = nullptr;
    EscortDispatcher m_escortDispatcher;
    StoredFloat m_pendingDamage{0.0f};
    Vector3 m_pendingTranslation;
    Quaternion m_pendingRotation;
    Vector3 m_pendingScale{1.0f, 1.0f, 1.0f};
    int32_t m_pendingWord = 0;
    StoredString m_explosionScript{String()};
    StoredBool m_translationFlag{false};
    StoredBool m_rotationFlag{false};
    int32_t m_collisionFlag = 0;
    int32_t m_hoverRequest = 0;
    int32_t m_focusRequest = 0;
    int32_t m_hoverActive = 0;
    int32_t m_selectionActive = 0;
    std::unique_ptr<ObjectHoverLabel> m_hoverLabel;
    std::unique_ptr<SelectionFrame> m_selectionFrame;
    int32_t m_mothershipNotified = 0;
    SoundObject* m_workSound = nullptr;
};
