#pragma once

#include "upgrader/HttpFetch.h"

#include <functional>

/** Runs one job on a thread of its own, so that the caller's message loop keeps running while
    the job talks to a server. The job is handed a `HttpFetch::Cancellation` that ends its
    requests and its pauses at once; destroying the task cancels the job and waits for it. A task
    whose thread cannot start is finished at once, with a failure.
*/
class BackgroundTask final : private juce::Thread
{
public:
    using Job = std::function<juce::Result (HttpFetch::Cancellation&)>;

    /** Starts the job at once. */
    BackgroundTask (const juce::String& name, Job jobToRun);
    ~BackgroundTask() override;

    bool isFinished() const noexcept        { return finished; }

    /** The job's result; valid once finished. */
    juce::Result getResult() const;

    /** Tells the job to stop; it ends within moments. */
    void cancel();

    /** Waits for the job to finish and gives its result. On the message thread the message loop
        runs meanwhile, so windows and keys stay alive; the job's end is noticed as soon as it
        comes, or at the next look when `pollMs` is above 0. The job is cancelled, and the wait
        ends within moments, as soon as `shouldStop` (when given) says so or the application is
        asked to quit. */
    juce::Result waitForResult (int pollMs, const std::function<bool()>& shouldStop = {});

private:
    void run() override;

    Job job;
    HttpFetch::Cancellation cancellation;
    std::atomic<bool> finished { false };
    mutable juce::CriticalSection resultLock;
    juce::Result result { juce::Result::ok() };

    JUCE_DECLARE_NON_COPYABLE (BackgroundTask)
};
