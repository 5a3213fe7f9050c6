#pragma once

#include "common/FileSizeLimitSignal.h"

#include <csignal>
#include <sys/resource.h>

/** Makes writes past `maxBytes` into any file fail for its lifetime, as a full disk does: the
    write that crosses the limit falls short and the next one fails. No root rights needed. */
class ScopedFileSizeLimit final
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        // As the program does from its start: the signal a write past the limit raises would
        // otherwise end the process.
        ::sigaction (SIGXFSZ, nullptr, &previousAction);
        catchFileSizeLimitSignal();
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = maxBytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        ::sigaction (SIGXFSZ, &previousAction, nullptr);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    struct sigaction previousAction {};
};
