#pragma once

/** This runner's operator new throws std::bad_alloc for one allocation on request, on the thread
    that asked; every other allocation is malloc's. While the object lives, the allocation after
    `count` more fails.
*/
class FailingAllocation
{
public:
    explicit FailingAllocation (long count);
    ~FailingAllocation();

    /** Whether the allocation has failed yet. */
    bool happened() const;
};
