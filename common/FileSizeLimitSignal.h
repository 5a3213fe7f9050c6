#pragma once

/** Makes a write past the file-size limit (`ulimit -f`) fail with EFBIG, as a write to a full
    disk fails, where the signal the system raises for it (SIGXFSZ) would end the process: each
    writer then sees its write fail and says so. For the whole process, from its start.

    The signal is caught, not ignored, so that programs this one starts have the system's
    default again; a process started with the signal ignored keeps it ignored. */
void catchFileSizeLimitSignal();
