#include "upgrader/HttpChunkedBody.h"

#include "upgrader/HttpSyntax.h"

#include <limits>

namespace HttpFetch
{

namespace
{
    /** The longest size or trailer line taken: libcurl's own limit on a chunked body's trailers. */
    constexpr size_t longestLine = 64 * 1024;

    /** libcurl reads a chunk's size from at most 16 hex digits into a signed 64-bit number. */
    constexpr size_t mostSizeDigits = 16;

    std::string_view withoutLeadingBlanks (std::string_view text)
    {
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);

        return text;
    }

    /** Takes a token from the front of the text; false when it does not begin with one. */
    bool takeToken (std::string_view& text)
    {
        size_t length = 0;

        while (length < text.size() && isTokenChar (text[length]))
            ++length;

        text.remove_prefix (length);
        return length > 0;
    }

    /** Takes a quoted string from the front of the text: any character but a control one, a
        backslash escaping the next; false when it does not begin with a whole one. */
    bool takeQuotedString (std::string_view& text)
    {
        if (text.empty() || text.front() != '"')
            return false;

        for (size_t i = 1; i < text.size(); ++i)
        {
            if (isControl (text[i]))
                return false;

            if (text[i] == '"')
            {
                text.remove_prefix (i + 1);
                return true;
            }

            if (text[i] == '\\' && (++i == text.size() || isControl (text[i])))
                return false;
        }

        return false;
    }

    /** Whether the rest of a size line is chunk extensions, as many as there are:
        blanks ";" blanks name [ blanks "=" blanks ( token / quoted-string ) ]. */
    bool areExtensions (std::string_view text)
    {
        while (! text.empty())
        {
            text = withoutLeadingBlanks (text);

            if (text.empty() || text.front() != ';')
                return false;

            text = withoutLeadingBlanks (text.substr (1));

            if (! takeToken (text))
                return false;

            const auto afterName = withoutLeadingBlanks (text);

            if (! afterName.empty() && afterName.front() == '=')
            {
                text = withoutLeadingBlanks (afterName.substr (1));

                if (! takeToken (text) && ! takeQuotedString (text))
                    return false;
            }
        }

        return true;
    }

    /** Reads a size line: the chunk's size in hex digits, then its extensions. */
    bool readSizeLine (std::string_view text, juce::uint64& size)
    {
        size = 0;
        size_t digits = 0;

        for (; digits < text.size(); ++digits)
        {
            const auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[digits]);

            if (value < 0)
                break;

            if (digits == mostSizeDigits)
                return false;

            size = size * 16 + (juce::uint64) value;
        }

        return digits > 0 && size <= (juce::uint64) std::numeric_limits<juce::int64>::max()
            && areExtensions (text.substr (digits));
    }
}

bool ChunkedBody::read (const char* bytes, size_t size, juce::MemoryBlock& data)
{
    for (size_t i = 0; i < size && state != State::done && state != State::malformed;)
    {
        if (state == State::data)
        {
            const auto piece = (size_t) juce::jmin ((juce::uint64) (size - i), remaining);
            data.append (bytes + i, piece);
            i += piece;
            remaining -= piece;

            if (remaining == 0)
                state = State::dataEnd;

            continue;
        }

        const auto c = bytes[i++];

        if (c != '\n')
        {
            line += c;

            if (line.size() > longestLine)
                state = State::malformed;

            continue;
        }

        // Every line ends with CRLF; a CR elsewhere is refused with the line.
        if (line.empty() || line.back() != '\r')
        {
            state = State::malformed;
            continue;
        }

        line.pop_back();
        takeLine (line);
        line.clear();
    }

    return state != State::malformed;
}

void ChunkedBody::takeLine (std::string_view text)
{
    switch (state)
    {
        case State::sizeLine:
            if (! readSizeLine (text, remaining))
                state = State::malformed;
            else
                state = remaining == 0 ? State::trailer : State::data;
            break;

        case State::dataEnd:
            state = text.empty() ? State::sizeLine : State::malformed;
            break;

        case State::trailer:
            if (text.empty())
                state = State::done;
            else if (! isFieldLine (text))
                state = State::malformed;
            break;

        case State::data:
        case State::done:
        case State::malformed:
            break;
    }
}

} // namespace HttpFetch
