#pragma once
// The player of one video description at a time: the clip full-screen over a
// black background, letterboxed to the screen's width, with its timed titles.

#include "core/String.h"
#include "core/UniqID.h"

#include <cstdint>
#include <memory>
#include <vector>

class PlaneSymbol;
class VideoSymbol;

// One timed title of a clip.
struct TitleItem
{
    float duration = 0.0f;
    float startTime = 0.0f;
    int32_t hasPilot = 0;
    UniqID pilot;
    String text;
};

class VideoTitles
{
public:
    VideoTitles();
    virtual ~VideoTitles();
    VideoTitles(const VideoTitles&) = delete;
    VideoTitles& operator=(const VideoTitles&) = delete;

    // Plays the description "DATA\VideoDescription\<name>", stopping a video that plays; false
    // when its clip cannot be shown.
    bool PlayDescription(const char* name);
    // The description's steps: the clip and the titles (either path may be null) and the
    // symbols, placed; false without a clip.
    bool StartVideo(const char* clipPath, const char* titlesPath);
    // Reads the titles file, adding its titles; false for a null path. A file that cannot be read
    // gives no titles. A title naming a pilot of the database makes that pilot, which lives
    // until the titles go.
    bool LoadTitles(const char* path);
    // One game tick: while the clip plays, the time runs and the next title starts when due (at
    // most one per tick).
    void Update(float step);
    // Whether the clip still plays; false without one.
    bool IsPlaying() const;
    // Ends the video: the symbols are deleted, which closes the clip, and the titles go with the
    // pilots they made.
    void Stop();

    // The most titles a file may count.
    static constexpr int32_t kMaxTitles = 1024;

    int32_t GetPlayingFlag() const { return m_playing; }
    float GetElapsedTime() const { return m_elapsed; }
    int32_t GetNextTitle() const { return m_nextTitle; }
    const std::vector<TitleItem>& GetTitles() const { return m_titles; }
    VideoSymbol* GetVideoSymbol() const { return m_video.get(); }
    PlaneSymbol* GetBackground() const { return m_background.get(); }

private:
    // Forgets the titles and kills the pilots they made.
    void ReleaseTitles();

    int32_t m_playing = 0;
    float m_elapsed = 0.0f;
    int32_t m_nextTitle = 0;
    std::vector<TitleItem> m_titles;
    std::unique_ptr<VideoSymbol> m_video;
    std::unique_ptr<PlaneSymbol> m_background;
};
