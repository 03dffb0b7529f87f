/*
 * Turns a release of the C key into movie-script text: Update reads the current camera and
 * controller, picks the line format by the controller's type and sends it through Printf to the
 * log. The open file is the one piece of state. The constructor opens it through Start, the
 * destructor closes it through Stop, and without it Printf writes nothing.
 */
#include "game/CameraRecord.h"

#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LayerId.h"
#include "game/CameraController.h"
#include "game/CameraManager.h"
#include "game/Root.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace
{
constexpr int kBufferSize = 256;
// Degrees per radian, as the recorded orbit keys are read back in degrees.
constexpr float kDegreesPerRadian = 180.0f * 0.31830987f;

// The time of day and the long date, as the log's start and stop lines give them.
std::string Now(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kBufferSize];
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // undefined, so an empty text is returned instead.
    return std::strftime(text, sizeof(text), format, &local) != 0 ? text : "";
}
} // namespace

CameraRecord::CameraRecord() : LayerItem(LAYER_OBJECTS)
{
    Start("CameraRecord.log");
}

CameraRecord::~CameraRecord()
{
    Stop();
}

void CameraRecord::Start(const char* fileName)
{
    if (m_file)
        return;
    m_file = OpenFileForWrite(fileName);
    if (m_file)
        Printf("%s", Now("CameraRecord started: %H:%M:%S, %A, %B %d, %Y\r\n").c_str());
}

void CameraRecord::Stop()
{
    if (!m_file)
        return;
    // The stop line has to go out while the file is still held, since Printf drops its text
    // without one.
    Printf("%s", Now("\nCameraRecord stopped: %H:%M:%S, %A, %B %d, %Y\r\n").c_str());
    m_file->Close();
    m_file.reset();
}

void CameraRecord::Printf(const char* format, ...)
{
    if (!m_file)
        return;
    char text[kBufferSize];
    va_list args;
    va_start(args, format);
    // The return value is the uncut length: for a text of 300 characters it is 300, and the write
    // below takes min(300, 255) = 255. A negative value reports a formatting error.
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length <= 0)
        return;
    // Longer output is cut to what the buffer holds.
    const int32_t count = std::min(length, kBufferSize - 1);
    m_file->Write(text, count, nullptr);
}

void CameraRecord::Update()
{
    const Input* input = Root::Find<Input>();
    const CameraManager* cameras = Root::Find<CameraManager>();
    // The went-up state alone passes, so holding the key adds no entries.
    if (!input || input->GetKeyState(Platform::DIK_C) != kKeyWentUp || !cameras)
        return;
    const Camera* camera = cameras->GetCamera();
    const CameraController* controller = cameras->GetController();
    if (!camera || !controller)
        return;
    const Vector3& p = camera->GetLocalTransform().position;
    const Quaternion& q = camera->GetLocalTransform().rotation;
    switch (controller->GetType())
    {
    case CameraController::kFree:
    case CameraController::kMap:
        Printf("%s Camera:\r\n AddPosKey(Vector3(%.1f, %.1f, %.1f), )\r\n"
               " AddOrientKey(Quaternion(%.4f, %.4f, %.4f, %.4f), )\r\n",
               controller->GetType() == CameraController::kFree ? "Free" : "Map", p.x, p.y, p.z, q.x, q.y,
               q.z, q.w);
        break;
    case CameraController::kTarget:
        Printf("Target Camera:\r\n AddPosKey(Vector3(%.1f, %.1f, %.1f), )\r\n", p.x, p.y, p.z);
        break;
    case CameraController::kAsimuth:
    {
        // The cast is unchecked and relies on a controller of type kAsimuth being an
        // AsimuthCameraController.
        const auto& orbit = static_cast<const AsimuthCameraController&>(*controller);
        // An azimuth of 0.5 radians prints as 28.6479 degrees; the distance is not converted.
        Printf("Asimuth camera:\r\n AddKeys(%.4f, %.4f, %.2f)\r\n", orbit.GetAzimuth() * kDegreesPerRadian,
               orbit.GetZenith() * kDegreesPerRadian, orbit.GetDistance());
        break;
    }
    default:
        // A chase follows a rocket; no movie key can be made of it.
        break;
    }
}
