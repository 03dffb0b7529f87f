#pragma once
// A growable array of values. The storage holds capacity constructed elements and
// grows in blocks of 16; it never shrinks while the array lives, so repeated
// appends cost one reallocation per 16 elements and elements beyond the count
// stay constructed until the array is cleared.

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <new>
#include <utility>

template <class T> class DynamicArray
{
public:
    DynamicArray() = default;
    // A copy of the other array's elements in use, with storage by the capacity rule.
    DynamicArray(const DynamicArray& other) { CopyFrom(other); }
    // Takes over the other array's storage; the other array is left empty.
    DynamicArray(DynamicArray&& other) noexcept { TakeStorage(other); }
    // Replaces the elements by copies of the other array's elements in use.
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    // Frees this array's storage and takes over the other array's.
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
            TakeStorage(other);
        return *this;
    }
    ~DynamicArray() = default;

    // Sets the number of elements in use; grows the storage when needed, never shrinks it.
    // A negative size is a caller's mistake and counts as 0; a size above kMaxSize throws
    // std::bad_alloc like any other allocation that cannot be made.
    void SetSize(int size);
    // Destroys the elements and frees the storage; size and capacity 0.
    void Clear()
    {
        m_data.reset();
        m_size = 0;
        m_capacity = 0;
    }

    // The number of elements in use.
    int GetSize() const { return m_size; }
    // The number of constructed elements in the storage.
    int GetCapacity() const { return m_capacity; }
    // The storage; null while nothing was ever allocated.
    T* GetData() { return m_data.get(); }
    const T* GetData() const { return m_data.get(); }

    // The element at the index; callers keep the index within 0..size-1.
    T& operator[](int index)
    {
        assert(index >= 0 && index < m_size);
        return m_data[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < m_size);
        return m_data[index];
    }

    // The capacity asked for by a size: 0 for 0, else the next multiple of 16 above it.
    static constexpr int CapacityFor(int size) { return size <= 0 ? 0 : size + 16 - size % 16; }
    // The largest size whose capacity still fits an int.
    static constexpr int kMaxSize = std::numeric_limits<int>::max() - 16;

private:
    void CopyFrom(const DynamicArray& other)
    {
        SetSize(other.m_size);
        std::copy(other.m_data.get(), other.m_data.get() + other.m_size, m_data.get());
    }
    void TakeStorage(DynamicArray& other)
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }

    std::unique_ptr<T[]> m_data;
    int m_size = 0;
    int m_capacity = 0;
};

template <class T> void DynamicArray<T>::SetSize(int size)
{
    assert(size >= 0);
    size = std::max(size, 0);
    if (size > kMaxSize)
        throw std::bad_alloc();
    const int wanted = CapacityFor(size);
    if (m_capacity < wanted)
    {
        std::unique_ptr<T[]> data(new T[wanted]);
        std::move(m_data.get(), m_data.get() + m_capacity, data.get());
        m_data = std::move(data);
        m_capacity = wanted;
    }
    m_size = size;
}
