/*
 * Catches SIGINT and SIGTERM while a watch lives, using a pipe: the handler keeps the first signal
 * and writes one byte into the pipe, whose read end a waiting poll can watch. The constructor
 * saves each handler it replaces, and the destructor restores them before closing the pipe. The
 * handler finds the pipe through a file-level handle, so only one watch may exist at a time.
 */
#include "app/StopSignalWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int stopSignals[] = { SIGINT, SIGTERM };

    // Touched by the handler, which may run on any thread: only what is safe there.
    volatile std::sig_atomic_t caughtSignal = 0;
    std::atomic<int> wakeHandle { -1 };

    extern "C" void noteStopSignal (int signal)
    {
        // The handler's write can change errno, so it is put back for the code the signal
        // interrupted.
        const auto savedErrno = errno;

        // Only the first signal is kept: a SIGTERM after a SIGINT still reports SIGINT.
        if (caughtSignal == 0)
            caughtSignal = signal;

        const char byte = 0;
        // The pipe is non-blocking, so when it is full the write fails instead of blocking inside
        // the handler.
        [[maybe_unused]] const auto written = ::write (wakeHandle.load(), &byte, 1);
        errno = savedErrno;
    }
}

struct StopSignalWatch::Saved
{
    int pipe[2] = { -1, -1 };
    struct sigaction previous[std::size (stopSignals)] {};
    bool installed[std::size (stopSignals)] {};
};

StopSignalWatch::StopSignalWatch()
    : saved (std::make_unique<Saved>())
{
    jassert (wakeHandle.load() < 0);

    if (::pipe2 (saved->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    caughtSignal = 0;
    wakeHandle = saved->pipe[1];

    for (size_t i = 0; i < std::size (stopSignals); ++i)
    {
        struct sigaction current {};

        // A signal set to SIG_IGN keeps that setting, and its `installed` entry stays false so the
        // destructor leaves it alone.
        if (::sigaction (stopSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;

        struct sigaction watching {};
        watching.sa_handler = noteStopSignal;
        sigemptyset (&watching.sa_mask);
        watching.sa_flags = 0;   // no SA_RESTART: a wait in progress returns at once
        saved->installed[i] = ::sigaction (stopSignals[i], &watching, &saved->previous[i]) == 0;
    }
}

StopSignalWatch::~StopSignalWatch()
{
    for (size_t i = 0; i < std::size (stopSignals); ++i)
        if (saved->installed[i])
            ::sigaction (stopSignals[i], &saved->previous[i], nullptr);

    wakeHandle = -1;

    for (auto handle : saved->pipe)
        if (handle >= 0)
            ::close (handle);
}

int StopSignalWatch::getHandle() const noexcept
{
    return saved->pipe[0];
}

int StopSignalWatch::getSignal() const noexcept
{
    return (int) caughtSignal;
}
