/*
 * Checks what a live GamePilot does with its skills, points, perks and special actions, and how
 * its records are written and read back. SetUp loads perks, special actions and pilot entries, and
 * only then do the tests make pilots, whose entries refer to the other two by name. Tests of
 * script hooks install Lua functions with RunScript, in places after first making the same call
 * without them. Record tests save a pilot to bytes, load these into a fresh GamePilot and compare
 * by saving again; damaged bytes must make the load answer false.
 */
#include "ai/AIParameters.h"
#include "core/MemoryStream.h"
#include "pilots/Perk.h"
#include "pilots/PilotFixture.h"
#include "pilots/PilotSpecialActions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class PilotTest : public PilotFixture
{
protected:
    void SetUp() override
    {
        PilotFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // looked for here before the loading goes on.
        ASSERT_FALSE(HasFatalFailure());
        // The second argument makes "mirror" a perk that would replace itself, which AddPerk has
        // to refuse.
        LoadPerks(PerkEntry("calm") + PerkEntry("sharp") + PerkEntry("mirror", "mirror"));
        // Three definitions of one action type, told apart by level. A pilot holds one action of
        // the type, so these names stand for steps of the same action.
        ASSERT_TRUE(LoadSpecials(BoostDefinition("boost_1", 1) + BoostDefinition("boost_2", 2) +
                                 BoostDefinition("boost_3", 3)));
        LoadPilots(PilotEntry("Hero", "6,7,4,3", {"calm", "calm"}, "100") + PilotEntry("Plain", "1,2,3,4"));
    }
};

TEST_F(PilotTest, TheStoredCalculatorGivesTheFirstSkillSet)
{
    // The skills text "6,7,4,3" is read in the order piloting, guns, missiles, electronics.
    GamePilot* hero = Pilot("Hero");
    EXPECT_EQ(hero->GetPiloting(), 6.0f);
    EXPECT_EQ(hero->GetGunnery(), 7.0f);
    EXPECT_EQ(hero->GetMissiles(), 4.0f);
    EXPECT_EQ(hero->GetElectronicsOperation(), 3.0f);

    // The second set is read from the same elements but no getter reads it: change it in the record.
    std::vector<unsigned char> record = Record(*hero);
    // The value 7 with four zero bytes on either side, so the 7 itself lies at offset 4. Both
    // skill sets hold this pattern: the second search starts one byte after the first hit and so
    // lands in the second set.
    const unsigned char sevenRecord[] = {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    auto first = std::search(record.begin(), record.end(), std::begin(sevenRecord), std::end(sevenRecord));
    ASSERT_NE(first, record.end());
    auto second = std::search(first + 1, record.end(), std::begin(sevenRecord), std::end(sevenRecord));
    ASSERT_NE(second, record.end());
    (*(second + 4)) = 99;
    MemoryStream in = StreamOf(record);
    GamePilot copy;
    ASSERT_TRUE(copy.LoadState(in));
    // The getter still answers 7 after the change to the second set, and the equal records below
    // show that the changed byte was loaded and kept.
    EXPECT_EQ(copy.GetGunnery(), 7.0f);
    EXPECT_EQ(Record(copy), record);
}

TEST_F(PilotTest, TheScriptCalculatorAsksEachSkillsFunction)
{
    // The switch is set before a new PilotManager is made. The new manager has no database yet, so
    // m_pilots is pointed at it and the pilots are loaded again.
    AIParameters parameters;
    parameters.m_useLUAPerkProcessor = true;
    m_pilots = g_Root->Set(std::make_unique<PilotManager>());
    LoadPilots(PilotEntry("Hero", "6,7,4,3"));
    // Each function notes its letter and the stored skill it was given. The one for rockets is
    // left out on purpose, to show what a missing function gives.
    RunScript("asked = ''\n"
              "function CalculatePiloting(p, v) asked = asked .. 'p' .. v; return v * 10 end\n"
              "function CalculateGunsSkill(p, v) asked = asked .. 'g' .. v; return v + 0.5 end\n"
              "function CalculateElectronicWarfareSkill(p, v) asked = asked .. 'e' .. v; return p.id end\n");
    GamePilot* hero = Pilot("Hero");
    EXPECT_EQ(hero->GetPiloting(), 60.0f);
    EXPECT_EQ(hero->GetGunnery(), 7.5f);
    // No "CalculateRocketsSkill": the base value is 0.
    EXPECT_EQ(hero->GetMissiles(), 0.0f);
    // The script returned p.id, so the first argument is a table that carries the pilot's id.
    EXPECT_EQ(hero->GetElectronicsOperation(), static_cast<float>(hero->GetUniqID().Get()));
    lua_getglobal(ScriptBase::GetState(), "asked");
    // One note for each function in the order of the getters; the rockets' 4 is absent because
    // nobody was there to note it.
    EXPECT_STREQ(lua_tostring(ScriptBase::GetState(), -1), "p6g7e3");
    // Takes the string off again, so that the shared Lua stack is left as it was found.
    lua_pop(ScriptBase::GetState(), 1);
}

TEST_F(PilotTest, TheLocationIsRecomputedOnlyWhenAsked)
{
    GamePilot* hero = Pilot("Hero");
    EXPECT_EQ(hero->GetFlags() & 1, 1);
    // Worked out from the ship: a pilot without one is in base.
    EXPECT_EQ(hero->GetLocationState(), GamePilot::kLocationInBase);
    hero->SetLocationState(GamePilot::kLocationEjected);
    EXPECT_EQ(hero->GetLocationState(), GamePilot::kLocationEjected);
    // Setting no ship while it has none changes nothing: the state stays.
    hero->SetShip(nullptr);
    EXPECT_EQ(hero->GetLocationState(), GamePilot::kLocationEjected);
}

TEST_F(PilotTest, ExperienceAndKillsFollowTheScripts)
{
    GamePilot* hero = Pilot("Hero");
    GameObject victim;
    // Without the hook the experience adds nothing.
    hero->GainExperience(10.0f);
    EXPECT_EQ(hero->GetPoints(), 100.0f);
    RunScript("function ModifyGainedExperience(p, x) return x * 2 end\n"
              "function PilotIsFearless(p) return 1 end\n");
    // The kill and the experience are judged apart. With no victim the kill counts but the 10
    // points are lost; with a victim and false, 5 * 2 = 10 points come in and no kill; with both,
    // 1 * 2 = 2 points and one kill, which makes 112 and 3.
    hero->OnEnemyKilled(nullptr, true, 10.0f);
    EXPECT_EQ(hero->GetPoints(), 100.0f);
    EXPECT_EQ(hero->GetKills(), 2);
    hero->OnEnemyKilled(&victim, false, 5.0f);
    EXPECT_EQ(hero->GetPoints(), 110.0f);
    EXPECT_EQ(hero->GetKills(), 2);
    hero->OnEnemyKilled(&victim, true, 1.0f);
    EXPECT_EQ(hero->GetPoints(), 112.0f);
    EXPECT_EQ(hero->GetKills(), 3);
    // No group: never fearless, whatever the script says.
    EXPECT_FALSE(hero->IsFearless());
}

TEST_F(PilotTest, PerksAreAddedOnceAndNeverReplaceThemselves)
{
    GamePilot* hero = Pilot("Hero");
    // The entry names "calm" twice: one copy.
    EXPECT_EQ(hero->GetPerkDefines().GetCount(), 1);
    EXPECT_FALSE(hero->AddPerk("calm"));
    EXPECT_TRUE(hero->AddPerk("sharp"));
    EXPECT_EQ(hero->GetPerkDefines().GetCount(), 2);
    EXPECT_FALSE(hero->AddPerk("unknown"));
    const std::unique_ptr<Perk> mirror = m_pilots->CreatePerk("mirror");
    EXPECT_FALSE(hero->AddPerk(*mirror));
    // An inactive perk is "added" without a change.
    Perk resting(HashString("resting"));
    resting.SetActive(false);
    // True does not promise that the pilot now holds the perk; HasPerk has to be asked for that.
    EXPECT_TRUE(hero->AddPerk(resting));
    EXPECT_EQ(hero->GetPerkDefines().GetCount(), 2);
    // A held inactive perk counts for HasProperty but not as active, and cannot be added again.
    hero->GetPerkDefines().Add(resting);
    // Adding straight to the container goes past AddPerk's test for inactive perks, which is how
    // one comes to be held here.
    EXPECT_TRUE(hero->GetPerkDefines().HasPerk(HashString("resting")));
    EXPECT_FALSE(hero->GetPerkDefines().HasActivePerk(HashString("resting")));
    EXPECT_FALSE(hero->AddPerk("resting"));
    EXPECT_TRUE(hero->HasProperty("calm"));
    EXPECT_FALSE(hero->HasProperty("mirror"));
    const std::string log = LoggedText();
    // The Russian texts say, in turn, that the perk tries to replace itself, that it already
    // exists and that it cannot be created. They are compared byte by byte, so this file's
    // encoding matters.
    EXPECT_NE(log.find("(ERROR) GamePilot(Hero)::AddPerk(mirror) - перк пытается заместить сам себя!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(ERROR) GamePilot::AddPerk('resting') - перк уже существует!\n"), std::string::npos);
    EXPECT_NE(log.find("(ERROR) GamePilot::AddPerk('unknown') - невозможно создать перк!\n"),
              std::string::npos);
}

TEST_F(PilotTest, PropertiesAreBoughtAndRefundedWithPoints)
{
    GamePilot* hero = Pilot("Hero");
    // Without the pilot's hooks nothing can be bought or refunded at the script's price.
    EXPECT_EQ(hero->CanAddProperty("sharp"), 0);
    EXPECT_EQ(hero->GetPropertyCost("sharp"), -1);
    EXPECT_FALSE(hero->BuyProperty("sharp"));
    // A refund of -1 asks for the script's price. Without a price the refund is refused and the
    // perk stays.
    EXPECT_FALSE(hero->RefundProperty("calm", -1));
    EXPECT_TRUE(hero->HasProperty("calm"));

    // The hooks carry the pilot's name as a suffix. "unknown" has a price but neither a perk nor
    // an action behind it, so buying it fails although the script allows it; "dull" has no price
    // and is refused by the script.
    RunScript("costs = { sharp = 100, calm = 20, boost_1 = 30, boost_2 = 40, boost_3 = 50, unknown = 1, "
              "huge = 1e300 }\n"
              "function CanAddProperty_Hero(p, name) if p.id and costs[name] then return 1 end return 0 end\n"
              "function GetPropertyCost_Hero(name) return costs[name] or -1 end\n");
    EXPECT_EQ(hero->CanAddProperty("sharp"), 1);
    EXPECT_EQ(hero->CanAddProperty("dull"), 0);
    EXPECT_EQ(hero->GetPropertyCost("boost_2"), 40);
    // A price no int holds is no price.
    EXPECT_EQ(hero->GetPropertyCost("huge"), -1);
    // The hooks are the pilot's own: another pilot has none.
    EXPECT_EQ(Pilot("Plain")->CanAddProperty("sharp"), 0);

    // A cost equal to the points leaves 0; held and unknown properties are refused.
    EXPECT_FALSE(hero->BuyProperty("calm"));
    EXPECT_FALSE(hero->BuyProperty("unknown"));
    EXPECT_TRUE(hero->BuyProperty("sharp"));
    EXPECT_EQ(hero->GetPoints(), 0.0f);
    // With 0 points left, a price of 30 cannot be paid.
    EXPECT_FALSE(hero->BuyProperty("boost_1"));
    hero->SetPoints(100.0f);
    EXPECT_TRUE(hero->BuyProperty("boost_2"));
    EXPECT_EQ(hero->GetPoints(), 60.0f);
    // Holding level 2 counts as having level 1 too, but not level 3.
    EXPECT_TRUE(hero->HasProperty("boost_1"));
    EXPECT_TRUE(hero->HasProperty("boost_2"));
    EXPECT_FALSE(hero->HasProperty("boost_3"));

    // Refunds: a perk, a level of an action (down to the level below), an action not held.
    EXPECT_TRUE(hero->RefundProperty("sharp", -1));
    EXPECT_EQ(hero->GetPoints(), 160.0f);
    EXPECT_FALSE(hero->HasProperty("sharp"));
    // A price given by the caller is used instead of the script's 40: 160 + 5 = 165. The action
    // stays, one level lower.
    EXPECT_TRUE(hero->RefundProperty("boost_2", 5));
    EXPECT_EQ(hero->GetSpecialActions().FindByType(kActionBoost)->GetLevel(), 1);
    // A known action that is not held is still paid for: 165 + 7 = 172. Only a name that is
    // neither perk nor action is refused, as below.
    EXPECT_TRUE(hero->RefundProperty("boost_3", 7));
    EXPECT_EQ(hero->GetPoints(), 172.0f);
    EXPECT_FALSE(hero->RefundProperty("nothing", 7));
}

TEST_F(PilotTest, PropertyDescriptionsNameThePerkOrTheAction)
{
    const PropertyDescription perk("calm");
    EXPECT_TRUE(perk.IsValid());
    EXPECT_STREQ(perk.GetName().c_str(), "Full calm");
    EXPECT_STREQ(perk.GetIcon().c_str(), "b_calm");
    const PropertyDescription action("boost_2");
    EXPECT_TRUE(action.IsValid());
    EXPECT_STREQ(action.GetName().c_str(), "boost_2 name");
    EXPECT_STREQ(action.GetIcon().c_str(), "icon_boost_2");
    const PropertyDescription none("nothing");
    EXPECT_FALSE(none.IsValid());
    // The whole log is compared, so the two valid descriptions must have logged nothing.
    EXPECT_EQ(
        LoggedText(),
        "(ERROR) PropertyDescription::PropertyDescription(propertyName_) : There's no such property like "
        "\"nothing\"\n");
}

TEST_F(PilotTest, TheEntrysActionNamesGiveThePilotActions)
{
    LoadPilots(PilotEntry("Ace", "1,1,1,1", {"boost_2", "calm", "boost_1"}));
    GamePilot* ace = Pilot("Ace");
    // "boost_2" comes first in the entry and "boost_1" last, so the order of the names decides and
    // not the higher level.
    const BaseSpecialAction* boost = ace->GetSpecialActions().FindByType(kActionBoost);
    ASSERT_NE(boost, nullptr);
    // The later definition of a type takes the place of the earlier.
    EXPECT_EQ(boost->GetLevel(), 1);
    // The action belongs to this pilot and not to the shared definition it was made from.
    EXPECT_EQ(boost->GetOwner(), ace);
    EXPECT_TRUE(ace->HasProperty("calm"));
}

// Both records come back byte for byte, extremes included; the minimal one recharges the actions.
TEST_F(PilotTest, FullAndMinimalRecordsRoundTrip)
{
    GamePilot* hero = Pilot("Hero");
    hero->SetPoints(-3.4e38f);
    hero->SetLocationState(INT32_MIN);
    hero->GetSpecialActions().Add(*Definition("boost_3"));
    BaseSpecialAction* boost = hero->GetSpecialActions().FindByType(kActionBoost);
    // Spends a charge, so that the full record holds a state that differs from a fresh action.
    ASSERT_TRUE(static_cast<TestBoost*>(boost)->Use());
    hero->AddSpecialImplementation(std::make_unique<TestFinesseEffect>(3.0e38f));
    const std::unique_ptr<Perk> resting = m_pilots->CreatePerk("sharp");
    resting->SetActive(false);
    hero->GetPerkDefines().Add(*resting);

    const std::vector<unsigned char> full = Record(*hero);
    MemoryStream fullIn = StreamOf(full);
    GamePilot fullCopy;
    ASSERT_TRUE(fullCopy.LoadState(fullIn));
    // Nothing may be left over: a load that read too little would put whatever follows in the
    // stream out of step.
    EXPECT_EQ(fullIn.BytesLeft(), 0);
    EXPECT_EQ(Record(fullCopy), full);
    EXPECT_STREQ(fullCopy.GetName().c_str(), "Hero");
    // The owner has to be the loaded pilot; a pointer to the original would dangle once that one
    // is gone.
    EXPECT_EQ(fullCopy.GetSpecialActions().FindByType(kActionBoost)->GetOwner(), &fullCopy);
    EXPECT_STREQ(fullCopy.GetSpecialActions().FindByType(kActionBoost)->GetInternalName().c_str(), "boost_3");
    EXPECT_FALSE(fullCopy.GetPerkDefines().HasActivePerk(HashString("sharp")));
    ASSERT_NE(fullCopy.GetSpecialImplementations().FindByType(kActionFinesse), nullptr);

    MemoryStream minimal(0);
    ASSERT_TRUE(hero->MinimalSaveState(minimal));
    const std::vector<unsigned char> minimalBytes = Drain(minimal);
    MemoryStream minimalIn = StreamOf(minimalBytes);
    GamePilot minimalCopy;
    ASSERT_TRUE(minimalCopy.MinimalLoadState(minimalIn));
    EXPECT_EQ(minimalIn.BytesLeft(), 0);
    // Back at the full 2 charges, although the original had used its action before saving.
    EXPECT_EQ(minimalCopy.GetSpecialActions().FindByType(kActionBoost)->GetCharges(), 2);
    EXPECT_EQ(minimalCopy.GetSpecialImplementations().GetImplementations().size(), 0u);
    EXPECT_EQ(minimalCopy.GetShip(), nullptr);
    // The copy's action is fully charged, so the original's is charged as well before the two
    // minimal records are compared.
    boost->Recharge();
    MemoryStream again(0);
    ASSERT_TRUE(minimalCopy.MinimalSaveState(again));
    MemoryStream recharged(0);
    ASSERT_TRUE(hero->MinimalSaveState(recharged));
    EXPECT_EQ(Drain(again), Drain(recharged));
}

// A damaged record answers false and never reads outside the stream.
TEST_F(PilotTest, DamagedRecordsAreRefused)
{
    GamePilot* hero = Pilot("Hero");
    hero->GetSpecialActions().Add(*Definition("boost_1"));
    const std::vector<unsigned char> full = Record(*hero);
    // Every length tried is shorter than the record, starting with an empty stream. A step of 7
    // makes the cuts fall inside four-byte values as well as between them.
    for (size_t length = 0; length < full.size(); length += 7)
    {
        MemoryStream in = StreamOf(std::vector<unsigned char>(full.begin(), full.begin() + length));
        GamePilot copy;
        EXPECT_FALSE(copy.LoadState(in)) << length;
    }
    // A record that announces a pilot AI but holds none fails in the AI's record.
    std::vector<unsigned char> withAI = full;
    MemoryStream probe = StreamOf(full);
    GamePilot reader;
    ASSERT_TRUE(reader.GameObject::LoadState(probe));
    // The probe reads only the GameObject part, so the size less the bytes left is where the
    // pilot's own part begins; the flag announcing an AI lies 16 bytes further on. A field added
    // before that flag changes the 16.
    const size_t hasAIAt = full.size() - static_cast<size_t>(probe.BytesLeft()) + 16;
    withAI[hasAIAt] = 1;
    MemoryStream aiIn = StreamOf(withAI);
    GamePilot aiCopy;
    EXPECT_FALSE(aiCopy.LoadState(aiIn));
}

// Counts in saved sets are refused before anything is made when the stream cannot hold them.
TEST_F(PilotTest, ImpossibleCountsAreRefused)
{
    // The first four bytes are the count, lowest byte first. The second case announces 0x10000000
    // elements with only four bytes behind it, so trusting the count would mean a huge allocation.
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"negative", {0xff, 0xff, 0xff, 0xff}},
        {"too many", {0x00, 0x00, 0x00, 0x10, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PerkDefines perks(nullptr);
        MemoryStream perkIn = StreamOf(c.bytes);
        EXPECT_FALSE(perks.LoadState(perkIn));
        PilotSpecialImplementations effects;
        MemoryStream effectIn = StreamOf(c.bytes);
        EXPECT_FALSE(effects.LoadState(effectIn));
        PrerequisitesContainer prerequisites;
        MemoryStream prerequisiteIn = StreamOf(c.bytes);
        EXPECT_FALSE(prerequisites.LoadState(prerequisiteIn));
        // In the actions' record four other bytes come before the count. Without these zeros the
        // bad count would be read as that first value and the test would miss its aim.
        std::vector<unsigned char> actionBytes = {0, 0, 0, 0};
        actionBytes.insert(actionBytes.end(), c.bytes.begin(), c.bytes.end());
        PilotSpecialActions actions;
        MemoryStream actionIn = StreamOf(actionBytes);
        EXPECT_FALSE(actions.LoadState(actionIn));
    }
}
} // namespace
