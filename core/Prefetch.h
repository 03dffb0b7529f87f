#pragma once
// Asking for memory lines ahead of their use, for walks over objects that lie scattered through
// memory: the lines arrive while the walk is still busy with the ones before.

#include <cstddef>

// The bytes of one memory line.
constexpr std::ptrdiff_t kCacheLine = 64;

// Asks for every memory line of the bytes [begin, end).
inline void PrefetchLines(const void* begin, const void* end)
{
    const auto* first = static_cast<const char*>(begin);
    const auto* last = static_cast<const char*>(end);
    for (const char* line = first; line < last; line += kCacheLine)
        __builtin_prefetch(line);
    if (first < last)
        __builtin_prefetch(last - 1);
}
