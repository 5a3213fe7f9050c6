#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Frees the X colormap that JUCE made for the component's native window. JUCE 7 makes and
    installs one for every window it opens and never frees it, so each box, dialog, menu and
    tip would leave one in the X server for as long as the program runs. The server keeps a
    window's colormap while the window uses it, so it can go as soon as the window exists.
    Call it once the component is on the desktop (again after its native window is made anew);
    without a native window, X, or a colormap of its own, it does nothing. */
void releaseColormap (juce::Component& window);

/** JUCE's tooltip window, whose native window (made anew for every tip it shows) leaves no
    colormap behind. */
class TipWindow final : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    void parentHierarchyChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipWindow)
};
