/*
 * Fetches web addresses over libcurl's multi interface, making one Transfer for each request and
 * for each redirect it follows. request builds a fresh Transfer per address. The Transfer parses
 * the address, refuses anything that is not isWeb, sets the easy handle's options and polls until
 * libcurl finishes, the Answer ends it, the quiet time-out or deadline passes, or the shared
 * Cancellation is set. The header and body callbacks feed the Answer and refresh lastActivity,
 * which restarts the quiet time-out. From the outcome, request decides whether to follow the
 * resolved Location; get and getWithRetries wrap request with body clearing and paced retries.
 */
#include "upgrader/HttpFetch.h"

#include "upgrader/HttpAnswer.h"

#include <curl/curl.h>

#include <memory>

namespace HttpFetch
{

namespace
{
    void initialiseLibcurl()
    {
        // Thread-safe since libcurl 7.84; done once before the first handle is made.
        [[maybe_unused]] static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
    }

    using UrlHandle = std::unique_ptr<CURLU, decltype (&curl_url_cleanup)>;

    // Yields a null handle both when libcurl cannot allocate one and when it rejects the address,
    // so callers test only for null; endpointOf turns both into an empty Endpoint, which isWeb
    // refuses.
    UrlHandle parseUrl (const juce::String& address)
    {
        // Initialised here as well, since isWebAddress and isSafeRedirect parse addresses before
        // any Transfer exists.
        initialiseLibcurl();
        UrlHandle url (curl_url(), &curl_url_cleanup);

        if (url != nullptr && curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
            url.reset();

        return url;
    }

    /** Whether a parsed address has the part at all, even an empty one ("http://@host/"). */
    bool hasPart (CURLU* url, CURLUPart part)
    {
        char* text = nullptr;
        const auto found = curl_url_get (url, part, &text, 0) == CURLUE_OK;
        // Only the result code matters here; the returned text is not needed and is freed at once.
        curl_free (text);
        return found;
    }

    /** One part of a parsed address; empty when the address has none. */
    juce::String partOf (CURLU* url, CURLUPart part, unsigned int flags = 0)
    {
        char* text = nullptr;

        // A failed lookup and a null text both give the empty string, so a missing part and an
        // empty one look alike here; hasPart is what tells them apart.
        if (curl_url_get (url, part, &text, flags) != CURLUE_OK || text == nullptr)
            return {};

        const auto result = juce::String::fromUTF8 (text);
        curl_free (text);
        return result;
    }

    /** What libcurl will connect to for an address. */
    struct Endpoint
    {
        juce::String scheme, host, port;
        bool hasUserInfo = false;

        // An empty Endpoint, from an address that would not parse, fails here on its empty scheme.
        bool isWeb() const
        {
            return (scheme == "http" || scheme == "https") && host.isNotEmpty() && ! hasUserInfo;
        }
    };

    Endpoint endpointOf (CURLU* url)
    {
        if (url == nullptr)
            return {};

        Endpoint endpoint;
        endpoint.scheme = partOf (url, CURLUPART_SCHEME).toLowerCase();
        endpoint.host = partOf (url, CURLUPART_HOST).toLowerCase();
        endpoint.port = partOf (url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        // Empty user information ("@", ":@") still makes libcurl send credentials.
        endpoint.hasUserInfo = hasPart (url, CURLUPART_USER) || hasPart (url, CURLUPART_PASSWORD);
        return endpoint;
    }

    Endpoint endpointOf (const juce::String& address)
    {
        return endpointOf (parseUrl (address).get());
    }

    // Any other 3xx status, such as 300 or 304, is never treated as a redirect: no Location is
    // resolved for it and request returns it as it stands.
    bool isRedirectStatus (int status) noexcept
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    bool isSecureConnectionFailure (CURLcode code) noexcept
    {
        for (auto tlsFailure : { CURLE_SSL_CONNECT_ERROR, CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CERTPROBLEM,
                                 CURLE_SSL_CIPHER, CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CRL_BADFILE,
                                 CURLE_SSL_ISSUER_ERROR, CURLE_SSL_PINNEDPUBKEYNOTMATCH, CURLE_SSL_INVALIDCERTSTATUS,
                                 CURLE_SSL_ENGINE_NOTFOUND, CURLE_SSL_ENGINE_SETFAILED, CURLE_SSL_ENGINE_INITFAILED,
                                 CURLE_SSL_CLIENTCERT, CURLE_USE_SSL_FAILED })
            if (code == tlsFailure)
                return true;

        return false;
    }

    /** How a transfer that libcurl ended with an error failed; `answered`: a status had arrived. */
    Failure failureOf (CURLcode code, bool answered)
    {
        // The checks run in order, so a code is placed by the first one that matches; any code not
        // listed falls through to noConnection.
        if (code == CURLE_OPERATION_TIMEDOUT)
            return Failure::timedOut;

        if (code == CURLE_URL_MALFORMAT)
            return Failure::badAddress;

        // The scheme was checked before the request, so this is libcurl refusing the answer: a
        // status line that is not HTTP's.
        if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
            return Failure::badAnswer;

        if (isSecureConnectionFailure (code))
            return Failure::secureConnection;

        const auto cutShort = code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR
                           || code == CURLE_HTTP2 || code == CURLE_HTTP2_STREAM;

        // The same codes split on whether a status had arrived: CURLE_RECV_ERROR with answered
        // true gives brokenOff, and with false gives noConnection.
        return cutShort && answered ? Failure::brokenOff : Failure::noConnection;
    }
}

//==============================================================================
bool Outcome::isWorthRetrying() const noexcept
{
    // Only 500 to 599 count among the statuses, so a 503 is retried while a 404 or 429 is not.
    return failure == Failure::noConnection || failure == Failure::brokenOff
        || (failure == Failure::httpStatus && status >= 500 && status <= 599);
}

juce::String Outcome::describe() const
{
    switch (failure)
    {
        case Failure::none:              return "OK";
        case Failure::badAddress:        return "Not a web address";
        case Failure::noConnection:      return "No answer";
        case Failure::secureConnection:  return "Secure connection failed";
        case Failure::badAnswer:         return "Not an HTTP answer";
        case Failure::brokenOff:         return "Transfer broken off";
        case Failure::timedOut:          return "Timed out";
        case Failure::httpStatus:        return "HTTP status " + juce::String (status);
        case Failure::encoded:           return "Encoded answer";
        case Failure::unknownLength:     return "Answer without a known length";
        case Failure::tooLarge:          return "Too large";
        case Failure::cancelled:         return "Cancelled";
    }

    // Reached only if failure holds a value outside the enumerators, since the switch covers each
    // one.
    return {};
}

//==============================================================================
void Cancellation::cancel()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        cancelled = true;

        // The wakeup happens under the lock, and the Transfer destructor clears running under the
        // same lock, so the handle cannot be cleaned up between the test and the wakeup.
        if (running != nullptr)
            curl_multi_wakeup (static_cast<CURLM*> (running));
    }

    // The notify comes after the lock is released, so a thread in pause can take the lock at once
    // and see cancelled set.
    woken.notify_all();
}

bool Cancellation::isCancelled() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return cancelled;
}

bool Cancellation::pause (int milliseconds, Clock::time_point deadline) const
{
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);

    // A pause that would end at or past the deadline is skipped outright: 1000 ms asked with 600
    // ms left returns false without waiting.
    if (end >= deadline)
        return false;

    std::unique_lock<std::mutex> guard (lock);
    // wait_until returns the predicate, true when cancelled, so the result is inverted: true means
    // the whole time passed uncancelled. The predicate also covers spurious wakeups and a cancel
    // that came before the wait.
    return ! woken.wait_until (guard, end, [this] { return cancelled; });
}

Clock::time_point deadlineIn (int milliseconds)
{
    return Clock::now() + std::chrono::milliseconds (milliseconds);
}

//==============================================================================
/** One request without redirects, driven by libcurl's multi interface so that every wait can
    end on the time-out, the deadline or a cancellation. */
class Transfer final
{
public:
    /** `body` null: ends once the status has arrived. */
    Transfer (const Limits& requestLimits, juce::MemoryBlock* bodyToFill, Cancellation* requestCancellation)
        : limits (requestLimits), cancellation (requestCancellation), answer (requestLimits, bodyToFill)
    {
        initialiseLibcurl();
        easy = curl_easy_init();
        multi = curl_multi_init();

        // Registering the multi handle lets cancel interrupt curl_multi_poll at once; when multi
        // could not be made, run refuses the request before any wait.
        if (cancellation != nullptr && multi != nullptr)
        {
            const std::lock_guard<std::mutex> guard (cancellation->lock);
            cancellation->running = multi;
        }
    }

    ~Transfer()
    {
        // running is cleared first, under the lock, so a concurrent cancel never wakes a multi
        // handle after it is cleaned up.
        if (cancellation != nullptr)
        {
            const std::lock_guard<std::mutex> guard (cancellation->lock);
            cancellation->running = nullptr;
        }

        // The easy handle leaves the multi handle before either one is cleaned up.
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    /** Runs the request; `redirect` receives the absolute address of a 3xx answer's Location. */
    Outcome run (const juce::String& address, juce::String& redirect)
    {
        // Kept in the member because CURLOPT_CURLU hands libcurl this very handle, and resolve
        // duplicates it for the Location.
        url = parseUrl (address);

        if (! endpointOf (url.get()).isWeb())
            return { Failure::badAddress, 0 };

        if (easy == nullptr || multi == nullptr || ! setOptions())
            return { Failure::noConnection, 0 };

        lastActivity = Clock::now();
        const auto ended = perform();
        // The status is read even after a failed perform, so a time-out or a broken transfer still
        // reports the last status received.
        const auto status = currentStatus();

        // The Location is resolved for any redirect status, even when the transfer then timed out
        // or was cancelled; request follows it only for an httpStatus outcome.
        if (isRedirectStatus (status))
            redirect = resolve (answer.getLocation());

        // A stop made by this side outranks whatever the Answer or libcurl would report.
        if (stop != Stop::none)
            return { stop == Stop::timedOut ? Failure::timedOut : Failure::cancelled, status };

        // When the Answer has ended, perform returns CURLE_ABORTED_BY_CALLBACK, which is not
        // counted as a failure: the Answer's own judgement stands.
        if (answer.hasEnded() || ended == CURLE_OK)
            return { answer.judge(), status };

        return { failureOf (ended, status != 0), status };
    }

private:
    /** Why this side ended the transfer while it waited. */
    enum class Stop { none, timedOut, cancelled };

    bool setOptions()
    {
        // The options form a short-circuit chain, so the first one libcurl refuses stops the rest,
        // the handle is never added, and run reports noConnection. HEADERDATA and WRITEDATA give
        // the static callbacks this Transfer's address.
        const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

        // The parsed address itself is handed over, so what was judged is what is requested.
        return curl_easy_setopt (easy, CURLOPT_CURLU, url.get()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L) == CURLE_OK
            // libcurl reports the version that an answer's status line claims, not the one the
            // connection speaks, so a claimed HTTP/2 could not be told from a real one (which
            // frames its bodies itself). Only HTTP/1.1 is asked for, and its heads are judged.
            && curl_easy_setopt (easy, CURLOPT_HTTP_VERSION, (long) CURL_HTTP_VERSION_1_1) == CURLE_OK
            // Chunks come as they were sent, to be read by a strict reader of their framing.
            && curl_easy_setopt (easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            // A transfer stopped while the host name is still being looked up does not wait for it.
            && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
            && curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    /** Drives the transfer until libcurl or this side ends it; libcurl's result. */
    CURLcode perform()
    {
        for (;;)
        {
            int running = 0;

            // An error at the multi level maps to CURLE_FAILED_INIT, which failureOf places as
            // noConnection.
            if (curl_multi_perform (multi, &running) != CURLM_OK)
                return CURLE_FAILED_INIT;

            // Checked before running, so an Answer that has ended wins even when libcurl has also
            // just finished in this step.
            if (stop != Stop::none || answer.hasEnded())
                return CURLE_ABORTED_BY_CALLBACK;

            if (running == 0)
                return finalResult();

            const auto now = Clock::now();

            if (cancellation != nullptr && cancellation->isCancelled())
                return halt (Stop::cancelled);

            // The quiet time-out counts from the last callback, so a trickling server keeps
            // pushing it forward, but never past the deadline. For example, with timeoutMs 5000,
            // the last byte 2 s ago and the deadline 10 s away, waitUntil is 3 s ahead.
            const auto quietUntil = lastActivity + std::chrono::milliseconds (limits.timeoutMs);
            const auto waitUntil = juce::jmin (quietUntil, limits.deadline);

            if (now >= waitUntil)
                return halt (Stop::timedOut);

            const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds> (waitUntil - now).count();
            // The extra 1 ms keeps rounding down from waking just before waitUntil. The 1000 ms
            // cap rechecks the limits and cancellation at least once a second, so 2999 ms polls
            // for 1000 ms.
            curl_multi_poll (multi, nullptr, 0, (int) juce::jlimit<long long> (1, 1000, waitMs + 1), nullptr);
        }
    }

    /** The Location resolved against this request's address, as libcurl resolves it. */
    juce::String resolve (const juce::String& reference) const
    {
        // Resolving on a copy of the request's address lets a relative Location such as "/next"
        // take its scheme, host and port. Any failure gives an empty string, and request then
        // returns this outcome.
        if (reference.isEmpty())
            return {};

        const UrlHandle target (curl_url_dup (url.get()), &curl_url_cleanup);

        if (target == nullptr || curl_url_set (target.get(), CURLUPART_URL, reference.toRawUTF8(), 0) != CURLUE_OK)
            return {};

        return partOf (target.get(), CURLUPART_URL);
    }

    CURLcode halt (Stop reason)
    {
        stop = reason;
        return CURLE_ABORTED_BY_CALLBACK;
    }

    CURLcode finalResult()
    {
        int remaining = 0;

        // Only the DONE message for this easy handle carries the result; if there is none,
        // CURLE_FAILED_INIT is returned.
        while (auto* message = curl_multi_info_read (multi, &remaining))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result;

        return CURLE_FAILED_INIT;
    }

    int currentStatus() const
    {
        long status = 0;
        // When no status has arrived, or getinfo fails, status stays 0, the value that Outcome
        // reads as nothing answered.
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
        return (int) status;
    }

    /** What libcurl read of the head that has just ended. */
    Answer::LibcurlReading readingOfLibcurl() const
    {
        long version = CURL_HTTP_VERSION_NONE;
        curl_easy_getinfo (easy, CURLINFO_HTTP_VERSION, &version);

        // The defaults stand if getinfo fails; -1 is also libcurl's value for a length it does not
        // know.
        curl_off_t length = -1;
        curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);

        return { currentStatus(), version, (juce::int64) length };
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* userData)
    {
        auto& transfer = *static_cast<Transfer*> (userData);
        const auto bytes = size * count;
        transfer.lastActivity = Clock::now();

        // The reading is passed as a function, so libcurl's view is taken only when the Answer
        // calls it; returning 0 instead of bytes makes libcurl abort the transfer.
        return transfer.answer.takeHeadLine (data, bytes, [&transfer] { return transfer.readingOfLibcurl(); }) ? bytes : 0;
    }

    static size_t onBody (char* data, size_t size, size_t count, void* userData)
    {
        auto& transfer = *static_cast<Transfer*> (userData);
        const auto bytes = size * count;
        transfer.lastActivity = Clock::now();

        // CURL_WRITEFUNC_ERROR ends the transfer with a write error, which failureOf, not listing
        // it, turns into noConnection unless run finds the Answer ended.
        return transfer.answer.takeBody (data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
    }

    const Limits& limits;
    Cancellation* const cancellation;

    /** Outlives the handles, which use it until they are cleaned up. */
    UrlHandle url { nullptr, &curl_url_cleanup };
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Clock::time_point lastActivity;
    Stop stop = Stop::none;
    Answer answer;

    JUCE_DECLARE_NON_COPYABLE (Transfer)
};

//==============================================================================
namespace
{
    Outcome request (const juce::URL& url, const Limits& limits, juce::MemoryBlock* body, Cancellation* cancellation)
    {
        // toString (true) keeps the URL's GET parameters in the address.
        auto address = url.toString (true);

        for (int redirects = 0;; ++redirects)
        {
            juce::String next;
            // A temporary Transfer for each hop is destroyed at the end of this statement, so each
            // hop gets new handles and its own Answer, while the limits and the deadline carry
            // across hops.
            const auto outcome = Transfer (limits, body, cancellation).run (address, next);

            // With maxRedirects 2, the first two redirects are followed and the third redirect
            // answer is returned as it is, with its status. The check compares the current hop's
            // address, not the first one.
            if (outcome.failure != Failure::httpStatus || ! isRedirectStatus (outcome.status) || next.isEmpty()
                || redirects >= limits.maxRedirects || ! isSafeRedirect (address, next))
                return outcome;

            address = next;
        }
    }
}

Outcome probe (const juce::URL& url, const Limits& limits, Cancellation* cancellation)
{
    return request (url, limits, nullptr, cancellation);
}

Outcome get (const juce::URL& url, const Limits& limits, juce::MemoryBlock& body, Cancellation* cancellation)
{
    const auto outcome = request (url, limits, &body, cancellation);

    // Any bytes appended before a failure are dropped, so the caller sees a body only with an ok
    // outcome.
    if (! outcome.wasOk())
        body.reset();

    return outcome;
}

Outcome getWithRetries (const juce::URL& url, const Limits& limits, int attempts, int pauseMs,
                        juce::MemoryBlock& body, Cancellation& cancellation)
{
    auto outcome = get (url, limits, body, &cancellation);

    // attempts counts the first try, so 3 attempts means at most two pauses and two retries; 1 or
    // less makes only the first.
    for (int attempt = 1; attempt < attempts && outcome.isWorthRetrying(); ++attempt)
    {
        if (! cancellation.pause (pauseMs, limits.deadline))
            return cancellation.isCancelled() ? Outcome { Failure::cancelled, outcome.status } : outcome;

        outcome = get (url, limits, body, &cancellation);
    }

    return outcome;
}

bool isWebAddress (const juce::String& address)
{
    return endpointOf (address).isWeb();
}

bool isSafeRedirect (const juce::String& from, const juce::String& to)
{
    const auto origin = endpointOf (from);
    const auto target = endpointOf (to);

    if (! target.isWeb() || target.hasUserInfo)
        return false;

    if (origin.scheme == "https")
        return target.scheme == "https";

    return target.scheme == origin.scheme && target.host == origin.host && target.port == origin.port;
}

} // namespace HttpFetch
