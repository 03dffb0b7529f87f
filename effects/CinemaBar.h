#pragma once
// The letterbox of scripted movies: two dark bars that slide in from the top and
// bottom edges of the 800 x 600 virtual screen, stay while the movie plays and
// slide out when it ends. Drawn in "LAYER_FLATSYM", under the other symbols.

#include "core/Color.h"
#include "effects/PlaneSymbol.h"

#include <cstdint>

class CinemaBar : public PlaneSymbol
{
public:
    enum State : int32_t
    {
        kSlideIn = 0,
        kShown = 1,
        kSlideOut = 2,
        kIdle = 3,
        kDone = 4,
    };

    // Two untextured white quads over the virtual screen, idle.
    explicit CinemaBar(int32_t blendMode);

    // Stores the colours at the start of the slide-in, while shown and at the end of the slide-out,
    // the slide and hold times (a hold of 0 or less: shown until the owner starts the slide-out),
    // the share of the 600 rows both bars cover when in, and whether the bar deletes itself once
    // it has slid out; idle again. Returns true.
    bool Setup(const Color& startColor, const Color& shownColor, const Color& endColor, float slideInTime,
               float slideOutTime, float holdTime, float heightFraction, bool deleteWhenDone);
    // Enters a state with its timer at 0 (the owner starts the slide-in and the slide-out so).
    void SetState(int32_t state);
    // One step of the state machine: the bars' colour and height from the time spent in the state.
    void UpdatePass2(float dt) override;

    int32_t GetState() const { return m_state; }
    float GetTimer() const { return m_timer; }

private:
    int32_t m_state = kIdle;
    float m_timer = 0.0f;
    int32_t m_deleteWhenDone = 0;
    Color m_startColor;
    Color m_shownColor;
    Color m_endColor;
    float m_slideInTime = 0.0f;
    float m_slideOutTime = 0.0f;
    float m_holdTime = 0.0f;
    float m_heightFraction = 0.0f;
};
