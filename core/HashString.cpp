#include "core/HashString.h"

#include "core/HashStringCache.h"

HashString::HashString(const char* text) : HashString(String(text)) {}

HashString::HashString(const String& text)
    : m_entry(text.IsEmpty() ? nullptr : HashStringCache::GetInstance().Add(text))
{
}

HashString::HashString(const HashString& other) : m_entry(other.m_entry)
{
    if (m_entry)
        HashStringCache::GetInstance().AddRef(m_entry);
}

HashString& HashString::operator=(const HashString& other)
{
    if (m_entry != other.m_entry)
    {
        // Take the new reference first: releasing the old one may delete the cache at shut-down.
        HashStringEntry* const old = m_entry;
        m_entry = other.m_entry;
        if (m_entry)
            HashStringCache::GetInstance().AddRef(m_entry);
        if (old)
            HashStringCache::GetInstance().ReleaseEntry(old);
    }
    return *this;
}

HashString::~HashString()
{
    if (m_entry)
        HashStringCache::GetInstance().ReleaseEntry(m_entry);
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
    static const HashString empty;
    return empty;
}
