#pragma once
// A scene object that carries a 3D sound: the sound follows the object's world
// position. Hulls hang one under themselves for their looping work sound.

#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <memory>

class Sound3D;

class SoundObject final : public SceneObject, public LayerItem
{
public:
    // Takes over the sound (may be null); in LAYER_OBJECTS, where it does nothing.
    explicit SoundObject(Sound3D* sound);
    // Deletes the sound.
    ~SoundObject() override;

    // A change of the world placement moves the sound there.
    void OnTransformChanged(int32_t flags) override;
    using SceneObject::Render;

    Sound3D* GetSound() const { return m_sound.get(); }

private:
    std::unique_ptr<Sound3D> m_sound;
};
