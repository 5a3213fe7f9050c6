#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

/** Plain GET requests for the upgrader, made with libcurl.

    Every request has a time-out for the connection and for every pause in the transfer, and one
    deadline for the whole request, redirects included; both are checked while a read waits, so a
    server that trickles its answer cannot hold a request beyond them. Another thread can stop a
    request at once through its `Cancellation`. A transfer counts only when it ended cleanly
    and a head read to its end and judged stands behind it (see `Answer`): a head or a body cut
    short, with or without a length, is a failure. A body counts only from a 200 answer, as it
    was sent (no content or transfer coding other than identity and chunked; none is asked for),
    and, when the caller says so, only when its end was told by the answer itself (a
    Content-Length or chunks) rather than by the close of the connection. Requests speak
    HTTP/1.1, and an answer whose head or chunks libcurl and a strict reader could frame
    differently is refused (see `AnswerHead` and `ChunkedBody`); a whole body is exactly as long
    as its head announced, or ends with its last chunk.

    No request goes to an address with user information, in any form. Redirects are followed by
    hand, judged by the scheme, host and port that libcurl would connect to: an https address may
    lead to any https address (its certificate is verified); an http address only to the same
    scheme, host and port; never from https to http. Only the final answer's Location is taken.
*/
namespace HttpFetch
{
    using Clock = std::chrono::steady_clock;

    enum class Failure
    {
        none,
        badAddress,        ///< not an http or https address with a host and without user information
        noConnection,      ///< refused, unresolved, or closed before any answer
        secureConnection,  ///< the TLS handshake or the server's certificate failed
        badAnswer,         ///< not an HTTP/1.x answer, or one whose head or chunks could be read two ways
        brokenOff,         ///< the answer ended before it was complete, its head included
        timedOut,          ///< a pause longer than the time-out, or past the deadline
        httpStatus,        ///< a status that does not count (a redirect that was not followed among them)
        encoded,           ///< a body in a coding that was not asked for
        unknownLength,     ///< a body whose end only the close of the connection would tell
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
            server error (500 to 599). Anything else will not change: a time-out, a failed
            certificate or handshake, an answer that is not HTTP, any other status, a refused
            redirect or a body the caller does not take. */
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

        /** Waits up to the time; false when cancelled before or during the wait, and false at
            once when the wait would not end before the deadline. */
        bool pause (int milliseconds, Clock::time_point deadline) const;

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
        int timeoutMs = 0;
        /** The whole request, redirects included, ends by then. */
        Clock::time_point deadline;
        int maxRedirects = 0;
        /** The longest body taken (`get` only). */
        size_t maxBytes = 0;
        /** Take a body only when the answer itself tells where it ends (`get` only): a body ended
            by the close alone may be cut short without anything to show it. */
        bool needsKnownLength = false;
    };

    /** The point in time `milliseconds` from now. */
    Clock::time_point deadlineIn (int milliseconds);

    /** Requests the address and ends the transfer once the answer's status has arrived (the body
        is not read). Succeeds for a 2xx status. */
    Outcome probe (const juce::URL& url, const Limits& limits, Cancellation* cancellation = nullptr);

    /** Reads a 200 answer's whole body into `body`. */
    Outcome get (const juce::URL& url, const Limits& limits, juce::MemoryBlock& body,
                 Cancellation* cancellation = nullptr);

    /** `get`, made up to `attempts` times while the failure is worth retrying, `pauseMs` apart.
        The pauses count against the deadline: one that would not end before it is not begun, and
        the last attempt's outcome stands, with its own reason. */
    Outcome getWithRetries (const juce::URL& url, const Limits& limits, int attempts, int pauseMs,
                            juce::MemoryBlock& body, Cancellation& cancellation);

    /** Whether the text is an http or https address with a host and without user information. */
    bool isWebAddress (const juce::String& address);

    /** Whether a redirect from `from` to the absolute address `to` may be followed. */
    bool isSafeRedirect (const juce::String& from, const juce::String& to);
}
