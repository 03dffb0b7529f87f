#pragma once
// A scripted camera shot: camera keys, timed script calls, targets and settings
// that a mission script fills and the movie manager plays.

#include "core/String.h"
#include "core/UniqID.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// A growable array of key records: it grows in steps of 32 records and gives back memory in
// steps of 128, copying the records it keeps.
template <class Record> class MovieKeyArray
{
public:
    static constexpr int32_t kGrowStep = 32;
    static constexpr int32_t kShrinkStep = 128;

    MovieKeyArray() = default;
    MovieKeyArray(const MovieKeyArray&) = delete;
    MovieKeyArray& operator=(const MovieKeyArray&) = delete;

    void Append(const Record& record)
    {
        Reserve(m_count + 1);
        m_records[m_count++] = record;
    }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    Record& operator[](int32_t index) { return m_records[index]; }
    const Record& operator[](int32_t index) const { return m_records[index]; }
    Record* begin() { return m_records.get(); }
    Record* end() { return m_records.get() + m_count; }
    const Record* begin() const { return m_records.get(); }
    const Record* end() const { return m_records.get() + m_count; }

private:
    // Room for the count: grown by whole steps past it, or shrunk by whole steps of 128 while
    // that much stands free.
    void Reserve(int32_t count)
    {
        int32_t capacity = m_capacity;
        if (count > capacity)
            capacity += ((count - capacity) / kGrowStep + 1) * kGrowStep;
        else if (capacity - count >= kShrinkStep)
            capacity -= ((capacity - count) / kShrinkStep) * kShrinkStep;
        if (capacity == m_capacity)
            return;
        auto records = std::make_unique<Record[]>(static_cast<size_t>(capacity));
        std::copy(m_records.get(), m_records.get() + std::min(m_count, capacity), records.get());
        m_records = std::move(records);
        m_capacity = capacity;
    }

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    std::unique_ptr<Record[]> m_records;
};

struct MoviePositionKey
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float seconds = 0.0f;
};

struct MovieOrientationKey
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    float seconds = 0.0f;
};

// Angles in radians.
struct MovieOrbitKey
{
    float azimuth = 0.0f, zenith = 0.0f, distance = 0.0f;
    float seconds = 0.0f;
};

struct MovieScriptKey
{
    String chunk;
    float seconds = 0.0f;
    int32_t fired = 0;
};

class Movie
{
public:
    enum Kind : int32_t
    {
        kFree = 0,
        kMap = 1,
        kTarget = 2,
        kAsimuth = 3,
    };

    // A movie of the kind with the next movie id.
    explicit Movie(int32_t kind);
    virtual ~Movie() = default;
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    MovieKeyArray<MoviePositionKey> m_positionKeys;
    MovieKeyArray<MovieOrientationKey> m_orientationKeys;
    MovieKeyArray<MovieOrbitKey> m_orbitKeys;
    MovieKeyArray<MovieScriptKey> m_scriptKeys;
    MovieKeyArray<UniqID> m_targets;
    float m_length = 0.0f;
    // 1 linear, 2 ease in, 3 ease out, 4 spline.
    int32_t m_interpolation = 4;
    // 0 plays endlessly.
    int32_t m_plays = 0;
    int32_t m_loop = 1;
    int32_t m_kind = kFree;
    float m_startBlend = 0.0f;
    int32_t m_followRockets = 0;
    int32_t m_rocketFollowed = 0;
    float m_rocketAzimuthOffset = 0.0f;
    float m_rocketZenithOffset = 0.0f;
    float m_rocketDistance = 5.0f;
    float m_rocketHoldTime = 0.5f;
    float m_rocketBlend = 0.3f;
    float m_rocketFollowFactor = 1.0f;
    // Set for the orbit movie the interface plays around a ship of its choice.
    int32_t m_special = 0;
    int32_t m_id = 0;
    // The movie played after this one; not owned.
    Movie* m_next = nullptr;
    // The chunks run at the end ("<name>();"), the escape script when the player stopped it.
    String m_action;
    String m_escapeScript;

    // The next id; the first movie has 0.
    static int32_t s_nextId;
};
