#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** A FIFO in a folder of its own, or at a given place, for readers that must not wait for a
    writer.

    A reader that does wait would hang the test for good; so, unless the FIFO is gone first, a
    writer comes after `releaseAfter` and leaves at once, which ends such a wait with an empty
    read. A test checks that its read ended far sooner. */
class ScopedFifo final
{
public:
    explicit ScopedFifo (const juce::String& name, std::chrono::seconds releaseAfter = std::chrono::seconds (10))
        : file (folder.getFile().getChildFile (name))
    {
        make (releaseAfter);
    }

    /** A FIFO at `place`, its folders made when missing. */
    explicit ScopedFifo (const juce::File& place, std::chrono::seconds releaseAfter = std::chrono::seconds (10))
        : file (place)
    {
        make (releaseAfter);
    }

    ~ScopedFifo()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        condition.notify_all();
        releaser.join();
        file.deleteFile();
    }

    bool wasCreated() const { return created; }
    const juce::File& getFile() const { return file; }

    ScopedFifo (const ScopedFifo&) = delete;
    ScopedFifo& operator= (const ScopedFifo&) = delete;

private:
    juce::String path() const { return file.getFullPathName(); }

    void make (std::chrono::seconds releaseAfter)
    {
        file.getParentDirectory().createDirectory();
        created = ::mkfifo (path().toRawUTF8(), 0600) == 0;

        releaser = std::thread ([this, releaseAfter]
        {
            std::unique_lock<std::mutex> lock (mutex);

            if (! condition.wait_for (lock, releaseAfter, [this] { return finished; }))
            {
                const auto fd = ::open (path().toRawUTF8(), O_WRONLY | O_NONBLOCK);

                if (fd >= 0)
                    ::close (fd);
            }
        });
    }

    juce::TemporaryFile folder;
    const juce::File file;
    bool created = false;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    std::thread releaser;
};
