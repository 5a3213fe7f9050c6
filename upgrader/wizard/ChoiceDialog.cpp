#include "upgrader/wizard/ChoiceDialog.h"

namespace velk
{

void layOutChoiceDialog (juce::Component& dialog, juce::ComboBox& box, juce::Button& ok, juce::Button& cancel)
{
    box.setBounds (8, dialog.getHeight() / 2 - 24, dialog.getWidth() - 16, 24);

    auto strip = dialog.getLocalBounds().removeFromBottom (30).translated (-10, -10);
    cancel.setBounds (strip.removeFromRight (100));
    ok.setBounds (strip.removeFromRight (100));
}

void endChoiceDialog (juce::Component& content, int result)
{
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
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&content);
    options.dialogTitle = title;
    options.componentToCentreAround = around;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    return options.runModal();
}

} // namespace velk
