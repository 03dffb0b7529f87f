#pragma once
// Teams, groups and flights of piloted recording ships over the flight
// fixture's root, a radar class of the tests' own (the game makes none yet)
// and a registered class that is no radar. Every team made here goes to the
// trash before the root, so no group or flight outlives its links.

#include "FlightFixture.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/GroupControls.h"
#include "forces/ShipGroup.h"
#include "forces/WellKnownNames.h"
#include "interface/MapRadarInterface.h"

#include <vector>

// A radar that reports the carcasses a test gives it; its record is one float.
class TestRadar final : public MapRadarInterface
{
public:
    static constexpr int32_t kId = 9980;
    explicit TestRadar(float value = 0.0f) : value(value) {}

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || MapRadarInterface::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return out.WriteFloat(value); }
    bool LoadState(StreamIn& in) override { return in.ReadFloat(value); }
    void CollectDetected(IndexedList<BaseCarcass>& list) override
    {
        ++collects;
        for (BaseCarcass* carcass : detected)
            list.Append(carcass);
    }

    float value;
    std::vector<BaseCarcass*> detected;
    int collects = 0;
};
inline const ClassRegistrar kTestRadarRow(TestRadar::kId, "TestRadar", 181);
inline const ClassFactoryRegistrar kTestRadarCreator(ClassID(TestRadar::kId), &CreateNew<TestRadar>);

// A registered class that is no radar; its record is one int.
class NotARadar final : public SerializableObject
{
public:
    static constexpr int32_t kId = 9981;
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || SerializableObject::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return out.WriteInt32(7); }
    bool LoadState(StreamIn& in) override
    {
        int32_t word = 0;
        return in.ReadInt32(word);
    }
};
inline const ClassRegistrar kNotARadarRow(NotARadar::kId, "NotARadar", -1);
inline const ClassFactoryRegistrar kNotARadarCreator(ClassID(NotARadar::kId), &CreateNew<NotARadar>);

class GroupFixture : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_diplomacy = Root::GetDiplomacyManager();
        ASSERT_NE(m_diplomacy, nullptr);
    }
    void TearDown() override
    {
        for (GameObjectRef& kept : m_kept)
        {
            if (GameObject* object = kept.Get())
                object->Kill();
        }
        m_kept.clear();
        m_diplomacy->Clear();
        FlightFixture::TearDown();
    }

    GameTeam* NewTeam(const char* name) { return Named(Keep(new GameTeam()), name); }
    // A group of no team, trashed with the fixture.
    ShipGroup* LooseGroup(const char* name) { return Named(Keep(new ShipGroup()), name); }
    template <class Object> static Object* Named(Object* object, const char* name)
    {
        object->AssignUID();
        object->SetName(name);
        return object;
    }
    // Held until the fixture trashes it.
    template <class Object> Object* Keep(Object* object)
    {
        m_kept.emplace_back(object);
        return object;
    }
    // A flight of the named ships at the positions, in the group.
    ShipFlight* FlightOf(ShipGroup* group, const char* name, std::initializer_list<Vector3> positions)
    {
        ShipFlight* flight = group->GetOrCreateFlight(HashString(name));
        int n = 0;
        for (const Vector3& position : positions)
        {
            const std::string pilot = std::string(name) + "-" + std::to_string(++n);
            flight->AddShip(Ship(pilot.c_str(), position));
        }
        return flight;
    }
    void SetGroupRelation(const char* a, const char* b, int32_t value, bool mirror = false)
    {
        m_diplomacy->SetRelation(HashString(a), HashString(b), &value, mirror);
    }
    static std::vector<std::string> NamesOf(const IndexedList<GameObjectRef>& list)
    {
        std::vector<std::string> names;
        for (auto it = list.Begin(); it != list.End(); ++it)
        {
            GameObject* object = (*it)->Peek();
            names.emplace_back(object != nullptr ? object->GetName().GetString().c_str() : "-");
        }
        return names;
    }

    DiplomacyManager* m_diplomacy = nullptr;
    std::vector<GameObjectRef> m_kept;
};
