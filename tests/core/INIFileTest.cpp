/*
 * Checks INI files from parsing to saving and caching. The parsing and getter tests read text from
 * memory, while the disk tests go through the VFS that a global root object points to. Section and
 * key names are trimmed and matched in any case, CP1251 Cyrillic included, and are stored in
 * capitals. A document takes one source at a time: it has to be closed before it can be loaded
 * again. The getters turn stored text into numbers, colours and vectors, and each kind has its own
 * rule for text that does not fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Cp1251.h"
#include "core/File.h"
#include "core/INIFile.h"
#include "core/INIFileCache.h"
#include "core/Log.h"
#include "core/MemoryFile.h"
#include "core/TempFolder.h"
#include "core/VFS.h"
#include "game/Root.h"

namespace
{
// Parses a text as an INI file held in memory.
void Parse(INIFile& ini, const std::string& text)
{
    std::string copy = text;
    MemoryFile file;
    ASSERT_TRUE(file.OpenBuffer(copy.data(), static_cast<int32_t>(copy.size()), kFileRead));
    ASSERT_TRUE(ini.Open(file));
}

struct IniParseCase
{
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected; // null: the key must be missing
};

// A semicolon starts a comment that ends with the line, and the first equals sign splits key from
// value. Carriage returns are dropped wherever they stand, so "v\ra\rl" reads as "val". In the
// commented-section row the key comes before any open section and is lost.
const IniParseCase kIniParseCases[] = {
    {"comment after value", "[ship]\r\nSpeed = 10 ; fast\r\n", "SHIP", "speed", "10"},
    {"names ignore case", "[Ship]\nSpeed=10\n", "sHIP", "SPEED", "10"},
    {"section name trimmed", "[  ship  ]\nk=v\n", "ship", "k", "v"},
    {"comment line", "[s]\n; k=commented\nk=v\n", "s", "k", "v"},
    {"commented section", "; [s]\nk=v\n[t]\n", "s", "k", nullptr},
    {"comment runs to line end only", "[s]\n;x\nk=v\n", "s", "k", "v"},
    {"carriage returns vanish", "[s]\r\nk=v\ra\rl\r\n", "s", "k", "val"},
    {"tabs inside value kept", "[s]\nk=a\tb\n", "s", "k", "a\tb"},
    {"value keeps later equals", "[s]\nk = a=b\n", "s", "k", "a=b"},
    {"hash has no meaning", "[s]\n#k=#v\n", "s", "#k", "#v"},
    {"line without equals dropped", "[s]\nnoequals\nk=v\n", "s", "noequals", nullptr},
    {"keys before any section dropped", "k=v\n[s]\n", "s", "k", nullptr},
    {"first key wins", "[s]\nk=1\nK = 2\n", "s", "k", "1"},
    {"empty value", "[s]\nk=\n", "s", "k", ""},
    {"last line without line end", "[s]\nk=v", "s", "k", "v"},
    {"cyrillic names upper-cased", "[\xE0\xE1]\n\xE2=1\n", "\xC0\xC1", "\xC2", "1"},
};

TEST(INIFileParse, CasesFromTable)
{
    for (const IniParseCase& c : kIniParseCases)
    {
        SCOPED_TRACE(c.name);
        INIFile ini;
        Parse(ini, c.text);
        EXPECT_TRUE(ini.IsLoaded());
        if (c.expected == nullptr)
        {
            EXPECT_FALSE(ini.HasKey(c.section, c.key));
            continue;
        }
        // Asserting that the key exists keeps the text "default" from being mistaken for a stored
        // value below.
        ASSERT_TRUE(ini.HasKey(c.section, c.key));
        EXPECT_STREQ(ini.GetString(c.section, c.key, "default").c_str(), c.expected);
    }
}

TEST(INIFileParse, DuplicateSectionDropsItsKeys)
{
    INIFile ini;
    // "[a]" repeats "[A]", so everything up to "[B]" is skipped. That includes y, although the
    // first section has no such key.
    Parse(ini, "[A]\nx=1\n[a]\nx=2\ny=3\n[B]\nz=4\n");
    EXPECT_STREQ(ini.GetString("a", "x", "").c_str(), "1");
    EXPECT_FALSE(ini.HasKey("A", "y"));
    EXPECT_STREQ(ini.GetString("b", "z", "").c_str(), "4");
}

TEST(INIFileParse, KeysSetOrDroppedAreFoundAtOnce)
{
    INIFile ini;
    // Names longer than any small buffer the getters may use.
    const std::string section(300, 's');
    const std::string key(300, 'k');
    Parse(ini, "[" + section + "]\n" + key + "=long\n");
    EXPECT_STREQ(ini.GetString(section.c_str(), key.c_str(), "").c_str(), "long");

    // Setting a value creates the section and key when they are missing; the second call finds
    // both in another case and replaces the value.
    ini.SetString("Added", "Key", "1");
    ini.SetString("ADDED", "key", "2");
    EXPECT_STREQ(ini.GetString("added", "KEY", "").c_str(), "2");
    ini.Close();
    EXPECT_FALSE(ini.HasKey("added", "key"));
    EXPECT_FALSE(ini.HasKey(section.c_str(), key.c_str()));
    // Create starts an empty document without a file; nothing from before Close comes back.
    ini.Create();
    EXPECT_FALSE(ini.HasKey("added", "key"));
    ini.SetString("", "", "nameless");
    // Null names are looked up as empty ones, so they reach the value stored under "" and "".
    EXPECT_STREQ(ini.GetString(nullptr, nullptr, "").c_str(), "nameless");
}

TEST(INIFileParse, KeysAreVisitedInFileOrderUntilTheVisitorStops)
{
    INIFile ini;
    // The visitor gets names in capitals but in the order of the file, not sorted; the comma stays
    // part of the value.
    Parse(ini, "[Other]\nx=0\n[List]\nb = 2\na=1\nC=3, 4\n");
    EXPECT_EQ(ini.GetSectionCount(), 2);
    std::string seen;
    EXPECT_TRUE(ini.VisitKeys("list",
                              [&seen](const String& name, const String& value)
                              {
                                  seen += std::string(name.c_str()) + "=" + value.c_str() + ";";
                                  return true;
                              }));
    EXPECT_EQ(seen, "B=2;A=1;C=3, 4;");
    int visited = 0;
    // The visitor returns false on its second call, so the third key is not visited. The result is
    // still true: it tells that the section exists, not that the visit ran to its end.
    EXPECT_TRUE(ini.VisitKeys("LIST", [&visited](const String&, const String&) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
    EXPECT_FALSE(ini.VisitKeys("missing", [](const String&, const String&) { return true; }));
}

TEST(INIFileParse, EveryKeyOfManySectionsIsFoundInAnyCase)
{
    // Enough keys for the index to grow several times; "AB"/"C" and "A"/"BC" join to one text.
    std::string text = "[ab]\nc=joined after\n[a]\nbc=joined before\n";
    for (int section = 0; section < 20; ++section)
    {
        text += "[Section" + std::to_string(section) + "]\n";
        for (int key = 0; key < 30; ++key)
            text += "Key" + std::to_string(key) + "=" + std::to_string(section * 100 + key) + "\n";
    }
    INIFile ini;
    Parse(ini, text);
    for (int section = 0; section < 20; ++section)
    {
        for (int key = 0; key < 30; ++key)
        {
            // The parity of the key picks the section's case and its remainder by 3 the key's, so
            // the spellings mix.
            const std::string sectionName = (key % 2 ? "SECTION" : "section") + std::to_string(section);
            const std::string keyName = (key % 3 ? "kEy" : "KEY") + std::to_string(key);
            ASSERT_EQ(ini.GetInt(sectionName.c_str(), keyName.c_str(), -1), section * 100 + key)
                << sectionName << " " << keyName;
        }
        EXPECT_FALSE(ini.HasKey(("section" + std::to_string(section)).c_str(), "key30"));
    }
    EXPECT_STREQ(ini.GetString("AB", "c", "").c_str(), "joined after");
    EXPECT_STREQ(ini.GetString("a", "BC", "").c_str(), "joined before");
    // All three texts join to "ABC", so a match must compare section and key separately and not
    // just their sum.
    EXPECT_FALSE(ini.HasKey("abc", ""));
    EXPECT_FALSE(ini.HasKey("", "abc"));
}

TEST(INIFileParse, NamesOfAnyLengthAreFoundInAnyCase)
{
    // Names from 1 to 100 bytes cross every word and buffer size the lookup folds and hashes in.
    // Their bytes hold the ends of each letter range and the neighbours that folding must leave
    // alone ('`' and '{' beside 'a'..'z', '@' and '[' beside 'A'..'Z'), once in plain ASCII and
    // once with Cyrillic letters mixed in.
    const std::string patterns[] = {"a`z{A@Z[09_m", "a`z{\xE0\xFF\xC0\xDF" "A@Z[\xB8\xA8"};
    for (const std::string& pattern : patterns)
    {
        std::string text = "[Section]\n";
        std::vector<std::string> names;
        for (size_t length = 1; length <= 100; ++length)
        {
            // The fixed first letter keeps a name from starting with "[", which would open a
            // section.
            std::string name = "k";
            // Steps of 5 share no factor with the pattern sizes 12 and 14, so a long name runs
            // through every byte of its pattern. In the first pattern, length 3 takes index 8 and
            // then 13 % 12 = 1, giving "k0`".
            for (size_t i = 1; i < length; ++i)
                name += pattern[(i * 5 + length) % pattern.size()];
            // The value is the name's length. Lengths do not repeat, so the number read back tells
            // which name was found.
            text += name + "=" + std::to_string(length) + "\n";
            names.push_back(name);
        }
        INIFile ini;
        Parse(ini, text);
        for (const std::string& name : names)
        {
            std::string lower = name;
            Cp1251::ToLower(lower);
            std::string upper = name;
            Cp1251::ToUpper(upper);
            const int length = static_cast<int>(name.size());
            EXPECT_EQ(ini.GetInt("section", lower.c_str(), -1), length) << lower;
            EXPECT_EQ(ini.GetInt("SECTION", upper.c_str(), -1), length) << upper;
            // A neighbour of a letter is a byte of its own, not that letter's other case.
            std::string neighbour = upper;
            // "@" and "`" lie 0x20 apart, as do "[" and "{", just like the two cases of a letter.
            // A fold that changed that bit in every byte would take them for equal.
            std::replace(neighbour.begin(), neighbour.end(), '@', '`');
            std::replace(neighbour.begin(), neighbour.end(), '[', '{');
            // Short names may hold neither byte; the text is then unchanged and would rightly be
            // found.
            if (neighbour != upper)
            {
                EXPECT_FALSE(ini.HasKey("Section", neighbour.c_str())) << neighbour;
            }
        }
    }
}

TEST(INIFileParse, EmptyFileIsAnEmptyDocument)
{
    INIFile ini;
    Parse(ini, "");
    // Having no content is not a failure: the document counts as loaded.
    EXPECT_TRUE(ini.IsLoaded());
    EXPECT_FALSE(ini.HasSection(""));
}

TEST(INIFileParse, LoadedDocumentRefusesSecondParse)
{
    INIFile ini;
    Parse(ini, "[a]\n");
    std::string text = "[b]\n";
    MemoryFile file;
    ASSERT_TRUE(file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead));
    // The refused Open must leave the first document as it was; Close is what empties it.
    EXPECT_FALSE(ini.Open(file));
    EXPECT_FALSE(ini.HasSection("b"));
    ini.Close();
    EXPECT_FALSE(ini.IsLoaded());
    EXPECT_FALSE(ini.HasSection("a"));
}

// Named colours the way the GUI answers them: blanks trimmed, any case.
class FakeColorNames : public ColorNames
{
public:
    bool HasColor(const char* name) const override { return Normal(name) == "SKY"; }
    // Answers the same colour for every name, so a caller has to ask HasColor first.
    Color GetColor(const char*) const override { return Color(0.25f, 0.5f, 1.0f, 1.0f); }

private:
    static std::string Normal(const char* name)
    {
        std::string text(name);
        // For a name of blanks only, find_first_not_of gives npos and the whole text is erased.
        // The next search then finds nothing either, and npos + 1 wraps to 0, which erases from
        // the start of an empty string.
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

class INIFileGetters : public testing::Test
{
protected:
    void SetUp() override
    {
        // One section serves all getter tests. Names ending in a digit, and "argbmix", are
        // variants of the plain form, mostly with a part left out.
        Parse(m_ini, "[v]\n"
                     "off=Off\nyes=Yes\ntrue=True\none=1\nnot=not\n"
                     "abc=abc\noctal=010\nhex=0x1A\nhalf=2.5\n"
                     "ff=ff\nzz=zz\n"
                     "argb=255 255 0 0\nargb3=255 255 0\nargbmix=51 0 255 0\n"
                     "rgb=1 0 0\nrgba=0.5 0.25 0 0.75\npacked=0xFF00FF00\nnan=nan nan nan\n"
                     "named= sky \nunknown=mauve\n"
                     "point=3 -4\npoint1=3\nrect=1 2 3 4\nrect3=1 2 3\n"
                     "vector=1 2.5 -3e1\nvector2=1 2\n");
    }

    static void ExpectColor(const Color& c, float r, float g, float b, float a)
    {
        EXPECT_FLOAT_EQ(c.r, r);
        EXPECT_FLOAT_EQ(c.g, g);
        EXPECT_FLOAT_EQ(c.b, b);
        EXPECT_FLOAT_EQ(c.a, a);
    }

    INIFile m_ini;
};

TEST_F(INIFileGetters, Bool)
{
    const struct
    {
        const char* key;
        bool defaultValue;
        // "Yes" gives false and "not" gives true, so a value is not judged by its meaning. Except
        // for the missing key, each default is the opposite of the expected result and cannot pass
        // for it.
        bool expected;
    } cases[] = {{"off", true, false}, {"yes", true, false}, {"true", false, true},
                 {"one", false, true}, {"not", false, true}, {"missing", true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(m_ini.GetBool("v", c.key, c.defaultValue), c.expected) << c.key;
}

TEST_F(INIFileGetters, NumbersThatDoNotParseGiveZeroNotTheDefault)
{
    // The default stands in only for a missing key or section; text that is no number gives 0. A
    // leading 0 means octal, so "010" is 8, and 0x1A is 16 + 10 = 26.
    EXPECT_EQ(m_ini.GetInt("v", "abc", 5), 0);
    EXPECT_EQ(m_ini.GetInt("v", "octal", 5), 8);
    EXPECT_EQ(m_ini.GetInt("v", "hex", 5), 26);
    EXPECT_EQ(m_ini.GetInt("v", "missing", 5), 5);
    EXPECT_EQ(m_ini.GetInt("nosection", "abc", 5), 5);
    EXPECT_FLOAT_EQ(m_ini.GetFloat("v", "abc", 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(m_ini.GetFloat("v", "half", 1.5f), 2.5f);
    EXPECT_FLOAT_EQ(m_ini.GetFloat("v", "missing", 1.5f), 1.5f);
}

TEST_F(INIFileGetters, HexGivesTheDefaultWhenItDoesNotParse)
{
    // No 0x prefix is needed here, and unlike GetInt this getter falls back to the default for
    // text it cannot read.
    EXPECT_EQ(m_ini.GetHex("v", "ff", 7), 0xFFu);
    EXPECT_EQ(m_ini.GetHex("v", "zz", 7), 7u);
}

TEST_F(INIFileGetters, IntColorIsAlphaRedGreenBlue)
{
    const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    // Alpha comes first and each part is divided by 255: "51 0 255 0" is alpha 0.2 with full
    // green. With only three numbers the whole default is used.
    ExpectColor(m_ini.GetIntColor("v", "argb", fallback), 1, 0, 0, 1);
    ExpectColor(m_ini.GetIntColor("v", "argbmix", fallback), 0, 1, 0, 51 / 255.0f);
    ExpectColor(m_ini.GetIntColor("v", "argb3", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColor(m_ini.GetIntColor("v", "missing", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST_F(INIFileGetters, ColorForms)
{
    const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    // Here the parts are fractions with alpha last, and alpha is 1 when left out.
    ExpectColor(m_ini.GetColor("v", "rgb", fallback), 1, 0, 0, 1);
    ExpectColor(m_ini.GetColor("v", "rgba", fallback), 0.5f, 0.25f, 0, 0.75f);
    // Packed as alpha, red, green and blue from the top byte down: 0xFF00FF00 is opaque green.
    ExpectColor(m_ini.GetColor("v", "packed", fallback), 0, 1, 0, 1);
    // Only plain decimal numbers count: "nan" is a name, and an unknown one.
    ExpectColor(m_ini.GetColor("v", "nan", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColor(m_ini.GetColor("v", "unknown", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST_F(INIFileGetters, TwoColorsInOneExpressionStayApart)
{
    const Color fallback;
    // Both colours are fetched before either is checked. A getter that returned a reference to one
    // shared result would show the second colour twice.
    const auto pair =
        std::make_pair(m_ini.GetColor("v", "rgb", fallback), m_ini.GetColor("v", "packed", fallback));
    ExpectColor(pair.first, 1, 0, 0, 1);
    ExpectColor(pair.second, 0, 1, 0, 1);
}

TEST_F(INIFileGetters, ColorNamesComeFromTheInstalledTable)
{
    const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    // Without a table no name is known, so the default comes back.
    ExpectColor(m_ini.GetColor("v", "named", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
    const FakeColorNames names;
    INIFile::SetColorNames(&names);
    ExpectColor(m_ini.GetColor("v", "named", fallback), 0.25f, 0.5f, 1, 1);
    ExpectColor(m_ini.GetColor("v", "unknown", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
    // The table is kept for the whole class by pointer and names is about to go out of scope, so
    // it has to be taken out before later tests ask for a colour.
    INIFile::SetColorNames(nullptr);
}

TEST_F(INIFileGetters, CompoundValuesNeedAllTheirParts)
{
    const IntPoint point = m_ini.GetPoint("v", "point", IntPoint{9, 9});
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, -4);
    EXPECT_EQ(m_ini.GetPoint("v", "point1", IntPoint{9, 8}).y, 8);

    const IntRect rect = m_ini.GetRect("v", "rect", IntRect{});
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    // Three of four numbers are not used in part: left is 5 from the default, not the 1 that
    // starts the text.
    EXPECT_EQ(m_ini.GetRect("v", "rect3", IntRect{5, 6, 7, 8}).left, 5);

    const Vector3 vector = m_ini.GetVector("v", "vector", Vector3());
    EXPECT_FLOAT_EQ(vector.x, 1);
    EXPECT_FLOAT_EQ(vector.y, 2.5f);
    // Exponents are read, so "-3e1" is -30.
    EXPECT_FLOAT_EQ(vector.z, -30);
    EXPECT_FLOAT_EQ(m_ini.GetVector("v", "vector2", Vector3(7, 7, 7)).x, 7);
}
// INI files read and written through the program's file system, over a
// program folder of the test's own.
class INIFileOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
        // The root is created after the VFS it is given and only borrows it, since m_vfs keeps the
        // ownership.
        g_Root = new Root;
        g_Root->SetVFS(m_vfs.get());
    }

    void TearDown() override
    {
        LogClose();
        // The root goes before the VFS it points to, and the log is closed while both still exist.
        delete g_Root;
        g_Root = nullptr;
        m_vfs.reset();
    }

    // Declared first and so destroyed last: the VFS works inside this folder.
    TempFolder m_folder;
    std::unique_ptr<VFS> m_vfs;
};

TEST_F(INIFileOnDisk, DuplicateSectionOpensTheLogAndReportsIt)
{
    // "[ SHIP ]" is trimmed and matched in any case, so it repeats "[Ship]" and loses both of its
    // keys.
    m_folder.WriteFile("dup.ini", "[Ship]\nspeed=1\n[ SHIP ]\nspeed=2\nmass=3\n");
    INIFile ini("dup.ini");
    ASSERT_TRUE(ini.IsLoaded());
    EXPECT_EQ(ini.GetInt("ship", "speed", 0), 1);
    EXPECT_FALSE(ini.HasKey("ship", "mass"));
    // No one opened the log before, so the report had to do it. The file is read while still open,
    // which means each line must already have reached the disk.
    EXPECT_NE(m_folder.ReadFile("LOGfile.txt")
                  .find("(ERROR) INIFile::Open('dup.ini'): найден дубликат секции [SHIP]\n"),
              std::string::npos);
}

TEST_F(INIFileOnDisk, UnknownColorNameIsReported)
{
    LogOpen("LOGfile.txt");
    m_folder.WriteFile("c.ini", "[v]\nrim = mauve\n");
    const INIFile ini("c.ini");
    const Color color = ini.GetColor("v", "Rim", Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(color.b, 1);
    // The message names the key as the caller spelled it, "Rim", not as it is stored, and shows
    // the value trimmed.
    EXPECT_NE(m_folder.ReadFile("LOGfile.txt")
                  .find("(ERROR) INIFile('c.ini')::GetColor(['v'] 'Rim'): color not found: "
                        "'mauve'\n"),
              std::string::npos);
}

TEST_F(INIFileOnDisk, LoadRefusals)
{
    INIFile missing;
    EXPECT_FALSE(missing.Load("missing.ini"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.Load(nullptr));

    m_folder.WriteFile("a.ini", "[a]\n");
    m_folder.WriteFile("b.ini", "[b]\n");
    INIFile ini("a.ini");
    // A loaded document does not take a second file without Close, and the refusal leaves the
    // first one's content alone.
    EXPECT_FALSE(ini.Load("b.ini"));
    EXPECT_TRUE(ini.HasSection("a"));
    EXPECT_FALSE(ini.HasSection("b"));
}

TEST_F(INIFileOnDisk, SaveWritesStoredNamesWithWindowsLineEnds)
{
    INIFile ini;
    // Nothing has been created or loaded yet, so Save refuses and must not leave an empty file
    // behind either.
    EXPECT_FALSE(ini.Save("refused.ini"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "refused.ini"));

    ASSERT_TRUE(ini.Create());
    EXPECT_TRUE(ini.SetInt("Opts", "Volume", 5));
    EXPECT_TRUE(ini.SetString("Player", " Name ", "  Ann  "));
    // Trimmed and folded, the names meet the existing OPTS and VOLUME, so this replaces the 5 and
    // keeps the section in first place.
    EXPECT_TRUE(ini.SetString(" opts ", "volume", " 7 "));
    ASSERT_TRUE(ini.Save("out.ini"));
    // An added value is trimmed, a replaced one is kept as given.
    EXPECT_EQ(m_folder.ReadFile("out.ini"), "[OPTS]\r\nVOLUME= 7 \r\n[PLAYER]\r\nNAME=Ann\r\n");
    // Saving also gives the document its file name, which it lacked until now.
    EXPECT_STREQ(ini.GetFileName().GetString().c_str(), "out.ini");

    const INIFile reread("out.ini");
    // The blanks around 7 were written out, but parsing trims them again.
    EXPECT_EQ(reread.GetInt("opts", "volume", 0), 7);
    EXPECT_STREQ(reread.GetString("player", "name", "").c_str(), "Ann");
}

TEST_F(INIFileOnDisk, CacheKeepsFilesByNameInAnyCase)
{
    INIFileCache cache;
    EXPECT_EQ(cache.GetFile(nullptr), nullptr);
    EXPECT_EQ(cache.GetFile(""), nullptr);
    // A file that cannot be loaded is not remembered.
    EXPECT_EQ(cache.GetFile("Late.ini"), nullptr);
    m_folder.WriteFile("Late.ini", "[s]\nk=1\n");
    INIFile* first = cache.GetFile("Late.ini");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetFile("LATE.INI"), first);
    EXPECT_EQ(first->GetInt("s", "k", 0), 1);

    m_folder.WriteFile("Late.ini", "[s]\nk=2\n");
    // The file on disk has changed, but the cache answers from its earlier parse.
    EXPECT_EQ(cache.GetFile("late.ini")->GetInt("s", "k", 0), 1);
    cache.Clear();
    // After Clear the file is read anew and the change is seen.
    EXPECT_EQ(cache.GetFile("late.ini")->GetInt("s", "k", 0), 2);

    // Closing a cached file drops its parse: the next request reads the file again.
    m_folder.WriteFile("Late.ini", "[s]\nk=3\n");
    cache.GetFile("late.ini")->Close();
    EXPECT_EQ(cache.GetFile("Late.ini")->GetInt("s", "k", 0), 3);
    std::filesystem::remove(m_folder / "Late.ini");
    cache.GetFile("late.ini")->Close();
    // The closed entry has to be loaded again, and with its file gone the request fails instead of
    // giving out an empty document.
    EXPECT_EQ(cache.GetFile("late.ini"), nullptr);
}
} // namespace
