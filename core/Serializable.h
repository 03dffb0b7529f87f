#pragma once
// Objects that go into saves: they write their state to a StreamOut and read it
// back from a StreamIn in the same order. An object whose class the reader
// cannot know in advance is written with its class id in front, so the reader
// can create the right class first. By convention an object's data begins with
// the separator word, which lets the reader notice that it lost step with the
// writer.

#include <cstdint>
#include <memory>

class SerializableObject;
class StreamIn;
class StreamOut;

class Serializable
{
public:
    // The word at the start of an object's data (bytes F0 DE BC 0A).
    static constexpr uint32_t kSeparator = 0x0ABCDEF0;

    virtual ~Serializable() = default;

    // Writes the object's state; true on success.
    virtual bool SaveState(StreamOut& out) = 0;
    // Reads the state written by SaveState, in the same order; true on success.
    virtual bool LoadState(StreamIn& in) = 0;
    // Finishes the object after loading; true in the base.
    virtual bool PostLoad() { return true; }

    // Writes the separator; the result of the write.
    static bool WriteSeparator(StreamOut& out);
    // Writes the object's class id, then the object; the result of the object's SaveState.
    static bool SaveWithClassID(SerializableObject& object, StreamOut& out);
    // Reads a class id, creates an instance of that class and loads it; null (logged) when
    // the id has no create function or the load fails, in which case the half-loaded object
    // is deleted and the stream is left wherever the load stopped.
    static std::unique_ptr<SerializableObject> CreateAndLoad(StreamIn& in);
};
