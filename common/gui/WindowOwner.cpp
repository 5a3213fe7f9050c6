// JUCE declares its X11 connection and function table only for code that asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "common/gui/WindowOwner.h"

void keepAboveOwner (juce::Component& window, juce::Component* owner)
{
    auto* ownerWindow = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    auto* peer = window.getPeer();
    auto* ownerPeer = ownerWindow != nullptr && ownerWindow != &window ? ownerWindow->getPeer() : nullptr;

    if (peer == nullptr || ownerPeer == nullptr)
        return;

   #if JUCE_LINUX || JUCE_BSD
    // JUCE sets no WM_TRANSIENT_FOR itself. The property goes through JUCE's own connection, so
    // that the server has it before JUCE's request to map the window.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    auto ownerHandle = (::Window) (juce::pointer_sized_uint) ownerPeer->getNativeHandle();

    if (display == nullptr || handle == 0 || ownerHandle == 0)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xChangeProperty (display, handle, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                                                      reinterpret_cast<const unsigned char*> (&ownerHandle), 1);
   #endif
}

juce::Component* windowOpeningNow()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        return modal->getTopLevelComponent();

    return juce::TopLevelWindow::getActiveTopLevelWindow();
}
