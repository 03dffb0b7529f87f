#pragma once
// A handle to an interned text. Two handles are equal exactly when they refer to
// the same cache entry, so comparing names costs one pointer comparison. The
// null handle stands for the empty text. Interning is case-sensitive.

#include "core/String.h"

#include <cstdint>
#include <functional>

class HashStringEntry;

class HashString
{
public:
    // The null handle (the empty text).
    HashString() = default;
    // The handle of the interned text; null or "" gives the null handle.
    HashString(const char* text);
    // The handle of the interned text; the empty String gives the null handle.
    HashString(const String& text);
    // The same entry, its count raised by one.
    HashString(const HashString& other);
    // Refers to the other's entry, releasing the old one.
    HashString& operator=(const HashString& other);
    ~HashString();

    // True when both refer to the same entry (two null handles are equal).
    bool operator==(const HashString& other) const { return m_entry == other.m_entry; }

    // The interned text, or the empty String for the null handle.
    const String& GetString() const;
    // The text's characters, or null for the null handle.
    const char* c_str() const;
    // The text length, 0 for the null handle.
    int32_t GetLength() const;
    // True for the null handle.
    bool IsEmpty() const { return m_entry == nullptr; }
    // The stored hash, 0 for the null handle.
    uint32_t GetHash() const;
    // The entry referred to, or null.
    const HashStringEntry* GetEntry() const { return m_entry; }

    // A shared null handle.
    static const HashString& GetEmpty();

private:
    HashStringEntry* m_entry = nullptr;
};

// Hash maps keyed by HashString hash with the stored hash.
template <> struct std::hash<HashString>
{
    size_t operator()(const HashString& name) const noexcept { return name.GetHash(); }
};
