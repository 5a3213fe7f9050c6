#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program with DISPLAY naming a display of its own that serves nothing and only counts
// the connections made to it; prints "display connections: <n>" and ends with the program's
// exit status. So a test sees whether a program connects to the display at all.
// Usage: plix_display_watch <program> [arguments...]
namespace
{
    /** A listening socket on the local address the X libraries try first for display `number`. */
    int listenAsDisplay (int number)
    {
        const auto name = "/tmp/.X11-unix/X" + std::to_string (number);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path + 1, name.data(), name.size());   // abstract: the first byte stays zero

        const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + name.size())) == 0
            && ::listen (handle, 16) == 0)
            return handle;

        ::close (handle);
        return -1;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    int display = -1, listening = -1;

    for (int number = 4000 + ::getpid() % 1000; listening < 0 && number < 6000; ++number)
        if ((listening = listenAsDisplay (number)) >= 0)
            display = number;

    if (listening < 0)
        return 2;

    const auto child = ::fork();

    if (child == 0)
    {
        ::setenv ("DISPLAY", (":" + std::to_string (display)).c_str(), 1);
        ::execv (argv[1], argv + 1);
        ::_exit (127);
    }

    int numConnections = 0, status = 0;

    for (bool ended = false; ! ended;)
    {
        ended = ::waitpid (child, &status, WNOHANG) == child;

        // After the end too: a connection may still wait in the queue.
        for (pollfd waiting { listening, POLLIN, 0 }; ::poll (&waiting, 1, ended ? 0 : 20) == 1;)
        {
            const auto connection = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection < 0)
                break;

            ++numConnections;
            ::close (connection);
        }
    }

    std::printf ("display connections: %d\n", numConnections);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
