#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace HttpFetch
{

/** A chunked body read as it was sent, by a strict reading of its chunks.

    libcurl reads chunks leniently: it takes a size line's hex digits and skips whatever follows
    them up to the LF, and takes a bare LF for a line end. So "0 x" ends a body for libcurl that
    a strict reader refuses, and the lines after it pass for trailers. Here a body is taken only
    as the HTTP/1.1 standard frames it, and anything else is malformed: each size in hex digits
    (at most 16, as libcurl holds them), extensions only of the form ";name" or ";name=value"
    (a token, or a quoted string; blanks only around ";" and "="), every line and every
    chunk's data ended by CRLF, after the last chunk trailer lines that are header fields, then
    the blank line. Bytes after that are not the body's: libcurl stops reading there too.
*/
class ChunkedBody final
{
public:
    ChunkedBody() = default;

    /** Reads the next bytes as sent, appending the chunks' data to `data`; false once the
        chunks are malformed. */
    bool read (const char* bytes, size_t size, juce::MemoryBlock& data);

    /** Whether the blank line after the last chunk has arrived. */
    bool isComplete() const noexcept     { return state == State::done; }

private:
    enum class State { sizeLine, data, dataEnd, trailer, done, malformed };

    /** Takes a whole size, data-end or trailer line, without its CRLF. */
    void takeLine (std::string_view text);

    State state = State::sizeLine;
    /** The line being read, up to its LF. */
    std::string line;
    /** What is left of the current chunk's data. */
    juce::uint64 remaining = 0;

    JUCE_DECLARE_NON_COPYABLE (ChunkedBody)
};

} // namespace HttpFetch
