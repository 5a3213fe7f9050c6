#pragma once

#include <juce_core/juce_core.h>

/** A new folder in the temporary folder (TMPDIR when it is a path from the root, beginning with
    "/", of a folder that exists, else "/tmp") that only this user can enter: its name is
    chosen at random and it is created exclusively, with mode 0700, so no other account can guess
    it, place a file or link in it beforehand, or read what is written there. It is removed with
    everything in it when the object goes.
*/
class PrivateTemporaryFolder final
{
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder();

    /** The folder; an invalid file when none could be made. */
    const juce::File& getFolder() const noexcept    { return folder; }

    /** A file of that name in the folder; an invalid file when there is no folder. */
    juce::File getChildFile (const juce::String& name) const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PrivateTemporaryFolder)
};
