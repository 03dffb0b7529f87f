// Space objects with their timer, floating module holders with the module
// manager's list, portals and their gate, the escort dispatcher, hulls from the
// database and the camera targets on hulls.

#include "core/LogCapture.h"
#include "engine/MeshObject.h"
#include "game/CameraManager.h"
#include "game/ObjectLinkResolver.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/BaseModule.h"
#include "ships/HullFixture.h"
#include "ships/hulls/NullCarcass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// These tests build space objects and holders through the fixture's Make and the module manager,
// drive them with Update, Kill, SetPosition and record loads, and compare what the getters, the
// log and the saved bytes show. The fixture adds one module, a quest object named Crate, so holder
// tests can ask for "crate" by name. Expected numbers such as mass 4 or the mesh name "rock" come
// from XML written in the tests themselves, so a change to that XML has to be matched in the
// checks. The last test also brings up the sound manager on the loopback output and takes it down
// again at its end.
class SpaceObjectTest : public HullFixture
{
protected:
    // A fatal assertion inside the base SetUp only returns from that function, so its failure is
    // looked up here before the folder and the module manager are used.
    void SetUp() override
    {
        HullFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The values are read back by the holder tests: mesh "rock", mass 4 and short name
        // "Crate". The tests ask for "crate" in lower case, so they also rely on the lookup
        // ignoring case.
        m_folder.WriteFile("modules.xml",
                           "<Modules><QuestObject name=\"Crate\"><short_name>Crate</short_name>"
                           "<hint/><short_desc/><long_desc/><mesh_name>rock</mesh_name>"
                           "<flat_image/><hit_points>30</hit_points><mass>4</mass>"
                           "<disable_trade>0</disable_trade><cost>1</cost></QuestObject>"
                           "</Modules>");
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }
};

// For each lifetime the loop runs up to ten ticks of one second and counts those after which the
// object is still alive. With 2.5 s the remainders are 1.5 and 0.5, then the third tick destroys
// it, which gives 2.
TEST_F(SpaceObjectTest, ALifetimeDestroysOnceWhenItRunsOut)
{
    struct Case
    {
        const char* what;
        float lifetime;
        int ticksAlive;
    };
    // Ticks of 1 s: 2.5 runs out in the third; -1 never; -0.5 at the first.
    const Case cases[] = {{"2.5 s", 2.5f, 2}, {"no timer", -1.0f, 10}, {"already past", -0.5f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SpaceCarcass* rock = Make({0, 0, 0});
        rock->SetLifetime(c.lifetime);
        int alive = 0;
        for (int tick = 0; tick < 10 && !rock->IsDead(); ++tick)
        {
            rock->Update(1.0f);
            // The tick that destroys the object adds nothing, so a lifetime already below zero
            // counts 0 and an object without a timer counts 10.
            alive += rock->IsDead() ? 0 : 1;
        }
        EXPECT_EQ(alive, c.ticksAlive);
        // The object without a timer is killed by hand so that it does not stay on into the later
        // cases. For a destroyed one the lifetime must read -1, the same value as "no timer", so
        // the countdown cannot fire a second time.
        if (!rock->IsDead())
            rock->Kill();
        else
            EXPECT_EQ(rock->GetLifetime(), -1.0f);
    }
    SpaceCarcass* paused = Make({0, 0, 0});
    // Half a second against a tick of one second would destroy an active object at once, so
    // surviving the update can only come from SetActive(false, false).
    paused->SetLifetime(0.5f);
    paused->SetActive(false, false);
    paused->Update(1.0f);
    EXPECT_FALSE(paused->IsDead()) << "an inactive object does not count down";
}

// Follows who owns the module: a holder owns it from creation, gives it up through TakeModule, and
// otherwise takes it along when it dies.
TEST_F(SpaceObjectTest, AHolderTakesItsModulesMeshMassAndNameAndKeepsIt)
{
    NullCarcass* holder = m_modules->CreateNullCarcass("crate");
    ASSERT_NE(holder, nullptr);
    BaseModule* crate = holder->GetModule();
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(holder->GetMeshName().c_str(), "rock");
    EXPECT_EQ(holder->GetMassValue(), 4.0f);
    EXPECT_STREQ(holder->GetShortName().c_str(), "Crate");
    EXPECT_TRUE(m_modules->IsFloatingModule(holder));
    EXPECT_TRUE(holder->GetSign().HasSign());

    // A second crate has the same mass and name as the first, so the pointer check is what shows
    // that the refused call did not swap them. The refused module never gained a holder, so the
    // test has to kill it.
    BaseModule* other = m_modules->CreateModule("crate");
    EXPECT_FALSE(holder->SetModule(other)) << "a full holder refuses";
    EXPECT_EQ(holder->GetModule(), crate);
    EXPECT_EQ(holder->GetMassValue(), 4.0f);
    other->Kill();

    // Taking the module out also clears the mass that came from it: 4 falls to 0. The holder
    // itself lives on empty until it is killed below.
    BaseModule* taken = holder->TakeModule();
    EXPECT_EQ(taken, crate);
    EXPECT_EQ(holder->GetMassValue(), 0.0f);
    EXPECT_EQ(holder->GetModule(), nullptr);
    holder->Kill();
    EXPECT_FALSE(taken->IsDead()) << "the taken module outlives its holder";
    EXPECT_FALSE(m_modules->IsFloatingModule(holder));

    // The counterpart of the case above: nothing is taken out, so killing the holder must kill the
    // module too. The pointer is fetched beforehand because it is needed after the holder's death.
    NullCarcass* second = m_modules->CreateNullCarcass("crate");
    BaseModule* held = second->GetModule();
    second->Kill();
    EXPECT_TRUE(held->IsDead()) << "a holder that dies takes its module along";
    // An unknown module name gives a null pointer rather than an empty holder.
    EXPECT_EQ(m_modules->CreateNullCarcass("nothing"), nullptr);
}

// Covers the manager's own list of holders and the flag that shows or hides their signs, including
// the flag's way through a saved record.
TEST_F(SpaceObjectTest, TheFloatingListDropsDeadHoldersAndTheShowFlagRoundTrips)
{
    NullCarcass* first = m_modules->CreateNullCarcass("crate");
    NullCarcass* second = m_modules->CreateNullCarcass("crate");
    EXPECT_EQ(m_modules->GetFloatingModuleCount(), 2);
    // Dead without going through its own trash step: only the list's next walk lets it go.
    static_cast<RefCounted*>(second)->RefCounted::Kill();
    EXPECT_EQ(m_modules->GetFloatingModuleCount(), 1);

    // Set directly, the flag reaches holders already floating at once; loaded from a record, it
    // waits for PostLoad.
    m_modules->SetShowFloatingModules(false);
    EXPECT_FALSE(first->GetSign().HasSign());
    MemoryStream out(0);
    ASSERT_TRUE(m_modules->SaveState(out));
    std::vector<unsigned char> bytes = Drain(out);
    ASSERT_EQ(bytes, (std::vector<unsigned char>{0, 0, 0, 0}));
    // The record is four bytes, all zero while the signs are hidden. Setting the first byte turns
    // it into a little-endian 1, a record saved with signs shown, while the manager itself still
    // hides them.
    bytes[0] = 1;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(m_modules->LoadState(in));
    EXPECT_FALSE(first->GetSign().HasSign()) << "the flag is applied by PostLoad";
    EXPECT_TRUE(m_modules->PostLoad());
    EXPECT_TRUE(first->GetSign().HasSign());
    // An empty stream cannot supply the four bytes, so the load must report failure.
    MemoryStream empty(0);
    EXPECT_FALSE(m_modules->LoadState(empty));
    m_modules->ClearFloatingModules();
    EXPECT_EQ(m_modules->GetFloatingModuleCount(), 0);
}

// Saves a holder, destroys it but keeps its module, then loads the record into a new holder that
// must find the same module by its id.
TEST_F(SpaceObjectTest, AHolderRecordCarriesItsModulesIdAndRegistersOnLoad)
{
    ObjectLinkResolver resolver;
    NullCarcass* holder = m_modules->CreateNullCarcass("crate");
    const std::vector<unsigned char> record = FullRecord(*holder);
    const UniqID moduleId = holder->GetModule()->GetUniqID();
    // The module's id is the last four bytes of the record. It is copied out with memcpy because
    // the bytes in the vector need not be aligned for a 32-bit read.
    uint32_t saved = 0;
    std::memcpy(&saved, &record[record.size() - 4], 4);
    EXPECT_EQ(saved, moduleId.Get());

    // The module must leave the old holder first; otherwise it would die with it and the saved id
    // would have nothing alive to resolve to.
    holder->TakeModule();
    holder->Kill();
    auto* copy = new NullCarcass();
    MemoryStream stream = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(stream));
    // The record carries only an id, so the link to the module is checked after the resolver has
    // run.
    resolver.ResolveAll();
    ASSERT_NE(copy->GetModule(), nullptr);
    EXPECT_EQ(copy->GetModule()->GetUniqID(), moduleId);
    EXPECT_TRUE(m_modules->IsFloatingModule(copy));
    // Saving the loaded holder must give the same bytes, which covers the fields that have no
    // check of their own here.
    EXPECT_EQ(FullRecord(*copy), record);
}

// The gate's place is given in the portal's own space by a script function, and must be turned and
// moved along with the portal.
TEST_F(SpaceObjectTest, APortalsGateFollowsThePortal)
{
    ScriptBase scripts;
    ScriptBase::InitState();
    // The class is registered with an empty setup function, since only its tag is needed: GATE_A
    // puts that tag on the table it returns to make it a Vector3. The tag has to be a Lua global
    // before GATE_A is called.
    ScriptBase::RegisterScriptClass(GetLuaState(), kScriptClassVector3, [](lua_State*) {});
    lua_pushnumber(GetLuaState(), ScriptClassTable[kScriptClassVector3]);
    lua_setglobal(GetLuaState(), "VECTOR_TAG");
    ASSERT_EQ(Lua4::DoString(GetLuaState(), "function GATE_A() return settag({id = 0, x = 0, y = 0, z = 50}, "
                                            "VECTOR_TAG) end"),
              Lua4::kStatusOk);
    ImdWriter::Mesh ring = BallMesh(1.0f);
    ImdWriter::RefPoint point;
    // The reference point's text names the script function after the colon, and this is how the
    // mesh leads FindGate to GATE_A.
    point.text = "PortalIn:GATE_A";
    ring.refPoints.push_back(point);
    WriteMesh("ring", ring);

    auto* portal = Make<Portal>({0, 0, 0}, 0.0f, "ring");
    EXPECT_TRUE(portal->FindGate());
    // A quarter turn about the y axis carries the offset (0, 0, 50) to (50, 0, 0). Adding the
    // portal's position (10, 20, 30) gives the gate at (60, 20, 30).
    const Quaternion turn = Quaternion::FromAxisAngle({0, 1, 0}, 1.5707964f);
    portal->SetOrientation(turn, true);
    portal->SetPosition({10, 20, 30}, true);
    const Vector3 gate = portal->GetGatePosition();
    EXPECT_NEAR(gate.x, 60.0f, 1e-3);
    EXPECT_NEAR(gate.y, 20.0f, 1e-3);
    EXPECT_NEAR(gate.z, 30.0f, 1e-3);
    EXPECT_EQ(portal->GetPortalPosition().x, 10.0f);

    // Made with the fixture's default mesh, this portal finds no gate, and an update does not
    // change that. Asking for the position anyway gives zero and leaves a line in the log.
    auto* blind = Make<Portal>({0, 0, 0});
    EXPECT_FALSE(blind->FindGate());
    blind->Update(1.0f);
    EXPECT_FALSE(blind->IsGateKnown());
    EXPECT_EQ(blind->GetGatePosition().x, 0.0f);
    EXPECT_THAT(LoggedText(), testing::HasSubstr("[Portal::GetGatePosition]"));
}

// An escorter's index is its rank among the ids still registered, so it changes when an earlier
// one leaves, while the id stays the same.
TEST_F(SpaceObjectTest, EscortersAreNumberedInIdOrderAndTheirRecordIsChecked)
{
    SpaceCarcass* owner = Make({0, 0, 0});
    EscortDispatcher& dispatcher = owner->GetEscortDispatcher();
    const EscorterID first = dispatcher.Register(1.0f);
    const EscorterID second = dispatcher.Register(2.0f);
    const EscorterID third = dispatcher.Register(std::numeric_limits<float>::max());
    EXPECT_EQ(dispatcher.GetEscorterIndex(third), 2);
    // With the first gone, the second moves from index 1 to 0 and the third from 2 to 1. An id no
    // longer registered gives -1.
    dispatcher.Unregister(first);
    EXPECT_EQ(dispatcher.GetEscorterIndex(second), 0);
    EXPECT_EQ(dispatcher.GetEscorterIndex(third), 1);
    EXPECT_EQ(dispatcher.GetEscorterIndex(first), -1);

    MemoryStream out(0);
    ASSERT_TRUE(dispatcher.SaveState(out));
    const std::vector<unsigned char> bytes = Drain(out);
    EscortDispatcher copy;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(copy.LoadState(in));
    MemoryStream again(0);
    ASSERT_TRUE(copy.SaveState(again));
    EXPECT_EQ(Drain(again), bytes);
    // The loaded dispatcher must go on numbering above the ids it read; a counter started afresh
    // could hand out an id already in use.
    EXPECT_GT(copy.Register(1.0f), third);

    std::vector<unsigned char> huge = bytes;
    // Byte 3 is the top byte of the record's first little-endian 32-bit word, so that word becomes
    // at least 0x7F000000. The load must refuse it and leave the dispatcher empty, although it
    // held three escorters before.
    huge[3] = 0x7F;
    MemoryStream hugeStream = StreamOf(huge);
    EXPECT_FALSE(copy.LoadState(hugeStream));
    EXPECT_EQ(copy.GetCount(), 0);

    Vector3 place{7, 7, 7};
    EscortDispatcher orphan;
    orphan.QueryEscorterPositionAndVelocity(second, &place, nullptr);
    EXPECT_EQ(place.x, 7.0f) << "without an owner nothing is written";
    EXPECT_THAT(LoggedText(),
                testing::HasSubstr("EscortDispatcher::GetEscorterIndex(EscorterID id) : requiested "
                                   "id is not regidtered\n"));
}

// Hulls are created by name from a carcass file: one complete, one without a mesh name, and one
// name that belongs to a module instead.
TEST_F(SpaceObjectTest, HullsFromTheDatabase)
{
    const std::string keys = "<short_name>Rock</short_name><hint/><short_desc/><long_desc/>"
                             "<flat_image/><hit_points>50</hit_points><mass>30</mass>"
                             "<disable_trade>0</disable_trade><cost>1</cost><EPR>2</EPR>"
                             "<explosion_script>boom</explosion_script><silence>1</silence><work_sound/>";
    m_folder.WriteFile("carcasses.xml",
                       "<Carcasses><SpaceCarcass name=\"Rock_A\"><mesh_name>rock</mesh_name>" + keys +
                           "</SpaceCarcass><SpaceCarcass name=\"nameless\"><mesh_name/>" + keys +
                           "</SpaceCarcass></Carcasses>");
    ASSERT_TRUE(m_modules->LoadCarcassXML("carcasses.xml"));
    // The file says "Rock_A" and the request "ROCK_A", so the lookup must not depend on case. The
    // script named "boom" comes back with ".esc" added.
    BaseCarcass* rock = m_modules->CreateCarcass("ROCK_A");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetName(), HashString("rock_a"));
    EXPECT_EQ(rock->GetMass(), 30.0f);
    EXPECT_EQ(rock->GetHitPoints(), 50.0f);
    EXPECT_EQ(rock->GetSize(), 2.0f);
    EXPECT_STREQ(rock->GetExplosionScript().c_str(), "boom.esc");
    EXPECT_EQ(m_modules->CreateCarcass("nameless"), nullptr);
    EXPECT_EQ(m_modules->CreateCarcass("crate"), nullptr);
    const std::string log = LoggedText();
    EXPECT_THAT(log, testing::HasSubstr("InitCarcass(SpaceCarcass): MeshName not set! Used 'empty_mesh'\n"));
    EXPECT_THAT(log, testing::HasSubstr("ModuleManager::CreateCarcass('nameless') - module not created\n"));
}

// Camera targets keep reading the hulls they were made from, while hulls that are not active stay
// out of a group.
TEST_F(SpaceObjectTest, CameraTargetsFollowHullsInPlay)
{
    SpaceCarcass* a = Make({0, 0, 0});
    SpaceCarcass* b = Make({10, 0, 0});
    SpaceCarcass* resting = Make({100, 0, 0});
    resting->SetActive(false, false);
    std::unique_ptr<CameraTarget> single = CameraManager::CreateObjectTarget(a);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetKind(), CameraTarget::kSingle);
    EXPECT_FLOAT_EQ(single->GetRadius(), 1.0f);
    EXPECT_EQ(CameraManager::CreateObjectTarget(nullptr), nullptr);

    IndexedList<GameObject> objects;
    objects.Append(a);
    objects.Append(resting);
    objects.Append(b);
    std::unique_ptr<GroupCameraTarget> group = CameraManager::CreateGroupTarget(objects);
    EXPECT_EQ(group->GetPointCount(), 2);
    // Moving a hull after the group was made must show in its answers. With hulls at x 0 and 20
    // the centre is 10, and the radius is the distance 10 plus the hull's own radius 1, which
    // gives 11.
    b->SetPosition({20, 0, 0}, true);
    EXPECT_NEAR(group->GetPosition().x, 10.0f, 1e-4);
    EXPECT_NEAR(group->GetRadius(), 11.0f, 1e-4);

    a->Kill();
    EXPECT_EQ(single->GetRadius(), 1.0f) << "the radius was taken once";
}
} // namespace

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "audio/SoundObject.h"
#include "platform/dsound/DirectSound.h"
#include "tools/soundgen/SoundFiles.h"

namespace
{
// Checks when a hull gets a looping sound from its description, and that the sound hangs on the
// hull's mesh.
TEST_F(SpaceObjectTest, AWorkSoundLoopsUnderTheMeshAndMovesWithIt)
{
    // The loopback has to be chosen before Init, which opens the output.
    Platform::UseSoundLoopback(true);
    SoundManager* sound = Root::Find<SoundManager>();
    sound->Init(nullptr, 2, 44100, 16);
    ASSERT_TRUE(sound->IsInitialised());
    const std::vector<uint8_t> hum = SoundFiles::Wav16(1, 22050, SoundFiles::Tone(22050, 0.5, 60.0, 0.5));
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "SOUND");
    m_folder.WriteFile("DATA/SOUND/hum.wav", std::string(hum.begin(), hum.end()));
    // The hulls differ only in name, silence flag and sound file, so a missing sound can be traced
    // to one of the last two.
    const auto element = [](const char* name, const char* silence, const char* file)
    {
        return std::string("<SpaceCarcass name=\"") + name +
               "\"><short_name>R</short_name><hint/><short_desc/><long_desc/><mesh_name>rock</mesh_name>"
               "<flat_image/><hit_points>5</hit_points><mass>1</mass><disable_trade>0</disable_trade>"
               "<cost>1</cost><EPR>0</EPR><explosion_script/><silence>" +
               silence + "</silence><work_sound>" + file + "</work_sound></SpaceCarcass>";
    };
    m_folder.WriteFile("carcasses.xml", "<Carcasses>" + element("humming", "0", "hum.wav") +
                                            element("silent", "1", "hum.wav") + element("unnamed", "0", "") +
                                            element("missing", "0", "no_such.wav") + "</Carcasses>");
    ASSERT_TRUE(m_modules->LoadCarcassXML("carcasses.xml"));

    BaseCarcass* humming = m_modules->CreateCarcass("humming");
    ASSERT_NE(humming, nullptr);
    ASSERT_NE(humming->GetWorkSound(), nullptr);
    Sound3D* instance = humming->GetWorkSound()->GetSound();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_EQ(humming->GetWorkSound()->GetParent(), humming->GetMesh());
    humming->SetPosition({5, 6, 7}, true);
    // The returned position is not used; the call is made for its effect on the playing instance,
    // whose own position is read next.
    humming->GetWorkSound()->GetWorldPosition();
    EXPECT_EQ(instance->GetPosition().x, 5.0f);
    EXPECT_EQ(instance->GetPosition().z, 7.0f);

    for (const char* quiet : {"silent", "unnamed"})
    {
        BaseCarcass* hull = m_modules->CreateCarcass(quiet);
        ASSERT_NE(hull, nullptr) << quiet;
        EXPECT_EQ(hull->GetWorkSound(), nullptr) << quiet;
    }
    BaseCarcass* missing = m_modules->CreateCarcass("missing");
    ASSERT_NE(missing, nullptr) << "a sound that cannot be made does not stop the hull";
    EXPECT_EQ(missing->GetWorkSound(), nullptr);
    // False means that a sound was wanted and could not be made. Without a mesh, as below, the
    // same method answers true and simply leaves no sound.
    EXPECT_FALSE(missing->CreateWorkSound());
    humming->DropMesh();
    EXPECT_TRUE(humming->CreateWorkSound());
    EXPECT_EQ(humming->GetWorkSound(), nullptr);
    // The manager is released while the loopback is still in force, and only then is the
    // process-wide switch put back for later tests.
    sound->Release();
    Platform::UseSoundLoopback(false);
}
} // namespace
