/*
 * Moves an owned sound to its object's world position whenever a transform change reports nonzero
 * flags.
 */
#include "audio/SoundObject.h"

#include "audio/Sound.h"
#include "engine/LayerId.h"

SoundObject::SoundObject(Sound3D* sound) : LayerItem(LAYER_OBJECTS), m_sound(sound) {}

SoundObject::~SoundObject() = default;

void SoundObject::OnTransformChanged(int32_t flags)
{
    if (flags != 0 && m_sound)
        m_sound->SetPosition(GetWorldPosition());
}
