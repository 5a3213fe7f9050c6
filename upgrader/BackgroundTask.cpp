#include "upgrader/BackgroundTask.h"

#include <juce_events/juce_events.h>

namespace
{
    /** A cancelled job ends within moments; this only bounds a job that ignores its cancellation. */
    constexpr int longestStopMs = 10000;
}

BackgroundTask::BackgroundTask (const juce::String& name, Job jobToRun)
    : juce::Thread (name), job (std::move (jobToRun))
{
    startThread();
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

juce::Result BackgroundTask::waitForResult (int sliceMs, const std::function<bool()>& shouldStop)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();

    while (! isFinished())
    {
        if (shouldStop != nullptr && shouldStop())
            cancel();

        if (onMessageThread)
            messageManager->runDispatchLoopUntil (sliceMs);
        else
            waitForThreadToExit (sliceMs);
    }

    return getResult();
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
