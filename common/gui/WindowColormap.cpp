// JUCE declares its X11 connection and function table only for code that asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "common/gui/WindowColormap.h"

void releaseColormap (juce::Component& window)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr || &peer->getComponent() != &window)
        return;

    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    XWindowAttributes attributes {};

    if (handle == 0 || x11->xGetWindowAttributes (display, handle, &attributes) == 0)
        return;

    // Once freed, the window's colormap reads None: a second call finds nothing to free.
    if (attributes.colormap != None && attributes.screen != nullptr && attributes.colormap != DefaultColormapOfScreen (attributes.screen))
        x11->xFreeColormap (display, attributes.colormap);
   #else
    juce::ignoreUnused (window);
   #endif
}

void TipWindow::parentHierarchyChanged()
{
    juce::TooltipWindow::parentHierarchyChanged();
    releaseColormap (*this);
}
