#pragma once

#include <string_view>

/** The pieces of HTTP/1.1's grammar that an answer's head and its chunks share. */
namespace HttpFetch
{
    /** A blank of the grammar: a space or a tab. */
    bool isBlank (char c) noexcept;

    /** A control character other than the tab: none may stand in a line of a head (a lone CR
        among them, which one reader takes for a line end and another for part of the value). */
    bool isControl (char c) noexcept;

    /** A character of a token, the only thing a header name may be made of. */
    bool isTokenChar (char c) noexcept;

    /** Whether a line of a head, or of a chunked body's trailers, without its line end, is a
        field that libcurl and a strict reader take alike: "name: value" with a token for its name
        and no control character but the tab. */
    bool isFieldLine (std::string_view line);
}
