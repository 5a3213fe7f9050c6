#include "interp/StackRoom.h"

#include <pthread.h>

#include <cstddef>
#include <exception>

namespace
{
    /** The stack of a thread started for deep recursion. Only the pages that the recursion
        touches take memory, and they are returned when the thread ends. Under
        AddressSanitizer it is kept below the 64 MiB that the sanitizer cleans up when a stop
        or an exception leaves deep recursion: deeper, it reports errors that are not there. */
   #if defined (__SANITIZE_ADDRESS__)
    constexpr std::size_t largeStackSize = std::size_t { 63 } << 20;
   #else
    constexpr std::size_t largeStackSize = std::size_t { 512 } << 20;
   #endif

    /** Stack kept free below the deepest level: the frames between two checks, a stop, an
        exception thrown through the levels and the process's exit all run in it, with
        room for the larger frames of a sanitizer build. */
    constexpr std::size_t safetyMargin = std::size_t { 1 } << 20;

    /** The floor of a stack without room. */
    constexpr std::uintptr_t noRoom = UINTPTR_MAX;

    /** Set on the threads that runOnLargeStack starts. */
    thread_local bool onLargeStack = false;

    /** The lowest usable address of this thread's stack plus the margin; noRoom when the
        stack cannot be measured or is no larger than the margin. */
    std::uintptr_t stackFloor() noexcept
    {
        pthread_attr_t attributes;

        if (pthread_getattr_np (pthread_self(), &attributes) != 0)
            return noRoom;

        void* lowest = nullptr;
        std::size_t size = 0;
        const bool measured = pthread_attr_getstack (&attributes, &lowest, &size) == 0;
        pthread_attr_destroy (&attributes);

        if (! measured || size <= safetyMargin)
            return noRoom;

        return reinterpret_cast<std::uintptr_t> (lowest) + safetyMargin;
    }

    struct LargeStackJob final
    {
        const std::function<void()>& work;
        std::exception_ptr thrown;
    };

    void* runLargeStackJob (void* argument)
    {
        auto& job = *static_cast<LargeStackJob*> (argument);
        onLargeStack = true;

        // Should the stack not be measurable, this frame is close to its top, and half of
        // it still lies far above its end.
        if (measureStackRoomFloor() == noRoom)
            stackRoomFloor = reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0)) - largeStackSize / 2;

        // What the work throws (a stop handler's exception, a failed allocation) belongs to
        // the waiting caller.
        try
        {
            job.work();
        }
        catch (...)
        {
            job.thrown = std::current_exception();
        }

        return nullptr;
    }
}

std::uintptr_t measureStackRoomFloor() noexcept
{
    // A stack that cannot be measured has no room: the work moves to a large stack.
    return stackRoomFloor = stackFloor();
}

bool runOnLargeStack (const std::function<void()>& work)
{
    if (onLargeStack)
        return false;

    pthread_attr_t attributes;

    if (pthread_attr_init (&attributes) != 0)
        return false;

    LargeStackJob job { work, {} };
    pthread_t thread {};
    const bool started = pthread_attr_setstacksize (&attributes, largeStackSize) == 0
                      && pthread_create (&thread, &attributes, runLargeStackJob, &job) == 0;
    pthread_attr_destroy (&attributes);

    if (! started)
        return false;

    pthread_join (thread, nullptr);

    if (job.thrown != nullptr)
        std::rethrow_exception (job.thrown);

    return true;
}
