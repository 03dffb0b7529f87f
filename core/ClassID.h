#pragma once
// The numeric id of a saved class. Ids are written in front of objects in saves
// and select the class when they are loaded again, so an id given to a class
// never changes.

#include <compare>
#include <cstdint>

class String;
class StreamIn;
class StreamOut;

class ClassID
{
public:
    // Holds -1, an id no class is registered under, until it is assigned.
    constexpr ClassID() = default;
    // Holds the id; an id nothing is registered under is accepted.
    constexpr explicit ClassID(int32_t id) : m_id(id) {}
    // Holds the id of the class registered under exactly that name (case-sensitive); -1 when none.
    explicit ClassID(const String& name);

    // The id.
    constexpr int32_t GetID() const { return m_id; }
    // The registered name, or "non-initialized extra class metadata" for an unregistered id.
    const String& GetName() const;

    constexpr bool operator==(const ClassID& other) const = default;
    constexpr auto operator<=>(const ClassID& other) const = default;

private:
    int32_t m_id = -1;
};

// The root of the game-object classes; registered by the core itself.
extern const ClassID CLSID_GameObject;

// Reads a class-id record (signed 32-bit) into out; out holds -1 when the read fails.
StreamIn& ReadClassID(StreamIn& in, ClassID& out);
// Writes a class-id record; a failed write is left for the caller's later checks to notice.
StreamOut& WriteClassID(StreamOut& out, const ClassID& id);
