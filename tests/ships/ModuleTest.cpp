/*
 * Exercises the quest object as a module: reading word-valued children from XML, answering kind
 * queries, finding its kind colour, saving and loading its state, and dying. The state tests take
 * one object made from a text description by the shared fixture and move its saved record between
 * streams as a byte vector, so a record can be patched, cut or compared before it is read back.
 * Comparing bytes also covers saved values that are not checked one by one.
 */
#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/StreamBytes.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/XMLLeafNodes.h"
#include "gui/GUIStandartColors.h"
#include "interface/ObjectKindTables.h"
#include "ships/ModuleArray.h"
#include "ships/ModuleFixture.h"
#include "ships/QuestObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An element <module> with one child of that name and text; no child for a null text.
std::unique_ptr<XML::XMLElement> ElementWithChild(const char* childName, const char* text)
{
    auto element = std::make_unique<XML::XMLElement>();
    element->SetValue("module");
    element->SetName(String("module"));
    if (text == nullptr)
        return element;
    auto child = std::make_unique<XML::XMLElement>();
    child->SetValue(childName);
    child->SetName(String(childName));
    // An empty text gives a child without a text node, which is a different case from the missing
    // child returned above.
    if (text[0] != '\0')
    {
        // Built by hand: the reader trims blanks around a text, which these cases need kept.
        auto content = std::make_unique<XML::XMLText>();
        content->SetValue(text);
        child->AppendChild(std::move(content));
    }
    element->AppendChild(std::move(child));
    return element;
}

TEST(ModuleWords, AreMatchedUpperCasedWithoutTrimming)
{
    // The value the variable holds before each read; a row that expects it says the text was not
    // recognised and the old value stayed.
    constexpr int32_t kKept = 7;
    // A missing or empty child gives the default, TECHNOLOGY_HUMAN or ONLY_FIGHTER. Text that is
    // no known word changes nothing, even if it is a word with a blank at either end;
    // ONLY_BIGSHIPS shows that a matching beginning is not enough.
    const struct
    {
        const char* child;
        const char* text; // null: no such child
        int32_t expected;
    } cases[] = {
        {"technology", "technology_alien", TECHNOLOGY_ALIEN},
        {"technology", "Technology_Precurser", TECHNOLOGY_PRECURSER},
        {"technology", nullptr, TECHNOLOGY_HUMAN},
        {"technology", "", TECHNOLOGY_HUMAN},
        {"technology", " TECHNOLOGY_ALIEN", kKept},
        {"technology", "LASER", kKept},
        {"attach_type", "Only_BigShip", ONLY_BIGSHIP},
        {"attach_type", "all_ships", ALL_SHIPS},
        {"attach_type", nullptr, ONLY_FIGHTER},
        {"attach_type", "", ONLY_FIGHTER},
        {"attach_type", " LASER", kKept},
        {"attach_type", "ONLY_BIGSHIP ", kKept},
        {"attach_type", "ONLY_BIGSHIPS", kKept},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.child) + " '" + (c.text ? c.text : "<none>") + "'");
        const auto element = ElementWithChild(c.child, c.text);
        int32_t value = kKept;
        // Any child other than "technology" is looked up among the attach types, so rows for a
        // third child would need their own choice here.
        const bool technology = std::strcmp(c.child, "technology") == 0;
        ReadWordChild(*element, c.child, technology ? GetTechnologyWords() : GetAttachTypeWords(), value);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ModuleClasses, KnowTheirKinds)
{
    QuestObject quest;
    GameObject plain;
    EXPECT_TRUE(quest.IsKindOf(AbstractModule::GetStaticClassID()));
    EXPECT_TRUE(quest.IsKindOf(BaseModule::GetStaticClassID()));
    EXPECT_TRUE(quest.IsKindOf(CLSID_GameObject));
    EXPECT_FALSE(plain.IsKindOf(AbstractModule::GetStaticClassID()));
    EXPECT_EQ(quest.GetClassID().GetID(), 41);
    EXPECT_STREQ(quest.GetClassID().GetName().c_str(), "QuestObject");

    // The comparison converts &quest to the base pointer, so it holds wherever the base part lies
    // inside the object.
    EXPECT_EQ(RTTI_cast<AbstractModule>(static_cast<ClassInfoSource*>(&quest)), &quest);
    EXPECT_EQ(RTTI_cast<AbstractModule>(static_cast<ClassInfoSource*>(&plain)), nullptr);
    EXPECT_EQ(RTTI_cast<AbstractModule>(static_cast<ClassInfoSource*>(nullptr)), nullptr);

    // Only the quest object can be made by its id; the two bases are abstract.
    EXPECT_EQ(ClassFactory::Instance().CreateInstance(ClassID(1)), nullptr);
    EXPECT_EQ(ClassFactory::Instance().CreateInstance(ClassID(13)), nullptr);
    // 41 is the id the quest object reported above, so the factory and the class must agree on it.
    const std::unique_ptr<SerializableObject> made = ClassFactory::Instance().CreateInstance(ClassID(41));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(RTTI_cast<QuestObject>(made.get()), nullptr);

    EXPECT_STREQ(AbstractModule::GetRefPointType(&quest).c_str(), "UNKNOWN");
    EXPECT_STREQ(AbstractModule::GetRefPointType(nullptr).c_str(), "UNKNOWN");
}

// Each kind shows its standard colour: modules and cargo by their base, every hull as a fighter;
// a class outside the table is white.
TEST(ModuleClasses, KindColorsComeFromTheStandardColours)
{
    GUIStandartColors colors;
    // The three colours differ from each other in red, green and blue, and the fighter has its own
    // alpha, so a mixed-up channel or row shows. The values are exact binary fractions, which
    // makes plain equality usable below.
    const Color cargo(0.25f, 0.5f, 0.75f, 1.0f);
    const Color system(0.5f, 0.0f, 0.25f, 1.0f);
    const Color fighter(0.0f, 0.75f, 0.5f, 0.5f);
    colors.SetColor("ColorCargo", cargo);
    colors.SetColor("ColorSystem", system);
    colors.SetColor("ColorFighter", fighter);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const struct
    {
        int32_t classId;
        // Refers to the colours above instead of copying them, so they must outlive the table.
        const Color& color;
    } cases[] = {
        {41, cargo},  // QuestObject
        {26, system}, // RadarModule
        {37, system}, // LimitedEngineBoosterModule
        {6, fighter}, // Interceptor
        {7, fighter}, // Corvette
        {9, fighter}, // SpaceCarcass
        {GameObject::GetStaticClassID().GetID(), white},
    };
    for (const auto& c : cases)
    {
        const Color& color = GetObjectKindColor(c.classId);
        EXPECT_EQ(color.r, c.color.r) << c.classId;
        EXPECT_EQ(color.g, c.color.g) << c.classId;
        EXPECT_EQ(color.b, c.color.b) << c.classId;
        EXPECT_EQ(color.a, c.color.a) << c.classId;
    }
    // Addresses are compared: the object must hand out the very colour that the lookup by id
    // gives, not an equal copy.
    EXPECT_EQ(&QuestObject().GetKindColor(), &GetObjectKindColor(41));
}

class ModuleStateTest : public ModuleFixture
{
protected:
    // A quest object read from a description with the extreme values a save must carry.
    QuestObject* MakeExtreme()
    {
        // A long hint makes the record thousands of bytes long, which the test of cut records also
        // relies on.
        const std::string longText(5000, 'x');
        LoadModules("<QuestObject name='relic'><short_name/><hint>" + longText +
                    "</hint><short_desc>#QO_Relic</short_desc><long_desc/><mesh_name/><flat_image/>"
                    "<hit_points>3.4e38</hit_points><mass>-1e-30</mass><disable_trade>1</disable_trade>"
                    "<cost>-2147483648</cost><technology>technology_berserk</technology>"
                    "<attach_type>only_bigship</attach_type></QuestObject>");
        // The cast is unchecked, so the description must declare a QuestObject. A null from
        // CreateModule stays null, and the callers assert on it.
        return static_cast<QuestObject*>(m_modules->CreateModule("relic"));
    }
};

TEST_F(ModuleStateTest, RoundTripsByteForByte)
{
    QuestObject* relic = MakeExtreme();
    ASSERT_NE(relic, nullptr);
    MemoryStream saved(0);
    ASSERT_TRUE(relic->SaveState(saved));
    const std::vector<unsigned char> bytes = Drain(saved);

    // Neither -5 nor INT32_MAX comes from the word table; a loaded attach type must be kept as it
    // stands, without being clamped or replaced by a default.
    for (const int32_t attachType : {int32_t{ONLY_BIGSHIP}, int32_t{-5}, INT32_MAX})
    {
        SCOPED_TRACE(attachType);
        std::vector<unsigned char> record = bytes;
        // The record ends with the attach type.
        std::memcpy(record.data() + record.size() - 4, &attachType, 4);
        MemoryStream in = StreamOf(record);
        QuestObject loaded;
        ASSERT_TRUE(loaded.LoadState(in));
        // A load must consume exactly its own record, or whatever follows in the same stream would
        // be read from the wrong place.
        EXPECT_EQ(in.BytesLeft(), 0);
        EXPECT_EQ(loaded.GetAttachType(), attachType);
        EXPECT_STREQ(loaded.GetName().c_str(), "relic");
        EXPECT_EQ(loaded.GetHint().GetLength(), 5000);
        EXPECT_EQ(loaded.GetCost(), INT32_MIN);
        EXPECT_EQ(loaded.GetMaxHitPoints(), 3.4e38f);
        EXPECT_EQ(loaded.GetTechnology(), TECHNOLOGY_BERSERK);
        // The id is restored and not issued anew, so the loaded object and the original share it
        // here.
        EXPECT_EQ(loaded.GetUniqID(), relic->GetUniqID());
        MemoryStream again(0);
        ASSERT_TRUE(loaded.SaveState(again));
        EXPECT_EQ(Drain(again), record);
    }
    // At full hit points the minimal record has the same bytes as the full one. The stream can be
    // reused because Drain has already taken the first record out.
    ASSERT_TRUE(relic->MinimalSaveState(saved));
    EXPECT_EQ(Drain(saved), bytes);
}

TEST_F(ModuleStateTest, AMinimalSaveRestoresFullHitPoints)
{
    QuestObject* relic = MakeExtreme();
    ASSERT_NE(relic, nullptr);
    EXPECT_EQ(relic->GetHitPoints(), relic->GetMaxHitPoints());
    relic->SetHitPoints(-12.5f);
    MemoryStream saved(0);
    // This save also changes the object: its hit points are back at the maximum, 3.4e38, once the
    // call returns.
    ASSERT_TRUE(relic->MinimalSaveState(saved));
    EXPECT_EQ(relic->GetHitPoints(), 3.4e38f);
    QuestObject loaded;
    ASSERT_TRUE(loaded.MinimalLoadState(saved));
    EXPECT_EQ(loaded.GetHitPoints(), 3.4e38f);
}

TEST_F(ModuleStateTest, ADamagedRecordFailsWithoutReadingPastIt)
{
    QuestObject* relic = MakeExtreme();
    ASSERT_NE(relic, nullptr);
    MemoryStream saved(0);
    ASSERT_TRUE(relic->SaveState(saved));
    const std::vector<unsigned char> bytes = Drain(saved);
    // Every cut of the record, and a record whose first byte is not the separator's.
    for (size_t length = 0; length < bytes.size(); length += length < 64 ? 1 : 97)
    {
        // Lengths go one by one from 0 to 64 and then in steps of 97 (161, 258, ...), so the long
        // hint does not cost thousands of loads. The full length is not among them, since that
        // record would load.
        MemoryStream in = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        QuestObject loaded;
        EXPECT_FALSE(loaded.LoadState(in)) << length;
    }
    std::vector<unsigned char> wrongSeparator = bytes;
    // Flipping all eight bits makes the byte differ whatever its value was.
    wrongSeparator[0] ^= 0xFF;
    MemoryStream in = StreamOf(wrongSeparator);
    QuestObject loaded;
    EXPECT_FALSE(loaded.LoadState(in));
}

TEST_F(ModuleStateTest, TheReceiverTakesNoCommandAndSavesTheModule)
{
    QuestObject* relic = MakeExtreme();
    ASSERT_NE(relic, nullptr);
    CommandStop stop;
    EXPECT_EQ(relic->GetReceiver().OnCommand(&stop), 0);
    MemoryStream direct(0);
    ASSERT_TRUE(relic->SaveState(direct));
    MemoryStream throughReceiver(0);
    // The receiver adds nothing of its own to the record, so either way of saving can be read back
    // by either way of loading.
    ASSERT_TRUE(relic->GetReceiver().Save(throughReceiver));
    const std::vector<unsigned char> bytes = Drain(direct);
    EXPECT_EQ(Drain(throughReceiver), bytes);
    QuestObject loaded;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(loaded.GetReceiver().Load(in));
    EXPECT_STREQ(loaded.GetName().c_str(), "relic");
    EXPECT_EQ(loaded.GetAttachType(), ONLY_BIGSHIP);
}

TEST_F(ModuleStateTest, GoingToTheTrashForgetsWhereItHung)
{
    QuestObject* relic = MakeExtreme();
    ASSERT_NE(relic, nullptr);
    // A record of no ship that holds no module: the module only remembers where it hangs, and
    // tells that record of its death.
    uint64_t moduleChanges = 0;
    // The record counts into moduleChanges through a reference, so the counter must outlive it.
    ModuleAttachInfo place(nullptr, nullptr, moduleChanges);
    relic->SetAttachInfo(&place);
    EXPECT_EQ(relic->GetAttachInfo(), &place);
    // Killing moves the module to the trash without freeing it at once, which is why relic can
    // still be asked below.
    EXPECT_TRUE(relic->Kill());
    EXPECT_EQ(relic->GetAttachInfo(), nullptr);
    // Hanging and dying together count as exactly one change.
    EXPECT_EQ(moduleChanges, 1u);
    EXPECT_EQ(DeadInTrash(), 1);
}
} // namespace
