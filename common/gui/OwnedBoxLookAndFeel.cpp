#include "common/gui/OwnedBoxLookAndFeel.h"

#include "common/gui/WindowOwner.h"

OwnedBoxLookAndFeel::OwnedBoxLookAndFeel() = default;
OwnedBoxLookAndFeel::~OwnedBoxLookAndFeel() = default;

juce::AlertWindow* OwnedBoxLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3, juce::MessageBoxIconType iconType,
                                                           int numButtons, juce::Component* associatedComponent)
{
    // The box already has its (hidden) native window; it is shown after this returns.
    auto* box = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3,
                                                         iconType, numButtons, associatedComponent);
    keepAboveOwner (*box, associatedComponent != nullptr ? associatedComponent : windowOpeningNow());
    return box;
}
