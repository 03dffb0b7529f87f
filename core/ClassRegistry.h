#pragma once
// The program-wide record of the saved classes: for every class id its name
// and the id of its parent class. Classes enter it from static objects before
// the program's entry point runs (ClassRegistrar), so it is created on first use.

#include "core/String.h"

#include <cstdint>
#include <map>

// What the registry knows of one class.
struct ClassMeta
{
    String name;
    int32_t parentId = -1; // -1 for a root class
};

class ClassRegistry final
{
public:
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // The one registry, created on first use.
    static ClassRegistry& Instance();

    // Stores the record under the id, replacing an earlier record of that id.
    void AddMeta(int32_t id, const ClassMeta& meta);
    // The record of the id; the record named "non-initialized extra class metadata" with
    // parent -1 when the id has none.
    const ClassMeta& GetMeta(int32_t id) const;
    // True when the id has a record.
    bool IsRegistered(int32_t id) const;
    // The lowest id whose name equals name exactly (case-sensitive); -1 when none.
    int32_t FindIDByName(const String& name) const;
    // True when id is baseId or descends from it through the recorded parents; an unregistered
    // id is a kind only of itself, and a base of -1 is never reached.
    bool Is_A(int32_t baseId, int32_t id) const;

private:
    ClassRegistry() = default;

    const ClassMeta m_defaultMeta{"non-initialized extra class metadata", -1};
    std::map<int32_t, ClassMeta> m_metas;
};

// A static object per saved class: its construction enters the class into the registry.
class ClassRegistrar final
{
public:
    ClassRegistrar(int32_t id, const char* name, int32_t parentId);
};
