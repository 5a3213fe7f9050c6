/*
 * Joins a first string with further ones in two passes over the list, first summing their lengths
 * and then copying, both stopping at the first null entry; the result either owns the joined block
 * or points at the first string.
 */
#include "upgrader/JoinCStrings.h"

#include <cstring>
#include <new>

JoinedCString joinCStrings (const char* first, std::initializer_list<const char*> further)
{
    if (first == nullptr)
        first = "";

    size_t addedLength = 0;

    for (auto* part : further)
    {
        if (part == nullptr)
            break;

        addedLength += std::strlen (part);
    }

    if (addedLength == 0)
        return JoinedCString (first);

    const auto firstLength = std::strlen (first);
    std::unique_ptr<char[]> joined (new (std::nothrow) char[firstLength + addedLength + 1]);

    // A failed allocation falls back to the unjoined first string instead of throwing.
    if (joined == nullptr)
        return JoinedCString (first);

    auto* end = joined.get();
    std::memcpy (end, first, firstLength);
    end += firstLength;

    for (auto* part : further)
    {
        if (part == nullptr)
            break;

        const auto length = std::strlen (part);
        std::memcpy (end, part, length);
        end += length;
    }

    *end = 0;
    return JoinedCString (std::move (joined));
}
