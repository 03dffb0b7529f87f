/*
 * Ties the reference count of a cache entry to the life of its handles: making one from text
 * interns the text, copying adds a reference, and destroying or reassigning drops one.
 */
#include "core/HashString.h"

#include "core/HashStringCache.h"

#include <cstring>

HashString::HashString(const char* text)
    : m_entry(text ? HashStringCache::Intern(text, int32_t(std::strlen(text))) : nullptr)
{
}

HashString::HashString(const String& text) : m_entry(HashStringCache::Intern(text.c_str(), text.GetLength()))
{
}

HashString::HashString(const HashString& other) : m_entry(other.m_entry)
{
    HashStringCache::AddRef(m_entry);
}

HashString& HashString::operator=(const HashString& other)
{
    // Handles to one entry, self-assignment included, need no change to the count.
    if (m_entry != other.m_entry)
    {
        // Take the new reference first: releasing the old one may delete the cache at shut-down.
        HashStringEntry* const old = m_entry;
        m_entry = other.m_entry;
        HashStringCache::AddRef(m_entry);
        HashStringCache::ReleaseEntry(old);
    }
    return *this;
}

HashString::~HashString()
{
    HashStringCache::ReleaseEntry(m_entry);
}

const String& HashString::GetString() const
{
    return m_entry ? m_entry->GetString() : String::GetEmpty();
}

const char* HashString::c_str() const
{
    return m_entry ? m_entry->GetString().c_str() : nullptr;
}

int32_t HashString::GetLength() const
{
    return m_entry ? m_entry->GetString().GetLength() : 0;
}

uint32_t HashString::GetHash() const
{
    return m_entry ? m_entry->GetHash() : 0;
}

const HashString& HashString::GetEmpty()
{
    // The local static is made on the first call, so static objects elsewhere can use it in their
    // own initialisation.
    static const HashString empty;
    return empty;
}
