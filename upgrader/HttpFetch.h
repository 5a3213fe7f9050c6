#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

/** Plain GET requests for the upgrader, made with libcurl.

    Every request has a time-out for the connection and for every pause in the transfer, and one
    deadline for the whole request, redirects included; both are checked while a read waits, so a
    server that trickles its answer cannot hold a request beyond them. Another thread can stop a
    request at once through its `Cancellation`. A transfer counts only when it ended cleanly:
    a body cut short, with or without a length, is a failure.

    Redirects are followed by hand, judged by the scheme, host and port that libcurl would connect
    to: an https address may lead to any https address (its certificate is verified); an http
    address only to the same scheme, host and port; never from https to http, and never to an
    address with user information.
*/
namespace HttpFetch
{
    using Clock = std::chrono::steady_clock;

    enum class Failure
    {
        none,
        badAddress,        ///< not an http or https address
        noConnection,      ///< refused, unresolved, or closed before any answer
        brokenOff,         ///< the answer ended before it was complete
        timedOut,          ///< a pause longer than the time-out, or past the deadline
        httpStatus,        ///< an answer other than 2xx (a redirect that was not followed among them)
        tooLarge,          ///< a body longer than the caller takes
        cancelled          ///< stopped through the request's `Cancellation`
    };

    struct Outcome
    {
        Failure failure = Failure::none;
        /** The last HTTP status received; 0 when nothing answered. */
        int status = 0;

        bool wasOk() const noexcept          { return failure == Failure::none; }

        /** Whether a second attempt may do better: no connection, a transfer broken off or a
            server error (5xx). A time-out, a 4xx answer or a refused redirect will not change. */
        bool isWorthRetrying() const noexcept;

        /** A short English description, for results that are not shown to users as such. */
        juce::String describe() const;
    };

    /** Lets another thread stop a request, and the pauses between its attempts, at once. */
    class Cancellation final
    {
    public:
        Cancellation() = default;

        void cancel();
        bool isCancelled() const;

        /** Waits up to the time; false when cancelled before or during the wait. */
        bool pause (int milliseconds) const;

    private:
        friend class Transfer;

        mutable std::mutex lock;
        mutable std::condition_variable woken;
        bool cancelled = false;
        /** The libcurl multi handle of the running transfer, woken by `cancel`. */
        void* running = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Cancellation)
    };

    struct Limits
    {
        /** For the connection and for every pause while waiting for the answer. */
        int timeoutMs;
        /** The whole request, redirects included, ends by then. */
        Clock::time_point deadline;
        int maxRedirects;
        /** The longest body taken (`get` only). */
        size_t maxBytes = 0;
    };

    /** The point in time `milliseconds` from now. */
    Clock::time_point deadlineIn (int milliseconds);

    /** Requests the address and ends the transfer once the answer's status has arrived (the body
        is not read). Succeeds for a 2xx status. */
    Outcome probe (const juce::URL& url, const Limits& limits, Cancellation* cancellation = nullptr);

    /** Reads a 2xx answer's whole body into `body`. */
    Outcome get (const juce::URL& url, const Limits& limits, juce::MemoryBlock& body,
                 Cancellation* cancellation = nullptr);

    /** Whether the text is an http or https address with a host. */
    bool isWebAddress (const juce::String& address);

    /** Whether a redirect from `from` to the absolute address `to` may be followed. */
    bool isSafeRedirect (const juce::String& from, const juce::String& to);
}
