/*
 * Keeps two constant tables keyed by DirectInput scan codes and answers lookups by walking the
 * rows from the top. KeyNameToCode leads from a text to a code, for callers such as the ui_bind
 * and ui_unbind commands, and the same rows are handed out whole as a span. The second table leads
 * from a scan code to a Windows virtual key. The two are independent, so a key with a name types
 * no text until it also has a row in the second table. Nothing here changes at run time, so the
 * functions need no set-up and no order of calls.
 */
#include "engine/InputKeys.h"
#include "engine/Input.h"

#include "core/String.h"
#include "platform/dinput/DirectInputKeys.h"

#include <iterator>

namespace
{
// Both names of a row must be in capitals, because KeyNameToCode raises only its argument to upper
// case. Several rows may carry one code: those from DIK_BACKSPACE to DIK_PGDN are second names of
// keys listed higher up, so "BACK" and "BACKSPACE" lead to the same key. A search by code from the
// top meets "BACK" first, which is why a new alias belongs at the end.
constexpr KeyName kKeyNames[] = {
    {-1, "DIK_NONE", "NONE"},
    {Platform::DIK_ESCAPE, "DIK_ESCAPE", "ESCAPE"},
    {Platform::DIK_1, "DIK_1", "1"},
    {Platform::DIK_2, "DIK_2", "2"},
    {Platform::DIK_3, "DIK_3", "3"},
    {Platform::DIK_4, "DIK_4", "4"},
    {Platform::DIK_5, "DIK_5", "5"},
    {Platform::DIK_6, "DIK_6", "6"},
    {Platform::DIK_7, "DIK_7", "7"},
    {Platform::DIK_8, "DIK_8", "8"},
    {Platform::DIK_9, "DIK_9", "9"},
    {Platform::DIK_0, "DIK_0", "0"},
    {Platform::DIK_MINUS, "DIK_MINUS", "MINUS"},
    {Platform::DIK_EQUALS, "DIK_EQUALS", "EQUALS"},
    {Platform::DIK_BACK, "DIK_BACK", "BACK"},
    {Platform::DIK_TAB, "DIK_TAB", "TAB"},
    {Platform::DIK_Q, "DIK_Q", "Q"},
    {Platform::DIK_W, "DIK_W", "W"},
    {Platform::DIK_E, "DIK_E", "E"},
    {Platform::DIK_R, "DIK_R", "R"},
    {Platform::DIK_T, "DIK_T", "T"},
    {Platform::DIK_Y, "DIK_Y", "Y"},
    {Platform::DIK_U, "DIK_U", "U"},
    {Platform::DIK_I, "DIK_I", "I"},
    {Platform::DIK_O, "DIK_O", "O"},
    {Platform::DIK_P, "DIK_P", "P"},
    {Platform::DIK_LBRACKET, "DIK_LBRACKET", "LBRACKET"},
    {Platform::DIK_RBRACKET, "DIK_RBRACKET", "RBRACKET"},
    {Platform::DIK_RETURN, "DIK_RETURN", "RETURN"},
    {Platform::DIK_LCONTROL, "DIK_LCONTROL", "LCONTROL"},
    {Platform::DIK_A, "DIK_A", "A"},
    {Platform::DIK_S, "DIK_S", "S"},
    {Platform::DIK_D, "DIK_D", "D"},
    {Platform::DIK_F, "DIK_F", "F"},
    {Platform::DIK_G, "DIK_G", "G"},
    {Platform::DIK_H, "DIK_H", "H"},
    {Platform::DIK_J, "DIK_J", "J"},
    {Platform::DIK_K, "DIK_K", "K"},
    {Platform::DIK_L, "DIK_L", "L"},
    {Platform::DIK_SEMICOLON, "DIK_SEMICOLON", "SEMICOLON"},
    {Platform::DIK_APOSTROPHE, "DIK_APOSTROPHE", "APOSTROPHE"},
    {Platform::DIK_GRAVE, "DIK_GRAVE", "GRAVE"},
    {Platform::DIK_LSHIFT, "DIK_LSHIFT", "LSHIFT"},
    {Platform::DIK_BACKSLASH, "DIK_BACKSLASH", "BACKSLASH"},
    {Platform::DIK_Z, "DIK_Z", "Z"},
    {Platform::DIK_X, "DIK_X", "X"},
    {Platform::DIK_C, "DIK_C", "C"},
    {Platform::DIK_V, "DIK_V", "V"},
    {Platform::DIK_B, "DIK_B", "B"},
    {Platform::DIK_N, "DIK_N", "N"},
    {Platform::DIK_M, "DIK_M", "M"},
    {Platform::DIK_COMMA, "DIK_COMMA", "COMMA"},
    {Platform::DIK_PERIOD, "DIK_PERIOD", "PERIOD"},
    {Platform::DIK_SLASH, "DIK_SLASH", "SLASH"},
    {Platform::DIK_RSHIFT, "DIK_RSHIFT", "RSHIFT"},
    {Platform::DIK_MULTIPLY, "DIK_MULTIPLY", "MULTIPLY"},
    {Platform::DIK_LMENU, "DIK_LMENU", "LMENU"},
    {Platform::DIK_SPACE, "DIK_SPACE", "SPACE"},
    {Platform::DIK_CAPITAL, "DIK_CAPITAL", "CAPITAL"},
    {Platform::DIK_F1, "DIK_F1", "F1"},
    {Platform::DIK_F2, "DIK_F2", "F2"},
    {Platform::DIK_F3, "DIK_F3", "F3"},
    {Platform::DIK_F4, "DIK_F4", "F4"},
    {Platform::DIK_F5, "DIK_F5", "F5"},
    {Platform::DIK_F6, "DIK_F6", "F6"},
    {Platform::DIK_F7, "DIK_F7", "F7"},
    {Platform::DIK_F8, "DIK_F8", "F8"},
    {Platform::DIK_F9, "DIK_F9", "F9"},
    {Platform::DIK_F10, "DIK_F10", "F10"},
    {Platform::DIK_NUMLOCK, "DIK_NUMLOCK", "NUMLOCK"},
    {Platform::DIK_SCROLL, "DIK_SCROLL", "SCROLL"},
    {Platform::DIK_NUMPAD7, "DIK_NUMPAD7", "NUMPAD7"},
    {Platform::DIK_NUMPAD8, "DIK_NUMPAD8", "NUMPAD8"},
    {Platform::DIK_NUMPAD9, "DIK_NUMPAD9", "NUMPAD9"},
    {Platform::DIK_SUBTRACT, "DIK_SUBTRACT", "SUBTRACT"},
    {Platform::DIK_NUMPAD4, "DIK_NUMPAD4", "NUMPAD4"},
    {Platform::DIK_NUMPAD5, "DIK_NUMPAD5", "NUMPAD5"},
    {Platform::DIK_NUMPAD6, "DIK_NUMPAD6", "NUMPAD6"},
    {Platform::DIK_ADD, "DIK_ADD", "ADD"},
    {Platform::DIK_NUMPAD1, "DIK_NUMPAD1", "NUMPAD1"},
    {Platform::DIK_NUMPAD2, "DIK_NUMPAD2", "NUMPAD2"},
    {Platform::DIK_NUMPAD3, "DIK_NUMPAD3", "NUMPAD3"},
    {Platform::DIK_NUMPAD0, "DIK_NUMPAD0", "NUMPAD0"},
    {Platform::DIK_DECIMAL, "DIK_DECIMAL", "DECIMAL"},
    {Platform::DIK_OEM_102, "DIK_OEM_102", "OEM_102"},
    {Platform::DIK_F11, "DIK_F11", "F11"},
    {Platform::DIK_F12, "DIK_F12", "F12"},
    {Platform::DIK_F13, "DIK_F13", "F13"},
    {Platform::DIK_F14, "DIK_F14", "F14"},
    {Platform::DIK_F15, "DIK_F15", "F15"},
    {Platform::DIK_NUMPADEQUALS, "DIK_NUMPADEQUALS", "NUMPADEQUALS"},
    {Platform::DIK_PREVTRACK, "DIK_PREVTRACK", "PREVTRACK"},
    {Platform::DIK_AT, "DIK_AT", "AT"},
    {Platform::DIK_COLON, "DIK_COLON", "COLON"},
    {Platform::DIK_UNDERLINE, "DIK_UNDERLINE", "UNDERLINE"},
    {Platform::DIK_STOP, "DIK_STOP", "STOP"},
    {Platform::DIK_UNLABELED, "DIK_UNLABELED", "UNLABELED"},
    {Platform::DIK_NEXTTRACK, "DIK_NEXTTRACK", "NEXTTRACK"},
    {Platform::DIK_NUMPADENTER, "DIK_NUMPADENTER", "NUMPADENTER"},
    {Platform::DIK_RCONTROL, "DIK_RCONTROL", "RCONTROL"},
    {Platform::DIK_MUTE, "DIK_MUTE", "MUTE"},
    {Platform::DIK_CALCULATOR, "DIK_CALCULATOR", "CALCULATOR"},
    {Platform::DIK_PLAYPAUSE, "DIK_PLAYPAUSE", "PLAYPAUSE"},
    {Platform::DIK_MEDIASTOP, "DIK_MEDIASTOP", "MEDIASTOP"},
    {Platform::DIK_VOLUMEDOWN, "DIK_VOLUMEDOWN", "VOLUMEDOWN"},
    {Platform::DIK_VOLUMEUP, "DIK_VOLUMEUP", "VOLUMEUP"},
    {Platform::DIK_WEBHOME, "DIK_WEBHOME", "WEBHOME"},
    {Platform::DIK_NUMPADCOMMA, "DIK_NUMPADCOMMA", "NUMPADCOMMA"},
    {Platform::DIK_DIVIDE, "DIK_DIVIDE", "DIVIDE"},
    {Platform::DIK_SYSRQ, "DIK_SYSRQ", "SYSRQ"},
    {Platform::DIK_RMENU, "DIK_RMENU", "RMENU"},
    {Platform::DIK_PAUSE, "DIK_PAUSE", "PAUSE"},
    {Platform::DIK_HOME, "DIK_HOME", "HOME"},
    {Platform::DIK_UP, "DIK_UP", "UP"},
    {Platform::DIK_PRIOR, "DIK_PRIOR", "PRIOR"},
    {Platform::DIK_LEFT, "DIK_LEFT", "LEFT"},
    {Platform::DIK_RIGHT, "DIK_RIGHT", "RIGHT"},
    {Platform::DIK_END, "DIK_END", "END"},
    {Platform::DIK_DOWN, "DIK_DOWN", "DOWN"},
    {Platform::DIK_NEXT, "DIK_NEXT", "NEXT"},
    {Platform::DIK_INSERT, "DIK_INSERT", "INSERT"},
    {Platform::DIK_DELETE, "DIK_DELETE", "DELETE"},
    {Platform::DIK_LWIN, "DIK_LWIN", "LWIN"},
    {Platform::DIK_RWIN, "DIK_RWIN", "RWIN"},
    {Platform::DIK_APPS, "DIK_APPS", "APPS"},
    {Platform::DIK_POWER, "DIK_POWER", "POWER"},
    {Platform::DIK_SLEEP, "DIK_SLEEP", "SLEEP"},
    {Platform::DIK_WAKE, "DIK_WAKE", "WAKE"},
    {Platform::DIK_WEBSEARCH, "DIK_WEBSEARCH", "WEBSEARCH"},
    {Platform::DIK_WEBFAVORITES, "DIK_WEBFAVORITES", "WEBFAVORITES"},
    {Platform::DIK_WEBREFRESH, "DIK_WEBREFRESH", "WEBREFRESH"},
    {Platform::DIK_WEBSTOP, "DIK_WEBSTOP", "WEBSTOP"},
    {Platform::DIK_WEBFORWARD, "DIK_WEBFORWARD", "WEBFORWARD"},
    {Platform::DIK_WEBBACK, "DIK_WEBBACK", "WEBBACK"},
    {Platform::DIK_MYCOMPUTER, "DIK_MYCOMPUTER", "MYCOMPUTER"},
    {Platform::DIK_MAIL, "DIK_MAIL", "MAIL"},
    {Platform::DIK_MEDIASELECT, "DIK_MEDIASELECT", "MEDIASELECT"},
    {Platform::DIK_BACKSPACE, "DIK_BACKSPACE", "BACKSPACE"},
    {Platform::DIK_NUMPADSTAR, "DIK_NUMPADSTAR", "NUMPADSTAR"},
    {Platform::DIK_LALT, "DIK_LALT", "LALT"},
    {Platform::DIK_CAPSLOCK, "DIK_CAPSLOCK", "CAPSLOCK"},
    {Platform::DIK_NUMPADMINUS, "DIK_NUMPADMINUS", "NUMPADMINUS"},
    {Platform::DIK_NUMPADPLUS, "DIK_NUMPADPLUS", "NUMPADPLUS"},
    {Platform::DIK_NUMPADPERIOD, "DIK_NUMPADPERIOD", "NUMPADPERIOD"},
    {Platform::DIK_NUMPADSLASH, "DIK_NUMPADSLASH", "NUMPADSLASH"},
    {Platform::DIK_RALT, "DIK_RALT", "RALT"},
    {Platform::DIK_UPARROW, "DIK_UPARROW", "UPARROW"},
    {Platform::DIK_PGUP, "DIK_PGUP", "PGUP"},
    {Platform::DIK_LEFTARROW, "DIK_LEFTARROW", "LEFTARROW"},
    {Platform::DIK_RIGHTARROW, "DIK_RIGHTARROW", "RIGHTARROW"},
    {Platform::DIK_DOWNARROW, "DIK_DOWNARROW", "DOWNARROW"},
    {Platform::DIK_PGDN, "DIK_PGDN", "PGDN"},
};
// Pins the number of rows, so that one lost or doubled in an edit stops the build. A new key name
// has to raise the number too, to 153 for one more row.
static_assert(std::size(kKeyNames) == 152);

// Pairs a key with the Windows virtual key that stands for it. For letters and the upper digits
// that is the ASCII code of the character, 0x41 for A and 0x30 for 0. The keypad digits have a
// range of their own, so 7 gives 0x37 in the upper row and 0x67 on the keypad. The punctuation
// values from 0xBA to 0xDE are codes whose character depends on the keyboard layout.
struct TextKey
{
    // Scan codes follow the position of the keys (Q, W, E are neighbours), not the alphabet, so
    // the virtual key cannot be computed from the code and is stored beside it.
    int32_t code;
    int32_t virtualKey;
};

// The keys that type text, with the virtual key of the same key. Keypad 0 appears
// twice in the table the game was made with; one row serves.
constexpr TextKey kTextKeys[] = {
    {Platform::DIK_SPACE, 0x20},      {Platform::DIK_0, 0x30},        {Platform::DIK_1, 0x31},
    {Platform::DIK_2, 0x32},          {Platform::DIK_3, 0x33},        {Platform::DIK_4, 0x34},
    {Platform::DIK_5, 0x35},          {Platform::DIK_6, 0x36},        {Platform::DIK_7, 0x37},
    {Platform::DIK_8, 0x38},          {Platform::DIK_9, 0x39},        {Platform::DIK_A, 0x41},
    {Platform::DIK_B, 0x42},          {Platform::DIK_C, 0x43},        {Platform::DIK_D, 0x44},
    {Platform::DIK_E, 0x45},          {Platform::DIK_F, 0x46},        {Platform::DIK_G, 0x47},
    {Platform::DIK_H, 0x48},          {Platform::DIK_I, 0x49},        {Platform::DIK_J, 0x4A},
    {Platform::DIK_K, 0x4B},          {Platform::DIK_L, 0x4C},        {Platform::DIK_M, 0x4D},
    {Platform::DIK_N, 0x4E},          {Platform::DIK_O, 0x4F},        {Platform::DIK_P, 0x50},
    {Platform::DIK_Q, 0x51},          {Platform::DIK_R, 0x52},        {Platform::DIK_S, 0x53},
    {Platform::DIK_T, 0x54},          {Platform::DIK_U, 0x55},        {Platform::DIK_V, 0x56},
    {Platform::DIK_W, 0x57},          {Platform::DIK_X, 0x58},        {Platform::DIK_Y, 0x59},
    {Platform::DIK_Z, 0x5A},          {Platform::DIK_COMMA, 0xBC},    {Platform::DIK_PERIOD, 0xBE},
    {Platform::DIK_SLASH, 0xBF},      {Platform::DIK_MINUS, 0xBD},    {Platform::DIK_EQUALS, 0xBB},
    {Platform::DIK_LBRACKET, 0xDB},   {Platform::DIK_RBRACKET, 0xDD}, {Platform::DIK_SEMICOLON, 0xBA},
    {Platform::DIK_APOSTROPHE, 0xDE}, {Platform::DIK_NUMPAD0, 0x60},  {Platform::DIK_NUMPAD1, 0x61},
    {Platform::DIK_NUMPAD2, 0x62},    {Platform::DIK_NUMPAD3, 0x63},  {Platform::DIK_NUMPAD4, 0x64},
    {Platform::DIK_NUMPAD5, 0x65},    {Platform::DIK_NUMPAD6, 0x66},  {Platform::DIK_NUMPAD7, 0x67},
    {Platform::DIK_NUMPAD8, 0x68},    {Platform::DIK_NUMPAD9, 0x69},
};
} // namespace

// The span views the constant array without copying it. The array lives as long as the program, so
// a caller may keep the span or the name pointers in it.
std::span<const KeyName> GetKeyNames()
{
    return kKeyNames;
}

// Searches the text keys for the code. Letters give the same value whether or not Shift is down,
// since only the key is known here; turning it into a character is left to the caller.
int32_t TextKeyToVirtualKey(int32_t code)
{
    // A plain walk is enough for a table of this size, and the rows may stand in any order as long
    // as no code appears twice; the first match would hide a second.
    for (const TextKey& key : kTextKeys)
        if (key.code == code)
            return key.virtualKey;
    // Zero is no valid virtual key, so it can mark a key without text. Enter, the arrows and the
    // function keys end here, as do codes outside the keyboard's range.
    return 0;
}

// Matches the name against both spellings of each row, so "space" and "dik_space" give the same
// code. Digits are names too: "1" means the key labelled 1, whose scan code is 2, and a number
// such as "57" is not read as a scan code. Spaces around the name are not removed and make it
// unknown.
int32_t KeyNameToCode(const String& name)
{
    // No row has an empty name, so the search would end in -1 as well; leaving here saves the copy
    // and the walk.
    if (name.IsEmpty())
        return -1;
    // The argument is constant and ToUpper works in place, hence the copy.
    String upper(name);
    upper.ToUpper();
    // The "NONE" row takes part like the others and returns its own code, -1.
    for (const KeyName& key : kKeyNames)
        if (upper == key.shortName || upper == key.name)
            return key.code;
    // An unknown name gives the same -1 as "NONE", so a caller cannot tell them apart. SetBinding
    // and ClearBinding refuse it as out of range.
    return -1;
}
