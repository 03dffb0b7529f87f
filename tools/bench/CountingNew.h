#pragma once
// Counts every allocation of the program: a benchmark includes this once and reads g_allocations
// around the steps that must allocate nothing.

#include <cstdlib>
#include <new>

long g_allocations = 0;

void* operator new(size_t size)
{
    ++g_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
