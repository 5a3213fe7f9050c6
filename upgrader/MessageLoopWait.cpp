#include "upgrader/MessageLoopWait.h"

#include <juce_events/juce_events.h>

namespace MessageLoopWait
{

bool isMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}

bool isQuitting()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->hasStopMessageBeenSent();
}

bool runFor (int milliseconds)
{
    if (isQuitting())
        return false;

    // Returns early, with false, when the quit arrives during the wait.
    return juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds) && ! isQuitting();
}

bool runUntil (const std::function<bool()>& isDone)
{
    // Each pass handles the messages that are waiting, or sleeps a millisecond when none is.
    while (! isDone())
        if (! runFor (0))
            return false;

    return true;
}

} // namespace MessageLoopWait
