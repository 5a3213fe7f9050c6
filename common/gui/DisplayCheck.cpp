// JUCE declares its X11 connection only for code that asks for it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "common/gui/DisplayCheck.h"

juce::String whyWindowsCannotShow()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE makes no windows (and the first one it sizes crashes) without a connection, and
    // makes none on a screen without a 16, 24 or 32-bit visual either.
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    auto* windowSystem = juce::XWindowSystem::getInstance();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return name.isEmpty() ? juce::String ("no X display: DISPLAY is not set")
                              : "the X display \"" + name + "\" cannot be opened";

    if (! windowSystem->isX11Available())
        return "the X display \"" + name + "\" has no 16, 24 or 32-bit colour screen";
   #endif

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "the display reports no screen";

    return {};
}
