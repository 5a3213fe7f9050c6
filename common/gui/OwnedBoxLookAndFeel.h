#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** JUCE's look, except that every alert box made through it stays above the window it belongs
    to: the window of the box's associated component, or else the window that opens it
    (`windowOpeningNow`), and a click on a window the box blocks brings the program's windows
    forward together. As the default look and feel it covers every box of the program
    (`AlertWindow::showMessageBox`, `showOkCancelBox`, `showMessageBoxAsync`, ...).
*/
class OwnedBoxLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    OwnedBoxLookAndFeel();
    ~OwnedBoxLookAndFeel() override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedBoxLookAndFeel)
};
