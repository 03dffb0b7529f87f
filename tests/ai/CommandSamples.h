/*
 * Provides one ready message for each command kind with the class id, name, type bit and data
 * length that belong to it. Tests loop over the table and call a row's maker to get a fresh
 * message, which the caller then owns. Most makers use a constructor; the others feed a list of
 * words through the kind's own Load. The word helpers also serve tests that write stream bytes by
 * hand.
 */
#pragma once
// One filled message of every command kind, with what the registry and the
// stream forms must answer for it.

#include "ai/CommandKinds.h"
#include "core/MemoryStream.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

#include <vector>

class GameObject;

// The little-endian bytes of 32-bit words, as streams carry them.
inline std::vector<unsigned char> WordBytes(std::initializer_list<uint32_t> words)
{
    // Shifting puts the lowest byte first whatever the byte order of the machine: 0x0ABCDEF0
    // becomes F0 DE BC 0A.
    std::vector<unsigned char> bytes;
    for (const uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(word >> shift));
    return bytes;
}

// A message of the kind loaded from its stream form, for the kinds that have no data constructor.
template <class Kind> std::unique_ptr<Command> LoadedFromWords(std::initializer_list<uint32_t> words)
{
    // The words are the message's data as a queue block holds it, but without the class id. For a
    // kind that writes a separator, the list has to begin with it.
    MemoryStream stream(0);
    for (const uint32_t word : words)
        stream.WriteUInt32(word);
    auto message = std::make_unique<Kind>();
    message->Load(stream);
    return message;
}

// Describes one kind by constants written out by hand, so a changed id, bit or data layout in the
// command classes shows up as a difference from the table.
struct CommandSample
{
    // The number a saved queue writes in front of the message's data.
    int32_t id;
    const char* name;
    // A single bit, different in each row. The queue compares it as a whole value, so a
    // combination of bits finds nothing.
    int typeBit;
    // The length of the kind's stream form for this sample, class id not counted.
    int formBytes;
    // The sample's message; target kinds name the object given.
    std::unique_ptr<Command> (*make)(GameObject* target);
};

inline constexpr uint32_t kSamplePilot = 7001;
// The bit pattern of 1.0f in IEEE 754 single precision, for word lists that carry floats.
inline constexpr uint32_t kFloatOne = 0x3F800000;

// Ids run from 82 to 107 without a gap; 81 is the abstract command and has no row. The length
// includes the separator where a kind writes one: 0 means no data at all, 4 the separator alone,
// and 8 the separator with one more word, as in CommandStop. Makers capture nothing, which lets
// them convert to plain function pointers. The target may be null, as in the queue's round trip
// test.
inline const CommandSample kCommandSamples[] = {
    {82, "CommandAmbush", 0x800000, 0,
     [](GameObject*) -> std::unique_ptr<Command> { return std::make_unique<CommandAmbush>(); }},
    {83, "CommandAttack", 0x8, 8,
     [](GameObject* target) -> std::unique_ptr<Command> { return std::make_unique<CommandAttack>(target); }},
    {84, "CommandAttackFrontalFail", 0x2000, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandAttackFrontalFail>(UniqID(kSamplePilot)); }},
    {85, "CommandAttackFrontalWin", 0x4000, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandAttackFrontalWin>(UniqID(kSamplePilot)); }},
    {86, "CommandSupportAttackMissile", 0x200000, 8,
     [](GameObject* target) -> std::unique_ptr<Command>
     { return std::make_unique<CommandSupportAttackMissile>(target); }},
    {87, "CommandAttackMissle", 0x100000, 8,
     [](GameObject* target) -> std::unique_ptr<Command>
     { return std::make_unique<CommandAttackMissle>(target); }},
    {88, "CommandStopMissleAttack", 0x1000000, 0,
     [](GameObject*) -> std::unique_ptr<Command> { return std::make_unique<CommandStopMissleAttack>(); }},
    {89, "CommandAttackNotify", 0x20000, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandAttackNotify>(UniqID(kSamplePilot)); }},
    {90, "CommandChaseSwitch", 0x8000, 12,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandChaseSwitch>(UniqID(kSamplePilot), 1); }},
    {91, "CommandCollide", 0x10, 16,
     [](GameObject*) -> std::unique_ptr<Command> {
         // Four words make the 16 bytes of this row: the separator, then 1.0, 0 and -2.0 as float
         // bits, 0xC0000000 being -2.0.
         return LoadedFromWords<CommandCollide>({0x0ABCDEF0, kFloatOne, 0, 0xC0000000});
     }},
    {92, "CommandComeToHangar", 0x100, 8,
     [](GameObject* target) -> std::unique_ptr<Command>
     { return std::make_unique<CommandComeToHangar>(target); }},
    {93, "CommandDefend", 0x400000, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandDefend>(UniqID(kSamplePilot)); }},
    {94, "CommandDockWingman", 0x2000000, 8,
     [](GameObject*) -> std::unique_ptr<Command> {
         // Separator and a zero word, 8 bytes together.
         return LoadedFromWords<CommandDockWingman>({0x0ABCDEF0, 0});
     }},
    {95, "CommandEscort", 0x4000000, 8,
     [](GameObject* target) -> std::unique_ptr<Command> { return std::make_unique<CommandEscort>(target); }},
    {96, "CommandFlightShipTaskSwitch", 0x10000, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandFlightShipTaskSwitch>(5); }},
    {97, "CommandILeaveYou", 0x1000, 8,
     [](GameObject*) -> std::unique_ptr<Command> {
         // The pilot's number follows the separator directly, which gives the 8 bytes stated in
         // the row.
         return LoadedFromWords<CommandILeaveYou>({0x0ABCDEF0, kSamplePilot});
     }},
    {98, "CommandIShootYou", 0x800, 8,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandIShootYou>(UniqID(kSamplePilot)); }},
    {99, "CommandManeuver", 0x1, 20,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandManeuver>(Vector3(1.0f, -2.5f, 300.0f), 1); }},
    {100, "CommandRoundPatrol", 0x80, 16 + 2 * 12,
     [](GameObject*) -> std::unique_ptr<Command>
     {
         DynamicArray<Vector3> points;
         // The size is tied to the row's length, 16 + 2 * 12 = 40, where each point adds three
         // floats of 4 bytes. Another point here means another 12 there.
         points.SetSize(2);
         points[0] = Vector3(1.0f, 2.0f, 3.0f);
         // All six coordinates differ and some are negative, so swapped components or points would
         // change the saved bytes.
         points[1] = Vector3(-4.0f, 5.0f, -6.0f);
         return std::make_unique<CommandRoundPatrol>(points, 1, 0);
     }},
    {101, "CommandStop", 0x40, 8,
     [](GameObject*) -> std::unique_ptr<Command> { return std::make_unique<CommandStop>(0); }},
    {102, "CommandStopSupport", 0x80000, 0,
     [](GameObject*) -> std::unique_ptr<Command> { return std::make_unique<CommandStopSupport>(); }},
    {103, "CommandSupportMe", 0x40000, 8,
     [](GameObject* target) -> std::unique_ptr<Command>
     { return std::make_unique<CommandSupportMe>(target); }},
    {104, "CommandPlaceToHangarNotification", 0x8000000, 4,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandPlaceToHangarNotification>(); }},
    {105, "CommandIBombardYou", 0x10000000, 20,
     [](GameObject*) -> std::unique_ptr<Command>
     { return std::make_unique<CommandIBombardYou>(UniqID(kSamplePilot), Vector3(0.5f, 0.25f, -8.0f)); }},
    {106, "CommandComeToPortal", 0x20000000, 8,
     [](GameObject* target) -> std::unique_ptr<Command>
     { return std::make_unique<CommandComeToPortal>(target); }},
    {107, "CommandGroupRelationUpdated", 0x40000000, 0,
     [](GameObject*) -> std::unique_ptr<Command> { return std::make_unique<CommandGroupRelationUpdated>(); }},
};
