/*
 * Reads an INI text into an ordered list of sections, each owning an ordered list of keys, and
 * serves typed values from it. Parsing and the setters both add keys through one method, which
 * appends to the section's list and enters the key into a hash index over section and key name.
 * The getters go through that index and convert the stored text on each call, giving the caller's
 * default when the key is missing. Saving and visiting walk the lists instead, so they keep the
 * order of insertion. The index only points at keys the sections own, so both are cleared
 * together.
 */
#include "core/INIFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Cp1251.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/VFS.h"

// The name serves the search within one section by handle, while indexText lets the index compare
// a whole name pair without interning what was asked.
struct INIFile::Key
{
    HashString name;
    String value;
    std::string indexText; // the key index's text: the section's stored name, a NUL, the key's
};

struct INIFile::Section
{
    // The section owns its keys; index slots pointing at them dangle from here on, so the index
    // must be cleared first.
    ~Section() { keys.DeleteAll(); }

    Key* Find(const HashString& keyName)
    {
        for (int32_t i = 0; i < keys.GetCount(); ++i)
        {
            Key* key = keys.GetItem(i);
            // Handles compare by entry, so the asked name must already be trimmed and upper-cased
            // as stored names are.
            if (key->name == keyName)
                return key;
        }
        return nullptr;
    }

    HashString name;
    IndexedList<Key> keys;
};

// The key index's view of a section and key name pair, upper-cased as it is read (stored names
// are upper-case already): the two names measured and hashed in one pass over their bytes.
struct INIFile::IndexNames
{
    // Reads two NUL-terminated names.
    IndexNames(const char* sectionName, const char* keyName)
    {
        // One running value passes through both names, so the section's bytes affect how the key's
        // bytes are mixed.
        uint64_t mixed = 0;
        section = Mix(sectionName, mixed);
        key = Mix(keyName, mixed);
        // The lengths tell apart where the names split: sizes 2 and 1 add 2 * 31 + 1 = 63, sizes 1
        // and 2 add 33.
        mixed = (mixed ^ (section.size() * 31 + key.size())) * kMultiplier;
        // A slot is picked by the low bits, so the high ones are folded down.
        hash = mixed ^ (mixed >> 32);
    }

    // True when the stored text (section name, NUL, key name) names this pair.
    bool Match(const std::string& stored) const
    {
        // Section "A" with key "BC" is stored as 4 bytes with the NUL at index 1. The size is
        // checked first, which keeps the index and both comparisons below within the stored text.
        if (stored.size() != section.size() + 1 + key.size() || stored[section.size()] != '\0')
            return false;
        const auto same = [](char asked, char held) { return Cp1251::ToUpper(asked) == held; };
        return std::equal(section.begin(), section.end(), stored.begin(), same) &&
               std::equal(key.begin(), key.end(), stored.begin() + section.size() + 1, same);
    }

    std::string_view section;
    std::string_view key;
    uint64_t hash;

private:
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

    // Mixes the name's upper-cased bytes into the hash, gathered eight at a time into a word;
    // the name up to its NUL.
    static std::string_view Mix(const char* name, uint64_t& mixed)
    {
        const char* p = name;
        for (;;)
        {
            // "AB" packs into 0x4142. A name of 10 bytes makes two words, of 8 and 2 bytes; one of
            // exactly 8 makes a full word, then a pass with count 0 that mixes nothing and ends
            // the loop.
            uint64_t word = 0;
            int count = 0;
            // The NUL is tested before each byte is taken, so the read never goes beyond the end
            // of a name whose length is not yet known.
            for (; count < 8 && p[count] != '\0'; ++count)
                word = word << 8 | static_cast<unsigned char>(Cp1251::ToUpper(p[count]));
            if (count > 0)
                mixed = (mixed ^ word) * kMultiplier;
            p += count;
            if (count < 8)
                return std::string_view(name, static_cast<size_t>(p - name));
        }
    }
};

namespace
{
// Shared by all documents and not owned here; while it is null, GetColor knows no colour names.
const ColorNames* g_colorNames = nullptr;

// Stored names are blank-trimmed and upper-cased; lookups upper-case the asked name.
String StoredName(const String& text)
{
    String name(text);
    name.TrimChar(' ');
    name.ToUpper();
    return name;
}

HashString LookupName(const char* text)
{
    String name(text);
    name.ToUpper();
    return HashString(name);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads up to `count` numbers separated by white space, as "%f %f ..." would, but
// only in plain decimal form: hexadecimal floats, "inf" and "nan" are not numbers here.
int ScanFloats(const char* text, float* out, int count)
{
    // Only the first `read` elements of out are written, so callers must check the result before
    // using them.
    int read = 0;
    while (read < count)
    {
        while (IsSpace(*text))
            ++text;
        const char* p = text;
        if (*p == '+' || *p == '-')
            ++p;
        const char* digits = p;
        while (IsDigit(*p))
            ++p;
        // A digit on either side of the point is enough: "5." and ".5" are numbers, while "." and
        // "-" end the scan.
        bool any = p != digits;
        if (*p == '.')
        {
            ++p;
            const char* fraction = p;
            while (IsDigit(*p))
                ++p;
            any = any || p != fraction;
        }
        if (!any)
            break;
        if (*p == 'e' || *p == 'E')
        {
            // The exponent is taken only when a digit follows: "1e+5" is read whole, but "2e"
            // gives 2 and leaves the "e", which ends the scan at the next round.
            const char* q = p + 1;
            if (*q == '+' || *q == '-')
                ++q;
            if (IsDigit(*q))
            {
                while (IsDigit(*q))
                    ++q;
                p = q;
            }
        }
        // Converting just the scanned span keeps strtof from accepting more than the rules above:
        // for "0x10" it sees "0", and the "x" then stops the scan with one number read.
        const std::string number(text, p);
        out[read++] = std::strtof(number.c_str(), nullptr);
        text = p;
    }
    return read;
}

// The line cursor of the parser: a comment runs from ';' to the end of its line,
// carriage returns vanish wherever they stand.
bool TakeLine(const char*& cursor, int32_t& left, String& line)
{
    // The first loop passes over blanks, line ends and whole comments before any text. A carriage
    // return is not skipped here, so an empty line ending in "\r\n" comes back as an empty text,
    // which ParseText ignores.
    bool inComment = false;
    while (left > 0)
    {
        const char c = *cursor;
        if (inComment)
        {
            if (c == '\n')
                inComment = false;
        }
        else if (c == ';')
            inComment = true;
        else if (c != '\t' && c != '\n' && c != ' ')
            break;
        ++cursor;
        --left;
    }
    if (left <= 0)
        return false;

    std::string collected;
    while (left > 0)
    {
        const char c = *cursor;
        // The stopping character is left in place for the next call, which skips a line end or
        // begins the comment there: "A=1 ;note" yields "A=1 " now, and the note is skipped later.
        if (c == '\n' || c == ';')
            break;
        if (c != '\r')
            collected.push_back(c);
        ++cursor;
        --left;
    }
    line = String(collected.c_str());
    return true;
}
} // namespace

INIFile::INIFile(const char* fileName)
{
    Load(fileName);
}

INIFile::INIFile(File& file)
{
    Open(file);
}

INIFile::~INIFile()
{
    Close();
}

void INIFile::SetColorNames(const ColorNames* names)
{
    g_colorNames = names;
}

bool INIFile::Load(const char* fileName, int)
{
    // A loaded document must be closed before it can load another file.
    if (m_loaded || fileName == nullptr)
        return false;
    // Set before Open, which takes the file's own name only when none is present.
    m_fileName = HashString(fileName);
    const std::unique_ptr<VFSFile> file = OpenFileForRead(fileName);
    if (!file)
        return false;
    return Open(*file);
}

bool INIFile::Open(File& file)
{
    if (m_loaded)
        return false;
    // A file opened by the caller names the document for the log lines of its readers.
    if (m_fileName.IsEmpty())
        m_fileName = HashString(file.GetName());
    const int32_t size = file.Size();
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    // Stays 0 when the file is empty or the seek fails; only the bytes really read are parsed, so
    // such a file gives a loaded document without sections.
    int32_t read = 0;
    if (size > 0 && file.Seek(0, 0))
        file.Read(text.data(), size, &read);
    ParseText(text.data(), read, file.GetName());
    m_loaded = 1;
    return true;
}

void INIFile::ParseText(const char* text, int32_t size, const String& sourceName)
{
    DeleteSections();
    Section* current = nullptr;
    const char* cursor = text;
    int32_t left = size;
    String line;
    while (TakeLine(cursor, left, line))
    {
        line.TrimChar(' ');
        const int32_t length = line.GetLength();
        if (length == 0)
            continue;
        if (line.c_str()[0] == '[')
        {
            // For "[MAIN]" the length is 6, so four characters from index 1 give "MAIN".
            const String name = StoredName(line.Mid(1, length - 2));
            // A repeated heading gives null, and the keys beneath it are then skipped until the
            // next heading; the first section of that name stays as it was.
            current = AddSection(HashString(name));
            if (current == nullptr)
            {
                // May run before the program has opened its log.
                LogOpen(kLogFileName);
                LogError("INIFile::Open('%s'): найден дубликат секции [%s]\n", sourceName.c_str(),
                         name.c_str());
            }
            continue;
        }
        if (current == nullptr)
            continue;
        const int32_t equals = line.FindChar('=');
        if (equals < 0)
            continue;
        const HashString name(StoredName(line.Left(equals)));
        // The first of several equal keys in a section wins, whereas SetString replaces the value.
        if (current->Find(name) != nullptr)
            continue;
        // For "KEY=12" the sign is at 3 and the length is 6, so the value is the 2 characters from
        // index 4.
        Key* key = new Key{name, line.Mid(equals + 1, length - equals - 1), {}};
        key->value.TrimChar(' ');
        AddKey(*current, key);
    }
}

void INIFile::AddKey(Section& section, Key* key)
{
    // Appending after the last item keeps the order of the file for Save and VisitKeys.
    section.keys.InsertAfter(section.keys.GetCount() - 1, key);
    // The first key makes 16 slots, and the ninth, with 2 * 9 = 18 > 16, makes 32. The size stays
    // a power of two, which the mask needs, and at least half of the slots stay free.
    if (2 * (static_cast<size_t>(m_indexedKeys) + 1) > m_keyIndex.size())
    {
        // Twice the slots; every held text is new to the larger table, so it takes the first free slot.
        std::vector<IndexSlot> old(std::max<size_t>(16, 2 * m_keyIndex.size()));
        old.swap(m_keyIndex);
        const size_t mask = m_keyIndex.size() - 1;
        for (const IndexSlot& slot : old)
        {
            size_t at = slot.hash & mask;
            while (slot.key != nullptr && m_keyIndex[at].key != nullptr)
                at = (at + 1) & mask;
            if (slot.key != nullptr)
                m_keyIndex[at] = slot;
        }
    }
    const IndexNames names(section.name.GetString().c_str(), key->name.GetString().c_str());
    // The reference into the table is taken only after any growth, which would have invalidated
    // it. A slot already taken by the same pair of names keeps its first key.
    IndexSlot& slot = m_keyIndex[FindSlot(names)];
    if (slot.key == nullptr)
    {
        // The NUL marks where the section name ends, so "AB" with "C" and "A" with "BC" remain
        // different texts.
        key->indexText = std::string(names.section) + '\0' + std::string(names.key);
        slot = IndexSlot{names.hash, key};
        ++m_indexedKeys;
    }
}

size_t INIFile::FindSlot(const IndexNames& names) const
{
    const size_t mask = m_keyIndex.size() - 1;
    // The table must not be empty, since the mask would then wrap to the largest size_t. AddKey
    // grows it beforehand and FindKey tests for it; the free half ends the probe.
    for (size_t at = names.hash & mask;; at = (at + 1) & mask)
    {
        const IndexSlot& slot = m_keyIndex[at];
        if (slot.key == nullptr || (slot.hash == names.hash && names.Match(slot.key->indexText)))
            return at;
    }
}

void INIFile::DeleteSections()
{
    // Slots hold plain pointers to keys, so they go before the keys do. The empty table also makes
    // FindKey answer null at once.
    m_keyIndex.clear();
    m_indexedKeys = 0;
    m_sections.DeleteAll();
}

INIFile::Section* INIFile::AddSection(const HashString& name)
{
    // Section names are unique by handle; a null result tells the caller that nothing was added.
    for (int32_t i = 0; i < m_sections.GetCount(); ++i)
    {
        if (m_sections.GetItem(i)->name == name)
            return nullptr;
    }
    Section* section = new Section;
    section->name = name;
    m_sections.InsertAfter(m_sections.GetCount() - 1, section);
    return section;
}

bool INIFile::Create()
{
    DeleteSections();
    m_fileName = HashString();
    // Counts as loaded though no file was read, so the setters can fill the document and Save
    // accepts it without a name.
    m_loaded = 1;
    return true;
}

void INIFile::Close()
{
    DeleteSections();
    m_fileName = HashString();
    m_loaded = 0;
}

bool INIFile::Save(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    // A document without a name takes the one it is saved under; one that is also not loaded has
    // nothing to write. An existing name is kept even when saving elsewhere.
    if (m_fileName.IsEmpty())
    {
        if (!m_loaded)
            return false;
        m_fileName = HashString(fileName);
    }
    String text;
    for (int32_t i = 0; i < m_sections.GetCount(); ++i)
    {
        Section* section = m_sections.GetItem(i);
        // The text is rebuilt from the lists as "[MAIN]\r\nKEY=1\r\n"; comments and skipped lines
        // were dropped in parsing, so they do not return.
        text.AppendFormat("[%s]\r\n", section->name.GetString().c_str());
        for (int32_t k = 0; k < section->keys.GetCount(); ++k)
        {
            const Key* key = section->keys.GetItem(k);
            text.AppendFormat("%s=%s\r\n", key->name.GetString().c_str(), key->value.c_str());
        }
    }
    return WriteWholeFile(fileName, text.c_str(), size_t(text.GetLength()));
}

bool INIFile::SetString(const char* section, const char* key, const char* text)
{
    if (section == nullptr || key == nullptr)
        return false;
    // The setters name sections and keys as they will be stored, so a name
    // written with blanks still finds its entry instead of adding a twin.
    const HashString sectionName(StoredName(String(section)));
    Section* found = FindSection(sectionName);
    // AddSection cannot return null here, because the search for the same name has just failed.
    if (found == nullptr)
        found = AddSection(sectionName);
    const HashString keyName(StoredName(String(key)));
    Key* existing = found->Find(keyName);
    if (existing != nullptr)
    {
        // The index is keyed by names alone, so a new value needs no change there.
        existing->value = String(text);
        return true;
    }
    Key* added = new Key{keyName, String(text), {}};
    added->value.TrimChar(' ');
    AddKey(*found, added);
    return true;
}

bool INIFile::SetInt(const char* section, const char* key, int32_t value)
{
    String text;
    text.Format("%d", value);
    return SetString(section, key, text.c_str());
}

INIFile::Section* INIFile::FindSection(const HashString& name) const
{
    for (int32_t i = 0; i < m_sections.GetCount(); ++i)
    {
        Section* found = m_sections.GetItem(i);
        if (found->name == name)
            return found;
    }
    return nullptr;
}

const INIFile::Key* INIFile::FindKey(const char* section, const char* key) const
{
    // Getters run every frame: the asked names are upper-cased as they are hashed and compared,
    // without interning them or copying them anywhere.
    if (m_keyIndex.empty())
        return nullptr;
    // A null name is looked up as the empty one. The asked names are upper-cased but not trimmed,
    // so blanks around them make the lookup miss, unlike in the setters.
    const IndexNames names(section != nullptr ? section : "", key != nullptr ? key : "");
    return m_keyIndex[FindSlot(names)].key;
}

bool INIFile::HasSection(const char* section) const
{
    return FindSection(LookupName(section)) != nullptr;
}

bool INIFile::HasKey(const char* section, const char* key) const
{
    return FindKey(section, key) != nullptr;
}

bool INIFile::VisitKeys(const char* section,
                        const std::function<bool(const String&, const String&)>& visit) const
{
    const Section* found = FindSection(LookupName(section));
    if (found == nullptr)
        return false;
    for (int32_t i = 0; i < found->keys.GetCount(); ++i)
    {
        const Key* key = found->keys.GetItem(i);
        // The visitor ends the walk by returning false; the result is still true, as it tells only
        // whether the section exists.
        if (!visit(key->name.GetString(), key->value))
            break;
    }
    return true;
}

bool INIFile::GetBool(const char* section, const char* key, bool defaultValue) const
{
    const Key* found = FindKey(section, key);
    if (found == nullptr)
        return defaultValue;
    // One of the three characters anywhere in the value is enough: "TRUE" and "10" are true, "0"
    // and "yes" are false.
    return std::strpbrk(found->value.c_str(), "1Tt") != nullptr;
}

int32_t INIFile::GetInt(const char* section, const char* key, int32_t defaultValue) const
{
    const Key* found = FindKey(section, key);
    return found != nullptr ? found->value.ToInt() : defaultValue;
}

float INIFile::GetFloat(const char* section, const char* key, float defaultValue) const
{
    const Key* found = FindKey(section, key);
    return found != nullptr ? found->value.ToFloat() : defaultValue;
}

String INIFile::GetString(const char* section, const char* key, const String& defaultValue) const
{
    const Key* found = FindKey(section, key);
    // A key that is present with an empty value gives that empty value, not the default.
    return found != nullptr ? found->value : defaultValue;
}

uint32_t INIFile::GetHex(const char* section, const char* key, uint32_t defaultValue) const
{
    const Key* found = FindKey(section, key);
    unsigned int value = 0;
    // The "0x" prefix is optional for %x, so "FF" and "0xFF" both give 255; text without a leading
    // hex number gives the default.
    if (found == nullptr || std::sscanf(found->value.c_str(), "%x", &value) != 1)
        return defaultValue;
    return value;
}

Color INIFile::GetIntColor(const char* section, const char* key, const Color& defaultValue) const
{
    const Key* found = FindKey(section, key);
    int alpha = 0, red = 0, green = 0, blue = 0;
    if (found == nullptr ||
        std::sscanf(found->value.c_str(), "%d %d %d %d", &alpha, &red, &green, &blue) != 4)
        return defaultValue;
    // The text holds alpha first, the Color takes it last: "255 0 51 0" gives red 0, green 0.2,
    // blue 0 and alpha 1.
    return Color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

IntPoint INIFile::GetPoint(const char* section, const char* key, const IntPoint& defaultValue) const
{
    const Key* found = FindKey(section, key);
    IntPoint point;
    // Both numbers are needed: "5" alone gives the whole default, not a point half filled.
    if (found == nullptr || std::sscanf(found->value.c_str(), "%d %d", &point.x, &point.y) != 2)
        return defaultValue;
    return point;
}

IntRect INIFile::GetRect(const char* section, const char* key, const IntRect& defaultValue) const
{
    const Key* found = FindKey(section, key);
    IntRect rect;
    if (found == nullptr || std::sscanf(found->value.c_str(), "%d %d %d %d", &rect.left, &rect.top,
                                        &rect.right, &rect.bottom) != 4)
        return defaultValue;
    return rect;
}

Vector3 INIFile::GetVector(const char* section, const char* key, const Vector3& defaultValue) const
{
    const Key* found = FindKey(section, key);
    float xyz[3];
    // The array is uninitialised, so it is used only after all three numbers were read.
    if (found == nullptr || ScanFloats(found->value.c_str(), xyz, 3) != 3)
        return defaultValue;
    return Vector3(xyz[0], xyz[1], xyz[2]);
}

Color INIFile::GetColor(const char* section, const char* key, const Color& defaultValue) const
{
    const Key* found = FindKey(section, key);
    if (found == nullptr)
        return defaultValue;
    const String& value = found->value;
    // The packed form is tested first, since the float scan would read the "0" of "0x" as a
    // number. GetHex falls back to the default's own packed value when the digits cannot be read.
    if (value.Find("0x") >= 0)
    {
        Color packed;
        packed.FromARGB(GetHex(section, key, defaultValue.ToARGB()));
        return packed;
    }
    float rgba[4];
    const int count = ScanFloats(value.c_str(), rgba, 4);
    // Three numbers give an opaque colour and a fourth sets alpha. The channels are used as
    // written, not divided by 255 as in GetIntColor; with fewer than three the whole value is
    // tried as a colour name.
    if (count >= 3)
        return Color(rgba[0], rgba[1], rgba[2], count == 4 ? rgba[3] : 1.0f);
    if (g_colorNames != nullptr && g_colorNames->HasColor(value.c_str()))
        return g_colorNames->GetColor(value.c_str());
    LogError("INIFile('%s')::GetColor(['%s'] '%s'): color not found: '%s'\n", m_fileName.GetString().c_str(),
             section, key, value.c_str());
    return defaultValue;
}
