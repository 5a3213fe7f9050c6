#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace HttpFetch
{

/** The head of one HTTP/1.x answer, read line by line as libcurl hands it over, to judge how the
    body is framed.

    libcurl reads heads leniently: it skips a line it does not recognise, takes the last of two
    lengths and the leading digits of one, and takes a header name only when the colon follows it
    at once. A head that a strict reader (the HTTP/1.1 standard's) could frame otherwise than
    libcurl would make the body mean two things, so such a head is judged `unreadable` and
    nothing of it is taken: any line that is not a status line or "name: value" with a token for
    its name (a blank before the colon, a folded line, a control character), a line that begins
    with CR or LF but is not the blank line (libcurl ends the head there), lengths that differ
    or are not all digits, and transfer codings other than one "chunked" in an HTTP/1.1 answer
    without a length. What libcurl itself established (the version, the length it holds the body
    to) is taken from libcurl and must agree with this reading.
*/
class AnswerHead final
{
public:
    AnswerHead() = default;

    /** Takes one line of the head, its line end included. The first line of a head is its status
        line; a line that begins with CR or LF ends the head, as it does for libcurl. */
    void take (const char* line, size_t size);

    /** Whether the line that ends the head has arrived. */
    bool isComplete() const noexcept                { return complete; }

    /** Begins the head of the next answer, after an interim (1xx) one: nothing of the interim
        head counts for it, except that a malformed interim head leaves the answer unreadable. */
    void startNext();

    /** How the body of a complete head ends. */
    enum class Framing
    {
        unreadable,  ///< a head that two readers could frame differently
        encoded,     ///< a content or transfer coding other than identity and chunked
        byLength,    ///< its one Content-Length
        chunked,     ///< its chunks
        byClose      ///< only the close of the connection
    };

    /** The framing, judged against libcurl's reading of the same head: the HTTP version that
        libcurl reports (`CURLINFO_HTTP_VERSION`) and the length it holds the body to
        (`CURLINFO_CONTENT_LENGTH_DOWNLOAD_T`, -1 for none). */
    Framing framing (long libcurlVersion, juce::int64 libcurlLength) const;

    /** The one length the head announces; -1 for none (or an unreadable head). */
    juce::int64 getContentLength() const noexcept   { return wellFormed ? contentLength : -1; }

    /** The first Location header; empty for an unreadable head. */
    juce::String getLocation() const                { return wellFormed ? location : juce::String(); }

private:
    void takeField (std::string_view line);
    void takeContentLength (std::string_view value);
    void takeCodings (std::string_view value, bool isTransferCoding);

    bool wellFormed = true;
    bool complete = false;
    bool atStatusLine = true;

    bool hasContentLength = false;
    juce::int64 contentLength = -1;
    bool hasTransferEncoding = false;
    /** The transfer codings as listed, all fields together. */
    juce::StringArray transferCodings;
    bool encoded = false;
    juce::String location;
};

} // namespace HttpFetch
