/*
 * Replaces the global allocation functions with malloc-based ones that can fail once on request. A
 * FailingAllocation arms a per-thread countdown, and each plain operator new counts it down. The
 * call that finds it at zero records the failure, disarms the countdown and throws std::bad_alloc.
 * The nothrow and array forms go through the plain form, so they share the countdown, and each
 * delete form frees with std::free.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace
{
    // Per thread, so allocations on other threads neither use up nor trigger the countdown.
    thread_local long allocationsBeforeFailure = -1;   // -1: none fails
    thread_local bool allocationFailed = false;
}

FailingAllocation::FailingAllocation (long count)
{
    // Cleared first so happened() reports only this object's failure; count 0 fails the very next
    // allocation, and count 2 lets two succeed and fails the third.
    allocationFailed = false;
    allocationsBeforeFailure = count;
}

FailingAllocation::~FailingAllocation()     { allocationsBeforeFailure = -1; }
bool FailingAllocation::happened() const    { return allocationFailed; }

// The replaceable allocation functions, in a file of their own so that no caller inlines them.
void* operator new (std::size_t size)
{
    if (allocationsBeforeFailure == 0)
    {
        allocationsBeforeFailure = -1;
        allocationFailed = true;
        throw std::bad_alloc();
    }

    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;

    // A zero-size request still asks malloc for one byte, so a successful new returns a distinct
    // non-null pointer.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size)                                     { return operator new (size); }
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* memory) noexcept                                { std::free (memory); }
void operator delete[] (void* memory) noexcept                              { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept                   { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept                 { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept         { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept       { std::free (memory); }
