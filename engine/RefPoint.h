#pragma once
// A reference point of a mesh: a named place with a matrix in the mesh's space
// where modules, flares, engine effects, guns, turrets, hangars and portals sit.
//
// In the file a point's text is "TYPE:name", optionally followed by "|" and a
// parameter list of key=value pairs ("TURRET:T1|MinRiseAngle=5 BarrelsMeshName=Barrel").
// Type and name are kept upper-cased; the parameters keep the case of their values
// (their names are looked up lower-cased).

#include "core/HashString.h"
#include "core/Matrix4.h"
#include "core/ParameterList.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Transform.h"
#include "core/Vector3.h"

#include <cstdint>

class File;

class RefPoint final
{
public:
    // The types of reference points, in the order of the type table.
    enum Type : int32_t
    {
        kUnknown,
        kFlare,
        kModule,
        kFire,
        kGunPoint,
        kSmallGun,
        kBigGun,
        kRockets,
        kTractorBeam,
        kTurret,
        kTurretGuns,
        kSystem,
        kHangarIn,
        kHangarOut,
        kPortalIn,
        kTypeCount
    };

    // The colour a point has until its file gives one.
    static constexpr uint32_t kDefaultColor = 0xFF3CFF00;

    RefPoint() = default;
    RefPoint(const RefPoint&) = delete;
    RefPoint& operator=(const RefPoint&) = delete;

    // The interned type name of the type ("UNKNOWN" for a value outside the table).
    static const HashString& GetTypeName(Type type);

    // Takes type, name and parameters from the file's text (see above); a text without a colon
    // has type UNKNOWN and an empty name.
    void SetText(const String& text);
    // Reads one entry of a GREF chunk: text, matrix, scale (snapped to exactly 1 within 1e-6), value.
    // False when a field is missing; the text read so far is kept.
    bool Read(File& body);

    // "TYPE:NAME".
    String GetFullName() const;
    // The text the point was made from, as written in the file (type, name and parameters).
    const String& GetText() const { return m_text; }
    // Whether the point has the type.
    bool IsType(Type type) const { return m_type == GetTypeName(type); }
    // The placement for an object hung at this point: translation row, rotation of the matrix, scale.
    Transform GetTransform() const;
    // The rotation of the matrix.
    Quaternion GetRotation() const { return QuaternionFromMatrix(m_matrix); }
    // The value of the named parameter as written; empty when absent.
    String GetParameter(const char* name) const { return m_parameters.GetValue(name); }

    // The name after the type (the mesh renames duplicates).
    const String& GetName() const { return m_name; }
    void SetName(const String& name) { m_name = name; }
    // What Read found: the type's name ("UNKNOWN" for none known), the placement matrix, the scale
    // ((1, 1, 1) when every component is within rounding of 1) and the debug colour.
    const HashString& GetType() const { return m_type; }
    const Matrix4& GetMatrix() const { return m_matrix; }
    const Vector3& GetScale() const { return m_scale; }
    uint32_t GetColor() const { return m_color; }
    // The text after "|" in the file, as written.
    const String& GetParameterText() const { return m_parameterText; }
    // That text parsed into named values.
    const ParameterList& GetParameters() const { return m_parameters; }

private:
    String m_text;
    String m_name;
    Matrix4 m_matrix;
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    uint32_t m_color = kDefaultColor;
    HashString m_type = GetTypeName(kUnknown);
    String m_parameterText;
    ParameterList m_parameters;
};
