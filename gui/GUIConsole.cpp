/*
 * Connects the engine's console object, looked up through Root at each use, to a window holding a
 * prompt, an edit and a rich text output. Keyboard messages enter at HandleMessage, which changes
 * the typed line or submits it to the console, while printed text arrives through AddText. The
 * window is as high as the screen, and at rest m_screenSize decides how much of it hangs below the
 * top edge. Open and Close set the slide state, then Update moves m_top until an end position is
 * reached. Init makes the children, so it has to run before the window can show or take text.
 */
#include "gui/GUIConsole.h"

#include "core/Console.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIEdit.h"
#include "gui/GUIFont.h"
#include "gui/GUIMessage.h"
#include "platform/dinput/DirectInputKeys.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr const char* kFontSection = "font";
// Bottom-aligned, relative to the bottom edge; and left and top as text alignment.
constexpr int32_t kChildAlign = ALH_LEFT | ALV_BOTTOM | ALY_RELATIVE;
constexpr int32_t kTextAlign = ALH_LEFT | ALV_TOP;
constexpr int32_t kChildTop = -2;
// A slide moves the window once Update has gathered this much time, and each move makes the next
// step 1.1 times as long.
constexpr float kSlideInterval = 0.01f;
constexpr float kSlideGrowth = 1.1f;
// Room left between the output and the window's bottom.
constexpr int32_t kOutputRoom = 10;

// The sequences the output's markup reserves, which a typed line may not hold.
constexpr const char* kReservedSequences[] = {"</", "/>", "@tab@"};
constexpr const char* kRefusal[] = {
    "|</color:1 .2 .2/>  Illegal symbols",
    "@tab@You cannot use a combination of symbols </color:1 1 1/>'< /'</color:1 .2 .2/>,</color:1 1 1/>'/ "
    ">'</color:1 .2 .2/> and </color:1 1 1/>'@ t a b @'</color:1 .2 .2/> in console expressions - ",
    "@tab@these sequences are preserved for internal use and cannot be correctly displayed on the console "
    "screen.||",
    "</color:1 1 .1/>",
};

// Keys tested this way, such as Return and Tab, act when released, so holding them down does not
// repeat the command.
bool Released(const Input& input, int32_t key)
{
    return input.GetKeyState(key) == kKeyWentUp;
}

bool Down(const Input& input, int32_t key)
{
    return IsKeyStateDown(input.GetKeyState(key));
}

bool DownOrReleased(const Input& input, int32_t key)
{
    return Down(input, key) || Released(input, key);
}
} // namespace

GUIConsole::GUIConsole(const String& name) : GUIWindow(name)
{
    SetClass(kClassGUIConsole, "GUIConsole");
}

GUIConsole::~GUIConsole()
{
    // The console must not print into a window that is going.
    if (Console* console = Root::Find<Console>(); console != nullptr && console->GetWindow() == this)
        console->SetWindow(nullptr);
}

bool GUIConsole::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIConsole || GUIWindow::IsKindOf(classId);
}

GUIComponent* GUIConsole::Clone(const String& name) const
{
    // The clone starts from the default speed and share, not from this console's values; without a
    // file, Init reads none and still makes the children.
    auto* console = new GUIConsole(name);
    console->Init(nullptr, "", 0);
    return console;
}

// The static_cast is valid only after IsKindOf has confirmed the class, so a child of another
// class is deleted and null returned. Callers have to accept null, and the child belongs to the
// component tree, not to the member that points at it.
template <class Child> Child* GUIConsole::MakeChild(const char* name, const char* className, int32_t classId)
{
    GUIComponent* child = CreateComponent(String(name), className);
    if (child == nullptr || child->IsKindOf(classId))
        return static_cast<Child*>(child);
    DeleteComponent(child);
    return nullptr;
}

// Negative while part of the window is above the screen: a share of 0.5 and a height of 600 give
// 0.5 * -600 = -300, which leaves the lower 300 pixels visible.
int32_t GUIConsole::OpenTop() const
{
    return static_cast<int32_t>((1.0f - m_screenSize) * static_cast<float>(-m_height));
}

int32_t GUIConsole::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIWindow::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    const bool described = ini != nullptr && section != nullptr && section[0] != '\0';
    const bool fontSection = described && String(section) == kFontSection;
    if (described)
    {
        // The nested call has fontSection set, so the recursion ends after one level. It also
        // makes the children, and the outer call then finds them present and reads its own section
        // over the shared values.
        if (!fontSection)
            Init(ini, kFontSection, noInitChild);
        // The current value is the default, so a key missing here keeps what the font section or
        // the constructor set.
        m_speed = ini->GetFloat(section, "Speed", m_speed);
        m_screenSize = ini->GetFloat(section, "ScreenSize", m_screenSize);
        m_echoCommands = ini->GetBool(section, "EchoCommands", m_echoCommands != 0);
        // The slide drives m_top directly, so the window's own alignment is turned off and it
        // starts fully above the screen.
        m_align = AL_NONE;
        m_top = -m_height;
    }
    if (m_edit == nullptr)
        m_edit = MakeChild<GUIEdit>("GameConsoleEdit", "GUIEdit", kClassGUIEdit);
    if (m_output == nullptr)
        m_output = MakeChild<GUIAdvText>("GameConsoleStrings", "GUIAdvText", kClassGUIAdvText);
    if (m_prompt == nullptr)
        m_prompt = MakeChild<GUIText>("GameConsolePrompt", "GUIText", kClassGUIText);
    if (!described)
        return 0;
    if (m_prompt != nullptr)
    {
        m_prompt->Init(ini, section, 1);
        m_prompt->SetAlignFlags(kChildAlign);
        m_prompt->SetTextAlign(kTextAlign);
        if (ini->HasKey(section, "Prompt"))
            m_prompt->SetCaption(ini->GetString(section, "Prompt", String()));
        m_prompt->Show();
        m_prompt->SetTop(kChildTop);
    }
    if (m_edit != nullptr)
    {
        m_edit->Init(ini, section, 1);
        if (m_prompt != nullptr)
        {
            // The edit begins where the prompt's first line ends, so the prompt's text is updated
            // before its width is read.
            m_prompt->UpdateText(false);
            m_edit->SetLeft(m_prompt->GetLineWidth(0));
        }
        m_edit->SetTop(kChildTop);
        m_edit->SetAlignFlags(kChildAlign);
        m_edit->Show();
        m_edit->SetChangeCallback(&GUIConsole::OnTyped);
    }
    // The output takes its settings from the font section alone; the outer call for another
    // section leaves it as the nested call set it.
    if (fontSection && m_output != nullptr)
    {
        m_output->Init(ini, section, 1);
        m_output->SetAlignFlags(kChildAlign);
        m_output->Show();
        m_output->SetAlignment(kTextAlign);
    }
    return 0;
}

void GUIConsole::OnTyped(void*, GUIEdit*, const String&)
{
    if (Console* console = Root::Find<Console>())
    {
        console->GetHistory().ResetPosition();
        console->GetCompleter().Invalidate();
    }
}

void GUIConsole::SetEditText(const String& text)
{
    if (m_edit == nullptr)
        return;
    m_edit->SetCaption(text);
    m_edit->SetCursorPos(text.GetLength());
}

// Without immediate, m_top is left alone, so a console that is still sliding shut turns round from
// where it stands, with the step back at m_speed.
void GUIConsole::Open(bool immediate)
{
    SetEditText(String());
    Show();
    m_slideState = kOpening;
    m_slideTimer = 0.0f;
    m_slideStep = m_speed;
    if (Console* console = Root::Find<Console>())
        console->GetHistory().ResetPosition();
    if (immediate)
    {
        // With a height of 600 and a share of 0.5 this gives 1 - 300 = -299, one pixel below
        // OpenTop; the next Update at rest settles it at -300.
        m_top = static_cast<int32_t>(1.0f - (1.0f - m_screenSize) * static_cast<float>(m_height));
        m_slideState = kAtRest;
    }
}

void GUIConsole::Close(bool immediate)
{
    if (m_screenSize == 1.0f)
        m_screenSize = m_savedScreenSize;
    Show();
    m_slideState = kClosing;
    m_slideTimer = 0.0f;
    m_slideStep = m_speed;
    if (Console* console = Root::Find<Console>())
        console->GetHistory().ResetPosition();
    if (immediate)
    {
        m_top = -m_height;
        Hide();
        m_slideState = kAtRest;
    }
}

void GUIConsole::EnterFullHeight()
{
    // A share of 1.0 is itself the mark of full height. Without this return, a second call would
    // save 1.0 as the old share and LeaveFullHeight could no longer restore the size.
    if (m_screenSize == 1.0f)
        return;
    m_savedScreenSize = m_screenSize;
    m_screenSize = 1.0f;
    Open(true);
    Arrange();
}

void GUIConsole::LeaveFullHeight()
{
    if (m_screenSize != 1.0f)
        return;
    // The share has to be back before Open and Arrange, since both compute positions from it. Open
    // also empties the edit.
    m_screenSize = m_savedScreenSize;
    Open(true);
    Arrange();
}

void GUIConsole::Arrange()
{
    m_width = GUIScreenWidth();
    m_height = GUIScreenHeight();
    if (m_edit == nullptr || m_output == nullptr)
        return;
    const int32_t editHeight = m_edit->GetHeight();
    // For a height of 600, a share of 0.5 and an edit 20 high with its Top at -2, this is 300 - 20
    // + 2 - 10 = 272.
    const int32_t outputHeight =
        static_cast<int32_t>(static_cast<float>(m_height) * m_screenSize - static_cast<float>(editHeight) -
                             static_cast<float>(m_edit->GetTop()) - kOutputRoom);
    m_edit->SetWidth(m_width);
    if (m_prompt != nullptr)
    {
        m_prompt->UpdateText(false);
        m_edit->SetLeft(m_prompt->GetLineWidth(0));
        // A bottom-aligned text keeps the height it is given: the prompt stands on the edit's line.
        m_prompt->SetHeight(editHeight);
    }
    m_output->SetTop(-editHeight);
    // The layout is rebuilt only when the output's frame changed.
    if (m_output->GetWidth() != m_width || m_output->GetHeight() != outputHeight)
    {
        // Taken before SetTextHeight, after which the heights would no longer differ. It is true
        // for a smaller height too; a change of width alone does not scroll to the end.
        const bool higher = m_output->GetHeight() != outputHeight;
        m_output->SetTextWidth(m_width);
        m_output->SetTextHeight(outputHeight);
        if (higher)
            m_output->GetLayout().ScrollToEnd();
    }
}

void GUIConsole::Update(float step)
{
    GUIPanel::Update(step);
    if (m_slideState != kAtRest)
    {
        m_slideTimer += step;
        // At most one move is made per Update and the surplus time is dropped, so long frames slow
        // the slide instead of making it jump.
        if (m_slideTimer >= kSlideInterval)
        {
            // The cast drops the fraction: from a speed of 2 the steps 2.0, 2.2, 2.42, 2.66 and
            // 2.93 each move 2 pixels, and the sixth, 3.22, moves 3. The sign comes from the slide
            // state, 1 for opening and -1 for closing.
            m_top += static_cast<int32_t>(static_cast<float>(m_slideState) * m_slideStep);
            m_slideStep *= kSlideGrowth;
            m_slideTimer = 0.0f;
            if (m_top <= -m_height)
            {
                m_top = -m_height;
                Hide();
                m_slideState = kAtRest;
            }
            else if (m_top >= OpenTop())
            {
                Show();
                m_slideState = kAtRest;
            }
        }
    }
    if (!IsShown())
        return;
    Arrange();
    // Set again on each shown Update at rest, after Arrange has refreshed m_height, so the
    // position follows a changed screen height or share.
    if (m_slideState == kAtRest)
        m_top = OpenTop();
}

int32_t GUIConsole::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    // The console keys run before the window's handling, so a key cleared there is already cleared
    // when the message goes on.
    if (message->kind == kGUIMessageKeyboard && m_keyInputEnabled != 0)
        HandleConsoleKeys();
    return GUIWindow::HandleMessage(message);
}

// The caller has to make sure m_edit is not null.
void GUIConsole::SubmitLine()
{
    // A copy, because the next step empties the edit.
    const String typed = m_edit->GetCaption();
    SetEditText(String());
    m_edit->SetCursorPos(0);
    Console* console = Root::Find<Console>();
    if (m_echoCommands == 0 || typed.IsEmpty() || console == nullptr)
        return;
    // The search covers the prompt as well, so a sequence formed across the join is caught: a
    // prompt ending in "<" followed by a typed "/x" holds "</". A refused line is not executed.
    const String line = (m_prompt != nullptr ? m_prompt->GetCaption() : String()) + typed;
    for (const char* sequence : kReservedSequences)
    {
        if (line.Find(sequence) >= 0)
        {
            for (const char* text : kRefusal)
                console->Print("%s", text);
            return;
        }
    }
    // The text goes through "%s" so that a percent sign in the typed line is not read as a format.
    // Only the echo carries the prompt; Execute gets the bare typed text.
    console->Print("%s", (String("</color:1 1 1/>") + line + String("</color:1 1 .1/>")).c_str());
    console->Execute(typed, 0, 0);
    console->GetCompleter().Invalidate();
}

// The order matters: combinations with Shift or Control are tested first and clear their key, so
// the plain tests further down do not act on it as well. Without a console, Escape and Return
// still empty the edit.
void GUIConsole::HandleConsoleKeys()
{
    Input* input = Root::Find<Input>();
    Console* console = Root::Find<Console>();
    if (input == nullptr || m_edit == nullptr)
        return;
    const bool shift = Down(*input, Platform::DIK_LSHIFT) || Down(*input, Platform::DIK_RSHIFT);
    const bool control = Down(*input, Platform::DIK_LCONTROL) || Down(*input, Platform::DIK_RCONTROL);

    if (Released(*input, Platform::DIK_ESCAPE))
    {
        SetEditText(String());
        if (console != nullptr)
            console->GetHistory().ResetPosition();
    }
    if (Released(*input, Platform::DIK_RETURN) || Released(*input, Platform::DIK_NUMPADENTER))
        SubmitLine();
    if (console == nullptr)
        return;
    // Were the key not cleared, the plain Up test below would replace the name just found with a
    // history line.
    if (shift && Released(*input, Platform::DIK_UP))
    {
        SetEditText(console->NextName(m_edit->GetCaption()));
        input->ClearKey(Platform::DIK_UP);
    }
    if (shift && Released(*input, Platform::DIK_DOWN))
    {
        SetEditText(console->PrevName(m_edit->GetCaption()));
        input->ClearKey(Platform::DIK_DOWN);
    }
    // Also acts while the key is held, so the output keeps scrolling as keyboard messages arrive.
    // The edit gets its own text back, which puts the cursor at the end.
    if (control && DownOrReleased(*input, Platform::DIK_UP))
    {
        if (m_output != nullptr)
            m_output->GetLayout().ScrollUp();
        input->ClearKey(Platform::DIK_UP);
        SetEditText(m_edit->GetCaption());
    }
    if (control && DownOrReleased(*input, Platform::DIK_DOWN))
    {
        if (m_output != nullptr)
            m_output->GetLayout().ScrollDown();
        input->ClearKey(Platform::DIK_DOWN);
        SetEditText(m_edit->GetCaption());
    }
    if (Released(*input, Platform::DIK_UP) || Released(*input, Platform::DIK_PRIOR))
        SetEditText(console->GetHistory().Older());
    if (Released(*input, Platform::DIK_DOWN) || Released(*input, Platform::DIK_NEXT))
        SetEditText(console->GetHistory().Newer());
    String completed;
    // Clearing Tab keeps the plain completion below from running a second time on the result.
    if (shift && Released(*input, Platform::DIK_TAB))
    {
        SetEditText(console->GetCompleter().Complete(completed, m_edit->GetCaption(), console, 0, true));
        input->ClearKey(Platform::DIK_TAB);
    }
    if (Released(*input, Platform::DIK_TAB))
        SetEditText(console->GetCompleter().Complete(completed, m_edit->GetCaption(), console, 0));
}

void GUIConsole::AddText(const String& text)
{
    if (m_output == nullptr)
        return;
    m_output->AddText(text.GetLength() > kMaxPrintLength ? text.Left(kMaxPrintLength) : text);
    m_output->GetLayout().ScrollToEnd();
}

void GUIConsole::Printf(const char* format, ...)
{
    // Room for 511 characters and the terminator; vsnprintf cuts longer text there, so AddText has
    // nothing left to shorten.
    char buffer[kMaxPrintLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    AddText(String(buffer));
}

void GUIConsole::ClearOutput()
{
    if (m_output == nullptr)
        return;
    m_output->ClearText();
    m_output->GetLayout().ScrollToTop();
}

void GUIConsole::SetTextColor(const Color& color)
{
    // The cast gives both list entries the same type, which the braced list needs. The output's
    // font is not touched.
    for (GUIText* text : {static_cast<GUIText*>(m_edit), m_prompt})
    {
        if (text != nullptr && text->GetFont() != nullptr)
            text->GetFont()->SetColor(color);
    }
}
