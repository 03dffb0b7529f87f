/*
 * Fills a localised format while checking it against the caller's arguments. Fill walks the text
 * once, and for each conversion it tests the syntax and the argument's kind before
 * AppendConversion hands that single piece to snprintf. If anything disagrees, FormatLocalised
 * drops the partial result, logs the key on its first failure and shows the raw format followed by
 * the arguments from ArgumentText.
 */
#include "core/CheckedFormat.h"

#include "core/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFlags = "-+ #0";
constexpr size_t kMaxDigits = 2;

// Skips at most kMaxDigits digits; false when there are more.
bool SkipNumber(const char*& p)
{
    size_t digits = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The third digit fails, so "%99d" passes and "%100d" does not, which bounds the padding a
        // translation can ask for.
        if (++digits > kMaxDigits)
            return false;
        ++p;
    }
    return true;
}

// The kind a conversion letter takes; false for a letter the formatter does not accept.
bool KindOf(char conversion, FormatArg::Kind& kind)
{
    // strchr also finds the terminating zero, so without this test a format ending in a lone "%"
    // would pass as an integer conversion.
    if (conversion != '\0' && std::strchr("diuxX", conversion) != nullptr)
        kind = FormatArg::kInteger;
    else if (conversion != '\0' && std::strchr("fFeEgG", conversion) != nullptr)
        kind = FormatArg::kReal;
    else if (conversion == 's')
        kind = FormatArg::kText;
    else
        return false;
    return true;
}

void AppendConversion(std::string& out, const std::string& spec, const FormatArg& arg)
{
    const auto append = [&out, &spec](auto value)
    {
        // The first call only measures; the second writes into a buffer with one more byte for the
        // terminator, which is not appended.
        const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
        if (size <= 0)
            return;
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
        out.append(buffer.data(), static_cast<size_t>(size));
    };
    switch (arg.GetKind())
    {
    case FormatArg::kInteger:
        // "%u", "%x" and "%X" expect an unsigned value, so -1 under "%x" gives ffffffff.
        if (spec.back() == 'd' || spec.back() == 'i')
            append(arg.GetInteger());
        else
            append(static_cast<unsigned int>(arg.GetInteger()));
        break;
    case FormatArg::kReal:
        append(arg.GetReal());
        break;
    case FormatArg::kText:
        append(arg.GetText());
        break;
    }
}

// The filled format into out; false as soon as a conversion does not take its argument.
bool Fill(const char* format, std::initializer_list<FormatArg> args, std::string& out)
{
    const FormatArg* next = args.begin();
    for (const char* p = format; *p != '\0';)
    {
        if (*p != '%')
        {
            out += *p++;
            continue;
        }
        if (p[1] == '%')
        {
            out += '%';
            p += 2;
            continue;
        }
        // For "%-8.3f" the flag loop takes "-", the number checks take 8 and 3, and p stops at
        // "f"; start to p then forms the spec.
        const char* start = p++;
        while (*p != '\0' && std::strchr(kFlags, *p) != nullptr)
            ++p;
        if (!SkipNumber(p))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!SkipNumber(p))
                return false;
        }
        FormatArg::Kind kind;
        // The end test comes before next is read, so a conversion too many fails without touching
        // memory past the list.
        if (!KindOf(*p, kind) || next == args.end() || next->GetKind() != kind)
            return false;
        ++p;
        AppendConversion(out, std::string(start, p), *next++);
    }
    // Arguments left over are a mismatch too, so a translation that lost a conversion is refused.
    return next == args.end();
}

// Whether the key is logged for the first time.
bool FirstFailure(const char* key)
{
    static std::mutex mutex;
    static std::set<std::string> failed;
    const std::lock_guard<std::mutex> lock(mutex);
    // insert reports true only for a key not yet in the set; a null key shares the entry of the
    // empty one.
    return failed.insert(key != nullptr ? key : "").second;
}

std::string ArgumentText(const FormatArg& arg)
{
    switch (arg.GetKind())
    {
    case FormatArg::kInteger:
        return std::to_string(arg.GetInteger());
    case FormatArg::kReal:
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%g", arg.GetReal());
        return buffer;
    }
    case FormatArg::kText:
        break;
    }
    return arg.GetText();
}
} // namespace

String FormatLocalised(const char* key, const String& format, std::initializer_list<FormatArg> args)
{
    std::string out;
    if (Fill(format.c_str(), args, out))
        return String(out.c_str());
    if (FirstFailure(key))
        LogWarn("Localised format %s does not take its arguments; shown as text\n",
                key != nullptr ? key : "");
    // Assigning discards whatever Fill had written before it failed.
    out = format.c_str();
    for (const FormatArg& arg : args)
        out += " " + ArgumentText(arg);
    return String(out.c_str());
}
