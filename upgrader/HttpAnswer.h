#pragma once

#include "upgrader/HttpAnswerHead.h"
#include "upgrader/HttpChunkedBody.h"
#include "upgrader/HttpFetch.h"

#include <functional>
#include <optional>

namespace HttpFetch
{

/** One answer as libcurl receives it, judged as it comes: its heads, its body and its end.

    No byte counts without a judged head. Body bytes are taken only once the final head has been
    read to the line that ends it for libcurl and judged (`AnswerHead`); chunks come as they were
    sent and are read strictly (`ChunkedBody`). A transfer that libcurl ends well counts only
    when such a head stands behind it and the body is whole by that head: as long as its length,
    or up to the end of its last chunk. One that ends before its head was judged is broken off.
*/
class Answer final
{
public:
    /** What libcurl read of the head that has just ended. */
    struct LibcurlReading
    {
        int status = 0;
        /** As `CURLINFO_HTTP_VERSION` gives it. */
        long version = 0;
        /** The length libcurl holds the body to; -1 for none. */
        juce::int64 length = -1;
    };

    /** `body` is emptied and receives the body; null: only the status is asked for, and the
        answer ends with its final head. */
    Answer (const Limits& limits, juce::MemoryBlock* body);

    /** Takes one line of a head as libcurl hands it over; at a line that ends a head, asks for
        libcurl's reading of it. False once the transfer is to end here (see `hasEnded`). */
    bool takeHeadLine (const char* line, size_t size, const std::function<LibcurlReading()>& readingOfLibcurl);

    /** Takes bytes of the body as they were sent; false once the transfer is to end here. */
    bool takeBody (const char* data, size_t size);

    /** Whether the answer has ended the transfer before libcurl finished it. */
    bool hasEnded() const noexcept      { return ending.has_value(); }

    /** The outcome of an answer that ended the transfer, or that libcurl ended well. */
    Failure judge() const;

    /** The final answer's Location; empty unless its head was judged and well-formed. */
    juce::String getLocation() const;

private:
    bool judgeHead (const LibcurlReading& libcurl);
    /** Whether the body is whole by its head. */
    bool isWhole() const;
    /** Ends the transfer here with the outcome; false. */
    bool end (Failure outcome);

    const Limits& limits;
    juce::MemoryBlock* const body;

    /** The head being received: the final one, once interim ones have passed. */
    AnswerHead head;
    bool headJudged = false;
    AnswerHead::Framing framing = AnswerHead::Framing::unreadable;
    ChunkedBody chunks;
    std::optional<Failure> ending;

    JUCE_DECLARE_NON_COPYABLE (Answer)
};

} // namespace HttpFetch
