#pragma once
// The intro clips the game begins with (only with main.ini "StartGame"); then the start-up state.

#include "core/IndexedList.h"
#include "core/String.h"
#include "game/states/GameState.h"

class StateIntroVideos final : public GameState
{
public:
    ~StateIntroVideos() override { m_clips.DeleteAll(); }
    GameStateKind GetID() const override { return kStateIntroVideos; }
    // Steps to the next clip when one has ended; after the last one switches to the start-up state.
    void OnProcessState(float tickStep) override;
    // Reads the clip list of "Data/VideoDescription/intro_videos.ini" (with "StartGame" only).
    void Enter() override;

    // The clip descriptions read on entering.
    const IndexedList<String>& GetClips() const { return m_clips; }
    // The clip being shown.
    int32_t GetClipIndex() const { return m_index; }

    // The most clips an intro list may count.
    static constexpr int32_t kMaxClips = 256;

private:
    IndexedList<String> m_clips;
    int32_t m_index = 0;
    int32_t m_count = 0;
};
