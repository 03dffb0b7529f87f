/*
 * Keeps the effects of one mesh in a vector of owned pointers, in the order they were added. Add
 * hands an effect over; from then on Update or DeleteEffects deletes it, unless Remove gives it
 * back to the caller first.
 */
#include "engine/MeshEffect.h"

#include <algorithm>

ShaderFXList::~ShaderFXList()
{
    DeleteEffects();
}

void ShaderFXList::Add(MeshEffect* effect)
{
    if (effect != nullptr)
        m_effects.push_back(effect);
}

bool ShaderFXList::Remove(MeshEffect* effect)
{
    const auto found = std::find(m_effects.begin(), m_effects.end(), effect);
    if (found == m_effects.end())
        return false;
    m_effects.erase(found);
    return true;
}

bool ShaderFXList::Contains(const MeshEffect* effect) const
{
    return std::find(m_effects.begin(), m_effects.end(), effect) != m_effects.end();
}

MeshEffect* ShaderFXList::FindByKey(int32_t key) const
{
    for (MeshEffect* effect : m_effects)
        if (effect->GetKey() == key)
            return effect;
    return nullptr;
}

void ShaderFXList::Update(float dt)
{
    // An index outlives an effect being appended during Update, which may move the vector's
    // storage; the new one is then updated in the same pass.
    size_t i = 0;
    while (i < m_effects.size())
    {
        MeshEffect* effect = m_effects[i];
        if (effect->Update(dt))
            ++i;
        else
        {
            // The next effect slides into slot i, so i stays.
            m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
            delete effect;
        }
    }
}

void ShaderFXList::DetachFromEffects(SceneObject& root)
{
    for (MeshEffect* effect : m_effects)
        effect->OnSubtreeDetached(root);
}

void ShaderFXList::DeleteEffects()
{
    // An effect's destructor may look at the list, so each leaves it before it goes.
    while (!m_effects.empty())
    {
        MeshEffect* effect = m_effects.back();
        m_effects.pop_back();
        delete effect;
    }
}
