#pragma once
// A growable array of vertices (or other small records) whose storage grows by
// whole steps and is given back only when the length falls a whole shrink step
// below it, so that a length that changes a little every frame does not
// reallocate every frame.

#include <cstdint>
#include <vector>

template <typename T> class VertexArray
{
public:
    // An empty array that grows and shrinks by the given steps.
    VertexArray(int32_t growStep, int32_t shrinkStep) : m_growStep(growStep), m_shrinkStep(shrinkStep) {}

    // Appends the record; returns its index.
    int32_t Add(const T& record)
    {
        const int32_t index = m_length;
        Reallocate(TargetCapacity(index + 1), true);
        m_storage[static_cast<size_t>(index)] = record;
        m_length = index + 1;
        return index;
    }
    // Sets the length to m, reallocating by the grow and shrink rules (keeping the contents when
    // asked); 0 when the storage stayed, 1 otherwise.
    int32_t Resize(int32_t m, bool keep)
    {
        const int32_t capacity = TargetCapacity(m);
        const bool changed = capacity != GetCapacity();
        Reallocate(capacity, keep);
        m_length = m;
        return changed ? 1 : 0;
    }
    // Reallocates the storage to capacity records (dropping the contents unless asked to keep
    // them); nothing when it is the same.
    void Reallocate(int32_t capacity, bool keep)
    {
        if (capacity == GetCapacity())
            return;
        if (keep)
        {
            m_storage.resize(static_cast<size_t>(capacity));
            m_storage.shrink_to_fit();
        }
        else
        {
            m_storage = std::vector<T>(static_cast<size_t>(capacity));
        }
    }
    // Sets the length alone; the storage stays.
    void SetLength(int32_t length) { m_length = length; }

    // The records in use, the records allocated, and the first record.
    int32_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    int32_t GetCapacity() const { return static_cast<int32_t>(m_storage.size()); }
    const T* GetData() const { return m_storage.data(); }
    T& operator[](int32_t i) { return m_storage[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return m_storage[static_cast<size_t>(i)]; }
    // The records in use.
    T* begin() { return m_storage.data(); }
    T* end() { return m_storage.data() + m_length; }
    const T* begin() const { return m_storage.data(); }
    const T* end() const { return m_storage.data() + m_length; }

private:
    // The capacity the grow and shrink rules give for a length of m.
    int32_t TargetCapacity(int32_t m) const
    {
        const int32_t capacity = GetCapacity();
        if (m <= capacity)
        {
            if (capacity - m >= m_shrinkStep)
                return capacity - ((capacity - m) / m_shrinkStep) * m_shrinkStep;
            return capacity;
        }
        return capacity + ((m - capacity) / m_growStep + 1) * m_growStep;
    }

    int32_t m_growStep;
    int32_t m_shrinkStep;
    int32_t m_length = 0;
    std::vector<T> m_storage;
};
