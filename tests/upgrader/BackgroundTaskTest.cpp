#include "upgrader/BackgroundTask.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

namespace
{
    /** While set, no thread of this process can start, as when the system has none left. */
    std::atomic<bool> threadsRefused { false };

    struct ScopedThreadRefusal
    {
        ScopedThreadRefusal()     { threadsRefused = true; }
        ~ScopedThreadRefusal()    { threadsRefused = false; }
    };
}

// Stands in for the system's own for this test program, and refuses while told to.
extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument)
{
    if (threadsRefused)
        return EAGAIN;

    using Create = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    static const auto systemCreate = reinterpret_cast<Create> (::dlsym (RTLD_NEXT, "pthread_create"));
    return systemCreate (thread, attributes, start, argument);
}

namespace
{
    juce::Result succeed (HttpFetch::Cancellation&)    { return juce::Result::ok(); }

    TEST (BackgroundTask, WhoseThreadCannotStartFailsAtOnce)
    {
        std::unique_ptr<BackgroundTask> task;

        {
            const ScopedThreadRefusal noThreads;
            task = std::make_unique<BackgroundTask> ("Refused", succeed);
        }

        ASSERT_TRUE (task->isFinished()); // not left waiting for a job that never runs
        EXPECT_TRUE (task->getResult().failed());
        EXPECT_TRUE (task->waitForResult (32).failed());

        BackgroundTask started ("Started", succeed);
        EXPECT_TRUE (started.waitForResult (32).wasOk());
    }
}
