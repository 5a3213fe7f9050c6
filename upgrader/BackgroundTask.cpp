#include "upgrader/BackgroundTask.h"

#include "upgrader/MessageLoopWait.h"

namespace
{
    /** A cancelled job ends within moments; this only bounds a job that ignores its cancellation. */
    constexpr int longestStopMs = 10000;
}

BackgroundTask::BackgroundTask (const juce::String& name, Job jobToRun)
    : juce::Thread (name), job (std::move (jobToRun))
{
    // Without a thread the job never runs: the task is over at once, so no caller waits for it.
    if (! startThread())
    {
        result = juce::Result::fail ("Could not start a thread for: " + name);
        finished = true;
    }
}

BackgroundTask::~BackgroundTask()
{
    cancel();
    stopThread (longestStopMs);
}

juce::Result BackgroundTask::getResult() const
{
    const juce::ScopedLock lock (resultLock);
    return result;
}

void BackgroundTask::cancel()
{
    signalThreadShouldExit();
    cancellation.cancel();
}

juce::Result BackgroundTask::waitForResult (int pollMs, const std::function<bool()>& shouldStop)
{
    const auto isOver = [this, &shouldStop] { return isFinished() || (shouldStop != nullptr && shouldStop()); };

    if (MessageLoopWait::isMessageThread())
    {
        // The loop stops running once the application quits: the wait ends with it.
        for (auto loopRuns = true; loopRuns && ! isOver();)
            loopRuns = pollMs > 0 ? MessageLoopWait::runFor (pollMs) : MessageLoopWait::runUntil (isOver);
    }
    else
    {
        while (! isOver())
            waitForThreadToExit (juce::jmax (1, pollMs));
    }

    // Stopped or quitting: the job is cancelled and ends within moments.
    if (! isFinished())
    {
        cancel();
        waitForThreadToExit (longestStopMs);
    }

    return isFinished() ? getResult() : juce::Result::fail ("Cancelled");
}

void BackgroundTask::run()
{
    const auto outcome = job (cancellation);

    {
        const juce::ScopedLock lock (resultLock);
        result = outcome;
    }

    finished = true;
}
