#pragma once

#include <juce_core/juce_core.h>

/** Writes `data` to a new file beside `target`, checks that every byte reached the disk, then
    renames it over the target. On any failure (a full disk, a read-only folder, a target that is a
    folder) the target is left as it was and no new file remains. */
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& data);
