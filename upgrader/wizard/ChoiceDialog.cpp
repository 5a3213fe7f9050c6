/*
 * Helpers shared by the choice dialogs: their layout, ending or cancelling the enclosing
 * DialogWindow from inside its content, and running that content modally.
 */
#include "upgrader/wizard/ChoiceDialog.h"

#include "common/gui/OwnedDialogWindow.h"

namespace velk
{

void layOutChoiceDialog (juce::Component& dialog, juce::ComboBox& box, juce::Button& ok, juce::Button& cancel)
{
    // The box's bottom edge sits at the vertical middle, so in a 300 by 200 dialog it spans y 76
    // to 100.
    box.setBounds (8, dialog.getHeight() / 2 - 24, dialog.getWidth() - 16, 24);

    // The bottom 30 pixels are moved 10 left and 10 up; at 300 wide, Cancel then covers x 190 to
    // 290 and OK covers 90 to 190.
    auto strip = dialog.getLocalBounds().removeFromBottom (30).translated (-10, -10);
    cancel.setBounds (strip.removeFromRight (100));
    ok.setBounds (strip.removeFromRight (100));
}

void endChoiceDialog (juce::Component& content, int result)
{
    // Content that is not inside a DialogWindow ends nothing.
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void cancelChoiceDialog (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->closeButtonPressed();
}

int runChoiceDialog (juce::Component& content, const juce::String& title, juce::Component* around)
{
    OwnedDialogWindow::Options options;
    options.title = title;
    options.centreAround = around;
    return OwnedDialogWindow::runModal (options, content);
}

} // namespace velk
