/*
 * Turns the text of a reference point into type, name and parameters, and reads a whole point from
 * a mesh file. Read passes the text to SetText before it goes on to the numbers. Types are
 * compared as interned names taken from one table, which is indexed by the Type values.
 */
#include "engine/RefPoint.h"

#include "core/File.h"
#include "engine/MeshFileChunks.h"

#include <array>
#include <cmath>

namespace
{
// Has to keep the order of RefPoint::Type, whose values index it.
constexpr std::array<const char*, RefPoint::kTypeCount> kTypeNames = {
    "UNKNOWN",     "FLARE",  "MODULE",     "FIRE",   "GUNPOINT", "SMALLGUN",  "BIGGUN",  "ROCKETS",
    "TRACTORBEAM", "TURRET", "TURRETGUNS", "SYSTEM", "HANGARIN", "HANGAROUT", "PORTALIN"};

constexpr char kParameterSeparator = '|';
constexpr float kUnitScaleTolerance = 1e-6f;

// Built on first use, so a point constructed during static initialisation already finds its names.
const std::array<HashString, RefPoint::kTypeCount>& TypeTable()
{
    static const std::array<HashString, RefPoint::kTypeCount> table = []
    {
        std::array<HashString, RefPoint::kTypeCount> names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = HashString(kTypeNames[i]);
        return names;
    }();
    return table;
}
} // namespace

const HashString& RefPoint::GetTypeName(Type type)
{
    const auto& table = TypeTable();
    return type >= 0 && type < kTypeCount ? table[type] : table[kUnknown];
}

void RefPoint::SetText(const String& text)
{
    m_text = text;
    String head = text;
    const int32_t separator = text.FindChar(kParameterSeparator);
    if (separator >= 0)
    {
        head = text.Left(separator);
        m_parameterText = text.Mid(separator + 1, text.GetLength());
    }
    else
    {
        m_parameterText = String();
    }
    m_parameters.Parse(m_parameterText, false);

    // Searched only in the part before the separator, so a colon among the parameters does not
    // count. "TURRET:T1|MinRiseAngle=5" gives TURRET and T1.
    const int32_t colon = head.FindChar(':');
    if (colon < 0)
    {
        m_type = GetTypeName(kUnknown);
        m_name = String();
        return;
    }
    String type = head.Left(colon);
    // A type that is not in the table is kept as its own upper-cased word, not changed to UNKNOWN.
    m_type = HashString(type.ToUpper());
    m_name = head.Mid(colon + 1, head.GetLength());
    m_name.ToUpper();
}

bool RefPoint::Read(File& body)
{
    String text;
    if (!body.ReadString(text))
        return false;
    SetText(text);
    // Values go straight into the matrix, so a read that fails partway leaves it partly
    // overwritten, while scale and colour keep their old values.
    for (float& value : m_matrix.m)
    {
        if (!ReadMeshFloat(body, value))
            return false;
    }
    Vector3 scale;
    int32_t value = 0;
    if (!ReadMeshVector3(body, scale) || !ReadMeshInt32(body, value))
        return false;
    const auto nearOne = [](float component) { return std::fabs(component - 1.0f) <= kUnitScaleTolerance; };
    // Snaps all three or none: (1.0000005, 1, 1) becomes exactly 1, but (1.0000005, 1, 2) stays as
    // read.
    m_scale = nearOne(scale.x) && nearOne(scale.y) && nearOne(scale.z) ? Vector3{1.0f, 1.0f, 1.0f} : scale;
    m_color = static_cast<uint32_t>(value);
    return true;
}

String RefPoint::GetFullName() const
{
    String full = m_type.GetString();
    full += ":";
    full += m_name;
    return full;
}

Transform RefPoint::GetTransform() const
{
    // Elements 12 to 14 are the translation; the scale comes from its own field, not from the
    // matrix.
    Transform transform(Vector3{m_matrix.m[12], m_matrix.m[13], m_matrix.m[14]}, GetRotation());
    transform.SetScale(m_scale);
    return transform;
}
