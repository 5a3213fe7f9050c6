// JUCE declares its X11 connection and function table only for code that asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "common/gui/WindowColormap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The function JUCE makes its windows with, before ours took its place. */
    juce::X11Symbols::XCreateWindow createWindowAsLoaded = nullptr;

    /** Makes the window as JUCE asked, then frees the colormap JUCE made for it alone: the
        window was the only reason to keep it. */
    ::Window createWindowFreeingItsColormap (::Display* display, ::Window parent, int x, int y, unsigned int width,
                                             unsigned int height, unsigned int borderWidth, int depth, unsigned int windowClass,
                                             Visual* visual, unsigned long valueMask, XSetWindowAttributes* attributes)
    {
        const auto window = createWindowAsLoaded (display, parent, x, y, width, height, borderWidth, depth,
                                                  windowClass, visual, valueMask, attributes);

        if (window != 0 && (valueMask & CWColormap) != 0 && attributes != nullptr && attributes->colormap != None)
        {
            auto* x11 = juce::X11Symbols::getInstance();

            if (attributes->colormap != DefaultColormap (display, x11->xDefaultScreen (display)))
                x11->xFreeColormap (display, attributes->colormap);
        }

        return window;
    }
}

void freeColormapsOfNewWindows()
{
    // Creating JUCE's window system loads its X function table, which would undo a change
    // made before; so the table is changed only once it is loaded.
    auto* windowSystem = juce::XWindowSystem::getInstance();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();

    if (x11->xCreateWindow != createWindowFreeingItsColormap)
    {
        createWindowAsLoaded = x11->xCreateWindow;
        x11->xCreateWindow = createWindowFreeingItsColormap;
    }
}
