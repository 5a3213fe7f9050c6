#pragma once

#include <csignal>
#include <sys/resource.h>

/** Makes writes past `maxBytes` into any file fail for its lifetime, as a full disk does: the
    write that crosses the limit falls short and the next one fails. No root rights needed. */
class ScopedFileSizeLimit final
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        // The signal a write past the limit raises would end the process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = maxBytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};
