#pragma once
// The overlay of a video played inside the game: timed titles and text lines in
// a panel, and subtitles in an upper and a lower band, all on one countdown. It
// does not pause the game, and it holds no interface mode of its own (the video
// mode that opens it lies on the stack while the video plays).

#include "core/String.h"
#include "core/UniqID.h"
#include "interface/GameWindow.h"
#include "interface/RadioVoice.h"

class GUIText;
class GUIVisual;

class GameVideoWindow final : public GameWindow
{
public:
    GameVideoWindow() : GameWindow(GW_GAMEVIDEOWINDOW) {}

    // A pilot's title: his face beside the text and his voice, which holds the line for its
    // length. A pending end function runs now and this one waits in its place. For a pilot that
    // is not alive the title is a plain text line and its end function is not kept.
    void ShowTitle(const UniqID& pilot, const String& text, float duration, const String& endFunction);
    // A text line in the title panel, without face; the bands go.
    void ShowText(const String& text, float duration);
    // A subtitle in the upper or the lower band; the title panel goes.
    void ShowClipText(const String& text, float duration, bool upper);
    // Plays the voice named after the text key from the current level's folder; false when it
    // cannot be opened, or when the key holds a folder separator and so names no voice file.
    bool PlayTitleVoice(const char* name);
    // Moves the lower band.
    void SetLowerTextPosition(int32_t left, int32_t top);

    // The base tick, then the countdown: when it runs out (and the voice has ended) the lines go
    // and the pending end function runs.
    int32_t Tick(float dt) override;
    int32_t Refresh() override { return 0; }
    void Done() override;
    // The base Show gives its pause back at once, so the game runs on.
    bool Show() override;
    void Hide(bool done) override;
    // Hiding all windows leaves the video's lines on screen and gives them the focus.
    void HideRoot() override;
    void PushMode() override {}
    void PopMode() override {}
    bool Load() override;

    float GetCountdown() const { return m_countdown; }
    const String& GetEndFunction() const { return m_voice.GetEndFunction(); }

private:
    // The title panel shows the text, beside the pilot's face when that is shown.
    void ShowLine(const String& text);

    float m_countdown = 0.0f;
    GUIVisual* m_textPanel = nullptr;
    GUIText* m_text = nullptr;
    GUIVisual* m_upperBand = nullptr;
    GUIText* m_upperText = nullptr;
    GUIVisual* m_lowerBand = nullptr;
    GUIText* m_lowerText = nullptr;
    GUIVisual* m_pilot = nullptr;
    GUIVisual* m_pilotImage = nullptr;
    RadioVoice m_voice;
};
