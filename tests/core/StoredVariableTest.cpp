/*
 * Checks the stored variables, each holding a value, a default and a flag that tells whether the
 * default was stored, and VarStruct, which groups them into a record. Values come in from XML,
 * where a variable is found by its name under a parent element, or from a binary stream, where the
 * order of registration alone decides the layout. The tests feed both with good, odd and truncated
 * input and look at what stays untouched after a failure. The UniqID counter is shared by the
 * whole program and only goes up, so the tests count from its current value.
 */
#include "LogCapture.h"
#include "StreamBytes.h"

#include "core/MemoryStream.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes Saved(StoredVariable& variable)
{
    MemoryStream stream(0);
    EXPECT_TRUE(variable.Save(stream));
    return Drain(stream);
}

// A parsed document whose root element is the parent the variables are read from.
class Document
{
public:
    explicit Document(const std::string& text)
    {
        EXPECT_NE(m_document.Parse(text.data(), text.data() + text.size()), nullptr) << text;
    }
    const XML::XMLElement* Root() const { return m_document.FirstChildElement(); }

private:
    XML::XMLDocument m_document;
};

// Reads a variable named "v" from the element text inside a root element.
template <class Variable> bool ReadFrom(Variable& variable, const std::string& element)
{
    variable.SetVariableName("v");
    // The document is gone when this returns, so callers may look at the variable's value but not
    // follow its element pointer.
    const Document document("<root>" + element + "</root>");
    return variable.LoadFromXML(document.Root());
}

template <class T> struct XMLCase
{
    std::string element;
    // What LoadFromXML returns. Where it is false, expected is the value the variable had before.
    bool read;
    T expected;
};

TEST(StoredInt, ReadsItsElementTextWithIntegerSyntax)
{
    // An empty element counts as read and gives 0, but one that holds only a comment or a child
    // has no text, so the load fails and 77 stays. Text after a child is still found. The prefix
    // 0x means hexadecimal and a leading 0 octal: 010 is 8.
    const XMLCase<int32_t> cases[] = {
        {"<v>12</v>", true, 12},  {"<V>12</V>", true, 12},   {"<v></v>", true, 0},
        {"<v/>", true, 0},        {"<v>0x10</v>", true, 16}, {"<v>010</v>", true, 8},
        {"<v>-3</v>", true, -3},  {"<v>abc</v>", true, 0},   {"<v><!-- c --></v>", false, 77},
        {"<w>12</w>", false, 77}, {"<v><x/>5</v>", true, 5}, {"<v><x/></v>", false, 77},
    };
    for (const auto& c : cases)
    {
        StoredInt variable(77);
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_EQ(variable.Get(), c.expected) << c.element;
    }
}

TEST(StoredFloat, ReadsItsElementTextAsADecimal)
{
    // Only decimal notation is taken: in 0x10 reading stops after the 0, and inf gives 0 as well.
    const XMLCase<float> cases[] = {
        {"<v>1.5</v>", true, 1.5f},  {"<v>-2e3</v>", true, -2000.0f}, {"<v/>", true, 0.0f},
        {"<v>0x10</v>", true, 0.0f}, {"<v>inf</v>", true, 0.0f},      {"<v><!--c--></v>", false, 7.0f},
    };
    for (const auto& c : cases)
    {
        StoredFloat variable(7.0f);
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_EQ(variable.Get(), c.expected) << c.element;
    }
}

TEST(StoredBool, ReadsTrueOnlyFromTOr1)
{
    // The variable starts as true, so each false in the table must come from the text; the last
    // row is true because nothing was read.
    const XMLCase<bool> cases[] = {
        {"<v>True</v>", true, true},      {"<v>true</v>", true, true}, {"<v>1</v>", true, true},
        {"<v>yes</v>", true, false},      {"<v>0</v>", true, false},   {"<v/>", true, false},
        {"<v><!--c--></v>", false, true},
    };
    for (const auto& c : cases)
    {
        StoredBool variable(true);
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_EQ(variable.Get(), c.expected) << c.element;
    }
}

TEST(StoredString, ReadsItsFirstTextUnchanged)
{
    const XMLCase<std::string> cases[] = {
        {"<v>two  words</v>", true, "two words"}, // the reader collapses blanks
        {"<v>\xC0\xC1\xC2</v>", true, "\xC0\xC1\xC2"},
        {"<v>a<!--c-->b</v>", true, "a"},
        {"<v/>", true, ""},
        {"<v><!--c--></v>", false, "old"},
    };
    for (const auto& c : cases)
    {
        StoredString variable("old");
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_STREQ(variable.Get().c_str(), c.expected.c_str()) << c.element;
    }
}

bool SameVector(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(StoredVector3, ReadsItsAttributesOnlyWhenTheElementHasContent)
{
    // A bare element without content gives the zero vector even with its attributes present, while
    // a comment is content enough. Two attributes are too few and give zeros; with three, a name
    // that does not match leaves just that component at 0. Attribute names are case-sensitive,
    // their order is free.
    const XMLCase<Vector3> cases[] = {
        {"<v x=\"1\" y=\"-2.5\" z=\"3\">0</v>", true, Vector3(1.0f, -2.5f, 3.0f)},
        {"<v z=\"3\" y=\"2\" x=\"1\"><!--c--></v>", true, Vector3(1.0f, 2.0f, 3.0f)},
        {"<v x=\"1\" y=\"2\" z=\"3\"/>", true, Vector3()},
        {"<v x=\"1\" y=\"2\">0</v>", true, Vector3()},
        {"<v x=\"1\" q=\"2\" z=\"3\">0</v>", true, Vector3(1.0f, 0.0f, 3.0f)},
        {"<v X=\"1\" Y=\"2\" Z=\"3\">0</v>", true, Vector3()},
        {"<w x=\"1\" y=\"2\" z=\"3\">0</w>", false, Vector3(9.0f, 9.0f, 9.0f)},
    };
    for (const auto& c : cases)
    {
        StoredVector3 variable(Vector3(9.0f, 9.0f, 9.0f));
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_TRUE(SameVector(variable.Get(), c.expected)) << c.element;
    }
}

TEST(StoredColor, ReadsStandardNamesHexOrComponents)
{
    // Different from white, the fallback colour, so the table can tell a value that was kept from
    // one that was replaced.
    const Color initial(0.25f, 0.25f, 0.25f, 0.25f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // A std or hex value wins over r, g and b, yet std alone gives white, as do r, g and b without
    // a fourth attribute. An unknown std name keeps the initial colour. In 0x80FF0000 the top byte
    // is alpha, 128/255, then red, green and blue. A fourth attribute that is not named a leaves
    // alpha at 0.
    const XMLCase<Color> cases[] = {
        {"<v std=\"red\" r=\"0\" g=\"0\" b=\"1\"/>", true, Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"<v std=\" Green \" r=\"0\" g=\"0\" b=\"0\"/>", true, Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"<v std=\"purple\" r=\"0\" g=\"0\" b=\"0\"/>", true, initial},
        {"<v std=\"red\"/>", true, white},
        {"<v r=\"1\" g=\"0\" b=\"0\"/>", true, white},
        {"<v hex=\"0x80FF0000\" r=\"0\" g=\"0\" b=\"0\"/>", true, Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f)},
        {"<v hex=\"ff00ff00\" a=\"1\" b=\"0\" c=\"0\"/>", true, Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"<v r=\"0.5\" g=\"0.5\" b=\"0.5\" a=\"1\"/>", true, Color(0.5f, 0.5f, 0.5f, 1.0f)},
        {"<v r=\"0.5\" g=\"0.5\" b=\"0.5\" a=\"\"/>", true, white},
        {"<v r=\"0.5\" g=\"0.5\" b=\"0.5\" x=\"\"/>", true, Color(0.5f, 0.5f, 0.5f, 0.0f)},
        {"<x r=\"0.5\" g=\"0.5\" b=\"0.5\" a=\"1\"/>", false, initial},
    };
    for (const auto& c : cases)
    {
        StoredColor variable(initial);
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        const Color& got = variable.Get();
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.element;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.element;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.element;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.element;
    }
}

TEST(StoredUniqID, ReadsIdsAndKeepsTheCounterAboveThem)
{
    const uint32_t high = UniqID::GetCounter() + 1000;
    // The text 0 keeps the id the variable had, 5, while an empty element sets it to 0.
    const XMLCase<uint32_t> cases[] = {
        {"<v>" + std::to_string(high) + "</v>", true, high},
        {"<v>0</v>", true, 5},
        {"<v/>", true, 0},
        {"<v><!--c--></v>", false, 5},
    };
    for (const auto& c : cases)
    {
        StoredUniqID variable(UniqID(5));
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_EQ(variable.Get().Get(), c.expected) << c.element;
    }
    EXPECT_GE(UniqID::GetCounter(), high + 1);
}

// Every id a copy between value, default and another variable leaves in place stays below the
// counter, so that no id given out later can collide with it.
TEST(StoredUniqID, CopiedIdsStayBelowTheCounter)
{
    // The default gets the lower id and the value the next one, so the two can be told apart after
    // the copy.
    StoredUniqID source(UniqID::Next());
    source.StoreDefault();
    source.Set(UniqID::Next());
    StoredUniqID target{UniqID()};
    target.AssignFrom(source);
    EXPECT_EQ(target.GetDefault(), source.GetDefault());
    EXPECT_EQ(target.Get(), source.Get());
    target.RestoreDefault();
    EXPECT_EQ(target.Get(), source.GetDefault());
    for (const UniqID& id : {source.Get(), source.GetDefault(), target.Get(), target.GetDefault()})
        EXPECT_GT(UniqID::GetCounter(), id.Get());
}

TEST(StoredClassID, ReadsANumberNotAName)
{
    // A class name has no leading digits, so it reads as 0 and is not looked up.
    const XMLCase<int32_t> cases[] = {{"<v>55</v>", true, 55},
                                      {"<v/>", true, 0},
                                      {"<v>GamePilot</v>", true, 0},
                                      {"<v><!--c--></v>", false, 9}};
    for (const auto& c : cases)
    {
        StoredClassID variable(ClassID(9));
        EXPECT_EQ(ReadFrom(variable, c.element), c.read) << c.element;
        EXPECT_EQ(variable.Get().GetID(), c.expected) << c.element;
    }
}

TEST(StoredVariable, UnnamedVariablesAreNotReadFromXML)
{
    StoredInt variable(4);
    const Document document("<root><v>12</v></root>");
    // Without a name there is nothing to look for: the load reports success and leaves the value
    // and the element pointer alone. A record can thus hold variables that exist only in the
    // stream.
    EXPECT_TRUE(variable.LoadFromXML(document.Root()));
    EXPECT_EQ(variable.Get(), 4);
    EXPECT_EQ(variable.GetXMLElement(), nullptr);

    variable.SetVariableName("v");
    EXPECT_FALSE(variable.LoadFromXML(nullptr));
    EXPECT_TRUE(variable.LoadFromXML(document.Root()));
    EXPECT_EQ(variable.GetXMLElement(), document.Root()->FirstChildElement());
}

TEST(StoredVariable, RecordsAreFlagValueAndDefault)
{
    StoredInt number(5);
    // The default is written whether or not it was stored; until then it is 0 for an int and the
    // flag is 0.
    EXPECT_EQ(Saved(number), (Bytes{0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    number.StoreDefault();
    EXPECT_EQ(Saved(number), (Bytes{1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0}));

    StoredString text("ab");
    // A string is its length in four bytes and then its characters, so the empty default is four
    // zero bytes.
    EXPECT_EQ(Saved(text), (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0}));
    StoredBool flag(true);
    EXPECT_EQ(Saved(flag), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    StoredFloat one(1.0f);
    EXPECT_EQ(Saved(one), (Bytes{0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0}));
    StoredColor color(Color(1.0f, 0.0f, 0.0f, 0.0f));
    const Bytes colorBytes = Saved(color);
    // 4 bytes of flag, 16 of value and 16 of default, so the default starts at byte 20.
    ASSERT_EQ(colorBytes.size(), 36u);
    // The default is white: four singles of 1.0.
    EXPECT_EQ(Bytes(colorBytes.begin() + 20, colorBytes.end()),
              (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}));
    StoredVector3 vector{Vector3()};
    EXPECT_EQ(Saved(vector).size(), 28u);
    StoredUniqID id(UniqID(0));
    EXPECT_EQ(Saved(id).size(), 12u);
    StoredClassID classId(ClassID(-1));
    EXPECT_EQ(Saved(classId), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

// One variable of every kind, with a nested record, in one record.
struct AllKinds : VarStruct
{
    // The order of these calls is the layout of the saved record, so moving one changes the stream
    // format. The members are fully constructed by then, since the constructor body runs last.
    AllKinds()
    {
        AddVariable(number, "number");
        AddVariable(real, "real");
        AddVariable(flag, "flag");
        AddVariable(text, "text");
        AddVariable(position, "position");
        AddVariable(color, "color");
        // Unnamed, so reading from XML passes over it.
        AddVariable(id, nullptr);
        AddVariable(classId, "class");
        // The name is set here, and the null name given to AddVariable below leaves it in place.
        inner.SetVariableName("inner");
        inner.AddVariable(innerNumber, "number");
        AddVariable(inner, nullptr);
    }
    StoredInt number{0};
    StoredFloat real{0.0f};
    StoredBool flag{false};
    StoredString text{""};
    StoredVector3 position{Vector3()};
    StoredColor color{Color()};
    StoredUniqID id{UniqID()};
    StoredClassID classId{ClassID(0)};
    VarStruct inner;
    StoredInt innerNumber{0};
};

TEST(VarStruct, EveryKindRoundTripsWithExtremeValues)
{
    AllKinds source;
    source.number.Set(INT32_MIN);
    source.real.Set(-FLT_MAX);
    source.flag.Set(true);
    source.text.Set("\xFF\x01 \xC0");
    source.position.Set(Vector3(FLT_MIN, -0.0f, std::numeric_limits<float>::infinity()));
    source.color.Set(Color(FLT_MAX, -1.0f, 2.0f, FLT_TRUE_MIN));
    // Far above the counter, but not so far that the rest of the program runs out of ids.
    const uint32_t farId = UniqID::GetCounter() + 0x10000000;
    source.id.Set(UniqID(farId));
    source.classId.Set(ClassID(INT32_MAX));
    source.innerNumber.Set(INT32_MAX);
    // The nested variable gets its default here too. Changing two values afterwards makes value
    // and default differ, so a load that mixed them up would show.
    source.StoreDefault();
    source.number.Set(INT32_MAX);
    source.text.Set("");

    MemoryStream stream(0);
    ASSERT_TRUE(source.Save(stream));
    // Neither the record nor the nested one adds bytes of its own: the sum is that of the nine
    // variables, 152 in all. The text takes 4 for the flag, 4 for the empty value's length, and 4
    // plus 4 for the default.
    EXPECT_EQ(stream.Size(), 12 + 12 + 12 + (4 + 4 + 4 + 4) + 28 + 36 + 12 + 12 + 12);

    AllKinds target;
    ASSERT_TRUE(target.Load(stream));
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(target.number.Get(), INT32_MAX);
    EXPECT_EQ(target.number.GetDefault(), INT32_MIN);
    EXPECT_TRUE(target.number.HasDefault());
    EXPECT_EQ(target.real.Get(), -FLT_MAX);
    EXPECT_TRUE(target.flag.Get());
    EXPECT_STREQ(target.text.Get().c_str(), "");
    EXPECT_STREQ(target.text.GetDefault().c_str(), "\xFF\x01 \xC0");
    EXPECT_EQ(target.position.Get().x, FLT_MIN);
    // -0.0 compares equal to 0.0, so the sign has to be checked by itself.
    EXPECT_TRUE(std::signbit(target.position.Get().y));
    EXPECT_EQ(target.position.Get().z, std::numeric_limits<float>::infinity());
    EXPECT_EQ(target.color.Get().r, FLT_MAX);
    EXPECT_EQ(target.color.Get().a, FLT_TRUE_MIN);
    EXPECT_EQ(target.id.Get().Get(), farId);
    EXPECT_EQ(target.classId.Get().GetID(), INT32_MAX);
    EXPECT_EQ(target.innerNumber.Get(), INT32_MAX);
    EXPECT_EQ(UniqID::GetCounter(), farId + 1);
}

TEST(VarStruct, TruncatedRecordsFailAndKeepWhatCouldNotBeRead)
{
    AllKinds source;
    source.number.Set(11);
    source.text.Set("abcdef");
    source.innerNumber.Set(22);
    MemoryStream stream(0);
    ASSERT_TRUE(source.Save(stream));
    const Bytes bytes = Drain(stream);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        AllKinds target;
        target.innerNumber.Set(-1);
        MemoryStream in = StreamOf(Bytes(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(target.Load(in)) << length;
        // The last variable keeps its value until its record is cut after the value.
        if (length < bytes.size() - 4)
        {
            // The record is 154 bytes here, so lengths 0 to 149 leave -1 in place, and from 150 to
            // 153 the value has been read while the default is cut off.
            EXPECT_EQ(target.innerNumber.Get(), -1) << length;
        }
    }

    // The value is read even when the default that follows it is cut off.
    StoredInt number(3);
    MemoryStream cut = StreamOf({1, 0, 0, 0, 9, 0, 0, 0, 9, 0});
    EXPECT_FALSE(number.Load(cut));
    EXPECT_TRUE(number.HasDefault());
    EXPECT_EQ(number.Get(), 9);
    // Two of its four bytes were there; the default keeps its old value.
    EXPECT_EQ(number.GetDefault(), 0);

    // A length that the stream cannot hold is refused without touching the value.
    StoredString text("keep");
    MemoryStream huge = StreamOf({0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'x'});
    EXPECT_FALSE(text.Load(huge));
    EXPECT_STREQ(text.Get().c_str(), "keep");
}

TEST(StoredUniqID, LoadingKeepsTheCurrentIdForZeroAndRaisesTheCounter)
{
    const uint32_t high = UniqID::GetCounter() + 40;
    StoredUniqID id(UniqID(3));
    MemoryStream in(0);
    in.WriteInt32(1);
    in.WriteUInt32(high);
    in.WriteUInt32(0);
    ASSERT_TRUE(id.Load(in));
    EXPECT_EQ(id.Get().Get(), high);
    EXPECT_EQ(id.GetDefault().Get(), 0u);
    EXPECT_GE(UniqID::GetCounter(), high + 1);

    StoredUniqID kept(UniqID(3));
    // Flag, value and default are all 0; an id of 0 in the value's place leaves the current 3.
    MemoryStream zeros = StreamOf(Bytes(12, 0));
    ASSERT_TRUE(kept.Load(zeros));
    EXPECT_EQ(kept.Get().Get(), 3u);
}

TEST(UniqID, TheCounterGivesNewIdsAndIsNeverLowered)
{
    const uint32_t start = UniqID::GetCounter();
    const UniqID first = UniqID::Next();
    const UniqID second = UniqID::Next();
    EXPECT_EQ(first.Get(), start);
    EXPECT_EQ(second.Get(), start + 1);
    // The counter is at start + 2 by now, so raising it to start does nothing.
    UniqID::RaiseCounter(start);
    EXPECT_EQ(UniqID::GetCounter(), start + 2);
    UniqID external;
    // An id set from outside moves the counter to one above it.
    external.Set(start + 10);
    EXPECT_EQ(UniqID::GetCounter(), start + 11);
    EXPECT_EQ(UniqID::Next().Get(), start + 11);
    EXPECT_FALSE(UniqID().IsValid());
}

TEST(VarStruct, LoadsFromXMLInOrderAndStopsAtTheFirstMissingElement)
{
    AllKinds record;
    record.classId.Set(ClassID(5));
    const Document document(
        "<root><NUMBER>4</NUMBER><real>2.5</real><text>hi</text><flag>1</flag>"
        "<inner><number>8</number></inner><position x='1' y='2' z='3'>.</position></root>");
    // Variables are read in the order they were added, not in the order of the elements, so flag
    // and text may be swapped in the document. The load stops at color; inner is present in the
    // text but comes later in the record and is not reached.
    EXPECT_FALSE(record.LoadFromXML(document.Root()));
    EXPECT_EQ(record.number.Get(), 4);
    EXPECT_EQ(record.real.Get(), 2.5f);
    EXPECT_TRUE(record.flag.Get());
    EXPECT_STREQ(record.text.Get().c_str(), "hi");
    EXPECT_EQ(record.position.Get().z, 3.0f);
    // "color" is missing: it and everything after it keep their values.
    EXPECT_EQ(record.color.GetXMLElement(), nullptr);
    EXPECT_EQ(record.classId.Get().GetID(), 5);
    EXPECT_EQ(record.innerNumber.Get(), 0);
    EXPECT_FALSE(record.LoadFromXML(nullptr));
}

// A record that finishes its set-up from the element it was read from.
struct Checked final : VarStruct
{
    Checked() { AddVariable(count, "count"); }
    // Runs once the variables have their values, so it can check them; returning false makes the
    // whole load fail.
    bool OnLoaded(const XML::XMLElement& element) override
    {
        seen = &element;
        return count.Get() >= 0;
    }
    StoredInt count{0};
    const XML::XMLElement* seen = nullptr;
};

TEST(VarStruct, OnLoadedRunsAfterAWholeReadAndDecidesIt)
{
    struct Case
    {
        const char* text;
        bool read;
        bool hookRan;
    };
    // In the second row the hook itself refuses the record. In the third, count is not found, so
    // the hook is not called.
    const Case cases[] = {
        {"<root><count>3</count></root>", true, true},
        {"<root><count>-3</count></root>", false, true},
        {"<root><other>3</other></root>", false, false},
    };
    for (const Case& c : cases)
    {
        Checked record;
        const Document document(c.text);
        EXPECT_EQ(record.LoadFromXML(document.Root()), c.read) << c.text;
        EXPECT_EQ(record.seen, c.hookRan ? document.Root() : nullptr) << c.text;
    }

    // Nested, the record is read from its own element, found by its name.
    VarStruct outer;
    Checked nested;
    nested.SetVariableName("Nested");
    outer.AddVariable(nested, nullptr);
    // Both levels have a count. Getting 6 and not 1 shows that the nested record looked inside its
    // own element, and the name Nested matched nested without regard to case.
    const Document document("<root><count>1</count><nested><count>6</count></nested></root>");
    EXPECT_TRUE(outer.LoadFromXML(document.Root()));
    EXPECT_EQ(nested.count.Get(), 6);
    EXPECT_EQ(nested.seen, document.Root()->FindChildElement("nested", true));
}

TEST(VarStruct, LoadingFromAStreamForgetsTheElementsOfItsVariables)
{
    Checked record;
    const Document document("<root><count>3</count></root>");
    ASSERT_TRUE(record.LoadFromXML(document.Root()));
    record.SetVariableName("root");
    ASSERT_NE(record.count.GetXMLElement(), nullptr);
    MemoryStream stream(0);
    ASSERT_TRUE(record.Save(stream));
    ASSERT_TRUE(record.Load(stream));
    // The values now come from the stream, so a pointer to the XML element would be out of date.
    EXPECT_EQ(record.count.GetXMLElement(), nullptr);
}

class StoredVariableAssignTest : public LogCaptureTest
{
};

TEST_F(StoredVariableAssignTest, CopiesOnlyBetweenVariablesOfOneKind)
{
    StoredInt source(5);
    source.StoreDefault();
    source.Set(6);
    StoredInt target(1);
    target.AssignFrom(source);
    EXPECT_EQ(target.Get(), 6);
    EXPECT_EQ(target.GetDefault(), 5);
    EXPECT_TRUE(target.HasDefault());

    target.AssignFrom(target);
    StoredFloat other(2.0f);
    // Logged as refused because the kinds differ, even though both hold numbers; the target stays
    // as it was.
    target.AssignFrom(other);
    EXPECT_EQ(target.Get(), 6);
    EXPECT_EQ(LoggedText(), "(ERROR) StoredVariable::AssignFrom() - cannot assign variable to itself!\n"
                            "(ERROR) StoredVariable::AssignFrom() - cannot assign - invalid types!\n");
}

TEST_F(StoredVariableAssignTest, RecordsCopyOnlyWhenTheirLayoutsMatch)
{
    AllKinds source;
    source.number.Set(42);
    source.innerNumber.Set(43);
    source.text.Set("copied");
    source.StoreDefault();
    AllKinds target;
    // Records copy through the VarStruct assignment; their variables are not copyable.
    static_cast<VarStruct&>(target) = source;
    EXPECT_EQ(target.number.Get(), 42);
    EXPECT_EQ(target.innerNumber.Get(), 43);
    EXPECT_STREQ(target.text.GetDefault().c_str(), "copied");
    EXPECT_TRUE(target.HasDefault());

    Checked small;
    small.count.Set(9);
    small.StoreDefault();
    AllKinds fresh;
    // The counts differ, one variable against nine, so no variable is copied. The record's own
    // default flag is taken over even so.
    static_cast<VarStruct&>(fresh) = small;
    EXPECT_TRUE(fresh.HasDefault());
    EXPECT_EQ(fresh.number.Get(), 0);
    EXPECT_FALSE(fresh.number.HasDefault());
    EXPECT_EQ(LoggedText(), "(ERROR) VarStruct::operator=(): cannot assign - different variables count!\n");
}

TEST(VarStruct, DefaultsAreStoredAndRestoredThroughNesting)
{
    AllKinds record;
    record.number.Set(1);
    record.innerNumber.Set(2);
    record.StoreDefault();
    record.number.Set(10);
    record.innerNumber.Set(20);
    record.RestoreDefault();
    EXPECT_EQ(record.number.Get(), 1);
    EXPECT_EQ(record.innerNumber.Get(), 2);
    EXPECT_TRUE(record.innerNumber.HasDefault());

    // Restoring without a stored default gives the initial default.
    StoredColor color(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The default of a colour is white until one is stored, so alpha goes from 0 to 1.
    color.RestoreDefault();
    EXPECT_EQ(color.Get().a, 1.0f);
}
} // namespace
