#pragma once

#include <juce_core/juce_core.h>

/** The user's own folder for the single-instance lock and link.

    It is "orvane-plix" in $XDG_RUNTIME_DIR, else ".orvane-plix" in the home folder, each used
    only when no other account can create or replace anything there: the parent belongs to the
    user (or to root) and is writable by nobody else, and the folder itself is a real folder of
    the user's, closed to others. So nothing another account does can take the user's lock,
    answer in place of the user's running instance or switch the single instance off.

    Returns an invalid file when neither place is usable (the program then runs on its own).
*/
juce::File findInstanceFolder();
