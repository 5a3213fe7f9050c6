#include "upgrader/HttpSyntax.h"

#include <algorithm>
#include <cstring>

namespace HttpFetch
{

bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t';
}

bool isControl (char c) noexcept
{
    const auto byte = (unsigned char) c;
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

bool isTokenChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c != 0 && std::strchr ("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isFieldLine (std::string_view line)
{
    // "name: value", the name a token: a blank before the colon or at the start of the line (a
    // folded line) makes a header that libcurl does not take and a strict reader does.
    const auto colon = line.find (':');
    const auto name = line.substr (0, colon);

    return colon != std::string_view::npos && ! name.empty() && std::all_of (name.begin(), name.end(), isTokenChar)
        && std::none_of (line.begin(), line.end(), isControl);
}

} // namespace HttpFetch
