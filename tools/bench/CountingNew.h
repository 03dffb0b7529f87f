#pragma once
// Counts every allocation of the program: a benchmark includes this once and reads g_allocations
// around the steps that must allocate nothing.

#include <cstdlib>
#include <new>

long g_allocations = 0;

// None of the three is inlined: GCC would otherwise meet malloc() or free() at a call site paired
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
