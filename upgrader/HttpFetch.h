#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Plain GET requests for the upgrader, with a time-out on every connection and redirects
    followed only where they are safe: to the same host, never from https down to http.
    The caller's thread blocks for up to the time-out per connection.
*/
namespace HttpFetch
{
    /** An opened request: the stream (null when nothing answered) and its HTTP status. */
    struct Response
    {
        std::unique_ptr<juce::InputStream> stream;
        int status = 0;

        bool isSuccess() const noexcept   { return stream != nullptr && status >= 200 && status <= 299; }
    };

    /** Whether a redirect from `from` to `to` may be followed. */
    bool isSafeRedirect (const juce::URL& from, const juce::URL& to);

    /** Opens a GET request; a refused or unresolvable redirect is returned as the 3xx response
        itself, so it never counts as success. */
    Response open (const juce::URL& url, int timeoutMs, int maxRedirects);

    /** Reads a 2xx response into `data`, at most `maxBytes` + 1 bytes: a longer body is cut
        there, so the caller can tell that it is too long without reading all of it. Fails when
        nothing answered, on another status, when the body ends short of its length, when
        reading stalls past the time-out, or when the transfer takes longer than ten time-outs.
        `status` receives the HTTP status (0 when nothing answered). */
    juce::Result readAll (const juce::URL& url, int timeoutMs, int maxRedirects,
                          size_t maxBytes, juce::MemoryBlock& data, int* status = nullptr);
}
