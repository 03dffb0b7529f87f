#include "core/Log.h"

#include "core/Cp1251.h"
#include "core/DXErrors.h"
#include "core/File.h"
#include "core/String.h"
#include "core/VFS.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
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
// Null while the log is closed.
std::unique_ptr<File> g_logFile;
// The text of the last error entry.
std::string g_lastError;
// A second handle on the log file, for the fault handler; -1 while the log is closed.
std::atomic<int> g_faultHandle{-1};

// The log is UTF-8 on disk; game text reaches it as CP1251 bytes. Every entry
// reaches the disk at once, so a crash loses nothing that was logged.
void WriteEntry(const char* text)
{
    if (!g_logFile)
        return;
    const std::string utf8 = Cp1251::MixedToUtf8(text);
    g_logFile->Write(utf8.data(), static_cast<int32_t>(utf8.size()), nullptr);
    g_logFile->Flush();
}

// Formats an entry into the buffer; an entry cut at the buffer's size still ends its line, so
// that the next entry starts a line of its own.
void FormatEntry(char (&entry)[kEntrySize], const char* format, va_list args)
{
    const int length = std::vsnprintf(entry, kEntrySize, format, args);
    if (length >= static_cast<int>(kEntrySize))
        entry[kEntrySize - 2] = '\n';
}

void WriteFormatted(const char* format, va_list args)
{
    char entry[kEntrySize];
    FormatEntry(entry, format, args);
    WriteEntry(entry);
}

// Writes a prefixed entry; with toStderr the entry goes to stderr as well, also while the log is
// closed.
void WritePrefixed(const char* prefix, const char* format, va_list args, bool isError = false,
                   bool toStderr = false)
{
    const std::lock_guard lock(g_logMutex);
    // An error is kept also while the log is closed: it may be why the program cannot start.
    if (!g_logFile && !isError)
        return;
    // The prefix becomes part of the format; composed in a string, so a long format is never cut.
    const std::string prefixed = std::string(prefix) + format;
    char entry[kEntrySize] = {};
    FormatEntry(entry, prefixed.c_str(), args);
    WriteEntry(entry);
    if (toStderr)
        std::fputs(Cp1251::MixedToUtf8(entry).c_str(), stderr);
    if (isError)
        g_lastError = std::string(entry).substr(std::min(std::strlen(prefix), std::strlen(entry)));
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

bool LogOpen(const char* fileName)
{
    const std::lock_guard lock(g_logMutex);
    VFS* vfs = VFS::GetInstance();
    if (g_logFile || !vfs)
        return g_logFile != nullptr;
    g_logFile = vfs->OpenWrite(fileName);
    if (g_logFile && vfs->GetWriteDir())
        g_faultHandle = Platform::OpenFileHandle(std::string(vfs->GetWriteDir()) + "/" + fileName,
                                                 Cp1251::ToLower, Platform::FileAccess::Write, false);
    const std::string line = TimeLine("Log started: %H:%M:%S, %A, %B %d, %Y\n\n");
    WriteEntry(line.c_str());
    return g_logFile != nullptr;
}

void LogClose()
{
    const std::lock_guard lock(g_logMutex);
    const std::string line = TimeLine("\nLog stopped: %H:%M:%S, %A, %B %d, %Y\n");
    WriteEntry(line.c_str());
    g_logFile.reset();
    const int faultHandle = g_faultHandle.exchange(-1);
    if (faultHandle >= 0)
        Platform::CloseFileHandle(faultHandle);
}

void LogFromFaultHandler(const char* text)
{
    // Entries are flushed as they are written, so the file's end is the end of the last one.
    const int handle = g_faultHandle.load();
    const int64_t end = handle >= 0 ? Platform::FileHandleLength(handle) : -1;
    if (end >= 0 && Platform::SeekFileHandle(handle, end) == end)
        Platform::WriteFileHandle(handle, text, static_cast<int64_t>(std::strlen(text)));
}

void Log(const char* format, ...)
{
    const std::lock_guard lock(g_logMutex);
    if (!g_logFile)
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
    WritePrefixed("(ERROR) ", format, args, true);
    va_end(args);
}

void LogErrorToStderr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WritePrefixed("(ERROR) ", format, args, true, true);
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
    FormatEntry(text, format, args);
    va_end(args);
    std::fputs(Cp1251::MixedToUtf8(text).c_str(), stderr);
    const std::lock_guard lock(g_logMutex);
    WriteEntry(text);
}

std::string GetLastLogError()
{
    const std::lock_guard lock(g_logMutex);
    return g_lastError;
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
    String text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return Platform::MessageBoxA(Cp1251::MixedToUtf8(text.c_str()).c_str(),
                                 Cp1251::MixedToUtf8(caption ? caption : "").c_str(), type);
}
