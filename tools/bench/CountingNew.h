#pragma once
// Counts every allocation of the program: a benchmark includes this once and reads g_allocations
// around the steps that must allocate nothing.

#include <cstdlib>
#include <new>

long g_allocations = 0;

// None of them is inlined: GCC would otherwise meet malloc() or free() at a call site paired
// with the other operator and warn of a mismatch that is not one.
__attribute__((noinline)) void* operator new(size_t size)
{
    ++g_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

// Over-aligned objects (the hulls among them) come through these.
__attribute__((noinline)) void* operator new(size_t size, std::align_val_t alignment)
{
    ++g_allocations;
    const size_t align = static_cast<size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded ? rounded : align))
        return memory;
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
