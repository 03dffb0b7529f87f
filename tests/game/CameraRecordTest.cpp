/*
 * Drives the camera recorder with simulated presses of the C key and compares the text left in
 * CameraRecord.log with the expected blocks. Each key event goes through the SDL queue into the
 * keyboard device, and the recorder looks at the key in its own Update afterwards. What a release
 * writes depends on the controller attached to the camera manager at that moment. The log is read
 * back only after the recorder has left its scope, because the stop line is expected in it too.
 */
#include "game/CameraRecord.h"

#include "CameraFixture.h"

#include "core/TempFolder.h"
#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "game/CameraManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr float kHalfPi = 1.5707963f;

// A root with the cameras, the keyboard and a program folder to write into.
class CameraRecordTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        // The rest of the setup works through g_Root, which is not created here, so the base
        // fixture has to run first.
        CameraFixture::SetUp();
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        g_Root->SetVFS(&m_vfs);
        m_input = g_Root->Set(std::make_unique<Input>());
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
        m_cameras = g_Root->Set(std::make_unique<CameraManager>());
        m_cameras->SetCamera(&m_camera);
        // The SDL queue is shared by the whole process; a key event left by an earlier test would
        // otherwise reach the first tick.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        // The manager was given the address of a member of this fixture, so it is detached before
        // the base fixture tears down.
        m_cameras->SetCamera(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        CameraFixture::TearDown();
    }
    // One tick of the keyboard with the key's event, then the recorder's tick.
    void KeyTick(CameraRecord& record, bool down)
    {
        // The order matters: the event must be queued before the device update that reads it, and
        // the recorder must run after that update to see the new state.
        InputEvents::Key(SDL_SCANCODE_C, down);
        m_input->Update(Input::kKeyboard, InputEvents::kTick);
        record.Update();
    }
    void PressC(CameraRecord& record)
    {
        // Down and up get a tick each, so that the recorder sees the key pressed before it sees it
        // released.
        KeyTick(record, true);
        KeyTick(record, false);
    }
    // The file's text after its start line; empty when the start line is not first.
    std::string Recorded() const
    {
        const std::string text = m_folder.ReadFile("CameraRecord.log");
        const size_t end = text.find("\r\n");
        // With a start position of 0, rfind matches only at the very beginning, so a log that kept
        // older text in front gives an empty result.
        if (text.rfind("CameraRecord started: ", 0) != 0 || end == std::string::npos)
            return {};
        return text.substr(end + 2);
    }

    TempFolder m_folder;
    // Initialised from m_folder, which therefore has to stay declared above it.
    VFS m_vfs{m_folder.Path().c_str()};
    // This pointer and m_cameras only observe: the root took over both objects as unique_ptr in
    // SetUp.
    Input* m_input = nullptr;
    CameraManager* m_cameras = nullptr;
    Camera m_camera;
};

TEST_F(CameraRecordTest, EachReleaseOfCWritesTheBlockOfTheControllersType)
{
    // The values show the rounding to one decimal: 1.26 is written as 1.3 and 3.04 as 3.0. The
    // quaternion's 0.70710677 becomes 0.7071, with four decimals.
    const Vector3 eye{1.26f, -2.0f, 3.04f};
    const Quaternion turned{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<CameraController>()> make;
        // The text that one release must add; it is empty for a controller type that the recorder
        // writes nothing for, as with the chase case.
        const char* block;
    } cases[] = {
        {"free", [&] { return CameraManager::CreateFreeController(eye, turned); },
         "Free Camera:\r\n AddPosKey(Vector3(1.3, -2.0, 3.0), )\r\n"
         " AddOrientKey(Quaternion(0.0000, 0.7071, 0.0000, 0.7071), )\r\n"},
        {"map", [&] { return CameraManager::CreateMapController(eye, turned); },
         "Map Camera:\r\n AddPosKey(Vector3(1.3, -2.0, 3.0), )\r\n"
         " AddOrientKey(Quaternion(0.0000, 0.7071, 0.0000, 0.7071), )\r\n"},
        {"target",
         [&] {
             return CameraManager::CreateTargetController(std::make_unique<FixedCameraTarget>(Vector3()),
                                                          eye);
         },
         "Target Camera:\r\n AddPosKey(Vector3(1.3, -2.0, 3.0), )\r\n"},
        {"orbit",
         [&]
         {
             // The angles go in as radians and are written as degrees: kHalfPi gives 90.0000 and
             // its half 45.0000. The distance 20.456 is rounded to 20.46.
             return CameraManager::CreateAsimuthController(std::make_unique<FixedCameraTarget>(Vector3()),
                                                           kHalfPi, kHalfPi / 2.0f, 20.456f);
         },
         "Asimuth camera:\r\n AddKeys(90.0000, 45.0000, 20.46)\r\n"},
        {"chase",
         [&] {
             return CameraManager::CreateChaseController(std::make_unique<FixedCameraTarget>(Vector3()), 0, 0,
                                                         1);
         },
         ""},
    };
    for (const auto& c : cases)
    {
        {
            CameraRecord record;
            ASSERT_TRUE(record.IsRecording());
            // No controller is attached yet, so this press must write nothing; otherwise the first
            // block would not directly follow the start line.
            PressC(record);
            m_cameras->AttachController(c.make(), 0.0f);
            m_camera.SetPosition(eye);
            m_camera.SetRotation(turned);
            // Held or pressed, the key writes nothing; only its release does, once per press.
            KeyTick(record, true);
            KeyTick(record, true);
            KeyTick(record, false);
            // A second full press, which is why the text is expected to hold the block twice.
            PressC(record);
        }
        const std::string text = Recorded();
        const std::string block = c.block;
        EXPECT_EQ(text.substr(0, block.size() * 2), block + block) << c.what;
        // The stop line begins with a newline of its own, directly behind the two blocks. For the
        // chase case both blocks are empty, so it has to be found at position 0.
        EXPECT_EQ(text.rfind("\nCameraRecord stopped: ", block.size() * 2), block.size() * 2) << c.what;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << c.what;
        // Detaching here lets the next case start without a controller, which its first press
        // relies on.
        m_cameras->AttachController(nullptr, 0.0f);
    }
}

TEST_F(CameraRecordTest, WithoutAFileOrAControllerNothingIsWritten)
{
    {
        CameraRecord record;
        PressC(record);
        // A longer text is cut to what the buffer holds.
        record.Printf("%s|", std::string(300, 'x').c_str());
    }
    // Of the 300 characters and the bar, 255 remain. The newline at index 255 already belongs to
    // the stop line, so its words start at 256.
    EXPECT_EQ(Recorded().substr(0, 256), std::string(255, 'x') + "\n");
    EXPECT_EQ(Recorded().find("CameraRecord stopped: "), 256u);

    // A folder where the file should be: the recorder stays without one, silently.
    std::filesystem::remove(m_folder.Path() / "CameraRecord.log");
    std::filesystem::create_directory(m_folder.Path() / "CameraRecord.log");
    CameraRecord record;
    EXPECT_FALSE(record.IsRecording());
    // With a controller attached, a release would normally write a block, so only the lack of a
    // file can keep this one quiet.
    m_cameras->AttachController(CameraManager::CreateFreeController(Vector3(), Quaternion()), 0.0f);
    PressC(record);
    record.Stop();
    // The press and the Stop must leave the folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path() / "CameraRecord.log"));
}
} // namespace
