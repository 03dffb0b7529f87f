/*
 * Checks how special actions, specializations and prerequisites are read from XML, and how a
 * pilot's sets of actions and effects behave afterwards. The usual path is to load definitions
 * into m_specials, fetch one by internal name, clone it or add it to a set, and then look at its
 * state. Saving is tested by writing an object, loading the bytes into another and comparing the
 * two records. Many failures do not show in a return value, so the tests also compare the log
 * letter for letter; a change to a message's wording or to the order of checks breaks them.
 */
#include "core/MemoryStream.h"
#include "core/XMLDocument.h"
#include "pilots/PilotFixture.h"
#include "pilots/PilotSpecialActions.h"
#include "pilots/Prerequisites.h"
#include "pilots/Specialization.h"

#include <gtest/gtest.h>

namespace
{
class SpecialsTest : public PilotFixture
{
protected:
    // The first element of a parsed text.
    const XML::XMLElement* Element(const std::string& xml)
    {
        // The returned element lives inside the document, so the document is kept in a member.
        // Each call replaces it, which ends the life of any element returned before; use one
        // element up before asking for the next.
        m_document = std::make_unique<XML::XMLDocument>();
        m_document->Parse(xml.c_str(), xml.c_str() + xml.size());
        return m_document->FirstChildElement();
    }
    // A pilot of its own, to own action copies.
    GamePilot& Owner()
    {
        // Made on first use and then the same pilot for the rest of the test, so clones from
        // separate calls share one owner and GetOwner can be compared with its address.
        if (m_owner == nullptr)
            m_owner = new GamePilot("owner");
        return *m_owner;
    }

    std::unique_ptr<XML::XMLDocument> m_document;
    GamePilot* m_owner = nullptr;
};

TEST_F(SpecialsTest, ANullNameReadsNothingAndSaysNothing)
{
    // One of the two files really exists, so the second call below can fail only because of the
    // null name.
    m_folder.WriteFile("specials.xml", "<Specials/>");
    // No sz.xml has been written. A missing file is logged, so the empty log at the end also shows
    // that both names are checked before either file is opened.
    EXPECT_FALSE(m_specials->LoadXMLDocuments("sz.xml", nullptr));
    EXPECT_FALSE(m_specials->LoadXMLDocuments(nullptr, "specials.xml"));
    EXPECT_EQ(m_specials->LoadDocument(nullptr), nullptr);
    EXPECT_EQ(m_specials->LoadDocument(""), nullptr);
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(SpecialsTest, TheCatalogueRootsAreNamedExactly)
{
    // The lower-case root is refused here and the default root of the helper is accepted on the
    // next line. The specializations file has it the other way round: its root must be all lower
    // case, and the capital S below is what makes it fail.
    EXPECT_FALSE(LoadSpecials(BoostDefinition("a", 1), "specials"));
    EXPECT_TRUE(LoadSpecials(BoostDefinition("a", 1)));
    m_folder.WriteFile("sz.xml", "<Specializations><Luck><name>n</name><description>d</description></Luck>"
                                 "</Specializations>");
    const std::unique_ptr<XML::XMLDocument> wrong = m_specials->LoadDocument("sz.xml");
    EXPECT_FALSE(m_specials->LoadSpecializations(wrong.get()));
    EXPECT_FALSE(m_specials->LoadSpecials(nullptr));
    EXPECT_FALSE(m_specials->LoadSpecializations(nullptr));
    // A file that does not open: the other is not read.
    EXPECT_FALSE(m_specials->LoadXMLDocuments("missing.xml", "specials.xml"));
    // The one definition loaded above outlives the null document and the failed pair of files: a
    // refused load does not empty the catalogue.
    EXPECT_EQ(m_specials->GetDefinitions().size(), 1u);
    const std::string log = LoggedText();
    // Position 0 means the log begins with this text, so the messages stand in call order with
    // nothing from the successful load between them. The comparison stops at the opening quote
    // because the parser's own wording follows.
    EXPECT_EQ(
        log.find(
            "(ERROR) SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document - root "
            "element \"Specials\" absent\n"
            "(ERROR) SpecialsManager::LoadSpecializations(XML::XMLDocument*): FAILED to load document - "
            "root element \"Specializations\" absent\n"
            "(ERROR) SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document - no file "
            "specified\n"
            "(ERROR) SpecialsManager::LoadSpecializations(XML::XMLDocument*): FAILED to load document - "
            "no file specified\n"
            "(ERROR) SpecialsManager::LoadDocument('missing.xml'): FAILED to load document - XML "
            "reports: '"),
        0u)
        << log;
}

TEST_F(SpecialsTest, AnUnexpectedElementStopsTheReadingAndKeepsTheEarlierDefinitions)
{
    // Each tag is put between two good definitions, after a repeated name. Reading takes level 1
    // and level 2 of "first", stops at the intruder with false and does not get to "late".
    for (const char* intruder : {"<ComplexSpecialAction/>", "<GamePilot/>", "<NoSuchAction/>"})
    {
        SCOPED_TRACE(intruder);
        EXPECT_FALSE(LoadSpecials(BoostDefinition("first", 1) + BoostDefinition("first", 2) + intruder +
                                  BoostDefinition("late", 3)));
        // Two in every round, not 2, 4 and 6: a load that finds its root drops the definitions of
        // the load before, even when it later stops at a bad element.
        ASSERT_EQ(m_specials->GetDefinitions().size(), 2u);
        // The first of two definitions of one internal name is found.
        EXPECT_EQ(m_specials->FindByInternalName("first")->GetLevel(), 1);
        // "late" stands after the intruder and was not read; "FIRST" is missing because internal
        // names are compared with case.
        EXPECT_EQ(m_specials->FindByInternalName("late"), nullptr);
        EXPECT_EQ(m_specials->FindByInternalName("FIRST"), nullptr);
    }
    EXPECT_NE(
        LoggedText().find("(ERROR) SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document "
                          "- unexpected element encountered\n"),
        std::string::npos);
}

TEST_F(SpecialsTest, BothDatabasesLoadTogether)
{
    m_folder.WriteFile("specials.xml", "<Specials>" + BoostDefinition("b", 1) + "</Specials>");
    m_folder.WriteFile("sz.xml",
                       "<specializations><Sniper><name>one</name><description>d</description></Sniper>"
                       "<Sniper><name>two</name><description>d</description></Sniper>"
                       "<sniper><name>lower</name><description>d</description></sniper>"
                       "<Hacker><name>h</name><description/></Hacker></specializations>");
    // Succeeds although the Hacker record fails inside: a bad record is logged but does not fail
    // the load.
    ASSERT_TRUE(m_specials->LoadXMLDocuments("sz.xml", "specials.xml"));
    EXPECT_EQ(m_specials->GetDefinitions().size(), 1u);
    const auto& kinds = m_specials->GetSpecializations();
    // A later record of a kind replaces the earlier; a tag in the wrong case gives kind 0; a record
    // whose description fails is kept under its kind as it was.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_STREQ(kinds.at(kSpecializationSniper).GetName().c_str(), "two");
    // Two records land on kind 0. "lower" comes first, through its unknown tag; then the Hacker
    // record reads its name, stops at the empty description before its kind is set, and replaces
    // it. That is why the name is "h" while the description still has its initial text.
    EXPECT_STREQ(kinds.at(kSpecializationNone).GetName().c_str(), "h");
    EXPECT_STREQ(kinds.at(kSpecializationNone).GetDescription().c_str(), "not initialized");
    EXPECT_NE(
        LoggedText().find("(ERROR) Specialization::InitParams(XML::XMLElement *xmlElement) failed to load "
                          "special action params; param \"description\" is empty\n"),
        std::string::npos);
}

TEST_F(SpecialsTest, ASpecializationTakesItsKindFromItsTag)
{
    const struct
    {
        const char* tag;
        SpecializationKind kind;
    } cases[] = {
        {"Luck", kSpecializationLuck},
        {"Sniper", kSpecializationSniper},
        {"Leadership", kSpecializationLeadership},
        {"Dogfight", kSpecializationDogfight},
        {"Gunner", kSpecializationGunner},
        {"Demolition", kSpecializationDemolition},
        {"Hacker", kSpecializationHacker},
        {"UnifiedFieldTheory", kSpecializationUnifiedFieldTheory},
        {"luck", kSpecializationNone},
    };
    // The last case has a known word in the wrong case. InitParams still returns true and fills
    // the texts; only the kind shows that the tag was not recognized.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        Specialization record;
        EXPECT_TRUE(record.InitParams(Element(
            std::string("<") + c.tag + "><name>N</name><description>D</description></" + c.tag + ">")));
        EXPECT_EQ(record.GetKind(), c.kind);
        EXPECT_STREQ(record.GetDescription().c_str(), "D");
    }
    // These are the values a record keeps for whatever its reading does not get to.
    const Specialization fresh;
    EXPECT_STREQ(fresh.GetName().c_str(), "not initialized");
    EXPECT_EQ(fresh.GetKind(), kSpecializationNone);
}

TEST_F(SpecialsTest, ParameterReadersTellMissingFromEmpty)
{
    // Hex and NOTE are written in another case than the names asked for below, so the lookup must
    // ignore case in parameter names, unlike the lookups of tags and internal names.
    const XML::XMLElement* element =
        Element("<p><Hex>0x10</Hex><oct>010</oct><word>x</word><empty/><f>2.5</f><NOTE>hello</NOTE></p>");
    const char* source = "Src";
    bool ok = false;
    // The prefix picks the base, as in C: 0x10 is 16 and, two lines down, 010 is 8 and not 10. A
    // level or charge count with a leading zero is therefore read as octal.
    EXPECT_EQ(BaseSpecialAction::ReadIntParam(element, "hex", ok, source), 16);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BaseSpecialAction::ReadIntParam(element, "oct", ok, source), 8);
    // Text that is no number gives 0 with ok still true, so ok tells only that the element was
    // there and not empty; it does not vouch for the value.
    EXPECT_EQ(BaseSpecialAction::ReadIntParam(element, "word", ok, source), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BaseSpecialAction::ReadFloatParam(element, "f", ok, source), 2.5f);
    EXPECT_STREQ(BaseSpecialAction::ReadStringParam(element, "note", ok, source).c_str(), "hello");
    // An empty element is an empty text but no number.
    EXPECT_STREQ(BaseSpecialAction::ReadStringParam(element, "empty", ok, source).c_str(), "");
    EXPECT_TRUE(ok);
    // The same empty element that passed as text now fails, and only this read of it is logged.
    EXPECT_EQ(BaseSpecialAction::ReadIntParam(element, "empty", ok, source), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(BaseSpecialAction::ReadFloatParam(element, "absent", ok, source), 0.0f);
    EXPECT_FALSE(ok);
    // Three calls for three separate argument checks: no element, no name, a name of length zero.
    // Each has its own message in the log below.
    BaseSpecialAction::ReadStringParam(nullptr, "x", ok, source);
    BaseSpecialAction::ReadStringParam(element, nullptr, ok, source);
    BaseSpecialAction::ReadStringParam(element, "", ok, source);
    EXPECT_FALSE(ok);
    // Without a source the argument checks are quiet.
    BaseSpecialAction::ReadStringParam(nullptr, "x", ok, nullptr);
    // The whole log is compared, so the reads that succeeded, the one of "word" included, must
    // have written nothing. Five messages remain: the empty number, the absent name and the three
    // bad arguments.
    EXPECT_EQ(LoggedText(),
              "(ERROR) Src failed to load special action params; param \"empty\" is empty\n"
              "(ERROR) Src failed to load special action params; missing \"absent\" param\n"
              "(ERROR) Src failed to load special action params; given XMLElement* is NULL\n"
              "(ERROR) Src failed to load special action params; given paramName* is NULL\n"
              "(ERROR) Src failed to load special action params; given paramName is empty (string "
              "lenght is zero)\n");
}

TEST_F(SpecialsTest, ADefinitionWhoseParametersStopKeepsTheRestNew)
{
    // The load returns true although both definitions fail in their parameters; each stays in the
    // catalogue with what it had read. An unexpected tag, by contrast, ends the load.
    ASSERT_TRUE(LoadSpecials("<TestBoost><internal_name>half</internal_name><name>Half</name><level/>"
                             "<charges>3</charges></TestBoost>"
                             "<TestBoost><internal_name>nolevel</internal_name><name>x</name></TestBoost>"));
    const BaseSpecialAction* half = Definition("half");
    EXPECT_STREQ(half->GetName().c_str(), "Half");
    EXPECT_EQ(half->GetLevel(), 0);
    // The document does give 3 charges, but level comes earlier in the reading and is empty, so
    // charges keeps its initial 0. The name was read before level and is there.
    EXPECT_EQ(half->GetMaxCharges(), 0);
    EXPECT_STREQ(half->GetDescription().c_str(), "");
    const std::string log = LoggedText();
    EXPECT_NE(
        log.find("(ERROR) BaseSpecialAction::InitParams(XML::XMLElement* xmlElement) failed to load special "
                 "action params; param \"level\" is empty\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("failed to load special action params; missing \"level\" param\n"), std::string::npos);
}

TEST_F(SpecialsTest, ChargesAndTheRechargeTimer)
{
    // Three definitions that differ in charges and recharge time: none has 0 charges, instant has
    // 2 with time 0, slow has 2 with time 4.
    ASSERT_TRUE(LoadSpecials("<TestBoost>" + ActionParams("none", 1, 0) + "<boost>1</boost></TestBoost>" +
                             "<TestBoost>" + ActionParams("instant", 1, 2, "0") +
                             "<boost>1</boost></TestBoost>" + "<TestBoost>" +
                             ActionParams("slow", 1, 2, "4", "") + "<boost>1</boost></TestBoost>"));
    // A definition has no owner and is never ready.
    EXPECT_FALSE(Definition("instant")->IsReady());

    auto copy = [&](const char* name)
    {
        // A clone with an owner, since a definition itself cannot be used. Moving the pointer
        // through release is needed to get from the base to TestBoost, and the cast holds because
        // all three names belong to TestBoost elements.
        std::unique_ptr<BaseSpecialAction> action = Definition(name)->Clone();
        action->SetOwner(&Owner());
        return std::unique_ptr<TestBoost>(static_cast<TestBoost*>(action.release()));
    };
    const std::unique_ptr<TestBoost> none = copy("none");
    EXPECT_FALSE(none->IsReady());
    // Recharge fills up to the maximum, which is 0 here, so the action is as unusable after it as
    // before.
    none->Recharge();
    EXPECT_FALSE(none->Use());

    const std::unique_ptr<TestBoost> instant = copy("instant");
    // With a recharge time of 0 the action is ready again at once, so the two charges go in two
    // uses in a row and the third use fails for want of a charge.
    EXPECT_TRUE(instant->Use());
    EXPECT_TRUE(instant->IsReady());
    EXPECT_TRUE(instant->Use());
    EXPECT_FALSE(instant->Use());
    EXPECT_EQ(instant->GetCharges(), 0);
    instant->Recharge();
    EXPECT_EQ(instant->GetCharges(), 2);

    // A use without a ship spends the charge and starts the timer; a large step ends it at 0 exactly.
    const std::unique_ptr<TestBoost> slow = copy("slow");
    EXPECT_TRUE(slow->Use());
    EXPECT_EQ(slow->GetCharges(), 1);
    EXPECT_EQ(slow->GetRemainingTime(), 4.0f);
    // One charge is left, but the timer still stands at 4, so the use is refused. After steps of 1
    // and 10 the timer would be at -7 and is held at 0; the remaining charge then makes the action
    // ready.
    EXPECT_FALSE(slow->Use());
    slow->Update(1.0f);
    EXPECT_EQ(slow->GetRemainingTime(), 3.0f);
    slow->Update(10.0f);
    EXPECT_EQ(slow->GetRemainingTime(), 0.0f);
    EXPECT_TRUE(slow->IsReady());
}

TEST_F(SpecialsTest, AComplexActionNeedsATarget)
{
    // The second definition leaves out auraFXDuration. It loads all the same, and the only trace
    // is the message looked for at the end of the test.
    ASSERT_TRUE(LoadSpecials("<TestHack>" + ActionParams("hack", 1) +
                             "<auraFXDuration>7</auraFXDuration></TestHack>" + "<TestHack>" +
                             ActionParams("hack_short", 2) + "</TestHack>"));
    const auto* hack = static_cast<const TestComplexAction*>(Definition("hack"));
    EXPECT_EQ(hack->GetAuraFXDuration(), 7.0f);
    std::unique_ptr<BaseSpecialAction> copy = hack->Clone();
    copy->SetOwner(&Owner());
    // The clone has an owner and full charges, so the missing target is the only reason left for
    // the refusal. The charge count stays at 2: the target is checked before a charge is spent.
    EXPECT_FALSE(static_cast<TestComplexAction*>(copy.get())->Use(nullptr));
    EXPECT_EQ(copy->GetCharges(), 2);
    EXPECT_NE(
        LoggedText().find("(ERROR) ComplexSpecailAction::InitParams(XML::XMLElement*) failed to load special "
                          "action params; missing \"auraFXDuration\" param\n"),
        std::string::npos);
}

// Every field of an action and of an effect comes back byte for byte; the internal name comes back
// from the catalogue.
TEST_F(SpecialsTest, ActionsAndEffectsRoundTrip)
{
    // The numbers sit at the edges of their types: the lowest and highest 32-bit integers as
    // levels and charges, a float near the largest and a negative one near zero. A record that
    // narrowed or rounded a field would show here.
    ASSERT_TRUE(LoadSpecials(
        BoostDefinition(
            "boost_a", 3,
            "<prerequisites><AtLeast><specialActionType>TestFinesse</specialActionType>"
            "<specialActionLevel>0x2</specialActionLevel></AtLeast><AtMost><specialActionType>TestHack"
            "</specialActionType><specialActionLevel>-2147483648</specialActionLevel></AtMost>"
            "<Parent><specialActionType>TestBoost</specialActionType><specialActionLevel>2147483647"
            "</specialActionLevel></Parent></prerequisites>") +
        "<TestHack>" + ActionParams("hack", 1, 2147483647, "3.4e38") +
        "<auraFXDuration>-1e-45</auraFXDuration></TestHack>"));
    for (const char* name : {"boost_a", "hack"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<BaseSpecialAction> action = Definition(name)->Clone();
        const std::vector<unsigned char> record = Record(*action);
        MemoryStream withId(0);
        // Record gives only what SaveState writes. CreateAndLoad first needs the class id to
        // choose a creator, so the id is put in front by hand.
        withId.WriteInt32(action->GetClassID().GetID());
        withId.Write(record.data(), static_cast<unsigned>(record.size()));
        std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(withId);
        ASSERT_NE(loaded, nullptr);
        auto* copy = static_cast<BaseSpecialAction*>(loaded.get());
        // Saving the loaded copy again and comparing bytes covers every saved field without naming
        // it. The internal name is not in those bytes, so it is checked on its own.
        EXPECT_EQ(Record(*copy), record);
        EXPECT_STREQ(copy->GetInternalName().c_str(), name);
        EXPECT_EQ(copy->GetPrerequisites().GetPrerequisites().size(),
                  action->GetPrerequisites().GetPrerequisites().size());
    }
    const auto& prerequisites = Definition("boost_a")->GetPrerequisites().GetPrerequisites();
    ASSERT_EQ(prerequisites.size(), 3u);
    // The order is that of the document: AtLeast with 0x2 first, Parent last.
    EXPECT_EQ(prerequisites[0]->GetLevel(), 2);
    EXPECT_EQ(prerequisites[2]->GetClassID(), Parent::GetStaticClassID());

    // An action whose type and level the catalogue lacks loads with an empty internal name.
    m_specials->LoadSpecials(nullptr);
    // The catalogue now has TestBoost at level 1 only, while the fresh action saved below has
    // level 0. The lookup by type and level finds nothing, yet LoadState succeeds; the miss is
    // seen in the empty name and the log.
    ASSERT_TRUE(LoadSpecials(BoostDefinition("other_level", 1)));
    std::unique_ptr<BaseSpecialAction> lonely = std::make_unique<TestBoost>();
    TestBoost source;
    MemoryStream record(0);
    ASSERT_TRUE(source.SaveState(record));
    ASSERT_TRUE(lonely->LoadState(record));
    EXPECT_STREQ(lonely->GetInternalName().c_str(), "");
    EXPECT_NE(LoggedText().find("no definition of type 4, level 0"), std::string::npos);

    // A duration this large is not changed by a step of 1, as 1 is far below the spacing of floats
    // at that size. The value 1e-45f becomes the smallest positive float, which is lost if it is
    // ever flushed to zero.
    TestFinesseEffect effect(-3.4e38f);
    effect.value = 1e-45f;
    effect.Update(1.0f);
    const std::vector<unsigned char> effectRecord = Record(effect);
    MemoryStream effectIn = StreamOf(effectRecord);
    TestFinesseEffect effectCopy;
    ASSERT_TRUE(effectCopy.LoadState(effectIn));
    EXPECT_EQ(Record(effectCopy), effectRecord);
    EXPECT_TRUE(effectCopy.IsExpired());
}

TEST_F(SpecialsTest, ActionSetsKeepOneActionPerType)
{
    ASSERT_TRUE(LoadSpecials(BoostDefinition("b1", 1) + BoostDefinition("b2", 2) + BoostDefinition("b3", 3) +
                             "<TestFinesse>" + ActionParams("f2", 2) + "<boost>1</boost></TestFinesse>" +
                             "<TestHack>" + ActionParams("h1", 1) +
                             "<auraFXDuration>1</auraFXDuration></TestHack>"));
    // The set belongs to the pilot from Owner(), so the added clone must point back to that same
    // pilot; the definitions passed in have no owner.
    PilotSpecialActions& actions = Owner().GetSpecialActions();
    EXPECT_TRUE(actions.Add(*Definition("b1")));
    // Level 3 takes the place of level 1 instead of standing beside it, so the size stays 1.
    EXPECT_TRUE(actions.Add(*Definition("b3")));
    EXPECT_EQ(actions.GetActions().size(), 1u);
    EXPECT_EQ(actions.FindByType(kActionBoost)->GetLevel(), 3);
    EXPECT_EQ(actions.FindByType(kActionBoost)->GetOwner(), &Owner());
    EXPECT_TRUE(actions.Add(*Definition("h1")));
    EXPECT_EQ(actions.FindByTypeName("TestHack"), actions.FindByType(kActionHackShip));
    EXPECT_EQ(actions.FindByTypeName("testhack"), nullptr);

    // Taking levels back: 3 leaves a clone of 2, 1 removes the type, a level without a lower
    // definition fails unchanged, a type not held succeeds unchanged.
    EXPECT_TRUE(actions.RemoveLevel(*Definition("b3")));
    EXPECT_EQ(actions.FindByType(kActionBoost)->GetLevel(), 2);
    EXPECT_STREQ(actions.FindByType(kActionBoost)->GetInternalName().c_str(), "b2");
    // The same removal again: the held level is now 2 and not the 3 to be taken back, so the call
    // succeeds and changes nothing.
    EXPECT_TRUE(actions.RemoveLevel(*Definition("b3")));
    EXPECT_EQ(actions.FindByType(kActionBoost)->GetLevel(), 2);
    // Level 1 is the bottom, so the whole type goes although the held action is at level 2.
    EXPECT_TRUE(actions.RemoveLevel(*Definition("b1")));
    EXPECT_EQ(actions.FindByType(kActionBoost), nullptr);
    EXPECT_TRUE(actions.RemoveLevel(*Definition("b2")));
    EXPECT_TRUE(actions.Add(*Definition("f2")));
    // Only level 2 of TestFinesse is defined. There is no level 1 to step down to, so the held
    // action stays.
    EXPECT_FALSE(actions.RemoveLevel(*Definition("f2")));
    EXPECT_EQ(actions.FindByType(kActionFinesse)->GetLevel(), 2);

    // Update and recharge reach every action.
    auto* hack = static_cast<TestComplexAction*>(actions.FindByType(kActionHackShip));
    EXPECT_FALSE(hack->Use(nullptr));
    actions.RechargeAll();
    EXPECT_EQ(hack->GetCharges(), 2);

    // The set's record with the reserved word; a load over a held set keeps only what it read.
    const std::vector<unsigned char> record = Record(actions);
    PilotSpecialActions other;
    // An action that is not in the record, to show that loading drops it. The record has TestHack
    // and TestFinesse, so two remain.
    other.Add(*Definition("b1"));
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(other.LoadState(in));
    EXPECT_EQ(other.GetActions().size(), 2u);
    EXPECT_EQ(other.FindByType(kActionBoost), nullptr);
    EXPECT_EQ(Record(other), record);
}

TEST_F(SpecialsTest, EffectsExpireAndRestartTheWalk)
{
    PilotSpecialImplementations effects;
    auto finesse = std::make_unique<TestFinesseEffect>(10.0f);
    auto snake = std::make_unique<TestSnakeEffect>(0.5f);
    // The set takes over the unique_ptr, so a plain pointer is kept to watch the effect. It is
    // valid only while the set holds this effect, which ends when the second TestFinesseEffect is
    // added below.
    TestFinesseEffect* finesseSeen = finesse.get();
    effects.Add(std::move(snake));
    effects.Add(std::move(finesse));
    // The walk goes by type, not by order of adding. Finesse goes from 10 to 9, snake from 0.5 to
    // below zero and is removed, and the new walk takes finesse to 8: two steps from a single
    // call.
    effects.Update(1.0f);
    // The type 6 effect expired: the walk started again and type 2 got a second step.
    EXPECT_EQ(finesseSeen->steps, 2);
    EXPECT_EQ(finesseSeen->GetTimeLeft(), 8.0f);
    EXPECT_EQ(effects.FindByType(kActionSnakeAttack), nullptr);
    // A newer effect of a type replaces the older.
    effects.Add(std::make_unique<TestFinesseEffect>(3.0f));
    EXPECT_EQ(effects.FindByType(kActionFinesse)->GetDuration(), 3.0f);

    // A load over a held set leaves only what it read.
    PilotSpecialImplementations saved;
    saved.Add(std::make_unique<TestSnakeEffect>(2.0f));
    // The set loaded into still holds the finesse effect of 3 seconds; the record has only a snake
    // effect, so finesse must be gone afterwards.
    const std::vector<unsigned char> record = Record(saved);
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(effects.LoadState(in));
    EXPECT_EQ(effects.GetImplementations().size(), 1u);
    EXPECT_NE(effects.FindByType(kActionSnakeAttack), nullptr);
    EXPECT_EQ(Record(effects), record);
}

TEST_F(SpecialsTest, PrerequisitesTestTheHeldLevels)
{
    ASSERT_TRUE(LoadSpecials(BoostDefinition("b2", 2)));
    PilotSpecialActions actions;
    actions.Add(*Definition("b2"));
    // The pilot holds TestBoost at level 2 and nothing else. AtLeast passes at 2 and fails at 3;
    // AtMost fails at 1. A type not held fails AtLeast and Parent even at level 0 but passes
    // AtMost. Type names are matched with case, so "testboost" counts as not held.
    const struct
    {
        const char* xml;
        bool met;
    } cases[] = {
        {"<AtLeast><specialActionType>TestBoost</specialActionType><specialActionLevel>0x2</"
         "specialActionLevel>"
         "</AtLeast>",
         true},
        {"<AtLeast><specialActionType>TestBoost</specialActionType><specialActionLevel>3</specialActionLevel>"
         "</AtLeast>",
         false},
        {"<Parent><specialActionType>TestBoost</specialActionType><specialActionLevel>2</specialActionLevel>"
         "</Parent>",
         true},
        {"<AtMost><specialActionType>TestBoost</specialActionType><specialActionLevel>1</specialActionLevel>"
         "</AtMost>",
         false},
        {"<AtMost><specialActionType>TestHack</specialActionType><specialActionLevel>0</specialActionLevel>"
         "</AtMost>",
         true},
        {"<AtLeast><specialActionType>testboost</specialActionType><specialActionLevel>0</specialActionLevel>"
         "</AtLeast>",
         false},
        {"<Parent><specialActionType>testboost</specialActionType><specialActionLevel>0</specialActionLevel>"
         "</Parent>",
         false},
        {"<AtMost><specialActionType>testboost</specialActionType><specialActionLevel>0</specialActionLevel>"
         "</AtMost>",
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // A new container for each case, so that index 0 is the prerequisite under test.
        PrerequisitesContainer container;
        ASSERT_TRUE(container.InitPrerequisites(
            Element(std::string("<prerequisites>") + c.xml + "</prerequisites>")));
        ASSERT_EQ(container.GetPrerequisites().size(), 1u);
        EXPECT_EQ(container.GetPrerequisites()[0]->Test(actions), c.met);
    }
}

TEST_F(SpecialsTest, PrerequisiteReadingStopsAtTheUnexpected)
{
    PrerequisitesContainer container;
    EXPECT_TRUE(container.InitPrerequisites(Element("<prerequisites/>")));
    EXPECT_TRUE(container.GetPrerequisites().empty());
    // AtMost fails on its empty type but is kept, and reading goes on. AbstractPrerequisite ends
    // it, so the AtLeast behind it is neither added nor logged.
    EXPECT_FALSE(
        container.InitPrerequisites(Element("<prerequisites><AtMost><specialActionType/></"
                                            "AtMost><AbstractPrerequisite/><AtLeast/></prerequisites>")));
    // The one before stays, read as far as it went.
    ASSERT_EQ(container.GetPrerequisites().size(), 1u);
    EXPECT_FALSE(container.InitPrerequisites(Element("<Prerequisites/>")));
    EXPECT_FALSE(container.InitPrerequisites(nullptr));
    Parent parent;
    // The first text has no level element, the second an empty one. Both fail, with different
    // messages, just as for action parameters.
    EXPECT_FALSE(parent.InitParams(Element("<Parent><specialActionType>X</specialActionType></Parent>")));
    EXPECT_FALSE(parent.InitParams(Element("<Parent><specialActionType>X</specialActionType>"
                                           "<specialActionLevel/></Parent>")));
    // Six messages in call order. The empty but valid container at the start adds none, and each
    // prerequisite message carries the name of its own class.
    EXPECT_EQ(
        LoggedText(),
        "(ERROR) AtMost::InitParams(XML::XMLElement*) failed to load s.a.prerequisite of type AtMost; param "
        "\"specialActionType\" is empty\n"
        "(ERROR) PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerequisite - "
        "unexpected element encountered\n"
        "(ERROR) PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerquisites - "
        "given element is of type Prerequisites, but required \"prerequisites\"\n"
        "(ERROR) PrerequisitesContainer::InitPrerequisites(XML::XMLElement*): FAILED to load prerquisites - "
        "given element is a null pointer\n"
        "(ERROR) Parent::InitParams(XML::XMLElement*) failed to load s.a.prerequisite of type Parent; "
        "missing "
        "\"specialActionLevel\" param\n"
        "(ERROR) Parent::InitParams(XML::XMLElement*) failed to load s.a.prerequisite of type Parent; param "
        "\"specialActionLevel\" is empty\n");
}

TEST_F(SpecialsTest, ADefinitionWithBadPrerequisitesSaysSo)
{
    // Boost is not a prerequisite tag. The definition is still loaded, so the failure is found
    // only in the log, where it is given as "b name" and not by its bare internal name b.
    ASSERT_TRUE(LoadSpecials(BoostDefinition("b", 1, "<prerequisites><Boost/></prerequisites>")));
    EXPECT_NE(LoggedText().find(
                  "(ERROR) BaseSpecialAction::InitParams(XML::XMLElement* xmlElement) : failed to load "
                  "prerquisites for b name\n"),
              std::string::npos);
}
} // namespace
