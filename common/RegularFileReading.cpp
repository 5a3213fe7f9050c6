/*
 * Opens the file without waiting and checks through the descriptor that it is regular. It then
 * reads in a loop into a buffer sized first from the reported size, growing it as needed, and
 * trims the buffer to the bytes read.
 */
#include "common/RegularFileReading.h"

#include "common/ScopedDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    data.reset();

    const ScopedDescriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (fd.get() < 0)
        return false;

    struct stat info {};

    if (::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    // The size may change while the file is read: the read goes on until the end or the cap.
    data.setSize (juce::jmin (maxBytes, (size_t) juce::jmax ((off_t) 0, info.st_size)));
    size_t total = 0;

    while (total < maxBytes)
    {
        // With a reported size of 100 and a cap of 1000, 100 bytes are read, the buffer then grows
        // to min(1000, max(4096, 200)) = 1000, the next read returns 0, and the size ends at 100.
        if (total == data.getSize())
            data.setSize (juce::jmin (maxBytes, juce::jmax ((size_t) 4096, 2 * total)));

        const auto got = ::read (fd.get(), static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            // Bytes read before a failure are discarded, so a false result never comes with
            // partial data.
            data.reset();
            return false;
        }

        if (got == 0)
            break;

        total += (size_t) got;
    }

    // A maxBytes of 0 skips the loop and gives true with empty data.
    data.setSize (total);
    return true;
}
