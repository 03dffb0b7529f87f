#pragma once
// The shots of a level: the list of projectiles, newest first, which the
// manager moves and tests against the hulls every tick and draws from one atlas
// through the engine's quad batch every frame. A level's session owns one and
// calls Init when the level starts; the last manager set up is the current one.

#include "core/UniqID.h"
#include "core/Vector3.h"
#include "effects/TextureRef.h"
#include "engine/LayerItem.h"

#include <cstdint>
#include <memory>

class Projectile;
struct ModulePoint;

class ProjectileManager final : public LayerItem
{
public:
    // An empty manager in "LAYER_PARTICLES".
    ProjectileManager();
    // Deletes every shot still listed and stops being the current manager.
    ~ProjectileManager() override;

    // Takes the atlas with its cells (a missing one is logged and the shots draw without it), becomes
    // the current manager and reads the configuration; the configuration's result.
    int32_t Init(const char* textureName, const char* coordsName, const char* configurationName);
    // Reads "data/pfx/" + name into the descriptor families; 0 when the file cannot be read.
    static int32_t ReadSFXConfiguration(const char* name);

    // Fires a shot of the kind (0 to 4) with the family's descriptor at the index (the first one for
    // an index outside the family) from the point along the direction, and shows its fire effect and
    // sound (at most once per sound period of the point). 0 for another kind, before a configuration
    // was read, or when the shot could not be set up.
    int32_t CreateProjectile(ModulePoint& point, const Vector3& direction, int32_t damageKind, float damage,
                             int32_t kind, int32_t index, float speed, float range, UniqID owner);
    // Tests and moves every shot, deleting the dead ones.
    void Update(float step);
    // Adds the visible shots' quads to the quad batch with the atlas in blend mode 8 and draws them.
    void Draw(float t);

    void UpdatePass2(float step) override { Update(step); }
    void Render(float t) override { Draw(t); }
    bool DrawsInBatch() const override { return true; }

    // The newest shot; the others follow through Projectile::GetNext.
    Projectile* GetFirst() const { return m_first.get(); }
    int32_t GetCount() const;
    // The manager Init made current last; null when none or after its deletion.
    static ProjectileManager* GetCurrent() { return s_current; }

private:
    static ProjectileManager* s_current;

    TextureRef m_atlas;
    std::unique_ptr<Projectile> m_first;
};
