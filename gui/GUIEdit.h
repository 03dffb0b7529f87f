#pragma once
// The one-line text input: a text whose caption the player edits with the
// keyboard behind a blinking cursor, with an optional mask of allowed (or
// refused) characters that beeps at a refused one, a length limit and a callback
// for every change; and the spin edit, a panel showing a number that two buttons
// and two panels raise and lower by a step.

#include "gui/GUIPanel.h"
#include "gui/GUIText.h"

#include <cstdint>
#include <memory>

class GUIEdit;
class GUISpinEdit;
class PlaneSymbol;

// Called for every change (owner, edit, text): the inserted text, "\t" for Backspace, "\b" for Delete.
using GUIEditChangeCallback = void (*)(void* owner, GUIEdit* edit, const String& text);
// Called before a spin edit steps (owner, spin edit, the step it may change).
using GUISpinEditCallback = void (*)(void* owner, GUISpinEdit* spin, int32_t* step);

class GUIEdit : public GUIText
{
public:
    // The texts the change callback gets for Backspace and Delete.
    static constexpr char kBackspaceCode = 9;
    static constexpr char kDeleteCode = 8;

    explicit GUIEdit(const String& name);
    ~GUIEdit() override;

    // The edit's keys, the text's keys, then the cursor symbol; the text's negative result, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // The typed text and the editing keys of a keyboard message; the others as a visual component.
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The text, then the cursor.
    void Draw() override;
    // The cursor follows a caption set by code, a long text shows its end, the cursor blinks.
    void Update(float step) override;

    // The cursor at n (0 for a negative n).
    void SetCursorPos(int32_t n) { m_cursor = n < 0 ? 0 : n; }
    int32_t GetCursorPos() const { return m_cursor; }
    // The cursor character's height becomes the Height; the Height.
    int32_t GetHeight();
    // A caption set by code puts the cursor at its end; 1 when it had changed.
    int32_t SyncText();

    void SetChangeCallback(GUIEditChangeCallback callback) { m_changeCallback = callback; }
    const String& GetInputMask() const { return m_inputMask; }
    bool GetInvertMask() const { return m_invertMask != 0; }
    int32_t GetMaxLength() const { return m_maxLength; }
    float GetCursorFlashDelay() const { return m_cursorFlashDelay; }
    bool IsCursorShown() const { return m_cursorShown != 0; }
    PlaneSymbol* GetCursorSymbol() const { return m_cursorSymbol.get(); }

private:
    // Inserts the typed character at the cursor, or beeps when the mask refuses it.
    void Type(char c);
    void NotifyChange(const String& text);

    String m_inputMask;
    int32_t m_invertMask = 0;
    int32_t m_maxLength = 0;
    float m_cursorFlashDelay = 0.5f;
    GUIEditChangeCallback m_changeCallback = nullptr;
    String m_cursorText{"|"};
    std::unique_ptr<PlaneSymbol> m_cursorSymbol;
    float m_blinkTimer = 0.0f;
    int32_t m_cursorShown = 1;
    int32_t m_cursor = 0;
    String m_seenCaption;
};

class GUISpinEdit : public GUIPanel
{
public:
    explicit GUISpinEdit(const String& name);
    ~GUISpinEdit() override;

    // The panel's keys, the values, and the four parts from "comp_file"; the panel's negative
    // result, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // The three numbers into the captions, then the panel.
    void Update(float step) override;

    // One step up or down (the callback may change the step first).
    void StepUp();
    void StepDown();

    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetDelta() const { return m_delta; }
    void SetOnUp(GUISpinEditCallback callback) { m_onUp = callback; }
    void SetOnDown(GUISpinEditCallback callback) { m_onDown = callback; }
    GUIVisual* GetUpButton() const { return m_upButton; }
    GUIVisual* GetDownButton() const { return m_downButton; }
    GUIVisual* GetUpPanel() const { return m_upPanel; }
    GUIVisual* GetDownPanel() const { return m_downPanel; }

private:
    // The spin edit a part belongs to; null for anything else.
    static GUISpinEdit* Of(GUIVisual* part);
    // The part made from a section of the parts' file, clicked to step up or down.
    GUIVisual* MakePart(const char* format, const char* section, GUIVisualCallback click);

    int32_t m_value = 0;
    int32_t m_upValue = 0;
    int32_t m_downValue = 0;
    int32_t m_delta = 0;
    String m_compFile;
    GUIVisual* m_upPanel = nullptr; // children
    GUIVisual* m_downPanel = nullptr;
    GUIVisual* m_upButton = nullptr;
    GUIVisual* m_downButton = nullptr;
    GUISpinEditCallback m_onUp = nullptr;
    GUISpinEditCallback m_onDown = nullptr;
};
