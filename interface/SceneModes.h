#pragma once
// The modes over the battle scene that are neither selections nor orders: the
// camera's turn while the right button drags, and a scripted movie, which hides
// the interface while it plays.

#include "interface/InterfaceMode.h"

// The right button drags the camera round; the cursor hides meanwhile and comes back where it was.
class CameraRotateMode final : public InterfaceMode
{
public:
    CameraRotateMode() : InterfaceMode(kModeCameraRotate) {}
    // The cursor shows again, wherever the mode ends.
    ~CameraRotateMode() override;
    // Keeps the cursor's position and hides it.
    void Init() override;
    int32_t GetPriority() const override { return 0; }
    void HandleInput(float realStep, PassBits* bits) override;

private:
    float m_savedX = 0.0f;
    float m_savedY = 0.0f;
};

// A scripted movie plays: the interface, the object overlays, the selection's rings, the floating
// modules and the profile's automatic pauses are off and the video window is open while it lies on
// the stack; Escape stops the movie.
class MovieMode final : public InterfaceMode
{
public:
    MovieMode() : InterfaceMode(kModeMovie) {}
    ~MovieMode() override;
    void Init() override;
    int32_t GetPriority() const override { return 2; }
    void HandleInput(float realStep, PassBits* bits) override;
};
