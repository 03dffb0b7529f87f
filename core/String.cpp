/*
 * Holds text in a byte block that is one byte larger than the text, the last byte being the
 * terminator, so the characters can go straight to C functions. Code that changes the size must
 * put the terminator back, which Assign, Resize and Keep do for most other methods. Formatting is
 * done in a per-thread scratch buffer and then copied into the String. Positions and lengths count
 * bytes, and the number readers accept a valid beginning and ignore what follows it.
 */
#include "core/String.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// The music thread formats too, so each thread gets its own scratch buffer.
thread_local char t_formatBuffer[String::kFormatBufferSize];

int32_t TextLength(const char* text)
{
    return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

// Formats into the thread's scratch buffer; a result that does not fit is cut to its first 8191 characters.
const char* FormatToBuffer(const char* format, va_list args)
{
    // For a result that is too long vsnprintf returns the full length, not a negative number, so
    // truncated text is kept and only a null format or a failed conversion gives empty text.
    if (!format || std::vsnprintf(t_formatBuffer, sizeof(t_formatBuffer), format, args) < 0)
        t_formatBuffer[0] = '\0';
    t_formatBuffer[sizeof(t_formatBuffer) - 1] = '\0';
    // The text lasts until the next formatting on the same thread, so callers copy it at once.
    return t_formatBuffer;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Wider than IsBlank: number reading skips line breaks too, while TrimSpaces removes only spaces
// and tabs.
bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than any base in use, so the digit loop in ToInt ends at such a character, the
    // terminator included.
    return 99;
}

// Reads the decimal number at text as scanning "%f" on the original runtime does:
// optional sign, digits with an optional ".", an optional exponent. Nothing else
// (no hexadecimal, "inf" or "nan"); 0 when no digit is found.
float ReadDecimalFloat(const char* text)
{
    while (IsScanSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';

    // Parsing starts behind the sign because std::from_chars does not accept a plus; the minus is
    // applied at the end.
    const char* start = text;
    int32_t leadingDigits = 0; // integer digits after leading zeros, for the overflow direction
    bool anyDigit = false;
    bool significant = false;
    while (IsDigit(*text))
    {
        anyDigit = true;
        significant = significant || *text != '0';
        // "0012" counts 2 digits and "0.5" counts none.
        leadingDigits += significant ? 1 : 0;
        ++text;
    }
    if (*text == '.')
    {
        ++text;
        while (IsDigit(*text))
        {
            anyDigit = true;
            ++text;
        }
    }
    // Covers texts such as "-", "." and "inf".
    if (!anyDigit)
        return 0.0f;
    int64_t exponent = 0;
    if (*text == 'e' || *text == 'E')
    {
        const char* mark = text + 1;
        bool negativeExponent = false;
        if (*mark == '+' || *mark == '-')
            negativeExponent = *mark++ == '-';
        // An "e" without digits after it is not part of the number: "2e" and "2e+" read as 2.
        if (IsDigit(*mark))
        {
            while (IsDigit(*mark))
            {
                // The cap keeps a long run of exponent digits from overflowing, and is still far
                // outside the range of a float.
                exponent = std::min<int64_t>(exponent * 10 + (*mark - '0'), 100000);
                ++mark;
            }
            exponent = negativeExponent ? -exponent : exponent;
            text = mark;
        }
    }

    float value = 0.0f;
    const auto [end, error] = std::from_chars(start, text, value, std::chars_format::general);
    // std::from_chars leaves the value unchanged here, so the direction comes from the size of the
    // number: "1e50" gives 1 + 50, above 0, hence infinity; "1e-60" gives 1 - 60, hence 0.
    if (error == std::errc::result_out_of_range)
    {
        value = (leadingDigits + exponent > 0) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    else if (error != std::errc())
    {
        value = 0.0f;
    }
    return negative ? -value : value;
}
} // namespace

String::String()
{
    // Even an empty String gets a one-byte block with the terminator, so c_str() can be used on it
    // like any other.
    Assign(nullptr, 0);
}

String::String(const char* text)
{
    Assign(text, TextLength(text));
}

String::String(const String& other)
{
    // Strings are copied all the time (getters answer them by value): a short text goes over in
    // one copy of a whole smallest block, which every String's block is at least.
    constexpr int32_t kSmallest = ByteBlock::kInlineCapacity;
    if (other.GetLength() < kSmallest)
    {
        m_buffer.SetSize(other.GetLength() + 1);
        // The terminator comes along, as fewer than kSmallest characters precede it; the bytes
        // behind it have no meaning.
        std::memcpy(m_buffer.GetData(), other.c_str(), kSmallest);
        return;
    }
    Assign(other.c_str(), other.GetLength());
}

String::String(char c)
{
    // A zero character gives an empty String, not one of length 1.
    Assign(&c, c != '\0' ? 1 : 0);
}

String& String::operator=(const char* text)
{
    // The text may lie inside this String; copy it aside before the buffer moves.
    if (text >= c_str() && text <= c_str() + GetLength())
        return *this = String(text);
    Assign(text, TextLength(text));
    return *this;
}

String& String::operator=(const String& other)
{
    if (this != &other)
        Assign(other.c_str(), other.GetLength());
    return *this;
}

String::~String() = default;

const String& String::GetEmpty()
{
    static const String empty;
    return empty;
}

void String::Assign(const char* text, int32_t count)
{
    // count leaves out the terminator. Resizing comes before the copy, so text must not point into
    // this String; the assignment operators deal with that case before they call.
    m_buffer.SetSize(count + 1);
    MemCopy(m_buffer.GetData(), text, count);
    m_buffer.GetData()[count] = '\0';
}

void String::Resize(int32_t n)
{
    assert(n >= 0);
    // A negative length stops at the assert in debug builds and is taken as 0 otherwise.
    // Characters gained by growing are not filled in here; ReadString and AppendFormat write them
    // afterwards.
    n = n > 0 ? n : 0;
    m_buffer.SetSize(n + 1);
    m_buffer.GetData()[n] = '\0';
}

String& String::Append(const String& other)
{
    // Dropping the terminator below would also shorten the source if both were the same String, so
    // a copy is appended.
    if (this == &other)
        return Append(String(other));
    // For "ab" and "cd" the size goes from 3 to 2, then the other's 3 bytes make it 5.
    m_buffer.SetSize(m_buffer.GetSize() - 1); // drop the terminator; the other brings its own
    m_buffer.Append(other.m_buffer);
    return *this;
}

String String::operator+(const String& other) const
{
    String result(*this);
    result.Append(other);
    return result;
}

void String::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void String::FormatV(const char* format, va_list args)
{
    // The result is complete in the scratch buffer before Assign touches this String, so the
    // arguments may point to its own text.
    const char* text = FormatToBuffer(format, args);
    Assign(text, TextLength(text));
}

void String::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted before the Resize, because the arguments may point into this String.
    const char* text = FormatToBuffer(format, args);
    va_end(args);
    const int32_t oldLength = GetLength();
    const int32_t count = TextLength(text);
    Resize(oldLength + count);
    MemCopy(CharPtrAt(oldLength), text, count);
}

String String::FromFloat(float value, int32_t decimals)
{
    thread_local String scratch;
    scratch.Format("%.*f", decimals, static_cast<double>(value));
    // With no decimals there is nothing to drop, and infinities and NaN have no whole number to
    // print.
    if (decimals > 0 && std::isfinite(value))
    {
        // The printed text is read back, so rounding counts: 2.999 with 2 decimals prints "3.00"
        // and ends as "3", while 2.5 stays "2.50". A small negative such as -0.001 prints "-0.00"
        // and ends as "0".
        const float printed = scratch.ToFloat();
        const float whole = std::trunc(printed);
        if (printed == whole)
        {
            // "%d" only holds int32; a larger whole number is printed without decimals all the same.
            if (whole >= -2147483648.0f && whole < 2147483648.0f)
                scratch.Format("%d", static_cast<int32_t>(whole));
            else
                scratch.Format("%.0f", static_cast<double>(whole));
        }
    }
    return scratch;
}

int CompareStrings(const String& a, const String& b)
{
    // strcmp promises only the sign of its result; it is reduced here to -1, 0 or 1. The order is
    // by byte value, so upper and lower case differ.
    const int result = std::strcmp(a.c_str(), b.c_str());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareStringsReversed(const String& a, const String& b)
{
    return CompareStrings(b, a);
}

bool String::operator<(const String& other) const
{
    return CompareStrings(*this, other) < 0;
}

bool String::operator>(const String& other) const
{
    return CompareStrings(*this, other) > 0;
}

bool String::operator==(const String& other) const
{
    // Equal lengths are checked first, so memcmp stays within both texts. A zero byte inside the
    // text is compared like any other, whereas CompareStrings stops at it.
    return GetLength() == other.GetLength() && std::memcmp(c_str(), other.c_str(), GetLength()) == 0;
}

bool String::operator==(const char* text) const
{
    // A null text equals an empty String.
    return std::strcmp(c_str(), text ? text : "") == 0;
}

int32_t String::FindChar(char c) const
{
    return FindCharFrom(c, 0, false);
}

int32_t String::FindLastChar(char c) const
{
    return FindCharFrom(c, 0, true);
}

int32_t String::FindCharFrom(char c, int32_t start, bool reverse) const
{
    const int32_t length = GetLength();
    // An empty String ends here too, since start 0 is not below its length.
    if (start < 0 || start >= length)
        return -1;
    const char* text = c_str();
    // In reverse, start is the lowest position examined, not where the scan begins; that is why
    // FindLastChar passes 0.
    if (reverse)
    {
        for (int32_t i = length - 1; i >= start; --i)
            if (text[i] == c)
                return i;
        return -1;
    }
    for (int32_t i = start; i < length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

int32_t String::Find(const char* text) const
{
    if (!text)
        return -1;
    // An empty search text is found at position 0.
    const char* found = std::strstr(c_str(), text);
    return found ? static_cast<int32_t>(found - c_str()) : -1;
}

String String::Mid(int32_t start, int32_t count) const
{
    const int32_t length = GetLength();
    // A negative start counts from the end: Mid(-2, 5) of "abcdef" starts at 4, and the count is
    // cut to 2, giving "ef".
    if (start < 0)
        start += length;
    // Arguments outside the text are clamped to it.
    start = std::clamp(start, 0, length);
    count = std::min(count, length - start);
    String result;
    if (count > 0)
        result.Assign(c_str() + start, count);
    return result;
}

String String::Left(int32_t n) const
{
    return Mid(0, n);
}

String String::Right(int32_t n) const
{
    // Clamped before the subtraction, since a start below 0 would be taken by Mid as counting from
    // the end.
    n = std::clamp(n, 0, GetLength());
    return Mid(GetLength() - n, n);
}

void String::SplitFileName(String* folder, String* name, String* extension) const
{
    // A slash separates only when the text has no backslash at all.
    int32_t separator = FindLastChar('\\');
    if (separator < 0)
        separator = FindLastChar('/');
    // Only a "." inside the last path component starts the extension; a dotted folder has none.
    int32_t dot = FindLastChar('.');
    if (dot < separator)
        dot = -1;
    // Without a separator this is -1 + 1 = 0, so the name starts at the beginning.
    const int32_t nameStart = separator + 1;
    const int32_t nameEnd = dot >= 0 ? dot : GetLength();
    // Outputs are written last, since any of them may be this String.
    const String folderText = separator > 0 ? Left(separator) : String();
    // "maps.v2/town.xml" has its separator at 7 and its dot at 12: folder "maps.v2", name "town",
    // extension "xml". A leading dot, as in ".cfg", gives an empty name and the extension "cfg".
    const String nameText = Mid(nameStart, nameEnd - nameStart);
    const String extensionText = dot >= 0 ? Mid(dot + 1, GetLength() - dot - 1) : String();
    if (folder)
        *folder = folderText;
    if (name)
        *name = nameText;
    if (extension)
        *extension = extensionText;
}

char* String::CharPtrAt(int32_t index)
{
    const int32_t length = GetLength();
    // -1 is the last character. The length itself is allowed and gives the terminator, which is
    // what AppendFormat and empty Strings need; past the assert, other positions are clamped.
    if (index < 0)
        index += length;
    assert(index >= 0 && index <= length);
    return m_buffer.GetData() + std::clamp(index, 0, length);
}

const char* String::CharPtrAt(int32_t index) const
{
    const int32_t length = GetLength();
    if (index < 0)
        index += length;
    assert(index >= 0 && index <= length);
    return c_str() + std::clamp(index, 0, length);
}

String& String::ToUpper()
{
    // Conversion is byte for byte, so the length and terminator stay as they are.
    char* text = m_buffer.GetData();
    for (int32_t i = 0; i < GetLength(); ++i)
        text[i] = Cp1251::ToUpper(text[i]);
    return *this;
}

String& String::ToLower()
{
    char* text = m_buffer.GetData();
    for (int32_t i = 0; i < GetLength(); ++i)
        text[i] = Cp1251::ToLower(text[i]);
    return *this;
}

int32_t String::Replace(char from, char to)
{
    // A zero would end the text early for C functions while the length stayed the same.
    assert(to != '\0');
    char* text = m_buffer.GetData();
    for (int32_t i = 0; i < GetLength(); ++i)
        if (text[i] == from)
            text[i] = to;
    // The result is the length of the text, not the number of characters replaced.
    return GetLength();
}

void String::Keep(int32_t first, int32_t end)
{
    // An end at or before first leaves an empty String. The block shrinks last, after the kept
    // characters and the terminator are in place.
    const int32_t count = end > first ? end - first : 0;
    char* text = m_buffer.GetData();
    MemCopy(text, text + first, count);
    text[count] = '\0';
    m_buffer.SetSize(count + 1);
}

void String::TrimChar(char c)
{
    const int32_t length = GetLength();
    if (length == 0)
        return;
    const char* text = c_str();
    int32_t first = 0;
    while (first < length && text[first] == c)
        ++first;
    int32_t end = length;
    // Stopping at first keeps the range from inverting when the whole text consists of c; the
    // result is then empty.
    while (end > first && text[end - 1] == c)
        --end;
    Keep(first, end);
}

void String::TrimSpaces()
{
    const int32_t length = GetLength();
    if (length == 0)
        return;
    const char* text = c_str();
    int32_t first = 0;
    while (first < length && IsBlank(text[first]))
        ++first;
    // Line breaks are not blanks here, so one at the end stops the trimming and stays.
    int32_t end = length;
    while (end > first && IsBlank(text[end - 1]))
        --end;
    Keep(first, end);
}

int32_t String::ToInt() const
{
    const char* text = c_str();
    while (IsScanSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int32_t base = 10;
    if (text[0] == '0')
    {
        // A leading 0 means octal: "010" is 8, and "09" is 0 because 9 is no octal digit.
        base = 8;
        // Without a hex digit after the "x" the text stays octal, and "0xg" reads as the single
        // digit 0.
        if ((text[1] == 'x' || text[1] == 'X') && DigitValue(text[2]) < 16)
        {
            base = 16;
            text += 2;
        }
    }
    // Values beyond 32 bits wrap, as the 32-bit scanner stores them.
    uint32_t value = 0;
    // Reading stops at the first character that is no digit of the base: "12px" is 12.
    // "4294967295" fills the 32 bits and is returned as -1.
    for (; DigitValue(*text) < base; ++text)
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(*text));
    // Negated while unsigned, where wrapping is defined; "-2147483648" therefore comes out
    // exactly.
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

float String::ToFloat() const
{
    return ReadDecimalFloat(c_str());
}
