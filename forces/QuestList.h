#pragma once
// The player's journal of tasks for the current game. Scripts address a quest
// by its name (exact, letter case counts); the title and description are
// shown as they are, as a rule localisation keys.
//
// Record: the quest count (signed 32-bit), then per quest in list order its
// state (signed 32-bit) and its title, name and description, each a String
// record (length, then the characters without a terminator).

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class StreamIn;
class StreamOut;

struct Quest
{
    // The script constants "QUEST_DONE", "QUEST_FAILED" and "QUEST_PROCESS".
    enum State : int32_t
    {
        kDone = 0,
        kFailed = 1,
        kInProgress = 2,
    };

    // The state, then each text; true only when every write succeeded, all attempted.
    bool Save(StreamOut& out) const;
    // Reads what Save wrote; every read is attempted, true only when all succeeded.
    bool Load(StreamIn& in);

    int32_t state = kInProgress;
    String title;
    String name;
    String description;
};

class QuestList
{
public:
    // The bytes of the smallest quest record: the state and three empty texts.
    static constexpr int64_t kMinQuestBytes = 16;

    QuestList() = default;
    ~QuestList() { Clear(); }
    QuestList(const QuestList&) = delete;
    QuestList& operator=(const QuestList&) = delete;

    // The first quest of exactly that name; null when there is none.
    Quest* FindQuest(const char* name) const;
    bool HasQuest(const char* name) const { return FindQuest(name) != nullptr; }
    // Appends a new quest: 1; 0 and nothing changed when the name is taken.
    int AddQuest(const char* name, const char* title, const char* description, int32_t state);
    // Deletes the quest of that name; nothing when there is none.
    void RemoveQuest(const char* name);
    // Deletes every quest.
    void Clear() { m_quests.DeleteAll(); }

    int32_t GetCount() const { return m_quests.GetCount(); }
    Quest* GetQuest(int32_t index) const { return m_quests.GetItem(index); }

    // The count, then each quest; true only when every write succeeded, all attempted.
    bool Save(StreamOut& out) const;
    // Appends the quests read to those already held. A count that is negative or more than the
    // bytes left can hold fails before anything is appended; a quest whose reads fail is kept
    // with what was read, and the result is false.
    bool Load(StreamIn& in);

private:
    IndexedList<Quest> m_quests; // owned
};
