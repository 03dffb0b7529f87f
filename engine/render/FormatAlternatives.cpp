/*
 * Holds a fixed table of substitute format codes and copies one row of it into an object's two
 * lists on request. Rows are indexed by format code, so their order must follow the code
 * numbering, and the entries are codes in that same numbering. Order inside a list is order of
 * preference, because RenderKernel::FindFormat takes the first supported entry.
 */
#include "engine/render/FormatAlternatives.h"

#include "engine/render/RenderTypes.h"

#include <initializer_list>

namespace
{
struct Row
{
    std::initializer_list<int> upward;   // after the code itself
    std::initializer_list<int> downward; // after the code itself
};

const Row kAlternativeRows[kPixelFormatCount] = {
    {{}, {2, 1}},                    // ARGB_8888
    {{0, 2}, {}},                    // ARGB_1555
    {{0}, {1}},                      // ARGB_4444
    {{5, 0, 2}, {4, 6, 7, 1}},       // RGB_888
    {{6, 3, 5, 0}, {6, 7, 1, 2}},    // RGB_565
    {{0}, {3, 4, 6, 7, 1, 2}},       // XRGB_8888
    {{4, 3, 5, 0}, {4, 7, 1, 2}},    // XRGB_1555
    {{4, 6, 5, 3, 0}, {4, 6, 2, 1}}, // XRGB_4444
    {{}, {}},                        // DXT1
    {{}, {}},                        // DXT2
    {{}, {}},                        // DXT3
    {{}, {}},                        // DXT4
    {{}, {}},                        // DXT5
    {{14, 15}, {}},                  // Z16
    {{15}, {13}},                    // Z24X8
    {{}, {14, 13}},                  // Z24S8
};
} // namespace

bool FormatAlternatives::Build(int code)
{
    // Clearing first keeps a second Build from appending to the old lists; a rejected code
    // therefore leaves both empty.
    m_upward.clear();
    m_downward.clear();
    if (code < 0 || code >= kPixelFormatCount)
    {
        m_code = -1;
        return false;
    }
    m_code = code;
    m_upward.push_back(code);
    m_downward.push_back(code);
    // For code 13 the upward list becomes 13, 14, 15 and the downward list just 13.
    m_upward.insert(m_upward.end(), kAlternativeRows[code].upward);
    m_downward.insert(m_downward.end(), kAlternativeRows[code].downward);
    return true;
}
