#pragma once
// The program-wide table of create functions: for every class that can be made
// from its id (to load it from a save, or to make it from an XML element named
// after the class) a function that returns a new instance. Classes enter it
// from static objects (ClassFactoryRegistrar) before the program's entry point.

#include "core/ClassID.h"

#include <map>
#include <memory>
#include <vector>

class SerializableObject;
class String;

class ClassFactory
{
public:
    // Makes a new instance of one class; the caller owns it.
    using CreateFunction = std::unique_ptr<SerializableObject> (*)();

    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;
    virtual ~ClassFactory() = default;

    // The one factory, created on first use.
    static ClassFactory& Instance();

    // Stores the create function of the id, replacing an earlier one.
    void Register(const ClassID& id, CreateFunction create);
    // A new instance of the id's class; null when the id has no create function.
    std::unique_ptr<SerializableObject> CreateInstance(const ClassID& id) const;
    // The registered name of an id that has a create function; the empty String for any other id.
    String GetClassName(int32_t id) const;
    // Every id that has a create function, in ascending order.
    std::vector<int32_t> GetCreatableIDs() const;

private:
    ClassFactory() = default;

    std::map<ClassID, CreateFunction> m_creators;
};

// The create function of a class with a default constructor.
template <class T> std::unique_ptr<SerializableObject> CreateNew()
{
    return std::make_unique<T>();
}

// A static object per creatable class: its construction registers the create function.
class ClassFactoryRegistrar final
{
public:
    ClassFactoryRegistrar(const ClassID& id, ClassFactory::CreateFunction create);
};
