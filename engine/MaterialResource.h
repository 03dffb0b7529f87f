#pragma once
// One shared set of lighting colours (ambient, diffuse, specular, emissive and
// the specular power) that mesh parts are drawn with.

#include "engine/Resource.h"
#include "engine/render/RenderTypes.h"

class MaterialResource final : public Resource
{
public:
    // A material of the materials layer with a copy of the record; auto-release 0.
    explicit MaterialResource(const MaterialRecord& record);

    // The colours and power the material was made with.
    const MaterialRecord& GetRecord() const { return m_record; }
    // True when all 17 values are bit for bit the same (so a NaN from a file matches itself).
    bool HasRecord(const MaterialRecord& record) const;

private:
    MaterialRecord m_record;
};
