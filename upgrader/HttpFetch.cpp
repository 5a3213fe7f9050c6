#include "upgrader/HttpFetch.h"

namespace HttpFetch
{

namespace
{
    /** The address a Location header points to, resolved against the request's address. */
    juce::URL resolveLocation (const juce::URL& base, const juce::String& location)
    {
        if (location.containsIgnoreCase ("://"))
            return juce::URL (location);

        const auto origin = base.getScheme() + "://" + base.getDomain()
                          + (base.getPort() > 0 ? ":" + juce::String (base.getPort()) : juce::String());

        if (location.startsWithChar ('/'))
            return juce::URL (origin + location);

        const auto path = base.getSubPath (false);
        return juce::URL (origin + "/" + path.upToLastOccurrenceOf ("/", true, false) + location);
    }

    /** A whole transfer may take this many connection time-outs. */
    constexpr int transferTimeouts = 10;

    bool isRedirectStatus (int status) noexcept
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
}

bool isSafeRedirect (const juce::URL& from, const juce::URL& to)
{
    const auto fromScheme = from.getScheme().toLowerCase();
    const auto toScheme = to.getScheme().toLowerCase();

    if (toScheme != "http" && toScheme != "https")
        return false;

    if (fromScheme == "https" && toScheme != "https")
        return false;

    return to.getDomain().isNotEmpty() && to.getDomain().equalsIgnoreCase (from.getDomain());
}

Response open (const juce::URL& url, int timeoutMs, int maxRedirects)
{
    auto current = url;

    for (int redirects = 0;; ++redirects)
    {
        Response response;
        juce::StringPairArray headers;

        // JUCE's own redirect handling would follow any host and any scheme, so it is off.
        response.stream = current.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                         .withConnectionTimeoutMs (timeoutMs)
                                                         .withNumRedirectsToFollow (0)
                                                         .withResponseHeaders (&headers)
                                                         .withStatusCode (&response.status));

        if (response.stream == nullptr || ! isRedirectStatus (response.status) || redirects >= maxRedirects)
            return response;

        const auto location = headers.getValue ("Location", {}).trim();
        auto next = resolveLocation (current, location);

        if (location.isEmpty() || ! isSafeRedirect (current, next))
            return response;

        // Moved, not copied: JUCE's MemoryBlock copy passes null to memcpy for an empty body.
        current = std::move (next);
    }
}

juce::Result readAll (const juce::URL& url, int timeoutMs, int maxRedirects, size_t maxBytes, juce::MemoryBlock& data,
                      int* status)
{
    auto response = open (url, timeoutMs, maxRedirects);

    if (status != nullptr)
        *status = response.stream != nullptr ? response.status : 0;

    if (! response.isSuccess())
        return juce::Result::fail (response.stream == nullptr ? "No answer" : "HTTP status " + juce::String (response.status));

    data.reset();
    juce::HeapBlock<char> buffer (8192);

    // A stalled transfer ends within the time-out (the connection's low-speed limit); an overall
    // deadline ends one that trickles on.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (transferTimeouts * timeoutMs);

    while (data.getSize() <= maxBytes)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return juce::Result::fail ("Too slow");

        const auto wanted = (int) juce::jmin ((size_t) 8192, maxBytes + 1 - data.getSize());
        const auto got = response.stream->read (buffer.get(), wanted);

        if (got <= 0)
            break;

        data.append (buffer.get(), (size_t) got);
    }

    const auto expected = response.stream->getTotalLength();

    if (data.getSize() <= maxBytes && expected >= 0 && (juce::int64) data.getSize() != expected)
        return juce::Result::fail ("Transfer broken off");

    return juce::Result::ok();
}

} // namespace HttpFetch
