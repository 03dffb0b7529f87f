#pragma once
// The on-screen message area in the top-left corner: a ring of text lines, each
// with a colour and the number of frames it stays visible. The engine draws it
// once per frame after everything else. Every operation takes the log's lock,
// since lines may be written from any thread.

#include "core/CriticalSectionLock.h"

#include <cstdint>
#include <functional>
#include <memory>

class ScreenLog
{
public:
    // Draws one text at pixel (x, y) in a packed ARGB colour.
    using TextDrawer = std::function<void(int32_t x, int32_t y, const char* text, uint32_t color)>;

    static constexpr int32_t kTextSize = 256;

    // Ten lines, each visible for 400 frames.
    ScreenLog();
    virtual ~ScreenLog();

    // Replaces the ring by n hidden lines (at least one).
    void SetCapacity(int32_t n);
    // A new line stays visible for n x 100 frames.
    void SetLifetime(int32_t n);
    // Hides every line.
    void Clear();
    // Stores the text (cut to 255 bytes) and colour after the newest line, visible for the lifetime;
    // it becomes the newest line. A null text writes an empty line.
    void AddLine(const char* text, uint32_t color);
    // Draws the visible lines, the oldest at the top, each with a black shadow; every drawn line has one
    // frame less to live. Nothing while the newest line is hidden.
    void Draw(const TextDrawer& drawText);

private:
    struct Line
    {
        char text[kTextSize];
        uint32_t color;
        int32_t framesLeft;
    };

    std::unique_ptr<Line[]> m_lines;
    int32_t m_capacity = 0;
    int32_t m_newest = 0;
    int32_t m_lifetime = 0;
    CriticalSectionLock m_lock;
};
