/*
 * Holds quests in the order they were added and moves them to and from a stream. AddQuest refuses
 * a name already present, but Load appends without that test, and FindQuest then answers the first
 * match. Save and Load must go through the fields in the same order.
 */
#include "forces/QuestList.h"

#include "core/Stream.h"

bool Quest::Save(StreamOut& out) const
{
    bool ok = out.WriteInt32(state);
    ok = out.WriteString(title) && ok;
    ok = out.WriteString(name) && ok;
    return out.WriteString(description) && ok;
}

bool Quest::Load(StreamIn& in)
{
    bool ok = in.ReadInt32(state);
    ok = in.ReadString(title) && ok;
    ok = in.ReadString(name) && ok;
    return in.ReadString(description) && ok;
}

Quest* QuestList::FindQuest(const char* name) const
{
    for (auto it = m_quests.Begin(); it != m_quests.End(); ++it)
        if ((*it)->name == name)
            return *it;
    return nullptr;
}

int QuestList::AddQuest(const char* name, const char* title, const char* description, int32_t state)
{
    if (HasQuest(name))
        return 0;
    auto* quest = new Quest;
    quest->state = state;
    quest->title = title;
    quest->name = name;
    quest->description = description;
    m_quests.Append(quest);
    return 1;
}

void QuestList::RemoveQuest(const char* name)
{
    if (Quest* quest = FindQuest(name))
    {
        // Unlinked before it is deleted, so the list never holds a freed quest.
        m_quests.Remove(quest);
        delete quest;
    }
}

bool QuestList::Save(StreamOut& out) const
{
    bool ok = out.WriteInt32(m_quests.GetCount());
    for (auto it = m_quests.Begin(); it != m_quests.End(); ++it)
        ok = (*it)->Save(out) && ok;
    return ok;
}

bool QuestList::Load(StreamIn& in)
{
    int32_t count = 0;
    // Limits the loop by the bytes left: with 40 bytes a count of 2 passes and 3 does not.
    if (!in.ReadCount(count, kMinQuestBytes))
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* quest = new Quest;
        ok = quest->Load(in) && ok;
        m_quests.Append(quest);
    }
    return ok;
}
