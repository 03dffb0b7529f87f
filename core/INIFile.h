#pragma once
// Text descriptions of sections in brackets holding key=value lines. Section and
// key names are kept blank-trimmed and upper-cased, so lookups ignore case.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Color.h"
#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"
#include "core/Vector3.h"

class File;

// Two integers read from a value, in the order written.
struct IntPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

// Four integers read from a value, in the order written.
struct IntRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Colour names that colour values may use in place of numbers. The GUI's
// standard colours answer here once the GUI has read them; until one is
// installed every name is unknown.
class ColorNames
{
public:
    virtual ~ColorNames() = default;
    // True when the name (blanks trimmed, any case) is a known colour.
    virtual bool HasColor(const char* name) const = 0;
    // The colour of that name.
    virtual Color GetColor(const char* name) const = 0;
};

class INIFile
{
public:
    // An empty document.
    INIFile() = default;
    // Loads the named file; check IsLoaded for the result.
    explicit INIFile(const char* fileName);
    // Parses an open file; the file stays the caller's.
    explicit INIFile(File& file);
    ~INIFile();
    INIFile(const INIFile&) = delete;
    INIFile& operator=(const INIFile&) = delete;

    // Reads the named file through the virtual file system; false when already loaded,
    // the name is null or the file cannot be opened.
    bool Load(const char* fileName, int flags = 0);
    // Parses the whole of an open file; false when already loaded.
    bool Open(File& file);
    // Starts a new empty document to be filled with the setters; always true.
    bool Create();
    // Drops every section and forgets the name; the document is empty again.
    void Close();
    // Writes every section and key to the named file; false when a nameless document
    // is not loaded or the file cannot be opened for writing.
    bool Save(const char* fileName);

    // Sets a key's text, creating the section or key when absent; false for a null name.
    bool SetString(const char* section, const char* key, const char* text);
    // Sets a key to an integer written in decimal; false for a null name.
    bool SetInt(const char* section, const char* key, int32_t value);

    // True when the section exists.
    bool HasSection(const char* section) const;
    // How many sections the document holds.
    int32_t GetSectionCount() const { return m_sections.GetCount(); }
    // True when the section and its key exist.
    bool HasKey(const char* section, const char* key) const;
    // Calls visit(name, value) for each key of the section in file order, the names as stored
    // (upper-cased), until visit answers false; false when the section is missing.
    bool VisitKeys(const char* section, const std::function<bool(const String&, const String&)>& visit) const;

    // The getters return their default when the section or the key is missing.
    // True when the value holds a '1', 'T' or 't' anywhere.
    bool GetBool(const char* section, const char* key, bool defaultValue) const;
    // The value read as a decimal, 0x-hexadecimal or 0-octal integer; 0 when it is no number.
    int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;
    // The value read as a decimal number; 0 when it is no number.
    float GetFloat(const char* section, const char* key, float defaultValue) const;
    // The value's text.
    String GetString(const char* section, const char* key, const String& defaultValue) const;
    // The value read as hexadecimal; the default when it is no number.
    uint32_t GetHex(const char* section, const char* key, uint32_t defaultValue) const;
    // Four integers 0..255 read as alpha, red, green, blue; the default unless all four are there.
    Color GetIntColor(const char* section, const char* key, const Color& defaultValue) const;
    // Two integers x and y; the default unless both are there.
    IntPoint GetPoint(const char* section, const char* key, const IntPoint& defaultValue) const;
    // Four integers in the order written; the default unless all four are there.
    IntRect GetRect(const char* section, const char* key, const IntRect& defaultValue) const;
    // Three numbers x, y and z; the default unless all three are there.
    Vector3 GetVector(const char* section, const char* key, const Vector3& defaultValue) const;
    // A colour written as 0xAARRGGBB, as three or four numbers 0..1 (red, green, blue, alpha;
    // alpha 1 when left out) or as a colour name; an unknown name is logged and gives the default.
    Color GetColor(const char* section, const char* key, const Color& defaultValue) const;

    // True once content was parsed or Create was called.
    bool IsLoaded() const { return m_loaded != 0; }
    // The name the document was loaded from or saved as; empty otherwise.
    const HashString& GetFileName() const { return m_fileName; }

    // Installs the table of colour names that GetColor consults; null removes it.
    static void SetColorNames(const ColorNames* names);

private:
    struct Key;
    struct Section;
    struct IndexNames;

    // A slot of the key index; an empty slot has no key.
    struct IndexSlot
    {
        uint64_t hash = 0;
        const Key* key = nullptr;
    };

    Section* FindSection(const HashString& name) const;
    // The index of the key index's slot holding the names, or of the empty slot where they would go.
    size_t FindSlot(const IndexNames& names) const;
    const Key* FindKey(const char* section, const char* key) const;
    Section* AddSection(const HashString& name);
    // Appends a new key to the section and indexes it.
    void AddKey(Section& section, Key* key);
    // Drops every section and key.
    void DeleteSections();
    void ParseText(const char* text, int32_t size, const String& sourceName);

    int32_t m_loaded = 0;
    HashString m_fileName;
    IndexedList<Section> m_sections;
    // Every key by its section's stored name, a NUL and its own stored name, so that a getter
    // finds its key with one hash of the asked names, without interning or building a String:
    // open addressing over a power of two of slots, at most half of them used.
    std::vector<IndexSlot> m_keyIndex;
    int32_t m_indexedKeys = 0;
};
