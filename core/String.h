#pragma once
// The program's own text string: 8-bit CP1251 text with a NUL terminator in a
// ByteBuffer. Copies are deep; an empty String still owns a block of 32 bytes,
// which like every block of a short text lives inside the String (no allocation).

#include "core/ByteBuffer.h"

#include <cstdarg>
#include <cstdint>

class String
{
public:
    // Longest text a formatting operation produces; longer results are cut to this.
    static constexpr int32_t kFormatBufferSize = 8192;

    // The empty text.
    String();
    // A copy of the text; null gives the empty text.
    String(const char* text);
    // A deep copy.
    String(const String& other);
    // A one-character text (the empty text for NUL).
    explicit String(char c);
    // Replaces the text; null gives the empty text.
    String& operator=(const char* text);
    // Replaces the text with a copy of the other.
    String& operator=(const String& other);
    virtual ~String();

    // The shared empty String, built on first use.
    static const String& GetEmpty();

    // The number of characters before the terminator.
    int32_t GetLength() const { return m_buffer.GetSize() - 1; }
    // True for the empty text.
    bool IsEmpty() const { return GetLength() == 0; }
    // The NUL-terminated text; never null.
    const char* c_str() const { return m_buffer.GetData(); }
    // The bytes allocated for the text and its terminator.
    int32_t GetCapacity() const { return m_buffer.GetCapacity(); }

    // Sets the length to n characters and writes the terminator; new characters are undefined until written.
    void Resize(int32_t n);

    // Appends the other's text; returns this String.
    String& Append(const String& other);
    String& operator+=(const String& other) { return Append(other); }
    // This text followed by the other's.
    String operator+(const String& other) const;

    // printf-style formatting replacing the text; results over 8191 characters are cut to 8191.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Format with a prepared argument list.
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // Formats as Format and appends the result.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The value with that many decimals; with decimals above 0 a whole result is written without decimals.
    static String FromFloat(float value, int32_t decimals);

    // Byte-wise (unsigned) ordering, as strcmp.
    bool operator<(const String& other) const;
    bool operator>(const String& other) const;
    // Byte-for-byte equality.
    bool operator==(const String& other) const;
    // Equality with a NUL-terminated text; null compares as the empty text.
    bool operator==(const char* text) const;

    // Index of the first occurrence of c, -1 when absent.
    int32_t FindChar(char c) const;
    // Index of the last occurrence of c, -1 when absent.
    int32_t FindLastChar(char c) const;
    // First (or with reverse, last) occurrence of c at or after start; -1 when absent or start outside the
    // text.
    int32_t FindCharFrom(char c, int32_t start, bool reverse) const;
    // Index of the first occurrence of text, -1 when absent or text is null.
    int32_t Find(const char* text) const;

    // count characters from start (negative: counted from the end); empty for count <= 0; cut at the end.
    String Mid(int32_t start, int32_t count) const;
    // The first n characters (the whole text when n exceeds the length).
    String Left(int32_t n) const;
    // The last n characters (the whole text when n exceeds the length).
    String Right(int32_t n) const;
    // Splits a path into folder (before the last separator), name and extension (after the name's
    // last "."); the last "\" is the separator, else the last "/". Any output may be null.
    void SplitFileName(String* folder, String* name, String* extension) const;
    // Pointer to the character at index (negative: counted from the end); index must lie within the text.
    char* CharPtrAt(int32_t index);
    const char* CharPtrAt(int32_t index) const;

    // Upper-cases the CP1251 letters in place; returns this String.
    String& ToUpper();
    // Lower-cases the CP1251 letters in place; returns this String.
    String& ToLower();
    // Replaces every from character by to; returns the length.
    int32_t Replace(char from, char to);
    // Removes c from both ends.
    void TrimChar(char c);
    // Removes blanks and tabs from both ends.
    void TrimSpaces();

    // The leading integer: decimal, hexadecimal after "0x", octal after a leading 0; 0 when none.
    int32_t ToInt() const;
    // The leading decimal number (digits, ".", exponent); 0 when none. Hex and "inf" are not numbers.
    float ToFloat() const;

private:
    // Replaces the text with count bytes of text (not NUL-terminated).
    void Assign(const char* text, int32_t count);
    // Keeps the characters from first up to (not including) end, moving them to the front.
    void Keep(int32_t first, int32_t end);

    ByteBuffer m_buffer;
};

// The sort comparator: -1, 0 or 1 in byte-wise (unsigned) order.
int CompareStrings(const String& a, const String& b);
// CompareStrings with the operands swapped, for descending sorts.
int CompareStringsReversed(const String& a, const String& b);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
