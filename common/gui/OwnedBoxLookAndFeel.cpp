#include "common/gui/OwnedBoxLookAndFeel.h"

#include "common/gui/WindowGroup.h"
#include "common/gui/WindowOwner.h"

OwnedBoxLookAndFeel::OwnedBoxLookAndFeel() = default;
OwnedBoxLookAndFeel::~OwnedBoxLookAndFeel() = default;

juce::AlertWindow* OwnedBoxLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3, juce::MessageBoxIconType iconType,
                                                           int numButtons, juce::Component* associatedComponent)
{
    // The box JUCE's look makes (its buttons with their keys, the room around them), as a window
    // that brings the program's windows forward together when a window it blocks is clicked.
    auto* box = new BringsGroupToFront<juce::AlertWindow> (title, message, iconType, associatedComponent);

    if (numButtons == 1)
    {
        box->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        const juce::KeyPress button1ShortCut ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
        juce::KeyPress button2ShortCut ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);

        if (button1ShortCut == button2ShortCut)
            button2ShortCut = {};

        if (numButtons == 2)
        {
            box->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), button1ShortCut);
            box->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), button2ShortCut);
        }
        else if (numButtons == 3)
        {
            box->addButton (button1, 1, button1ShortCut);
            box->addButton (button2, 2, button2ShortCut);
            box->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

    constexpr int margin = 50;
    box->setBounds (box->getBounds().withSizeKeepingCentre (box->getWidth() + margin, box->getHeight() + margin));

    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (margin / 2, 40));

    // The box already has its (hidden) native window; it is shown after this returns.
    keepAboveOwner (*box, associatedComponent != nullptr ? associatedComponent : windowOpeningNow());
    return box;
}
