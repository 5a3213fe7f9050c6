#pragma once

#include <juce_core/juce_core.h>

/** Puts `data` in the place of the file `target` names, so that the file holds either its old
    contents or all of `data`, never part of it.

    A symbolic link is followed (through any chain of links): the file it points to is written,
    created when it is missing, and the link stays. As the system does, a link in a folder that
    is sticky and writable by everyone (as /tmp) is followed only when it is the user's own or
    the folder owner's. The data goes into a new file beside that file, under a name of fixed
    length; every byte is checked to have reached the disk, then the new file takes the old
    one's access ACL and mode (and its owner and group where the program may change them) and
    is renamed over it. A file that was shared through hard links stops being shared: the new
    file replaces the name chosen, not the others.

    False, with the target left as it was and no new file left behind, when the write fails (a
    full disk, a file-size limit once `catchFileSizeLimitSignal` has run, a folder that cannot
    be written or is gone), when a link on the way is one the system would not follow, when the
    target cannot be written by this user (a read-only file, another account's file), when its
    access ACL cannot be carried over, and when it is no regular file (a folder, a FIFO, a
    device): those are never replaced. Nothing here waits on a FIFO. */
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& data);
