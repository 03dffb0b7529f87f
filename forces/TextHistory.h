#pragma once
// The player's message history: the lines the battle screen shows in its game
// log (messages, dialogs, video titles), kept with the player's team so they
// outlive the screen. Consecutive lines are parted by an entry "|", which the
// rich text shows as a line break; with a limit above 0 the oldest entries,
// separators included, are dropped beyond it. An attached rich text mirrors
// every line added.
//
// Record: the limit (a stored int), the entry count, each entry as a String.

#include "core/DynamicArray.h"
#include "core/StoredVariables.h"
#include "core/String.h"
#include "core/VarStruct.h"

#include <cstdint>

class GUIAdvText;

class TextHistory final : public VarStruct
{
public:
    // Any limit of 0 or less keeps every entry.
    explicit TextHistory(int32_t limit = -1);

    void AddLine(const String& text);
    // Shows every entry in the text (after clearing it) and mirrors the lines added from now on;
    // null detaches. Nothing when it is the view already.
    void Attach(GUIAdvText* view);
    // Drops every entry; the view keeps what it shows.
    void Clear() { m_lines.SetSize(0); }

    int32_t GetCount() const { return m_lines.GetSize(); }
    const String& GetLine(int32_t index) const { return m_lines[index]; }
    int32_t GetLimit() const { return m_limit.Get(); }
    GUIAdvText* GetView() const { return m_view; }

    bool Save(StreamOut& out) override;
    // False on a truncated record or an entry count its bytes cannot hold; the entries read in
    // full stay.
    bool Load(StreamIn& in) override;

private:
    GUIAdvText* m_view = nullptr; // not owned
    DynamicArray<String> m_lines;
    StoredInt m_limit;
};
