#pragma once
// What a spoken line on screen holds besides its text: the recorded voice, played
// from the current level's sound folder, and the script function to call once the
// line has ended. The video window's titles and the battle screen's radio messages
// both speak through one.

#include "core/String.h"

class SoundStream;

class RadioVoice
{
public:
    RadioVoice() = default;
    ~RadioVoice() { Close(); }
    RadioVoice(const RadioVoice&) = delete;
    RadioVoice& operator=(const RadioVoice&) = delete;

    // Closes the voice playing and plays the level's voice file named by the text key; false
    // when there is none, and for a key that would leave the level's folder (a folder separator
    // or "..").
    bool Play(const char* key);
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    bool IsPlaying() const;
    // The voice's length in seconds; 0 without one.
    float GetLength() const;

    void SetEndFunction(const String& name) { m_endFunction = name; }
    const String& GetEndFunction() const { return m_endFunction; }
    // Empties the pending end function, then calls it by its global name: a function that sets a
    // new one keeps it, and none runs twice.
    void RunEndFunction();

private:
    SoundStream* m_stream = nullptr;
    String m_endFunction;
};

// Adds the line to the player's message history, when there is a player.
void AddPlayerHistoryLine(const String& line);
