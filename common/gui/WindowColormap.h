#pragma once

/** JUCE 7 makes and installs an X colormap for every window it opens and never frees it, so
    each box, dialog, file chooser, menu, tip and window would leave one in the X server for as
    long as the program runs. From this call on, JUCE's colormap of each new window is freed as
    soon as the window exists (the window then draws as before: its pixels are true colour).
    Call it once, before the first window opens; it connects to the display when JUCE has not
    yet. Without X it does nothing. */
void freeColormapsOfNewWindows();
