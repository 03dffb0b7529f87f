/*
 * Fills a specialization from its XML element. The two texts come from named parameters, and the
 * kind comes from the element's own tag through a fixed table. The kind is set last, so a failed
 * text leaves it as it was.
 */
#include "pilots/Specialization.h"

#include "core/XMLElement.h"
#include "pilots/BaseSpecialAction.h"

#include <cstring>

bool Specialization::InitParams(const XML::XMLElement* element)
{
    static constexpr const char* kSource = "Specialization::InitParams(XML::XMLElement *xmlElement)";
    String name;
    if (!BaseSpecialAction::ReadParamText(element, "name", kSource, true, name))
        return false;
    m_name = name;
    String description;
    if (!BaseSpecialAction::ReadParamText(element, "description", kSource, true, description))
        return false;
    m_description = description;

    static constexpr struct
    {
        const char* tag;
        SpecializationKind kind;
    } kKinds[] = {
        {"Sniper", kSpecializationSniper},
        {"Luck", kSpecializationLuck},
        {"UnifiedFieldTheory", kSpecializationUnifiedFieldTheory},
        {"Hacker", kSpecializationHacker},
        {"Dogfight", kSpecializationDogfight},
        {"Demolition", kSpecializationDemolition},
        {"Gunner", kSpecializationGunner},
        {"Leadership", kSpecializationLeadership},
    };
    // Reset first, so an unknown tag gives 0 even when the record held another kind before.
    m_kind = kSpecializationNone;
    const char* tag = element->GetName().c_str();
    for (const auto& entry : kKinds)
    {
        // Sniper gives 2, while sniper in lower case matches nothing. The tags in the table all
        // differ, so at most one row matches and the loop needs no break.
        if (std::strcmp(tag, entry.tag) == 0)
            m_kind = entry.kind;
    }
    return true;
}
