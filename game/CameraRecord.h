#pragma once
// The camera recorder for the writers of movie scripts: every release of the
// "C" key writes the current camera as ready-made movie-script lines into
// "CameraRecord.log", leaving each key's time for the writer to fill in. Made
// at start-up only when main.ini "CameraRecord" asks for it.

#include "engine/LayerItem.h"

#include <memory>

class File;

class CameraRecord final : public LayerItem
{
public:
    // Joins "LAYER_OBJECTS" and starts "CameraRecord.log".
    CameraRecord();
    // Writes the stop line and closes the file.
    ~CameraRecord() override;

    // Opens (replacing) the file in the write folder and writes the start line; nothing when a
    // file is open already; without a file when it cannot be opened.
    void Start(const char* fileName);
    // Writes the stop line and closes the file.
    void Stop();
    // Formats at most 255 characters and writes exactly them; nothing without a file.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A release of "C" records the camera by the type of the current controller.
    void Update();
    void UpdatePass2(float) override { Update(); }

    bool IsRecording() const { return m_file != nullptr; }

private:
    std::unique_ptr<File> m_file;
};
