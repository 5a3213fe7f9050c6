// JUCE declares its X11 connection and function table only for code that asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "common/gui/WindowGroup.h"

namespace
{
    /** Set while the group is being brought forward, and while that is waiting to happen. */
    bool bringingGroup = false, broughtSoon = false;

    /** A window of the group: on the desktop and shown (or minimised); menus and tips are not. */
    bool belongsToGroup (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr && window.isVisible()
               && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0;
    }

    /** The group, bottom first: the windows no modal window holds, in the desktop's order,
        then the modal windows from the lowest to the topmost. */
    std::vector<juce::Component*> windowGroup()
    {
        auto& modalWindows = *juce::ModalComponentManager::getInstance();
        auto& desktop = juce::Desktop::getInstance();
        std::vector<juce::Component*> group;

        const auto add = [&group] (juce::Component* window)
        {
            if (window != nullptr && belongsToGroup (*window) && std::find (group.begin(), group.end(), window) == group.end())
                group.push_back (window);
        };

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && ! modalWindows.isModal (window))
                add (window);

        for (int i = modalWindows.getNumModalComponents(); --i >= 0;)
            if (auto* modal = modalWindows.getModalComponent (i))
                add (modal->getTopLevelComponent());

        return group;
    }

    /** Asks the window manager to raise the window (_NET_RESTACK_WINDOW, as a pager asks, so
        that it is honoured whichever window has the focus). */
    void raise (juce::Component& window)
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        auto* peer = window.getPeer();

        if (display == nullptr || peer == nullptr)
            return;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        event.xclient.message_type = juce::XWindowSystemUtilities::Atoms::getCreating (display, "_NET_RESTACK_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;        // source: a pager
        event.xclient.data.l[1] = None;     // no sibling: above every window
        event.xclient.data.l[2] = Above;

        x11->xSendEvent (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), False,
                         SubstructureRedirectMask | SubstructureNotifyMask, &event);
        x11->xFlush (display);
       #else
        window.toFront (false);
       #endif
    }
}

void bringWindowGroupToFront()
{
    // JUCE brings only the topmost modal window to the front and then asks for each lower one
    // by a request that, on X11, stacks the window above below it instead; the window they
    // belong to stays where it is. Asking to activate a lower window does not raise it either
    // (the window manager refuses it, or gives the focus without raising). So every window
    // of the group is raised, from the bottom up, and the topmost comes last with the focus.
    const juce::ScopedValueSetter<bool> bringing (bringingGroup, true);
    const auto group = windowGroup();

    for (auto* window : group)
    {
        if (auto* peer = window->getPeer(); peer != nullptr && peer->isMinimised())
            peer->setMinimised (false);

        if (window != group.back())
            raise (*window);
        else
            window->toFront (true);
    }
}

void windowBroughtToFront (juce::Component& window)
{
    if (bringingGroup || broughtSoon || ! window.isCurrentlyModal (true))
        return;

    broughtSoon = true;
    juce::MessageManager::callAsync ([]
    {
        broughtSoon = false;
        bringWindowGroupToFront();
    });
}
