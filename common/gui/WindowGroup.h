#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Brings every window of the program to the front as one group, in the order they belong
    together: first the windows that no modal window holds (the main window), then the modal
    windows from the lowest to the topmost, which gets the keyboard focus. Minimised windows
    are restored. Used when a second start asks for the program and when the user clicks a
    window that a modal one blocks. */
void bringWindowGroupToFront();

/** Called when JUCE has brought `window` to the front: when it is the topmost modal window,
    JUCE may be stacking the others wrongly right after (it does so when a window that a modal
    one blocks gets the focus, and when a modal window closes), so the group is brought to the
    front once that has passed. */
void windowBroughtToFront (juce::Component& window);

/** A window of the program that, while it is the topmost modal window, answers a click on a
    window it blocks by bringing the whole group to the front (JUCE would bring only the modal
    windows forward, stack them wrongly on X11, and leave the window they belong to behind). */
template <typename WindowType>
class BringsGroupToFront : public WindowType
{
public:
    using WindowType::WindowType;

    void inputAttemptWhenModal() override
    {
        bringWindowGroupToFront();
        this->getLookAndFeel().playAlertSound();
    }

    void broughtToFront() override
    {
        WindowType::broughtToFront();
        windowBroughtToFront (*this);
    }
};
