#include "common/FileSizeLimitSignal.h"

#include <csignal>

namespace
{
    // Nothing to do: the write that passed the limit returns its error.
    extern "C" void noteFileSizeLimit (int) {}
}

void catchFileSizeLimitSignal()
{
    struct sigaction current {};

    if (::sigaction (SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;

    struct sigaction catching {};
    catching.sa_handler = noteFileSizeLimit;
    sigemptyset (&catching.sa_mask);
    catching.sa_flags = SA_RESTART;
    ::sigaction (SIGXFSZ, &catching, nullptr);
}
