/*
 * Supplies concrete special actions and effects that can be made by tag or by class id, cloned,
 * saved and loaded. The overrides hand each class's id, type and name to the base code, while
 * activation, charges and timing stay with the base classes. Records are built in layers: a class
 * that adds a float lets its base write or read first and then handles its own. The registrars at
 * the end run during static initialization and bind the same ids to a name and a creator, so
 * including the header is enough to make the classes known.
 */
#pragma once
// An action class of each kind and effect classes of the tests' own, registered
// under ids outside the game's class table, for the tests and fuzz targets of
// the special actions until the game's concrete actions exist.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "pilots/BaseSpecialAction.h"

#include <memory>

// A simple action that only activates, with one value of its own ("boost") in its record; its
// type and type name are chosen by the template so a set can hold several.
template <int32_t Id, SpecialActionType Type> class TestSimpleAction final : public SimpleSpecialAction
{
public:
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(Id);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || SimpleSpecialAction::IsKindOf(id);
    }
    // Puts boost after the base record; LoadState has to read in the same order. The && skips
    // boost once the base part fails.
    bool SaveState(StreamOut& out) override
    {
        return SimpleSpecialAction::SaveState(out) && out.WriteFloat(boost);
    }
    bool LoadState(StreamIn& in) override
    {
        return SimpleSpecialAction::LoadState(in) && in.ReadFloat(boost);
    }
    std::unique_ptr<BaseSpecialAction> Clone() const override
    {
        return std::make_unique<TestSimpleAction>(*this);
    }
    SpecialActionType GetType() const override { return Type; }
    // Only the id goes in, so the name has to come from the row registered for that id below.
    String GetTypeName() const override { return ClassID(Id).GetName(); }
    SpecializationKind GetSpecialization() const override { return kSpecializationDogfight; }
    bool InitParams(const XML::XMLElement* element) override
    {
        // A failure in the common parameters leaves boost at 0, since its element is then not
        // looked up.
        if (!SimpleSpecialAction::InitParams(element))
            return false;
        bool ok = false;
        boost = ReadFloatParam(element, "boost", ok, "TestBoost::InitParams(XML::XMLElement*)");
        return ok;
    }
    bool Use() override { return Activate(); }

    float boost = 0.0f;
};

// A complex action that only activates.
class TestComplexAction final : public ComplexSpecialAction
{
public:
    // Shared by the class and its two registrars, so the id cannot differ between them.
    static constexpr int32_t kId = 9830;
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || ComplexSpecialAction::IsKindOf(id);
    }
    std::unique_ptr<BaseSpecialAction> Clone() const override
    {
        return std::make_unique<TestComplexAction>(*this);
    }
    SpecialActionType GetType() const override { return kActionHackShip; }
    String GetTypeName() const override { return "TestHack"; }
    SpecializationKind GetSpecialization() const override { return kSpecializationHacker; }
    bool Use(ShipCarcass* target) override { return Activate(target); }
};

// An effect of the type with one value of its own in its record.
template <int32_t Id, SpecialActionType Type> class TestEffect final : public BaseSpecialImplementation
{
public:
    TestEffect() = default;
    explicit TestEffect(float duration) : BaseSpecialImplementation(duration) {}
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(Id);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || BaseSpecialImplementation::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override
    {
        return BaseSpecialImplementation::SaveState(out) && out.WriteFloat(value);
    }
    bool LoadState(StreamIn& in) override
    {
        return BaseSpecialImplementation::LoadState(in) && in.ReadFloat(value);
    }
    SpecialActionType GetType() const override { return Type; }
    void Update(float dt) override
    {
        // Counts before the base step, so the step in which the effect expires is counted too. The
        // count is not in the record: after one Update the original has 1, a loaded copy 0, and
        // their records still match.
        ++steps;
        BaseSpecialImplementation::Update(dt);
    }

    float value = 0.0f;
    int steps = 0;
};

using TestBoost = TestSimpleAction<9831, kActionBoost>;
using TestFinesse = TestSimpleAction<9832, kActionFinesse>;
using TestFinesseEffect = TestEffect<9833, kActionFinesse>;
using TestSnakeEffect = TestEffect<9834, kActionSnakeAttack>;

// inline gives the program one copy of each registrar however many sources include this header, so
// each id is registered once. The row and the creator of a class must carry the same id.
inline const ClassRegistrar kTestComplexRow(TestComplexAction::kId, "TestHack", 147);
inline const ClassFactoryRegistrar kTestComplexCreator(ClassID(TestComplexAction::kId),
                                                       &CreateNew<TestComplexAction>);
// The ids from here on are literals and must equal the template arguments of the aliases above.
inline const ClassRegistrar kTestBoostRow(9831, "TestBoost", 146);
inline const ClassFactoryRegistrar kTestBoostCreator(ClassID(9831), &CreateNew<TestBoost>);
inline const ClassRegistrar kTestFinesseRow(9832, "TestFinesse", 146);
inline const ClassFactoryRegistrar kTestFinesseCreator(ClassID(9832), &CreateNew<TestFinesse>);
inline const ClassRegistrar kTestFinesseEffectRow(9833, "TestFinesseEffect", 168);
inline const ClassFactoryRegistrar kTestFinesseEffectCreator(ClassID(9833), &CreateNew<TestFinesseEffect>);
inline const ClassRegistrar kTestSnakeEffectRow(9834, "TestSnakeEffect", 168);
inline const ClassFactoryRegistrar kTestSnakeEffectCreator(ClassID(9834), &CreateNew<TestSnakeEffect>);
