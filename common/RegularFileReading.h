#pragma once

#include <juce_core/juce_core.h>

/** Reads at most `maxBytes` bytes of a file the user chose into `data`.

    Only a regular file is read: a FIFO, a device, a socket or a folder gives false, and so does
    a missing or unreadable file. Opening never waits (a FIFO would wait for a writer), and the
    kind of file is taken from the opened descriptor, so a file swapped in between a look at the
    name and the open cannot slip through. A file longer than `maxBytes` gives its first
    `maxBytes` bytes; a caller that must refuse it asks for one byte more than it accepts. */
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);
