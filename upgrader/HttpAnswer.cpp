#include "upgrader/HttpAnswer.h"

namespace HttpFetch
{

namespace
{
    /** What a probe counts as success. */
    bool isSuccessStatus (int status) noexcept
    {
        return status >= 200 && status <= 299;
    }

    /** The one status whose body is the whole resource: a 206 holds a part of it, and the other
        2xx answers hold no body or another one. */
    bool isWholeBodyStatus (int status) noexcept
    {
        return status == 200;
    }
}

Answer::Answer (const Limits& requestLimits, juce::MemoryBlock* bodyToFill)
    : limits (requestLimits), body (bodyToFill)
{
    if (body != nullptr)
        body->reset();
}

bool Answer::takeHeadLine (const char* line, size_t size, const std::function<LibcurlReading()>& readingOfLibcurl)
{
    if (hasEnded())
        return false;

    // Chunks and their trailers come as they were sent, so nothing follows the final head here.
    if (headJudged)
        return end (Failure::badAnswer);

    head.take (line, size);
    return ! head.isComplete() || judgeHead (readingOfLibcurl());
}

bool Answer::judgeHead (const LibcurlReading& libcurl)
{
    // An interim answer; the final one follows. After a 101 libcurl reads no further head: what
    // follows is another protocol's.
    if (libcurl.status < 200 && libcurl.status != 101)
    {
        head.startNext();
        return true;
    }

    headJudged = true;
    framing = head.framing (libcurl.version, libcurl.length);

    if (framing == AnswerHead::Framing::unreadable)
        return end (Failure::badAnswer);

    if (body == nullptr)
        return end (isSuccessStatus (libcurl.status) ? Failure::none : Failure::httpStatus);

    if (! isWholeBodyStatus (libcurl.status))
        return end (Failure::httpStatus);

    if (framing == AnswerHead::Framing::encoded)
        return end (Failure::encoded);

    if (limits.needsKnownLength && framing == AnswerHead::Framing::byClose)
        return end (Failure::unknownLength);

    return true;
}

bool Answer::takeBody (const char* data, size_t size)
{
    if (hasEnded())
        return false;

    // Body bytes before the final head was judged: libcurl ended a head where this reading did not.
    if (! headJudged)
        return end (Failure::badAnswer);

    if (framing != AnswerHead::Framing::chunked)
        body->append (data, size);
    else if (! chunks.read (data, size, *body))
        return end (Failure::badAnswer);

    return body->getSize() <= limits.maxBytes || end (Failure::tooLarge);
}

Failure Answer::judge() const
{
    if (hasEnded())
        return *ending;

    // libcurl ended the transfer well, but no judged head stands behind it, or no whole body.
    return headJudged && isWhole() ? Failure::none : Failure::brokenOff;
}

juce::String Answer::getLocation() const
{
    return headJudged ? head.getLocation() : juce::String();
}

bool Answer::isWhole() const
{
    if (framing == AnswerHead::Framing::chunked)
        return chunks.isComplete();

    if (framing == AnswerHead::Framing::byLength)
        return (juce::int64) body->getSize() == head.getContentLength();

    return true;
}

bool Answer::end (Failure outcome)
{
    ending = outcome;
    return false;
}

} // namespace HttpFetch
