#pragma once
// Saved games: one ".sav" file per save in the current profile's save folder, a
// header the windows list, then a body that depends on where the game was saved
// (on the base the stored team with the mission results, in a mission only a tag).
// The manager writes saves whole, starts and finishes loads, deletes saves and
// keeps the list of headers, newest first.

#include "core/IndexedList.h"
#include "core/String.h"
#include "game/SaveFileHeader.h"

#include <functional>
#include <memory>

class FileStreamIn;
class StreamIn;
class StreamOut;

class SaveManager
{
public:
    // The body of the saves of one kind, written and read by the subsystem that owns it: the
    // level's session for a mission save (kind 5), the stored team for a base save (kind 6).
    // A kind without a body can be neither saved nor loaded.
    struct Body
    {
        std::function<bool(StreamOut&)> write;
        std::function<bool(StreamIn&)> read;
    };

    SaveManager();
    // Releases a pending load and clears the list.
    ~SaveManager();
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // Sets (or, with an empty body, removes) the body of the saves of a kind.
    void SetBody(int32_t kind, Body body);

    // Saves the running mission or base under the cleaned name; false for a name that cleans to
    // nothing, outside states 5 and 6, without a profile, or when the header, the body or the
    // file failed. An existing save of the same file is replaced only by a complete new one.
    bool SaveGame(const String& name);
    // Opens the save of that name and reads its header, which then waits as the pending load;
    // the game's save level name becomes its level. False (nothing pending) when it cannot.
    bool StartLoadGame(const String& name);
    // Reads the pending save's body; false (the pending load released) when it fails. On success
    // the pending header and stream stay for the load state.
    bool FinishLoadGame();
    // Closes the pending save's file and forgets its header.
    void ReleasePending();

    bool IsSaveExists(const String& name);
    // Deletes the save's file; false when there is none.
    bool DeleteSave(const String& name);
    // Rebuilds the list from the current profile's save folder (made when missing): every file
    // whose header reads, newest first; empty without a profile.
    const IndexedList<SaveFileHeader>& ReadSaveList();
    void ClearSaveList() { m_saveList.DeleteAll(); }
    const IndexedList<SaveFileHeader>& GetSaveList() const { return m_saveList; }

    const SaveFileHeader* GetPendingHeader() const { return m_pendingHeader.get(); }
    StreamIn* GetPendingStream() const;

    // The text without the characters " * / : < > ? \ |.
    static String CleanSaveName(const String& name);
    // The file of a save name in the current profile's save folder: the name's file-name part
    // and ".sav"; empty without a current profile.
    static String GetSaveFileName(const String& name);

private:
    IndexedList<SaveFileHeader> m_saveList;
    std::unique_ptr<SaveFileHeader> m_pendingHeader;
    std::unique_ptr<FileStreamIn> m_pendingStream;
    Body m_missionBody;
    Body m_baseBody;
};
