#pragma once
// Groups and teams, with the reads and writes of their relations that the tests of sides share.

#include "GroupFixture.h"

#include <string>

class SidesFixture : public GroupFixture
{
protected:
    // The relation stored in a's record towards b, "-" when a has no entry for b.
    std::string Stored(const char* a, const char* b) const
    {
        const RelationRecord* record = m_diplomacy->FindGroupRecord(HashString(a));
        return record != nullptr && record->Has(HashString(b)) ? std::to_string(record->Get(HashString(b)))
                                                               : "-";
    }
    int32_t Relation(const char* a, const char* b)
    {
        return m_diplomacy->GetRelation(HashString(a), HashString(b));
    }
    void SetTeams(const char* a, const char* b, int32_t value, bool mirror)
    {
        m_diplomacy->SetTeamRelation(HashString(a), HashString(b), &value, mirror);
    }
};
