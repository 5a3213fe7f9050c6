#include "app/InstanceLink.h"
#include "app/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plays another account for the tests: started as root, it becomes the given user and then
//   hold-lock <file>  takes a POSIX (fcntl) lock on the file, as JUCE's single-instance lock does,
//                     creating it with mode 0666 when missing; prints "locked" and keeps the lock
//                     until it is killed, its parent ends or two minutes have passed;
//   raise <uid>       sends the running instance of that user the request to come to the front,
//                     whoever listens; the exit status is 0 when it was answered as taken;
//   squat <uid>       binds and listens on that user's single-instance address, prints
//                     "listening", then for each connection "received <n>" with the number of
//                     bytes it sent before it ended (or a second passed);
//   queue-0 <uid>     binds that address and listens with a queue of 0, prints "listening" and
//                     never accepts: the first connection fits, the next ones fail (EAGAIN);
//   full-queue <uid>  as queue-0, with the one place taken by a connection of its own first.
namespace
{
    bool becomeUser (uid_t uid)
    {
        return ::setgroups (0, nullptr) == 0 && ::setgid ((gid_t) uid) == 0 && ::setuid (uid) == 0;
    }

    int holdLock (const char* path)
    {
        ::umask (0);
        auto handle = ::open (path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        short type = F_WRLCK;

        // A file this account may only read still takes a read lock, which keeps JUCE's out.
        if (handle < 0 && errno == EACCES)
        {
            handle = ::open (path, O_RDONLY | O_CLOEXEC);
            type = F_RDLCK;
        }

        if (handle < 0)
            return 2;

        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;

        // Held already by another process: the file is locked all the same.
        if (::fcntl (handle, F_SETLK, &lock) != 0 && errno != EAGAIN && errno != EACCES)
            return 3;

        std::puts ("locked");
        std::fflush (stdout);

        for (;;)
            ::pause();
    }

    int raiseRequest (uid_t user)
    {
        const auto address = InstanceAddress::of (user);
        const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto size = std::strlen (InstanceLink::raiseRequest);

        if (::connect (handle, address.get(), address.length) != 0
            || ::send (handle, InstanceLink::raiseRequest, size, MSG_NOSIGNAL) != (ssize_t) size
            || ::shutdown (handle, SHUT_WR) != 0)
            return 4;

        pollfd reply { handle, POLLIN, 0 };
        char byte = 0;
        return ::poll (&reply, 1, 2000) == 1 && ::recv (handle, &byte, 1, 0) == 1 && byte == InstanceLink::acknowledgement ? 0 : 4;
    }

    int holdQueue (uid_t user, bool fill)
    {
        const auto address = InstanceAddress::of (user);
        const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (::bind (handle, address.get(), address.length) != 0 || ::listen (handle, 0) != 0)
            return 2;

        if (fill && ::connect (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), address.get(), address.length) != 0)
            return 3;

        std::puts ("listening");
        std::fflush (stdout);

        for (;;)
            ::pause();
    }

    int squat (uid_t user)
    {
        InstanceLock lock (InstanceAddress::of (user));

        if (lock.getState() != InstanceLock::State::held)
            return 2;

        std::puts ("listening");
        std::fflush (stdout);

        for (;;)
        {
            pollfd waiting { lock.getHandle(), POLLIN, 0 };
            ::poll (&waiting, 1, -1);
            const auto connection = ::accept4 (lock.getHandle(), nullptr, nullptr, SOCK_CLOEXEC);

            if (connection < 0)
                continue;

            long numReceived = 0;
            char bytes[256];

            for (pollfd data { connection, POLLIN, 0 }; ::poll (&data, 1, 1000) > 0;)
            {
                const auto count = ::recv (connection, bytes, sizeof (bytes), 0);

                if (count <= 0)
                    break;

                numReceived += count;
            }

            ::close (connection);
            std::printf ("received %ld\n", numReceived);
            std::fflush (stdout);
        }
    }
}

int main (int argc, char** argv)
{
    if (argc != 4 || ! becomeUser ((uid_t) std::atoi (argv[1])))
        return 1;

    const auto parent = ::getppid();

    if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        return 1;

    ::alarm (120);

    if (std::strcmp (argv[2], "hold-lock") == 0)
        return holdLock (argv[3]);

    const auto user = (uid_t) std::atoi (argv[3]);

    if (std::strcmp (argv[2], "raise") == 0)
        return raiseRequest (user);

    if (std::strcmp (argv[2], "squat") == 0)
        return squat (user);

    if (std::strcmp (argv[2], "queue-0") == 0 || std::strcmp (argv[2], "full-queue") == 0)
        return holdQueue (user, std::strcmp (argv[2], "full-queue") == 0);

    return 1;
}
