#pragma once
// Timed effects that change how a mesh object is drawn (its material effects),
// and the list of them each mesh object keeps and updates every tick.

#include <cstddef>
#include <cstdint>
#include <vector>

class SceneObject;

class MeshEffect
{
public:
    MeshEffect() = default;
    MeshEffect(const MeshEffect&) = delete;
    MeshEffect& operator=(const MeshEffect&) = delete;
    virtual ~MeshEffect() = default;

    // Advances the effect by dt; false when it has ended.
    virtual bool Update(float dt) = 0;
    // The kind of effect.
    virtual int32_t GetKey() const = 0;
    // The subtree of the effect's mesh under the object leaves it: whatever the effect put on its
    // meshes goes with it, so that nothing the effect owns is left behind there.
    virtual void OnSubtreeDetached(SceneObject& /*root*/) {}
};

// The effects of one mesh object, owned by the list.
class ShaderFXList
{
public:
    ShaderFXList() = default;
    ShaderFXList(const ShaderFXList&) = delete;
    ShaderFXList& operator=(const ShaderFXList&) = delete;
    // Deletes every effect.
    virtual ~ShaderFXList();

    // Appends the effect, which the list then owns.
    void Add(MeshEffect* effect);
    // Unlinks the effect without deleting it; false when it is not in the list.
    bool Remove(MeshEffect* effect);
    bool Contains(const MeshEffect* effect) const;
    // The first effect of that key, or null.
    MeshEffect* FindByKey(int32_t key) const;
    // Updates every effect; one that has ended is unlinked and deleted.
    virtual void Update(float dt);
    // Deletes every effect.
    void DeleteEffects();
    // Tells every effect that the subtree under the object leaves the mesh.
    void DetachFromEffects(SceneObject& root);
    int32_t GetEffectCount() const { return static_cast<int32_t>(m_effects.size()); }
    // The effect at the index in the order they were added; null outside the list.
    MeshEffect* GetEffect(int32_t index) const
    {
        return index >= 0 && index < GetEffectCount() ? m_effects[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::vector<MeshEffect*> m_effects;
};
