/*
 * Builds the abstract local-socket address of one user's instance from the user id, plus an
 * optional test suffix taken from the environment.
 */
#include "app/InstanceAddress.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

InstanceAddress InstanceAddress::of (uid_t user)
{
    auto name = "orvane-plix." + std::to_string (user);

    if (const char* suffix = std::getenv (testSuffixVariable); suffix != nullptr && *suffix != 0)
        name += "." + std::string (suffix);

    InstanceAddress result;
    result.address.sun_family = AF_UNIX;

    // The first byte stays zero: that places the name in the abstract namespace.
    const auto size = std::min (name.size(), sizeof (result.address.sun_path) - 1);
    // A name longer than the array, less the leading zero, is cut to fit.
    std::memcpy (result.address.sun_path + 1, name.data(), size);
    // The length ends at the last name byte, so trailing zeros of the array are not part of the
    // name.
    result.length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + size);
    return result;
}

InstanceAddress InstanceAddress::ofThisUser()
{
    return of (::geteuid());
}
