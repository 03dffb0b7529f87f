/*
 * Saves and loads small objects through Serializable and checks the bytes, the results and the log
 * text. Two test classes register an id, a name and a creator; SaveWithClassID writes the id
 * before the object's own data, and CreateAndLoad reads that id, creates the object and lets it
 * load itself. Bad input must give null, a log message and no leaked object. CreateAndLoad also
 * remembers the last object it loaded, so its messages depend on earlier loads.
 */
#include "LogCapture.h"
#include "StreamBytes.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MemoryStream.h"
#include "core/SerializableObject.h"
#include "core/Stream.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A saved record in the usual shape: the separator, then its fields. Counts its live
// instances, so the tests see what CreateAndLoad deletes.
class Note : public SerializableObject
{
public:
    Note() { ++s_live; }
    ~Note() override { --s_live; }

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || SerializableObject::IsKindOf(id);
    }

    bool SaveState(StreamOut& out) override
    {
        // LoadState has to read the same fields in the same order. The chain stops at the first
        // failure, so a short stream leaves the later fields untouched.
        return WriteSeparator(out) && out.WriteInt32(m_number) && out.WriteString(m_text);
    }
    bool LoadState(StreamIn& in) override
    {
        return ReadSeparator(in) && in.ReadInt32(m_number) && in.ReadString(m_text);
    }

    int32_t m_number = 0;
    String m_text;
    static int s_live;
};
int Note::s_live = 0;

// Stands in for a game object: a kind of GameObject with a UniqID.
class Token final : public SerializableObject
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || id == CLSID_GameObject || SerializableObject::IsKindOf(id);
    }
    UniqID GetUniqID() const override { return m_id; }

    bool SaveState(StreamOut& out) override { return WriteSeparator(out) && out.WriteUInt32(m_id.Get()); }
    bool LoadState(StreamIn& in) override
    {
        uint32_t id = 0;
        if (!ReadSeparator(in) || !in.ReadUInt32(id))
            return false;
        m_id.Set(id);
        return true;
    }

    UniqID m_id;
};

// Objects at namespace scope are initialised from top to bottom within a file, so each CLSID
// constant is ready before the creator registration that uses it.
const ClassRegistrar kNoteRegistrar(9200, "Note", -1);
const ClassID CLSID_Note(9200);
const ClassFactoryRegistrar kNoteCreator(CLSID_Note, &CreateNew<Note>);
const ClassRegistrar kTokenRegistrar(9201, "Token", 0);
const ClassID CLSID_Token(9201);
const ClassFactoryRegistrar kTokenCreator(CLSID_Token, &CreateNew<Token>);
// Registered, but abstract for the factory.
const ClassRegistrar kDraftRegistrar(9202, "Draft", -1);

const ClassID& Note::GetStaticClassID()
{
    return CLSID_Note;
}
const ClassID& Token::GetStaticClassID()
{
    return CLSID_Token;
}

class SerializableTest : public LogCaptureTest
{
};

TEST_F(SerializableTest, SeparatorIsTheFixedLittleEndianWord)
{
    MemoryStream stream(0);
    ASSERT_TRUE(Serializable::WriteSeparator(stream));
    // The word is 0x0ABCDEF0, written low byte first.
    EXPECT_EQ(Drain(stream), (std::vector<unsigned char>{0xF0, 0xDE, 0xBC, 0x0A}));

    Note note;
    MemoryStream good = StreamOf({0xF0, 0xDE, 0xBC, 0x0A});
    EXPECT_TRUE(note.ReadSeparator(good));
    // A separator cut short fails without a log entry, unlike one with a wrong value.
    MemoryStream shortStream = StreamOf({0xF0, 0xDE, 0xBC});
    EXPECT_FALSE(note.ReadSeparator(shortStream));
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(SerializableTest, WrongSeparatorIsLoggedWithTheClassName)
{
    Note note;
    MemoryStream zeros = StreamOf({0, 0, 0, 0});
    EXPECT_FALSE(note.ReadSeparator(zeros));
    EXPECT_EQ(LoggedText(),
              "(ERROR) Serializable(classid=Note)::ReadSeparator(): (save/load error) считано (0) "
              "вместо (ABCDEF0) - выход за диапазон\n");
}

TEST_F(SerializableTest, ObjectsRoundTripThroughTheirClassID)
{
    Note note;
    note.m_number = INT32_MIN;
    note.m_text = "\xC0\xC1 text";
    MemoryStream stream(0);
    // 9200 is 0x23F0, hence F0 23 at the start, and INT32_MIN is 0x80000000, hence 0x80 in the
    // last of its four bytes. The text has 7 bytes: two high ones, a blank and four letters.
    ASSERT_TRUE(Serializable::SaveWithClassID(note, stream));
    // Class id 9200, separator, number, then the text record.
    const std::vector<unsigned char> head{0xF0, 0x23, 0, 0,    0xF0, 0xDE, 0xBC, 0x0A,
                                          0,    0,    0, 0x80, 7,    0,    0,    0};
    MemoryStream copy = StreamOf(Drain(stream));
    const std::vector<unsigned char> bytes = Drain(copy);
    ASSERT_EQ(bytes.size(), head.size() + 7);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16), head);

    MemoryStream in = StreamOf(bytes);
    const std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(in);
    const Note* loadedNote = RTTI_cast<Note>(loaded.get());
    ASSERT_NE(loadedNote, nullptr);
    EXPECT_EQ(loadedNote->m_number, INT32_MIN);
    EXPECT_STREQ(loadedNote->m_text.c_str(), "\xC0\xC1 text");
    EXPECT_EQ(in.Size(), 0);
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(SerializableTest, FailedLoadsAreLoggedAfterTheLastGoodObject)
{
    // A good object first, so the failures name it.
    Token token;
    token.m_id.Set(12345);
    MemoryStream stream(0);
    ASSERT_TRUE(Serializable::SaveWithClassID(token, stream));
    MemoryStream goodIn = StreamOf(Drain(stream));
    // The loaded token is destroyed at once, yet the messages below still name it, so what is
    // remembered must outlive the object.
    ASSERT_NE(Serializable::CreateAndLoad(goodIn), nullptr);

    struct FailureCase
    {
        std::vector<unsigned char> bytes;
        const char* firstLine;
    };
    // 0x23F2 is 9202, registered without a creator, and 0x270F is 9999, not registered at all.
    // With fewer than four bytes no id can be read, and the result is reported under the same text
    // as an unknown class.
    const FailureCase cases[] = {
        {{0, 0, 0, 0}, "cannot create instance for ClassID GameObject"},
        {{0xF2, 0x23, 0, 0}, "cannot create instance for ClassID Draft"},
        {{0x0F, 0x27, 0, 0}, "cannot create instance for ClassID non-initialized extra class metadata"},
        {{0x0F, 0x27}, "cannot create instance for ClassID non-initialized extra class metadata"},
        {{}, "cannot create instance for ClassID non-initialized extra class metadata"},
        // A stream that ends inside the object's data.
        {{0xF0, 0x23, 0, 0, 0xF0, 0xDE, 0xBC, 0x0A, 1, 0}, "cannot load object (ClassID Note)"},
    };
    std::string expected;
    for (const FailureCase& c : cases)
    {
        MemoryStream in = StreamOf(c.bytes);
        EXPECT_EQ(Serializable::CreateAndLoad(in), nullptr);
        // A failed load does not replace the remembered object, so the second line is the same for
        // each case.
        expected += std::string("(INFO) Serializable: ") + c.firstLine + "\n" +
                    "(INFO) Serializable: previous loaded info: ClassID = Token, UniqID = 12345\n";
    }
    // The last case did create a Note before its data ran out, and it has to be deleted again.
    EXPECT_EQ(Note::s_live, 0);
    EXPECT_EQ(LoggedText(), expected);
}

TEST_F(SerializableTest, WrongSeparatorFailsTheLoadWithBothMessages)
{
    MemoryStream in = StreamOf({0xF0, 0x23, 0, 0, 0xF1, 0xDE, 0xBC, 0x0A, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Serializable::CreateAndLoad(in), nullptr);
    EXPECT_EQ(Note::s_live, 0);
    const std::string log = LoggedText();
    // Only the start of the log is compared: the line after it names the last loaded object, which
    // depends on the tests that ran before.
    EXPECT_EQ(
        log.find(
            "(ERROR) Serializable(classid=Note)::ReadSeparator(): (save/load error) считано (ABCDEF1) "
            "вместо (ABCDEF0) - выход за диапазон\n(INFO) Serializable: cannot load object (ClassID Note)\n"),
        0u)
        << log;
}

TEST_F(SerializableTest, EveryTruncationOfAGoodStreamFailsCleanly)
{
    Note note;
    note.m_number = 7;
    note.m_text = "seven";
    MemoryStream stream(0);
    ASSERT_TRUE(Serializable::SaveWithClassID(note, stream));
    // One record is 4 + 4 + 4 + 4 + 5 = 21 bytes and the stream holds two. Cut to 0 to 20 bytes it
    // gives no object, and from 21 to 41 the first loads and the second fails.
    ASSERT_TRUE(Serializable::SaveWithClassID(note, stream));
    const std::vector<unsigned char> bytes = Drain(stream);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        MemoryStream in = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        std::unique_ptr<SerializableObject> first = Serializable::CreateAndLoad(in);
        std::unique_ptr<SerializableObject> second = Serializable::CreateAndLoad(in);
        EXPECT_EQ(second, nullptr) << length;
        EXPECT_EQ(first != nullptr, length >= bytes.size() / 2) << length;
    }
    // The one left is note itself; the loaded ones died with each pass of the loop.
    EXPECT_EQ(Note::s_live, 1);
}

TEST(ReadClassID, GivesMinusOneWhenTheIDCannotBeRead)
{
    MemoryStream in = StreamOf({0xB7, 0, 0, 0, 0xFF, 0xFF});
    ClassID id;
    ReadClassID(in, id);
    EXPECT_EQ(id.GetID(), 183);
    // Two bytes are left, too few for an id. The 183 from the first read must not survive.
    ReadClassID(in, id);
    EXPECT_EQ(id.GetID(), -1);

    MemoryStream out(0);
    WriteClassID(out, ClassID(INT32_MIN));
    EXPECT_EQ(Drain(out), (std::vector<unsigned char>{0, 0, 0, 0x80}));
}
} // namespace
