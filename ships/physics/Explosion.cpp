#include "ships/physics/Explosion.h"

#include "ai/AIParameters.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/IndexedList.h"
#include "game/Root.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <algorithm>

namespace
{
const ClassRegistrar kExplosionRegistrar(60, "Explosion", 0);
const ClassID CLSID_Explosion(60);
const ClassFactoryRegistrar kExplosionCreator(CLSID_Explosion, &CreateNew<Explosion>);

constexpr int kBlastParts = 7;
// One seventh in single precision.
constexpr float kPartShare = 0.14285715f;
// A hull whose centre lies this close to the blast's (squared) takes nothing: no direction.
constexpr float kCentreSkipSq = 0.01f;
} // namespace

Explosion::Explosion()
{
    SetVariableName("Explosion");
    AddVariable(m_centre, "");
    AddVariable(m_radius, "");
    AddVariable(m_damage, "");
}

const ClassID& Explosion::GetStaticClassID()
{
    return CLSID_Explosion;
}

bool Explosion::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Explosion || GameObject::IsKindOf(id);
}

int Explosion::Setup(const Vector3& centre, float radius, float damage, GameObject* source)
{
    AssignUID();
    m_source.Assign(source);
    m_centre.Set(centre);
    const float maxRadius = g_AIParameters != nullptr ? g_AIParameters->m_splashDamageMaxRadius : 0.0f;
    m_radius.Set(std::min(radius, maxRadius));
    m_damage.Set(damage);
    return 1;
}

int Explosion::Init()
{
    Explode();
    return 1;
}

void Explosion::Explode()
{
    CollisionManager* collision = Root::GetCollisionManager();
    const float partDamage = m_damage.Get() * kPartShare;
    IndexedList<BaseCarcass> hulls;
    for (int part = 0; part < kBlastParts && collision != nullptr; ++part)
    {
        collision->GetCarcassesInSphere(hulls, m_radius.Get(), m_centre.Get());
        for (int32_t i = 0; i < hulls.GetCount(); ++i)
        {
            BaseCarcass* hull = hulls.GetItem(i);
            const Vector3 offset = hull->GetPosition() - m_centre.Get();
            if (offset.LengthSq() < kCentreSkipSq)
                continue;
            hull->TakeSplashDamage(partDamage, offset.GetNormalized());
        }
        hulls.Clear();
    }
    // Splash hits carry no attacker, so the source has served; holding it on would reach for it
    // when a level's end deletes both regardless of references.
    m_source.Release();
}

void Explosion::UpdatePass2(float /*dt*/)
{
    if (!IsDead() && IsFinished() != 0)
        Kill();
}
