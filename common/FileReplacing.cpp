#include "common/FileReplacing.h"

bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& data)
{
    // Beside the target, so that the rename stays on one file system.
    const juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();   // writes what is buffered, then syncs the file to disk

        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a file size limit) reports no error: the file's size tells.
    if (temp.getFile().getSize() != (juce::int64) data.getSize())
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
