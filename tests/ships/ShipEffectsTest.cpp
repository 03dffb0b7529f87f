// The ship's shader effects that share one slot, its booster engines, the engine
// loop that follows the engine power, and the build of ships from descriptions.

#include "ships/ModuleFixture.h"
#include "ships/ShipFixture.h"

#include "ai/AIParameters.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "audio/SoundObject.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "effects/EngineFX.h"
#include "effects/ShaderFX.h"
#include "engine/MeshObject.h"
#include "game/ObjectLinkResolver.h"
#include "platform/dsound/DirectSound.h"
#include "tools/soundgen/SoundFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// Builds ships from small databases in a test folder and checks state that is counted or followed
// over time. Repair and cloak requests are counted apart but share one shader slot, and booster
// requests swap the description of the engine glows. The engine loop's level is then followed
// through fixed time steps towards the engine power. The second fixture builds hulls by name
// through the module manager, first from the ship descriptions, then from plain carcasses, and
// reads the log for what was refused. The effect files are written before the base set-up, the
// descriptions after it, because loading them needs the manager.
class ShipEffectsTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        // The two files have the same contents, so the tests can tell the effects apart by file
        // name alone.
        for (const char* name : {"RepairerReflection", "Cloaking"})
            m_folder.WriteFile(std::string("data/pfx/ShaderFX/") + name + ".shfx",
                               "[SHADERFX]\neffectType = 0\nlifeTimeAfterStart = -1\nanimationPeriod = 1\n");
        // The texture name is the mark that the booster test reads back from the glows: own.dds
        // while no booster runs, boost.dds while at least one does.
        m_folder.WriteFile("data/pfx/EngineFX/hull.efx", "[EngineFX]\ntextureName = own.dds\n");
        m_folder.WriteFile("data/pfx/EngineFX/Booster.efx", "[EngineFX]\ntextureName = boost.dds\n");
        ShipFixture::SetUp();
    }

    // The shader effect the ship shows, or null; it must be the mesh's only one.
    static MeshEffect* Shown(const ShipCarcass& ship)
    {
        // An EXPECT notes the failure and goes on, so the effect is still returned. A count of 0
        // passes too, since a ship may show nothing.
        EXPECT_LE(ship.GetMesh()->GetEffectCount(), 1);
        return ship.GetShaderEffect();
    }
    static std::string ShownFile(const ShipCarcass& ship)
    {
        // The cast is unchecked and relies on the slot holding nothing but a ShaderFX. With no
        // effect the result is an empty string, so a comparison with a file name fails readably
        // instead of reading through null.
        const auto* effect = static_cast<const ShaderFX*>(Shown(ship));
        return effect != nullptr ? effect->GetProperties().name.c_str() : "";
    }
};

TEST_F(ShipEffectsTest, RepairAndCloakShareOneSlotAndAPendingEffectReturnsWhenTheShownOneEnds)
{
    // Repair shown, cloak asked: nothing changes until the repair ends, then the cloak shows.
    TestShip* ship = MakeShip();
    EXPECT_EQ(ship->SetRepairEffect(true), 1);
    EXPECT_EQ(ShownFile(*ship), "RepairerReflection.shfx");
    // The slot is taken, so the answer is 0, yet the request is counted. That count is what lets
    // the cloak come up later without being asked again.
    EXPECT_EQ(ship->SetCloakEffect(true), 0);
    EXPECT_EQ(ship->GetCloakEffectCount(), 1);
    EXPECT_EQ(ShownFile(*ship), "RepairerReflection.shfx");
    // Showing the waiting cloak is no new request: its count stays 1 while the repair count drops
    // from 1 to 0.
    EXPECT_EQ(ship->SetRepairEffect(false), 1);
    EXPECT_EQ(ShownFile(*ship), "Cloaking.shfx");
    EXPECT_EQ(ship->GetCloakEffectCount(), 1);
    EXPECT_EQ(ship->GetRepairEffectCount(), 0);

    // Cloak shown, repair asked and released: the cloak is shown again at once.
    TestShip* other = MakeShip();
    other->SetCloakEffect(true);
    EXPECT_EQ(other->SetRepairEffect(true), 0);
    // The repair never reached the slot here, but its release still answers 1 and must not take
    // the cloak away.
    EXPECT_EQ(other->SetRepairEffect(false), 1);
    EXPECT_EQ(ShownFile(*other), "Cloaking.shfx");
    EXPECT_EQ(other->GetCloakEffectCount(), 1);
    EXPECT_EQ(other->GetRepairEffectCount(), 0);
    other->SetCloakEffect(false);
    EXPECT_EQ(Shown(*other), nullptr);
    // The mesh is asked as well as the ship, because clearing only the ship's pointer would leave
    // the effect hanging on the mesh.
    EXPECT_EQ(other->GetMesh()->GetEffectCount(), 0);
}

// The shown shader effect goes into the hull's record with its state; the loaded ship shows it
// again as its own, so the switch that ends it still takes it off.
TEST_F(ShipEffectsTest, TheShownShaderEffectIsSavedWithItsStateAndTheLoadedShipOwnsIt)
{
    TestShip* ship = MakeShip();
    ship->SetCloakEffect(true);
    auto* shown = static_cast<ShaderFX*>(Shown(*ship));
    ASSERT_NE(shown, nullptr);
    // Moves the effect on from its start, so that a copy which merely began a new cloak would show
    // a different life.
    shown->Update(0.75f);
    const float life = shown->GetLifeElapsed();
    const std::vector<unsigned char> record = FullRecord(*ship);
    ship->Kill();

    // The resolver stands before the load and runs after it, so links read from the record are
    // bound only when the whole record is in.
    ObjectLinkResolver resolver;
    TestShip* copy = MakeShip();
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(in));
    // Nothing may be left over: a load that stopped early could still look right in the fields
    // checked below.
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
    EXPECT_EQ(ShownFile(*copy), "Cloaking.shfx");
    EXPECT_EQ(static_cast<ShaderFX*>(Shown(*copy))->GetLifeElapsed(), life);
    // Saving the copy again covers the saved fields that no line here names.
    EXPECT_EQ(FullRecord(*copy), record);
    copy->SetCloakEffect(false);
    EXPECT_EQ(Shown(*copy), nullptr);
    EXPECT_EQ(copy->GetMesh()->GetEffectCount(), 0);
}

TEST_F(ShipEffectsTest, TheBoosterDescriptionStaysUntilTheLastBoosterEnds)
{
    TestShip* ship = MakeShip();
    // A reference to the mesh's own list, not a copy, so the reads below see the glows as they are
    // after each switch.
    const std::vector<EngineFX*>& glows = ship->GetMesh()->GetGlows();
    ASSERT_EQ(glows.size(), 2u);
    EXPECT_STREQ(glows[0]->GetProperties().textureName.c_str(), "own.dds");
    // The count runs 0, 1, 2, 1 here, so one booster is left and its description stays. The second
    // release below brings it to 0 and the hull's own description back.
    ship->SetBoosterEffect(true);
    ship->SetBoosterEffect(true);
    ship->SetBoosterEffect(false);
    EXPECT_EQ(ship->GetBoosterEffectCount(), 1);
    EXPECT_STREQ(glows[0]->GetProperties().textureName.c_str(), "boost.dds");
    ship->SetBoosterEffect(false);
    EXPECT_EQ(ship->GetBoosterEffectCount(), 0);
    EXPECT_STREQ(glows[1]->GetProperties().textureName.c_str(), "own.dds");
}

TEST_F(ShipEffectsTest, TheEngineLoopFadesInAtTheRiseRateAndStopsOnceItHasFallenToZero)
{
    // The loopback is a platform-wide switch. It goes on before Init and off after Release, so the
    // manager lives wholly inside it and later tests don't inherit it.
    Platform::UseSoundLoopback(true);
    SoundManager* sound = Root::Find<SoundManager>();
    sound->Init(nullptr, 2, 44100, 16);
    ASSERT_TRUE(sound->IsInitialised());
    // The ship makes its engine sound in its first update with a positive step, so the file has to
    // be there before that.
    m_folder.WriteFile("DATA/SOUND/engine.wav",
                       SoundFiles::Wav16(1, 22050, SoundFiles::Tone(22050, 0.5, 80.0, 0.5)));
    TestShip* ship = MakeShip();
    ship->Update(0.0f);
    EXPECT_EQ(ship->GetEngineSound(), nullptr) << "a step of 0 does nothing";
    ship->Update(0.1f);
    ASSERT_NE(ship->GetEngineSound(), nullptr);
    Sound3D* loop = ship->GetEngineSound()->GetSound();
    EXPECT_FALSE(loop->IsPlaying()) << "silent at engine power 0";
    EXPECT_FLOAT_EQ(loop->GetMinDistance(), ship->GetSize() * g_AIParameters->m_minDistanceRatio);

    ship->SetEnginePower(1.0f);
    // Each step of 0.1 closes a tenth of the gap to power 1: 0 + 0.1 * 1 = 0.1, then 0.1 + 0.1 *
    // 0.9 = 0.19, then 0.19 + 0.1 * 0.81 = 0.271.
    const float levels[] = {0.1f, 0.19f, 0.271f};
    for (const float level : levels)
    {
        ship->Update(0.1f);
        EXPECT_NEAR(ship->GetEngineSoundLevel(), level, 1e-5f);
        EXPECT_NEAR(loop->GetVolume(), level, 1e-5f);
        EXPECT_TRUE(loop->IsPlaying());
    }
    ship->SetEnginePower(0.0f);
    ship->Update(0.5f);
    // The fall follows the same rule: a step of 0.5 closes half of the gap to 0, so 0.271 becomes
    // 0.1355 and the loop still plays.
    EXPECT_NEAR(ship->GetEngineSoundLevel(), 0.271f * 0.5f, 1e-5f);
    EXPECT_TRUE(loop->IsPlaying());
    ship->Update(1.0f);
    // A step of 1 closes the whole gap, so the level is exactly 0 and not just near it. Only then
    // does the loop stop.
    EXPECT_EQ(ship->GetEngineSoundLevel(), 0.0f);
    EXPECT_EQ(loop->GetVolume(), 0.0f);
    EXPECT_FALSE(loop->IsPlaying());
    // The ship goes first, so no living ship still holds a loop when the manager is released.
    ship->Kill();
    sound->Release();
    Platform::UseSoundLoopback(false);
}

TEST_F(ShipEffectsTest, AShipWithoutASoundStaysSilentForLife)
{
    TestShip* ship = MakeShip();
    ship->SetEnginePower(1.0f);
    // With a sound these three steps would raise the level to 0.271. Several are run so that a
    // later attempt to make the sound would show as well.
    for (int i = 0; i < 3; ++i)
        ship->Update(0.1f);
    EXPECT_EQ(ship->GetEngineSound(), nullptr);
    EXPECT_EQ(ship->GetEngineSoundLevel(), 0.0f);
}

class ShipDescriptionBuildTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so without this check the
        // lines below would go on with an unfinished root.
        ASSERT_FALSE(HasFatalFailure());
        // Replaces the base fixture's carcasses. The hull "rock" is no ship, which gives the
        // builder a hull that can't take modules.
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) + "<SpaceCarcass name=\"rock\">" +
                       ModuleChildren() +
                       "<EPR>1</EPR><explosion_script/><silence>0</silence><work_sound/></SpaceCarcass>");
        // Raider names a module, "ghost", that the module database lacks, and Boulder has a name
        // other than its hull's, so the log shows which of the two a message uses.
        WriteDescriptions(
            "<ShipDescription name=\"Raider\"><carcass>testship</carcass><module>cannon</module>"
            "<module>ghost</module><module>scanner</module></ShipDescription>"
            "<ShipDescription name=\"Boulder\"><carcass>rock</carcass><module>cannon</module>"
            "</ShipDescription>");
    }
    void WriteDescriptions(const std::string& elements)
    {
        WriteDatabase("ShipDescriptions.xml", elements);
        ASSERT_TRUE(m_modules->LoadShipDescriptionsXML("ShipDescriptions.xml"));
    }
    static std::vector<std::string> FittedNames(const ShipCarcass& ship)
    {
        IndexedList<BaseModule> modules;
        // Class 13 covers guns and systems alike, so this gathers everything fitted, whatever
        // array holds it.
        ship.CollectModulesOfKind(modules, ClassID(13));
        std::vector<std::string> names;
        for (int32_t i = 0; i < modules.GetCount(); ++i)
            names.emplace_back(modules.GetItem(i)->GetName().c_str());
        return names;
    }
};

TEST_F(ShipDescriptionBuildTest, AMissingModuleStillGivesTheHullWithTheOthers)
{
    auto* ship = dynamic_cast<ShipCarcass*>(m_modules->CreateCarcassFromDesc("Raider"));
    ASSERT_NE(ship, nullptr);
    EXPECT_THAT(FittedNames(*ship), ::testing::ElementsAre("cannon", "scanner"));
    EXPECT_THAT(LoggedText(),
                ::testing::HasSubstr("ModuleManager::CreateCarcassFromDesc('Raider') - cannot create "
                                     "module 'ghost'!"));
}

TEST_F(ShipDescriptionBuildTest, TheDescriptionReadLastIsKeptForTheSameNameInAnyCase)
{
    ASSERT_NE(m_modules->CreateCarcassFromDesc("Raider"), nullptr);
    // A changed database is not read again for the name just built.
    WriteDescriptions("<ShipDescription name=\"Raider\"><carcass>testship</carcass><module>pod</module>"
                      "</ShipDescription>");
    // Had the database been read again, the list would be "pod" alone. The old pair shows that the
    // kept description was used, though the name came in capitals.
    auto* again = dynamic_cast<ShipCarcass*>(m_modules->CreateCarcassFromDesc("RAIDER"));
    ASSERT_NE(again, nullptr);
    EXPECT_THAT(FittedNames(*again), ::testing::ElementsAre("cannon", "scanner"));
}

TEST_F(ShipDescriptionBuildTest, APlainHullNameGivesTheHullAndANonShipHullLogsItsModules)
{
    // No description has this name, so the carcass of that name is built, with nothing fitted.
    BaseCarcass* plain = m_modules->CreateCarcassFromDesc("testship");
    ASSERT_NE(plain, nullptr);
    EXPECT_THAT(FittedNames(*static_cast<ShipCarcass*>(plain)), ::testing::IsEmpty());
    // The hull is returned although its cannon can't be fitted: a refused module costs a log line,
    // not the build.
    BaseCarcass* boulder = m_modules->CreateCarcassFromDesc("boulder");
    ASSERT_NE(boulder, nullptr);
    EXPECT_TRUE(boulder->IsKindOf(ClassID(9)));
    EXPECT_EQ(m_modules->CreateCarcassFromDesc("nothing"), nullptr);
    // An empty name also gives null but has its own message, apart from the one for an unknown
    // name.
    EXPECT_EQ(m_modules->CreateCarcassFromDesc(""), nullptr);
    const std::string log = LoggedText();
    EXPECT_THAT(log,
                ::testing::HasSubstr("ModuleManager::CreateCarcassFromDesc('boulder') - carcass 'rock' is no "
                                     "ship: modules cannot be attached to it"));
    EXPECT_THAT(
        log, ::testing::HasSubstr("ModuleManager::CreateCarcassFromDesc('nothing') - description or carcass "
                                  "with some name not found!"));
    EXPECT_THAT(log, ::testing::HasSubstr("ModuleManager::CreateCarcassFromDesc() - shipName is EMPTY!"));
}
} // namespace
