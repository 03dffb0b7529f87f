#pragma once
// The GUI's table of named colours, read from "DATA\GUI\StandartColors.xml". One
// table serves the whole program: it lives from before main until after it, and
// while it lives every colour value of an INI description may name one of its
// colours. Names are matched with their blanks trimmed and in any case.

#include "core/Color.h"
#include "core/INIFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class GUIStandartColors final : public ColorNames
{
public:
    // An empty table; it becomes the table that g_StandartColors and INIFile::GetColor consult.
    GUIStandartColors();
    // Hands both back to the table that was installed before this one.
    ~GUIStandartColors() override;
    GUIStandartColors(const GUIStandartColors&) = delete;
    GUIStandartColors& operator=(const GUIStandartColors&) = delete;

    // Empties the table and reads the file's "ColorDefine" elements. A file that cannot be loaded
    // is logged and leaves the table empty (1); a definition without its "name" or "color"
    // stops the reading (0), keeping the definitions before it.
    int32_t LoadFromXML(const char* path);
    // Stores the colour under the name, replacing an earlier definition.
    void SetColor(const char* name, const Color& color);
    bool HasColor(const char* name) const override;
    // The colour of the name; an unknown name is logged and gives opaque white.
    Color GetColor(const char* name) const override;
    // Forgets every colour.
    void Clear() { m_colors.clear(); }

private:
    // The key of a name: blanks trimmed, upper-cased.
    static std::string Key(const char* name);

    std::unordered_map<std::string, Color> m_colors;
    GUIStandartColors* m_previous = nullptr;
};

// The program's table of standard colours.
extern GUIStandartColors* g_StandartColors;
