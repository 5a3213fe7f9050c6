#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

/** Owns a POSIX file descriptor (none when negative) and closes it when it goes, or earlier. */
class ScopedDescriptor final
{
public:
    explicit ScopedDescriptor (int fd) noexcept : descriptor (fd) {}
    ~ScopedDescriptor() { close(); }

    int get() const noexcept { return descriptor; }

    /** Closes it now; false when the close reported an error, which for a file just written
        can be a write that failed late. */
    bool close() noexcept
    {
        const auto fd = std::exchange (descriptor, -1);
        return fd < 0 || ::close (fd) == 0;
    }

private:
    int descriptor;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};
