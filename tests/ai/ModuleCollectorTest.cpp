// The player's mothership's tractor beam on scripted services, over real hulls and the sound
// manager on the loopback device.
#include "ai/ModuleCollector.h"
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/KeepLevel.h"
#include "ai/ScriptedServices.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "effects/RayFX.h"
#include "platform/dsound/DirectSound.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/KinematicCarcass.h"
#include "tools/soundgen/SoundFiles.h"

#include <gtest/gtest.h>

namespace
{
// Drives the player's mothership's tractor beam one step at a time and checks what it picks, shows
// and pulls. The fixture sets the pull's radius and speed and hands the collector scripted
// services, whose fields the tests change between steps to move the ship or change its role. One
// test passes a list straight to the search. The others place holders in the world and let Process
// find them, then read the beam, its sound and the holder's velocity.
constexpr float kCollectDt = 1.0f / 30.0f;

class ModuleCollectorTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so its failure has
        // to be looked for here before the parameters are touched.
        ASSERT_FALSE(HasFatalFailure());
        // The holders of the beam tests, at 200 and 250 from the ship, both lie inside this
        // radius.
        g_AIParameters->m_moduleAdsorbtionRadius = 300.0f;
        g_AIParameters->m_moduleAdsorbtionSpeed = 20.0f;
        m_services.playerMothership = true;
        m_services.size = 100.0f;
        m_collector.SetServices(&m_services);
    }
    void TearDown() override
    {
        // The collector lets go of its beam before the base fixture is torn down.
        m_collector.Stop();
        AIFixture::TearDown();
    }
    NullCarcass* Holder(const Vector3& position) { return Make<NullCarcass>(position); }

    ScriptedServices m_services;
    // Declared after m_services, so it is destroyed first and its pointer to the services never
    // dangles.
    ModuleCollector m_collector;
};

TEST_F(ModuleCollectorTest, TheNearestCollectableIsTheFirstOfTheNearestHoldersAndPilotlessInterceptors)
{
    IndexedList<BaseCarcass> list;
    EXPECT_EQ(m_collector.FindNearestCollectable(list), nullptr);
    Interceptor* piloted = MakeHull<Interceptor>("fighter");
    piloted->SetPosition(Vector3(0.0f, 0.0f, 50.0f), true);
    piloted->SetPilot(NewPilot("ace"));
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 60.0f));
    Interceptor* abandoned = MakeHull<Interceptor>("fighter");
    abandoned->SetPosition(Vector3(0.0f, 0.0f, 150.0f), true);
    NullCarcass* first = Holder(Vector3(100.0f, 0.0f, 0.0f));
    NullCarcass* second = Holder(Vector3(-100.0f, 0.0f, 0.0f));
    // The list type is spelled out because the three pointers differ in type and a plain braced
    // list would not deduce.
    for (BaseCarcass* carcass : std::initializer_list<BaseCarcass*>{piloted, rock, abandoned})
        list.Append(carcass);
    // The piloted fighter at 50 and the rock at 60 are nearer, yet the empty fighter at 150 wins.
    EXPECT_EQ(m_collector.FindNearestCollectable(list), abandoned);
    list.Append(first);
    list.Append(second);
    // Both holders are 100 away, so the tie goes to the one appended earlier.
    EXPECT_EQ(m_collector.FindNearestCollectable(list), first);
}

TEST_F(ModuleCollectorTest, TheBeamPullsAHolderAtRestAndGoesWhenNothingIsLeft)
{
    Platform::UseSoundLoopback(true);
    SoundManager* sound = Root::Find<SoundManager>();
    sound->Init(nullptr, 2, 44100, 16);
    ASSERT_TRUE(sound->IsInitialised());
    // The sound file has to exist before the first step that shows a beam, since that step must
    // already have the loop playing.
    m_folder.WriteFile("DATA/SOUND/Tractor beam.wav",
                       SoundFiles::Wav16(1, 22050, SoundFiles::Tone(22050, 0.5, 300.0, 0.5)));

    NullCarcass* holder = Holder(Vector3(0.0f, 200.0f, 0.0f));
    NullCarcass* drifting = Holder(Vector3(0.0f, -250.0f, 0.0f));
    drifting->GetBody().SetVelocity(Vector3d(25.0, 0.0, 0.0));

    // Paused: nothing is pulled or shown.
    m_collector.Process(0.0f);
    EXPECT_EQ(m_collector.GetBeam(), nullptr);
    EXPECT_EQ(m_collector.GetBeamSound(), nullptr);
    // Not the player's mothership: nothing either.
    m_services.playerMothership = false;
    m_collector.Process(kCollectDt);
    EXPECT_EQ(m_collector.GetBeam(), nullptr);
    m_services.playerMothership = true;

    m_collector.Process(kCollectDt);
    const RayStripFX* beam = m_collector.GetBeam();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetColor(), ModuleCollector::kBeamColor);
    EXPECT_FLOAT_EQ(beam->GetWidth(), 0.5f);
    EXPECT_EQ(beam->GetBlendMode(), 3);
    EXPECT_EQ(beam->GetEnd().y, 200.0f);
    const Sound3D* loop = m_collector.GetBeamSound();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_FLOAT_EQ(loop->GetMinDistance(), 10.0f);
    EXPECT_FLOAT_EQ(loop->GetMaxDistance(), 100.0f);
    m_services.position = Vector3(5.0f, 0.0f, 0.0f);
    m_collector.Process(kCollectDt);
    EXPECT_EQ(loop->GetPosition().x, 5.0f);
    // The running sound is moved along with the ship, not replaced by a new one.
    EXPECT_EQ(m_collector.GetBeamSound(), loop);
    m_services.position = Vector3();

    // The pull is towards the ship at the adsorption speed, for the body as a whole; the drifting
    // holder is left to drift.
    Tick(kCollectDt);
    // The velocity is read only after the world has ticked. Two running steps at 20 each give 40
    // towards the ship; the second was taken from x = 5, adding about 20 * 5 / 200 = 0.5 sideways,
    // within the tolerance.
    const Vector3 pulled = holder->GetPhysicsVelocity();
    EXPECT_NEAR(pulled.y, -40.0f, 1.0f) << "two steps of the pull";
    EXPECT_NEAR(pulled.x, 0.0f, 1.0f);
    EXPECT_NEAR(drifting->GetPhysicsVelocity().x, 25.0f, 0.5f);
    EXPECT_NEAR(drifting->GetPhysicsVelocity().y, 0.0f, 1e-3f);

    // Nothing left to collect: the beam and its sound are gone after one step.
    holder->Kill();
    drifting->Kill();
    m_collector.Process(kCollectDt);
    EXPECT_EQ(m_collector.GetBeam(), nullptr);
    EXPECT_FALSE(loop->IsPlaying());
    // The collector stops while the sound manager is still up. TearDown stops it again, so Stop
    // must bear being called twice.
    m_collector.Stop();
    sound->Release();
    Platform::UseSoundLoopback(false);
}

TEST_F(ModuleCollectorTest, KeepLevelRunsItsCollectorAlsoWhilePausedAndStopsIt)
{
    // The task has a collector of its own; the fixture's takes no step here.
    KeepLevel keep;
    keep.Attach(&m_services);
    Holder(Vector3(0.0f, 200.0f, 0.0f));
    keep.Start();
    keep.Process(kCollectDt);
    EXPECT_NE(keep.GetCollector().GetBeam(), nullptr);
    keep.Stop();
    // The holder is still in range, so it is Stop that removes the beam, not a lack of targets.
    EXPECT_EQ(keep.GetCollector().GetBeam(), nullptr);
}
} // namespace
