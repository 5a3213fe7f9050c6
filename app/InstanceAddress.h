#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

/** Where one user's single instance of the program can be found on the machine: a name in the
    abstract namespace of local sockets, made from the user id alone.

    The name belongs to no folder and to no environment, so every start of one user meets the
    same one, whatever its home, its runtime folder or the length of their paths. Binding it is
    the single-instance lock, and the system frees it when its holder ends, however it ends.
    Anyone on the machine may bind or connect to such a name: both ends therefore check who is
    at the other end (SO_PEERCRED) before they trust it.
*/
struct InstanceAddress
{
    sockaddr_un address {};
    socklen_t length = 0;

    const sockaddr* get() const noexcept { return reinterpret_cast<const sockaddr*> (&address); }

    /** The address of the instance of the user with this id. */
    static InstanceAddress of (uid_t user);

    /** The address of this process's user, as the system reports it to the other end. */
    static InstanceAddress ofThisUser();

    /** For tests only: a suffix taken from this environment variable is added to the name, so
        that copies started by tests are apart from each other and from the user's own. */
    static constexpr const char* testSuffixVariable = "ORVANE_PLIX_TEST_INSTANCE_SUFFIX";
};
