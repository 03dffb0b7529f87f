/*
 * Maps colour names to colours, for the INI reader and for users of g_StandartColors. A table
 * takes the place of the current one when constructed and puts that one back when destroyed, so
 * tables must go in the reverse order of their making. Names pass through Key both when stored and
 * when looked up.
 */
#include "gui/GUIStandartColors.h"

#include "core/Log.h"
#include "core/StoredVariables.h"
#include "core/String.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

GUIStandartColors* g_StandartColors = nullptr;

namespace
{
constexpr Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The program's one table, made before main runs and gone after it returns.
GUIStandartColors s_programColors;
} // namespace

GUIStandartColors::GUIStandartColors() : m_previous(g_StandartColors)
{
    g_StandartColors = this;
    INIFile::SetColorNames(this);
}

GUIStandartColors::~GUIStandartColors()
{
    g_StandartColors = m_previous;
    INIFile::SetColorNames(m_previous);
}

std::string GUIStandartColors::Key(const char* name)
{
    // Brings spellings such as "red" and "RED" to one entry, so a later definition of either
    // replaces the earlier.
    String key(name);
    key.TrimChar(' ');
    key.ToUpper();
    return key.c_str();
}

// The table is cleared first, so a failed load does not bring the old colours back. The result is
// 0 only when a definition's name or colour cannot be read, and the definitions before it stay; a
// file that cannot be opened gives 1.
int32_t GUIStandartColors::LoadFromXML(const char* path)
{
    Clear();
    XML::XMLDocument document;
    if (!document.LoadFile(path))
    {
        LogError("GUIStandartColors::LoadFromXML - error opening file ('%s')\n", path);
        return 1;
    }
    const XML::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return 1;
    // The colour carries from one definition to the next: a "std" word outside the list repeats it.
    StoredString name{String()};
    StoredColor color{kWhite};
    for (const XML::XMLElement* define = root->FindChildElement(nullptr, "ColorDefine", false);
         define != nullptr; define = root->FindChildElement(define, "ColorDefine", false))
    {
        if (!name.ReadXML(define->FindChildElement("name", false)) ||
            !color.ReadXML(define->FindChildElement("color", false)))
            return 0;
        SetColor(name.Get().c_str(), color.Get());
    }
    return 1;
}

void GUIStandartColors::SetColor(const char* name, const Color& color)
{
    m_colors[Key(name)] = color;
}

bool GUIStandartColors::HasColor(const char* name) const
{
    return m_colors.count(Key(name)) != 0;
}

Color GUIStandartColors::GetColor(const char* name) const
{
    const auto found = m_colors.find(Key(name));
    if (found != m_colors.end())
        return found->second;
    // An unknown name is logged and answered with white; HasColor asks without either effect.
    LogError("GUIStandartColors: standart color not found: '%s'\n", name);
    return kWhite;
}
