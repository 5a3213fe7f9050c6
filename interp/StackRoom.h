#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

/*  Room on the stack for recursion whose depth follows its input (the interpreters'
    evaluators, the matcher's parser and matcher), without a fixed limit on the depth.

    A recursive step first asks stackHasRoom(). While the calling thread's stack has room
    the step recurses there; when that stack is nearly used up, the step goes on on a
    thread of its own with a large stack while the caller waits, and recursion there
    goes on until that stack is nearly used up too. Only then has memory for the depth
    run out, and the step takes its own error path. A large stack costs only the pages
    the recursion touches.
*/

/** The lowest frame address at which the calling thread still has room; 0 until
    measured. Read it through stackHasRoom. */
inline thread_local std::uintptr_t stackRoomFloor = 0;

/** Measures the calling thread's stack, stores the floor in stackRoomFloor and returns it. */
std::uintptr_t measureStackRoomFloor() noexcept;

/** True while the calling thread's stack has more than a safety margin left before its
    real end: room for another level and for the error path that may leave it. */
inline bool stackHasRoom() noexcept
{
    const auto floor = stackRoomFloor != 0 ? stackRoomFloor : measureStackRoomFloor();

    // The frame address and not a local's address: the sanitizer build may keep locals
    // on a stack of its own on the heap.
    return reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0)) > floor;
}

/** Runs work to its end on a new thread with a large stack while the caller waits, and
    throws again here what the work threw. False, without running the work, when the
    calling thread is itself such a thread or no such thread can be started. */
bool runOnLargeStack (const std::function<void()>& work);

/** Runs work on a large stack, for withStackRoom: out of line, so that the levels that
    have room keep small frames. */
template <typename Work, typename OutOfRoom>
[[gnu::noinline]] auto continueOnLargeStack (Work& work, OutOfRoom& outOfRoom) -> decltype (work())
{
    std::optional<decltype (work())> result;

    if (runOnLargeStack ([&] { result.emplace (work()); }))
        return std::move (*result);

    return outOfRoom();
}

/** What work returns, run here while the stack has room and otherwise on a large stack;
    what outOfRoom returns when neither has room left. */
template <typename Work, typename OutOfRoom>
auto withStackRoom (Work&& work, OutOfRoom&& outOfRoom) -> decltype (work())
{
    if (stackHasRoom())
        return work();

    return continueOnLargeStack (work, outOfRoom);
}
