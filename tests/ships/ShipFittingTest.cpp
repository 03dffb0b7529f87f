// Fitting modules to ships: the arrays and their places, the attach-type test,
// the reference points, removal and the arrays' maximum counts.

#include "ships/ShipFixture.h"

#include "ai/CommandKinds.h"
#include "core/Log.h"
#include "engine/MeshObject.h"
#include "ships/SystemModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// Fits modules to ships made from test databases and checks what decides whether a module gets a
// place: its class picks an array, the array must have room, a reference point of the right kind
// must be free, and the attach type must suit the hull unless the caller skips that check. An
// accepted module gets an attach record and adds its mass and message bits to the ship; removal
// undoes this. A refused or removed module stays alive and is left to the caller, which is why the
// tests kill such modules themselves. The last tests cover point lookup and the handing of
// commands to modules.
constexpr int32_t kBigGunClass = 16;
constexpr int32_t kSmallGunClass = 17;
constexpr int32_t kTurretClass = 20;
constexpr int32_t kRocketClass = 21;
constexpr int32_t kSystemClass = 25;

// Keeps the list's order, so the ElementsAre checks also fix the order in which a ship gives its
// points.
std::vector<std::string> PointNames(const IndexedList<RefPoint>& points)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < points.GetCount(); ++i)
        names.emplace_back(points.GetItem(i)->GetName().c_str());
    return names;
}
} // namespace

class ShipFittingTest : public ShipFixture
{
};

TEST_F(ShipFittingTest, InitBuildsTheArraysOfTheRegisteredBasesAndOneSystemPointPerPlace)
{
    TestShip* ship = MakeShip();
    ASSERT_NE(ship, nullptr);
    // One array per registered base, in list order: turrets, big guns, small guns, rockets, systems.
    std::vector<int32_t> classes;
    for (const std::unique_ptr<ModuleArray>& array : ship->GetModuleArrays())
        classes.push_back(array->GetAcceptedClass().GetID());
    EXPECT_THAT(classes, ::testing::ElementsAre(kTurretClass, kBigGunClass, kSmallGunClass, kRocketClass,
                                                kSystemClass));
    IndexedList<RefPoint> systems;
    ship->GetRefPointsOfType(RefPoint::kSystem, systems);
    // The description asks for 3 system places, and the ship names their points itself, counting
    // from 1.
    EXPECT_THAT(PointNames(systems), ::testing::ElementsAre("SYSTEM1", "SYSTEM2", "SYSTEM3"));
    EXPECT_EQ(ship->GetEnergy(), 50.0f);
    EXPECT_STREQ(ship->GetMappingName().c_str(), "fighter");
    EXPECT_TRUE(ship->IsKillAwardPending());

    for (int i = 0; i < 3; ++i)
        Fit(*ship, "scanner");
    BaseModule* fourth = Module("scanner");
    // Nothing but the count stands against this module: its type suited the ship three times
    // before.
    EXPECT_FALSE(ship->AttachModule(fourth, nullptr, true)) << "the systems array is full";
    EXPECT_EQ(fourth->GetAttachInfo(), nullptr);
    fourth->Kill();
    IndexedList<RefPoint> free;
    // The answer is true even though the list comes back empty, so a caller has to look at the
    // count to know whether a point is free.
    EXPECT_TRUE(ship->GetFreeRefPoints(RefPoint::kSystem, free));
    EXPECT_EQ(free.GetCount(), 0);
}

TEST_F(ShipFittingTest, APointNameInAnyCaseFindsItsPointAndNoNameTakesTheFirstFreeOne)
{
    ShipValues values;
    values.holder[0] = 2; // two big-gun places, but the mesh has one BIGGUN point
    WriteCarcasses(ShipElement("TestShip", "testship", values));
    TestShip* ship = MakeShip();
    // The point is called NOSE; the blanks and the small letters in the asked name must not
    // matter.
    BaseModule* cannon = Fit(*ship, "cannon", "  nose ");
    ModuleAttachInfo* record = cannon->GetAttachInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetRefPoint(), nullptr);
    EXPECT_STREQ(record->GetRefPoint()->GetName().c_str(), "NOSE");
    // Its own mesh hangs on the point, under the ship's mesh.
    ASSERT_NE(record->GetModuleMesh(), nullptr);
    EXPECT_STREQ(record->GetModuleMesh()->GetMeshName().c_str(), "biggun_a");
    EXPECT_EQ(record->GetModuleMesh()->GetParent(), ship->GetMesh());
    // The attachment name is the point's kind, a colon and the point's name. The ship's save test
    // relies on the same form.
    EXPECT_STREQ(record->GetModuleMesh()->GetAttachmentName().c_str(), "BIGGUN:NOSE");

    BaseModule* second = Module("cannon");
    // The array has used only 1 of its 2 places, so it is the lack of a free point that refuses
    // the second cannon.
    EXPECT_FALSE(ship->AttachModule(second, nullptr, true)) << "every BIGGUN point is taken";
    EXPECT_EQ(ArrayOf(*ship, kBigGunClass)->GetCount(), 1);
    EXPECT_FALSE(second->IsDead()) << "a refused module stays alive and unattached";
    second->Kill();

    BaseModule* pod = Fit(*ship, "pod");
    EXPECT_STREQ(pod->GetAttachInfo()->GetRefPoint()->GetName().c_str(), "POD");
    BaseModule* scanner = Fit(*ship, "scanner", "system2");
    EXPECT_STREQ(scanner->GetAttachInfo()->GetRefPoint()->GetName().c_str(), "SYSTEM2");
    // A system module has a point but no mesh, so code that reads the record must allow for a null
    // mesh.
    EXPECT_EQ(scanner->GetAttachInfo()->GetModuleMesh(), nullptr);
    IndexedList<RefPoint> free;
    // Taking the middle point leaves a gap: free points are found by looking at each one, not by
    // counting from the end.
    ship->GetFreeRefPoints(RefPoint::kSystem, free);
    EXPECT_THAT(PointNames(free), ::testing::ElementsAre("SYSTEM1", "SYSTEM3"));

    IndexedList<BaseModule> guns;
    EXPECT_EQ(ship->CollectModulesOfKind(guns, ClassID(kBigGunClass)), 1);
    EXPECT_EQ(guns.GetCount(), 1);
    EXPECT_EQ(guns.GetItem(0), cannon);
    IndexedList<BaseModule> all;
    // The answer is 1 with three modules in the list, so it only says whether something was found.
    // The number comes from the list.
    EXPECT_EQ(ship->CollectModulesOfKind(all, ClassID(13)), 1);
    EXPECT_EQ(all.GetCount(), 3);
    // The list still holds three modules from the call before. The collection must empty it even
    // when it finds nothing.
    EXPECT_EQ(ship->CollectModulesOfKind(all, ClassID(2)), 0) << "a hull class is no module class";
    EXPECT_EQ(all.GetCount(), 0);
}

TEST_F(ShipFittingTest, TheAttachTypeDecidesWithTheCheckAndTheMinimalLoadSkipsIt)
{
    // Only interceptors and corvettes take fighter modules.
    const struct
    {
        const char* module;
        const char* ship;
        bool fits;
    } cases[] = {
        {"cannon", "testship", true},          {"fighter_cannon", "testship", false},
        {"fighter_cannon", "fighter", true},   {"fighter_cannon", "corvette", true},
        {"station_cannon", "testship", false}, {"station_cannon", "fighter", false},
        {"sealed_cannon", "testship", false},  {"sealed_cannon", "corvette", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.module << " on " << c.ship);
        ShipCarcass* ship = MakeHull<ShipCarcass>(c.ship);
        BaseModule* module = Module(c.module);
        // The two questions come before the attach because they leave the ship unchanged, while a
        // fitted module would take the hull's place and alter the later answers.
        EXPECT_EQ(ship->IsAttachAllowed(module), c.fits);
        EXPECT_EQ(ship->CanAttachModule(module), c.fits);
        EXPECT_EQ(ship->AttachModule(module, nullptr, true), c.fits);
        if (!c.fits)
        {
            // The module refused above is still unattached, so the same one can be offered again.
            // Only the last argument differs, which shows that the attach type alone stood in the
            // way.
            EXPECT_TRUE(ship->AttachModule(module, nullptr, false)) << "without the check it fits";
        }
        ship->Kill();
    }
    EXPECT_THAT(LoggedText(),
                ::testing::HasSubstr("ShipCarcass('testship')::AttachModule('fighter_cannon') - "
                                     "attach not allowed by module attachType!"));
}

TEST_F(ShipFittingTest, RemovalRestoresTheMassAndDropsOnlyThatModulesMessageBits)
{
    TestShip* ship = MakeShip();
    const float bare = ship->GetMass();
    BaseModule* cannon = Module("cannon");
    // The two modules share bit 0x8. Together they give the ship 0x1, 0x8 and 0x40; without the
    // cannon only 0x1 may go, because the scanner still needs 0x8. Clearing all of the cannon's
    // bits would cut the scanner off.
    cannon->GetReceiver().Set(0x1 | 0x8);
    BaseModule* scanner = Module("scanner");
    scanner->GetReceiver().Set(0x8 | 0x40);
    ASSERT_TRUE(ship->AttachModule(cannon, nullptr, true));
    ASSERT_TRUE(ship->AttachModule(scanner, nullptr, true));
    EXPECT_FLOAT_EQ(ship->GetMass(), bare + 2.0f + 3.0f);
    EXPECT_EQ(ship->GetReceiver().GetFlags(), 0x1u | 0x8u | 0x40u);

    EXPECT_TRUE(ship->RemoveModule(cannon));
    // The cannon weighs 2 and the scanner 3, so the ship goes from bare + 5 to bare + 3.
    EXPECT_FLOAT_EQ(ship->GetMass(), bare + 3.0f);
    EXPECT_EQ(ship->GetReceiver().GetFlags(), 0x8u | 0x40u);
    EXPECT_EQ(cannon->GetAttachInfo(), nullptr);
    EXPECT_FALSE(cannon->IsDead());
    // Removing it twice is harmless to the ship: the second call finds no such module, answers
    // false and logs it.
    EXPECT_FALSE(ship->RemoveModule(cannon));
    EXPECT_THAT(LoggedText(), ::testing::HasSubstr("ModuleArray::RemoveModule - module not found or NULL!"));
    cannon->Kill();
}

// The places of "HolderProperties": a count above what any hull has is damaged data and makes no
// ship, a negative count an array that takes nothing, and a missing count fails the reading.
TEST_F(ShipFittingTest, HolderCountsBeyondAnyHullOrMissingMakeNoShip)
{
    // This text must match what ShipElement writes for 3 systems. If it weren't found, the erase
    // below would throw, so the case that drops the element uses the count 3.
    const std::string missing = "<systems>3</systems>";
    const struct
    {
        int systems;
        bool dropSystems;
        // The number of system points expected, where -1 means that no ship may be made and the
        // logged text is looked for instead.
        int32_t points;
        const char* logged;
    } cases[] = {
        {256, false, 256, nullptr},
        {-2, false, 0, nullptr},
        {257, false, -1,
         "(ERROR) ShipCarcass('testship')::Init - 257 places of one kind are more than a hull has (at most "
         "256)\n(ERROR) ModuleManager::CreateObject('testship'): FAILED to InitModule!\n"},
        {3, true, -1,
         "(ERROR) ModuleManager::CreateGameObject('testship'): FAILED to load properties from XML"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.systems);
        ShipValues values;
        // Entry 3 of the holder counts is the one written as "systems".
        values.holder[3] = c.systems;
        std::string element = ShipElement("TestShip", "testship", values);
        if (c.dropSystems)
            element.erase(element.find(missing), missing.size());
        WriteCarcasses(element);
        // MakeShip would report a null ship as a failure, and here null is the expected answer in
        // two cases.
        auto* ship = static_cast<TestShip*>(m_modules->CreateCarcass("testship"));
        if (c.points < 0)
        {
            EXPECT_EQ(ship, nullptr);
            EXPECT_THAT(LoggedText(), ::testing::HasSubstr(c.logged));
            // Opens the log anew, so that the next case looks for its message in its own text.
            LogOpen("LOGfile.txt");
            continue;
        }
        ASSERT_NE(ship, nullptr);
        IndexedList<RefPoint> systems;
        ship->GetRefPointsOfType(RefPoint::kSystem, systems);
        EXPECT_EQ(systems.GetCount(), c.points);
        BaseModule* scanner = Module("scanner");
        // With -2 places the ship exists but its array takes nothing, so the refused scanner has
        // to be killed here. A fitted one goes with the ship.
        EXPECT_EQ(ship->AttachModule(scanner, nullptr, true), c.points > 0);
        if (c.points == 0)
            scanner->Kill();
        ship->Kill();
    }
}

TEST_F(ShipFittingTest, SetMaxCountLowersOnlyWhenNoModuleWouldBeLost)
{
    // A maximum below the modules held is refused: 2 held and 1 asked leaves 2. Asking exactly
    // what is held is fine, as is raising it, so 1 held and 5 asked gives 5. A negative number is
    // refused even with nothing held and leaves the starting maximum of 2, while 0 is accepted for
    // an empty array.
    const struct
    {
        int held;
        int32_t asked;
        int32_t maximum;
    } cases[] = {
        {2, 1, 2}, {2, 2, 2}, {1, 1, 1}, {0, -1, 2}, {1, 5, 5}, {0, 0, 0},
    };
    TestShip* ship = MakeShip();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.held << " held, " << c.asked << " asked");
        // The counters are declared ahead of the array that is given them, so they outlive it.
        uint64_t changes = 0;
        uint64_t letGo = 0;
        ModuleArray array(ship, ClassID(kSystemClass), 2, changes, letGo);
        for (int i = 0; i < c.held; ++i)
            EXPECT_TRUE(array.Attach(Module("scanner"), nullptr));
        array.SetMaxCount(c.asked);
        EXPECT_EQ(array.GetMaxCount(), c.maximum);
    }
    const std::string log = LoggedText();
    EXPECT_THAT(log,
                ::testing::HasSubstr("ModuleArray::SetMaxCount - устанавливается новое кол-во модулей 1 при "
                                     "текущем 2 - некоторые модули пропадут!"));
    // No module is held in this case, so the 2 in the message is the maximum and not the number of
    // modules.
    EXPECT_THAT(log, ::testing::HasSubstr("модулей -1 при текущем 2"));
    // Asking for 2 with 2 held loses nothing, so no warning may appear for it.
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("модулей 2 при")));
}

TEST_F(ShipFittingTest, FindRefPointTrimsAndUpperCasesAndPrefersTheMeshsPoints)
{
    ImdWriter::Mesh mesh = ImdWriter::FighterMesh();
    // This gives the name SYSTEM2 to a point of the mesh as well as to one of the ship's own three
    // system points.
    mesh.refPoints.push_back(ImdWriter::At("SYSTEM:System2", 0.0f, 1.0f, 0.0f));
    WriteMesh("fighter_b", mesh);
    ShipValues values;
    values.values["mesh_name"] = "fighter_b";
    WriteCarcasses(ShipElement("TestShip", "testship", values));
    TestShip* ship = MakeShip();
    RefPoint* nose = ship->FindRefPoint(" nose\t");
    ASSERT_NE(nose, nullptr);
    EXPECT_TRUE(nose->IsType(RefPoint::kBigGun));
    RefPoint* meshSystem = ship->FindRefPoint("system2");
    ASSERT_NE(meshSystem, nullptr);
    // Both points answer to the same name, so only their addresses can tell which one was found.
    EXPECT_EQ(meshSystem, ship->GetMesh()->FindRefPoint("SYSTEM:SYSTEM2")) << "the mesh's point comes first";
    EXPECT_EQ(ship->FindRefPoint("SYSTEM3"), ship->GetSystemRefPoints()[2].get());
    // An empty name finds nothing here. It doesn't mean the first free point, as a null name does
    // when attaching.
    EXPECT_EQ(ship->FindRefPoint(""), nullptr);
    EXPECT_EQ(ship->FindRefPoint("stern"), nullptr);
    IndexedList<RefPoint> unknown;
    ship->GetRefPointsOfType(RefPoint::kUnknown, unknown);
    EXPECT_EQ(unknown.GetCount(), 3) << "the virtual system points follow the mesh's unknown ones";
}

TEST_F(ShipFittingTest, TheReceiverHandsACommandOnlyToModulesWhoseBitsMeetIt)
{
    WriteDatabase("modules.xml",
                  FittedModuleElements() + SystemElement("LimitedEngineBoosterModule", "booster"));
    ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    TestShip* ship = MakeShip();
    auto* cannon = static_cast<TestBigGun*>(Fit(*ship, "cannon"));
    // The cannon listens for the stop command only, so its counter must stay at 1 when the hangar
    // notification goes round.
    cannon->GetReceiver().Set(CommandStop().GetCommandType());
    // A running booster leaves its ship when (and only when) the hangar notification reaches it.
    BaseModule* booster = Fit(*ship, "booster");
    booster->GetLimitedUse()->Activate();
    CommandStop stop;
    EXPECT_EQ(ship->GetReceiver().OnCommand(&stop), 1);
    EXPECT_EQ(cannon->commands, 1);
    EXPECT_EQ(booster->GetShip(), ship);
    CommandPlaceToHangarNotification docked;
    // The booster is dead and off the ship after this call, so the receiver has to cope with a
    // module leaving while the command is handed out.
    EXPECT_EQ(ship->GetReceiver().OnCommand(&docked), 1);
    EXPECT_EQ(cannon->commands, 1);
    EXPECT_EQ(booster->GetShip(), nullptr);
    EXPECT_TRUE(booster->IsDead());
    ship->SetActive(false, true);
    EXPECT_EQ(ship->GetReceiver().OnCommand(&stop), 0);
    // The ship is made active again before the kill, so that the 0 below comes from its death and
    // not from being inactive.
    ship->SetActive(true, true);
    ship->Kill();
    EXPECT_EQ(ship->GetReceiver().OnCommand(&stop), 0);
    EXPECT_EQ(cannon->commands, 1);
}
