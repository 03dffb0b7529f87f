#pragma once
// The drop-down console window: it slides down from the top of the screen over a
// share of its height, shows the console's output in a rich text and takes typed
// command lines in an edit behind a prompt. A typed line is echoed and run by the
// console; the arrow keys walk the history, the names and the output, Tab
// completes names. Lines holding the markup's own sequences are refused, since
// the output could not show them.

#include "core/ConsoleWindow.h"
#include "gui/GUIWindow.h"

#include <cstdint>

class GUIAdvText;
class GUIEdit;
class GUIText;

class GUIConsole : public GUIWindow, public ConsoleWindow
{
public:
    // Slide states.
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kClosing = -1;
    static constexpr int32_t kAtRest = 0;
    // The longest text one print shows.
    static constexpr int32_t kMaxPrintLength = 511;

    explicit GUIConsole(const String& name);
    ~GUIConsole() override;

    // The window's keys, the shared [font] section first, then the console's keys and the three
    // children; a negative result of the window part, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // The console keys of a keyboard message, then the window's handling.
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The slide, then, while shown, the layout; the window's update goes on to the children.
    void Update(float step) override;

    // Appends finished text (cut at 511 characters) to the output and shows its end.
    void AddText(const String& text) override;
    // Empties the output.
    void ClearText() override { ClearOutput(); }

    // Starts sliding open (immediate: open at once) with an empty edit.
    void Open(bool immediate);
    // Starts sliding shut (immediate: shut at once); a full-height console returns to its size.
    void Close(bool immediate);
    // Fits the window to the screen and lays out the edit and the output.
    void Arrange();
    // Formats a text of the game's own and prints it as AddText does.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ClearOutput();
    // The colour of the edit's and the prompt's fonts, shown when their text is next laid out.
    void SetTextColor(const Color& color);
    // Full height: the share becomes 1.0 and the old one is kept; restoring takes it back.
    void EnterFullHeight();
    void LeaveFullHeight();

    int32_t GetSlideState() const { return m_slideState; }
    float GetSlideStep() const { return m_slideStep; }
    float GetScreenSize() const { return m_screenSize; }
    float GetSpeed() const { return m_speed; }
    bool GetEchoCommands() const { return m_echoCommands != 0; }
    // The Top of the open console at rest.
    int32_t OpenTop() const;
    GUIEdit* GetEdit() const { return m_edit; }
    GUIAdvText* GetOutput() const { return m_output; }
    GUIText* GetPrompt() const { return m_prompt; }

private:
    // The edit's change callback: a typed change restarts history browsing and completion.
    static void OnTyped(void* owner, GUIEdit* edit, const String& text);
    // The console keys, in their order.
    void HandleConsoleKeys();
    // The Return key: echo and run the typed line, or refuse it.
    void SubmitLine();
    // The edit takes the text, with the cursor at its end.
    void SetEditText(const String& text);
    // A child of the class made by the component factory; null when the class is not registered.
    template <class Child> Child* MakeChild(const char* name, const char* className, int32_t classId);

    float m_speed = 2.0f;
    float m_screenSize = 0.5f;
    float m_savedScreenSize = 0.0f;
    int32_t m_echoCommands = 1;
    GUIEdit* m_edit = nullptr; // children
    GUIAdvText* m_output = nullptr;
    GUIText* m_prompt = nullptr;
    int32_t m_slideState = kAtRest;
    float m_slideTimer = 0.0f;
    float m_slideStep = 0.0f;
};
