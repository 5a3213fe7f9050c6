#include "upgrader/HttpAnswerHead.h"

#include "upgrader/HttpSyntax.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace HttpFetch
{

namespace
{
    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    std::string_view trimmed (std::string_view text)
    {
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);

        while (! text.empty() && isBlank (text.back()))
            text.remove_suffix (1);

        return text;
    }

    bool isNamed (std::string_view text, std::string_view name)
    {
        return text.size() == name.size()
            && std::equal (text.begin(), text.end(), name.begin(), [] (char a, char b)
               {
                   return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) a)
                       == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) b);
               });
    }

    /** Calls `take` with each element of a comma-separated list, without its blanks. */
    template <typename Take>
    void forEachElement (std::string_view list, Take&& take)
    {
        for (;;)
        {
            const auto comma = list.find (',');
            take (trimmed (list.substr (0, comma)));

            if (comma == std::string_view::npos)
                return;

            list.remove_prefix (comma + 1);
        }
    }

    /** "HTTP/1.x", a blank, three digits, then nothing or a blank and the reason. This client
        speaks HTTP/1.1, so another version is not one whose framing it could judge. */
    bool isStatusLine (std::string_view line)
    {
        return line.size() >= 12 && line.substr (0, 7) == "HTTP/1." && (line[7] == '0' || line[7] == '1')
            && line[8] == ' ' && isDigit (line[9]) && isDigit (line[10]) && isDigit (line[11])
            && (line.size() == 12 || line[12] == ' ');
    }
}

void AnswerHead::take (const char* line, size_t size)
{
    std::string_view text (line, size);

    // libcurl hands over whole lines, ended by LF or CRLF.
    if (text.empty() || text.back() != '\n')
    {
        wellFormed = false;
        return;
    }

    // libcurl ends a head at any line that begins with CR or LF; only the blank line ends it well.
    if (text.front() == '\r' || text.front() == '\n')
    {
        wellFormed = wellFormed && ! atStatusLine && (text == "\r\n" || text == "\n");
        complete = true;
        return;
    }

    text.remove_suffix (1);

    if (text.back() == '\r')
        text.remove_suffix (1);

    if (std::any_of (text.begin(), text.end(), isControl))
        wellFormed = false;

    if (atStatusLine)
    {
        atStatusLine = false;
        wellFormed = wellFormed && isStatusLine (text);
    }
    else
    {
        takeField (text);
    }
}

void AnswerHead::startNext()
{
    const auto interimWasWellFormed = wellFormed;
    *this = {};
    wellFormed = interimWasWellFormed;
}

void AnswerHead::takeField (std::string_view line)
{
    if (! isFieldLine (line))
    {
        wellFormed = false;
        return;
    }

    const auto colon = line.find (':');
    const auto name = line.substr (0, colon);
    const auto value = trimmed (line.substr (colon + 1));

    if (isNamed (name, "Content-Length"))
        takeContentLength (value);
    else if (isNamed (name, "Transfer-Encoding"))
        takeCodings (value, true);
    else if (isNamed (name, "Content-Encoding"))
        takeCodings (value, false);
    else if (isNamed (name, "Location") && location.isEmpty())
        location = juce::String::fromUTF8 (value.data(), (int) value.size());
}

void AnswerHead::takeContentLength (std::string_view value)
{
    // Digits only, and the same number in every field and element: libcurl keeps the last one
    // and reads as far as the digits go.
    hasContentLength = true;

    forEachElement (value, [this] (std::string_view element)
    {
        juce::int64 length = 0;

        for (const auto c : element)
        {
            const auto digit = c - '0';

            if (! isDigit (c) || length > (std::numeric_limits<juce::int64>::max() - digit) / 10)
            {
                wellFormed = false;
                return;
            }

            length = length * 10 + digit;
        }

        if (element.empty() || (contentLength >= 0 && length != contentLength))
            wellFormed = false;

        contentLength = length;
    });
}

void AnswerHead::takeCodings (std::string_view value, bool isTransferCoding)
{
    hasTransferEncoding = hasTransferEncoding || isTransferCoding;

    forEachElement (value, [this, isTransferCoding] (std::string_view element)
    {
        if (element.empty())
            return;

        if (! isTransferCoding)
        {
            encoded = encoded || ! isNamed (element, "identity");
            return;
        }

        const auto coding = trimmed (element.substr (0, element.find (';')));
        encoded = encoded || ! (isNamed (coding, "chunked") || isNamed (coding, "identity"));
        transferCodings.add (juce::String::fromUTF8 (element.data(), (int) element.size()));
    });
}

AnswerHead::Framing AnswerHead::framing (long libcurlVersion, juce::int64 libcurlLength) const
{
    const auto isHttp11 = libcurlVersion == CURL_HTTP_VERSION_1_1;

    if (! wellFormed || ! complete || ! (isHttp11 || libcurlVersion == CURL_HTTP_VERSION_1_0))
        return Framing::unreadable;

    if (encoded)
        return Framing::encoded;

    if (hasTransferEncoding)
    {
        // Chunks end a body alike for both readers only as the one coding of an HTTP/1.1 answer
        // without a length: libcurl ignores a length beside them and takes "chunked" anywhere in
        // the list, where a strict reader refuses the first and reads the second to the close.
        const auto onlyChunked = transferCodings.size() == 1 && transferCodings[0].equalsIgnoreCase ("chunked");
        return onlyChunked && isHttp11 && ! hasContentLength ? Framing::chunked : Framing::unreadable;
    }

    if (contentLength != libcurlLength)
        return Framing::unreadable;

    return hasContentLength ? Framing::byLength : Framing::byClose;
}

} // namespace HttpFetch
