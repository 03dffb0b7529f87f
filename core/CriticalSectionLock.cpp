/*
 * Forwards each call to a heap-allocated Platform::CriticalSection, so the header needs only its
 * forward declaration.
 */
#include "core/CriticalSectionLock.h"

#include "platform/Threading.h"

CriticalSectionLock::CriticalSectionLock() : m_section(std::make_unique<Platform::CriticalSection>()) {}

CriticalSectionLock::~CriticalSectionLock() = default;

void CriticalSectionLock::Enter()
{
    m_section->Enter();
}

void CriticalSectionLock::Leave()
{
    m_section->Leave();
}
