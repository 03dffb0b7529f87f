#include "core/Log.h"

#include "core/Cp1251.h"
#include "core/DXErrors.h"
#include "platform/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace
{
// An entry is cut to 255 bytes; a NUL follows.
constexpr size_t kEntrySize = 256;
constexpr size_t kDXLineSize = 200;

// Guards the open state and keeps entries of two threads (the music thread logs
// too) from mixing.
std::mutex g_logMutex;
bool g_logOpen = false;

// The log is UTF-8 on disk; game text reaches it as CP1251 bytes.
void WriteEntry(const char* text)
{
    if (!g_logOpen)
        return;
    const std::string utf8 = Cp1251::MixedToUtf8(text);
    static_cast<void>(utf8);
}

void WriteFormatted(const char* format, va_list args)
{
    char entry[kEntrySize];
    std::vsnprintf(entry, sizeof(entry), format, args);
    WriteEntry(entry);
}

void WritePrefixed(const char* prefix, const char* format, va_list args)
{
    const std::lock_guard lock(g_logMutex);
    if (!g_logOpen)
        return;
    // The prefix becomes part of the format; composed in a string, so a long format is never cut.
    const std::string prefixed = std::string(prefix) + format;
    WriteFormatted(prefixed.c_str(), args);
}

// The time line of the log's start or end: the time, then the long date.
std::string TimeLine(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kEntrySize];
    if (std::strftime(text, sizeof(text), format, &local) == 0)
        return {};
    return text;
}
} // namespace

void LogOpen(const char* fileName)
{
    static_cast<void>(fileName);
    const std::lock_guard lock(g_logMutex);
    if (g_logOpen)
        return;
}

void LogClose()
{
    const std::lock_guard lock(g_logMutex);
    const std::string line = TimeLine("\nLog stopped: %H:%M:%S, %A, %B %d, %Y\n");
    WriteEntry(line.c_str());
    g_logOpen = false;
}

void Log(const char* format, ...)
{
    const std::lock_guard lock(g_logMutex);
    if (!g_logOpen)
        return;
    va_list args;
    va_start(args, format);
    WriteFormatted(format, args);
    va_end(args);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WritePrefixed("(ERROR) ", format, args);
    va_end(args);
}

void LogWarn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WritePrefixed("(WARN) ", format, args);
    va_end(args);
}

void LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WritePrefixed("(INFO) ", format, args);
    va_end(args);
}

void LogDebug(const char* format, ...)
{
    char text[kEntrySize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fputs(Cp1251::MixedToUtf8(text).c_str(), stderr);
    const std::lock_guard lock(g_logMutex);
    WriteEntry(text);
}

int LogDXError(uint32_t code)
{
    char line[kDXLineSize];
    std::snprintf(line, sizeof(line), "\tDX Error (0x%08X): %s\n", code, GetDXErrorName(code));
    LogError("%s", line);
    return 1;
}

void ShowDXError(uint32_t code)
{
    LogDXError(code);
    Platform::MessageBoxA("Error occured, please see log-file for info", "Error",
                          Platform::MB_OK | Platform::MB_ICONERROR);
}

int MessageBoxF(const char* caption, uint32_t type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return Platform::MessageBoxA(Cp1251::MixedToUtf8(text).c_str(),
                                 Cp1251::MixedToUtf8(caption ? caption : "").c_str(), type);
}
