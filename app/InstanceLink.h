#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Lets a second start of the program bring the running instance's window to the front.

    JUCE's single-instance lock tells a second process that another instance runs, but on
    Linux the message that should carry its command line to that instance goes nowhere. This
    link carries a "raise" request instead, over a named pipe in a folder that only the user
    can enter. The running instance listens; a second process sends one request and ends.
*/
class InstanceLink final
{
public:
    /** Starts listening; `onRaiseRequest` is called on the message thread for each request. */
    explicit InstanceLink (std::function<void()> onRaiseRequest);
    ~InstanceLink();

    /** False when the pipe could not be made (the program then runs without the link). */
    bool isListening() const noexcept;

    /** Asks the running instance to come to the front; false when no instance took the request. */
    static bool askRunningInstanceToRaise (int timeoutMs = 1000);

    /** Where the pipe lies: a private folder of the user's, or an invalid file when none can be
        made safely (created with mode 0700; refused when it is a link, someone else's or open
        to others). */
    static juce::File pipeFolder();

private:
    class Connection;
    std::unique_ptr<Connection> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLink)
};
