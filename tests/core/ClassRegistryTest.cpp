/*
 * Checks the run-time class system: a registry of names and parents by id, a factory that makes
 * objects by id, a fixed table of the game's classes, and a cast that relies on the object's
 * class. Static registrar objects fill the registry and the factory before the tests run, and both
 * are shared by the whole program, so a test that changes an entry changes it for those after it.
 * The small class family tests the rules by themselves; the later tests then hold whatever game
 * classes are linked in against the table.
 */
#include "core/ClassRegistry.h"
#include "core/ClassFactory.h"
#include "core/ClassTable.h"
#include "core/SerializableObject.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// A small family of classes registered only in this test program, with ids no game class uses:
// 9100 (root) <- 9101 <- 9102, and 9110 that descends from GameObject (0).
class Shape : public SerializableObject
{
public:
    // Only declared here, as the constant it returns a reference to is defined further down, after
    // the classes.
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    // Each class compares its own id and then asks its base, so a Square answers to 9102, 9101 and
    // 9100 in turn. This chain is written in C++ and must agree with the parent ids given to the
    // registrars.
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || SerializableObject::IsKindOf(id);
    }
    bool SaveState(StreamOut&) override { return true; }
    bool LoadState(StreamIn&) override { return true; }
};

class Polygon : public Shape
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || Shape::IsKindOf(id);
    }
};

class Square final : public Polygon
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || Polygon::IsKindOf(id);
    }
};

// Each registrar takes an id, a name and the parent's id, with -1 for a root. Objects in one
// source file are initialised from top to bottom, so each CLSID constant must stand above the
// creator that uses it.
const ClassRegistrar kShapeRegistrar(9100, "Shape", -1);
const ClassID CLSID_Shape(9100);
const ClassRegistrar kPolygonRegistrar(9101, "Polygon", 9100);
const ClassID CLSID_Polygon(9101);
// Polygon and Square get a create function and Shape does not, which makes Shape the case of a
// class that is registered but cannot be created.
const ClassFactoryRegistrar kPolygonCreator(CLSID_Polygon, &CreateNew<Polygon>);
const ClassRegistrar kSquareRegistrar(9102, "Square", 9101);
const ClassID CLSID_Square(9102);
const ClassFactoryRegistrar kSquareCreator(CLSID_Square, &CreateNew<Square>);
// Has a record only, with no C++ class behind it; it serves the parent walk that has to reach 0.
const ClassRegistrar kGameThingRegistrar(9110, "GameThing", 0);

const ClassID& Shape::GetStaticClassID()
{
    return CLSID_Shape;
}
const ClassID& Polygon::GetStaticClassID()
{
    return CLSID_Polygon;
}
const ClassID& Square::GetStaticClassID()
{
    return CLSID_Square;
}

// The base comes first and the class asked about second, in the order of Is_A's arguments.
struct IsACase
{
    int baseId;
    int id;
    bool expected;
};

// The walk starts at the second id and follows the parents: 9102, 9101, 9100, then -1. The equal
// ids are found before any record is needed, which is why 9999 is a kind of itself.
TEST(ClassRegistry, IsAClimbsOnlyTowardsAncestors)
{
    const IsACase cases[] = {
        {0, 0, true},        // a class is a kind of itself
        {0, 9110, true},     // its parent chain reaches 0
        {9100, 9102, true},  // two steps up
        {9101, 9102, true},  // one step up
        {9102, 9100, false}, // a descendant is not a base
        {0, 9102, false},    // another root
        {0, 9999, false},    // an unregistered id has no parents
        {9999, 9999, true},  // but is a kind of itself
        {-1, 9102, false},   // -1 ends every walk and is never reached
    };
    for (const IsACase& c : cases)
        EXPECT_EQ(ClassRegistry::Instance().Is_A(c.baseId, c.id), c.expected) << c.baseId << " " << c.id;
}

// Names are matched with their case. An unknown name gives -1, and an unknown id gives a
// placeholder record with parent -1, so a walk from it ends at once.
TEST(ClassRegistry, NamesAreFoundExactly)
{
    EXPECT_EQ(ClassID(String("GameObject")).GetID(), 0);
    EXPECT_EQ(ClassID(String("gameobject")).GetID(), -1);
    EXPECT_EQ(ClassID(String("Square")).GetID(), 9102);
    EXPECT_EQ(ClassID(String("")).GetID(), -1);
    EXPECT_STREQ(ClassID(9101).GetName().c_str(), "Polygon");
    EXPECT_STREQ(ClassID(9999).GetName().c_str(), "non-initialized extra class metadata");
    EXPECT_EQ(ClassRegistry::Instance().GetMeta(9999).parentId, -1);
    EXPECT_FALSE(ClassRegistry::Instance().IsRegistered(9999));
}

// The old name must go with the old record, or a search for it would still lead to 9190. The id is
// used nowhere else in these tests, since the record is not removed afterwards.
TEST(ClassRegistry, ALaterRegistrationReplacesTheRecord)
{
    ClassRegistry& registry = ClassRegistry::Instance();
    registry.AddMeta(9190, ClassMeta{"Early", 9100});
    registry.AddMeta(9190, ClassMeta{"Late", 9101});
    EXPECT_STREQ(registry.GetMeta(9190).name.c_str(), "Late");
    EXPECT_EQ(registry.GetMeta(9190).parentId, 9101);
    EXPECT_EQ(registry.FindIDByName(String("Early")), -1);
}

TEST(ClassRegistry, RegistrationsInUnreferencedObjectFilesSurviveLinking)
{
    // GameObject's registration sits in an object file that nothing refers to; a linker that
    // drops such files would lose it, and with it every class loaded from a save.
    EXPECT_TRUE(ClassRegistry::Instance().IsRegistered(0));
    EXPECT_STREQ(ClassRegistry::Instance().GetMeta(0).name.c_str(), "GameObject");
}

TEST(ClassFactory, CreatesOnlyClassesWithACreateFunction)
{
    const ClassFactory& factory = ClassFactory::Instance();
    EXPECT_EQ(factory.CreateInstance(ClassID(0)), nullptr);
    EXPECT_EQ(factory.CreateInstance(CLSID_Shape), nullptr);
    EXPECT_EQ(factory.CreateInstance(ClassID(9999)), nullptr);
    EXPECT_EQ(factory.CreateInstance(ClassID(-1)), nullptr);
    EXPECT_STREQ(factory.GetClassName(0).c_str(), "");
    // Shape has a name in the registry, but the factory names only classes it can create.
    EXPECT_STREQ(factory.GetClassName(9100).c_str(), "");
    EXPECT_STREQ(factory.GetClassName(9102).c_str(), "Square");
}

TEST(ClassFactory, EveryCreatableIDMakesAnObjectOfItsOwnClass)
{
    const ClassFactory& factory = ClassFactory::Instance();
    const std::vector<int32_t> ids = factory.GetCreatableIDs();
    // Polygon and Square are there in any case; game classes linked into the program may add more.
    EXPECT_GE(ids.size(), 2u);
    for (const int32_t id : ids)
    {
        const std::unique_ptr<SerializableObject> object = factory.CreateInstance(ClassID(id));
        ASSERT_NE(object, nullptr) << id;
        // Finds a create function that was registered under another class's id.
        EXPECT_EQ(object->GetClassID().GetID(), id);
        EXPECT_TRUE(object->IsKindOf(ClassID(id))) << id;
        EXPECT_TRUE(ClassRegistry::Instance().IsRegistered(id)) << id;
        EXPECT_FALSE(factory.GetClassName(id).IsEmpty()) << id;
    }
}

TEST(ClassFactory, ReRegisteringAnIDReplacesItsCreateFunction)
{
    // The square's own id, put back as it was: the factory outlives the test.
    ClassFactory& factory = ClassFactory::Instance();
    // The factory does not compare the function with the id, so the id of Square now makes an
    // object that reports itself as Polygon.
    factory.Register(CLSID_Square, &CreateNew<Polygon>);
    const std::unique_ptr<SerializableObject> polygon = factory.CreateInstance(CLSID_Square);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetClassID(), CLSID_Polygon);
    factory.Register(CLSID_Square, &CreateNew<Square>);
    const std::unique_ptr<SerializableObject> square = factory.CreateInstance(CLSID_Square);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetClassID(), CLSID_Square);
}

TEST(ClassTable, IdsNamesAndParentsFormOneTree)
{
    std::set<int32_t> ids;
    std::set<std::string> names;
    int32_t previous = -1;
    for (const ClassTableEntry& entry : GetClassTable())
    {
        // Strictly rising ids rule out duplicates. The start value of -1 lets the first entry have
        // id 0.
        EXPECT_GT(entry.id, previous) << entry.name;
        previous = entry.id;
        ids.insert(entry.id);
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    }
    // The ids 0 to 183 are 184 numbers; without the four unused ones below, 180 remain. A class
    // added to the table changes these figures.
    EXPECT_EQ(ids.size(), 180u);
    EXPECT_EQ(*ids.rbegin(), 183);
    for (const int32_t unused : {57, 67, 114, 180})
        EXPECT_EQ(FindClassTableEntry(unused), nullptr) << unused;

    // Every parent exists, and every chain ends at a root.
    for (const ClassTableEntry& entry : GetClassTable())
    {
        int32_t id = entry.id;
        for (size_t steps = 0; id != -1; ++steps)
        {
            const ClassTableEntry* current = FindClassTableEntry(id);
            ASSERT_NE(current, nullptr) << entry.name << " reaches " << id;
            // A chain without a loop passes each class at most once, so more steps than there are
            // ids means that it goes round. Without this limit such a loop would hang the test.
            ASSERT_LE(steps, ids.size()) << entry.name << " has a loop of parents";
            id = current->parentId;
        }
    }
}

TEST(ClassTable, EveryRegisteredGameClassMatchesItsRow)
{
    const ClassRegistry& registry = ClassRegistry::Instance();
    const ClassFactory& factory = ClassFactory::Instance();
    for (const ClassTableEntry& entry : GetClassTable())
    {
        // A table row need not be registered in this program, but then it must not be creatable
        // either.
        if (!registry.IsRegistered(entry.id))
        {
            // A create function without a registration would load objects no one can name.
            EXPECT_EQ(factory.CreateInstance(ClassID(entry.id)), nullptr) << entry.name;
            continue;
        }
        EXPECT_STREQ(registry.GetMeta(entry.id).name.c_str(), entry.name);
        EXPECT_EQ(registry.GetMeta(entry.id).parentId, entry.parentId) << entry.name;
        // Checked both ways: a creatable row must give an object, and any other row must give
        // null. The object made is freed at the end of the statement.
        EXPECT_EQ(factory.CreateInstance(ClassID(entry.id)) != nullptr, entry.creatable) << entry.name;
    }
}

TEST(RTTICast, GivesTheObjectOnlyForItsClassAndAncestors)
{
    Square square;
    Polygon polygon;
    // Held through the common base type, so the answer has to come from the object itself and not
    // from the pointer's type. A Square passes as Polygon and Shape, while a Polygon asked for as
    // Square gives null.
    ClassInfoSource* squareInfo = &square;
    ClassInfoSource* polygonInfo = &polygon;
    EXPECT_EQ(RTTI_cast<Polygon>(squareInfo), &square);
    EXPECT_EQ(RTTI_cast<Shape>(squareInfo), &square);
    EXPECT_EQ(RTTI_cast<Square>(polygonInfo), nullptr);
    EXPECT_EQ(RTTI_cast<Square>(static_cast<ClassInfoSource*>(nullptr)), nullptr);
    const ClassInfoSource* constInfo = &square;
    EXPECT_EQ(RTTI_cast<Square>(constInfo), &square);
}
} // namespace
