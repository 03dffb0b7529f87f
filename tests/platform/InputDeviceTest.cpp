/*
 * Puts made-up events into SDL's queue and checks what the input devices make of them: buffered
 * key data, loss of the device with the focus, and refused settings. The fixture gives each test a
 * foreground keyboard that is not yet acquired, so a test that wants data must call Acquire before
 * pushing its keys. The queue belongs to the whole process, which is why it is emptied after each
 * test.
 */
#include "platform/dinput/DirectInput.h"
#include "platform/dinput/DirectInputKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Platform;

void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // The key code stays zero, so a device can tell the key only by its scancode.
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void PushFocus(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

class InputDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts as a failure, so DI_OK below shows that Create has set it.
        uint32_t result = E_FAIL;
        m_input = DirectInput8::Create(result);
        ASSERT_NE(m_input, nullptr);
        ASSERT_EQ(result, DI_OK);
        m_keyboard = m_input->CreateDevice(DeviceKind::Keyboard);
        ASSERT_EQ(m_keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    }
    void TearDown() override
    {
        // The device goes before the object that made it; the last test covers the opposite order.
        m_keyboard.reset();
        m_input.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    std::unique_ptr<DirectInput8> m_input;
    std::unique_ptr<DirectInputDevice8> m_keyboard;
};

TEST_F(InputDeviceTest, AReadDeliversAtMostTheBufferSizeAndKeepsTheRest)
{
    ASSERT_EQ(m_keyboard->SetBufferSize(2), DI_OK);
    PushKey(SDL_SCANCODE_A, true); // not acquired yet: lost
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    PushKey(SDL_SCANCODE_B, true);
    PushKey(SDL_SCANCODE_B, false);
    PushKey(SDL_SCANCODE_C, true);

    // There is room for four events, but the buffer size of 2 limits each read: B down and B up
    // come first, C waits for the next one.
    DIDeviceObjectData events[4];
    uint32_t count = 4;
    ASSERT_EQ(m_keyboard->GetDeviceData(events, count), DI_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(events[0].ofs, static_cast<uint32_t>(DIK_B));
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].ofs, static_cast<uint32_t>(DIK_B));
    EXPECT_EQ(events[1].data, 0u);
    // The read has overwritten count with the number delivered, so the room must be stated again.
    count = 4;
    ASSERT_EQ(m_keyboard->GetDeviceData(events, count), DI_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(events[0].ofs, static_cast<uint32_t>(DIK_C));
}

TEST_F(InputDeviceTest, AForegroundDeviceIsLostWithTheFocus)
{
    auto background = m_input->CreateDevice(DeviceKind::Mouse);
    ASSERT_EQ(background->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    ASSERT_EQ(background->Acquire(), DI_OK);
    PushFocus(false);

    DIDeviceObjectData events[4];
    uint32_t count = 4;
    // The loss is reported once; after that the device is merely not acquired, and it cannot be
    // acquired again until the focus returns.
    EXPECT_EQ(m_keyboard->GetDeviceData(events, count), DIERR_INPUTLOST);
    EXPECT_EQ(m_keyboard->GetDeviceData(events, count), DIERR_NOTACQUIRED);
    EXPECT_EQ(m_keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_TRUE(background->IsAcquired());

    PushFocus(true);
    EXPECT_EQ(m_keyboard->Acquire(), DI_OK);
}

TEST_F(InputDeviceTest, CooperativeFlagsMustChooseOneOfEachPair)
{
    // The first call sets both flags of the exclusive pair, the second neither of the foreground
    // and background pair.
    EXPECT_EQ(
        m_keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
        DIERR_INVALIDPARAM);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, 0x16), DI_OK);
    EXPECT_EQ(m_keyboard->SetDataFormat(DeviceKind::Mouse), DIERR_INVALIDPARAM);
}

TEST_F(InputDeviceTest, ADeviceOutlivingItsInputObjectFailsQuietly)
{
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    // The keyboard object is still owned here, but loses its acquisition and must answer with
    // error codes.
    m_input.reset();
    DIDeviceObjectData events[1];
    uint32_t count = 1;
    EXPECT_EQ(m_keyboard->GetDeviceData(events, count), DIERR_NOTACQUIRED);
    EXPECT_EQ(m_keyboard->Acquire(), DIERR_NOTINITIALIZED);
}
} // namespace
