#include "editor/DeviceSelectComponent.h"

#include "common/EditorPorts.h"

DeviceSelectComponent::DeviceSelectComponent()
    : juce::Component ("DeviceSelectComponent")
{
    addAndMakeVisible (connectButton);
    connectButton.setButtonText ("Connect");
    addAndMakeVisible (cancelButton);
    cancelButton.setButtonText ("Cancel");
    addAndMakeVisible (portBox);

    portBox.addItemList (listOurOutputPorts(), 1);
    chosenName = selectedDeviceName;
    portBox.setSelectedItemIndex (indexOfName (selectedDeviceName), juce::dontSendNotification);

    connectButton.addListener (this);
    cancelButton.addListener (this);
    portBox.addListener (this);

    setSize (300, 200);
}

DeviceSelectComponent::~DeviceSelectComponent() = default;

int DeviceSelectComponent::indexOfName (const juce::String& name) const
{
    for (int i = 0; i < portBox.getNumItems(); ++i)
        if (portBox.getItemText (i) == name)
            return i;

    return 0;
}

void DeviceSelectComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    portBox.setBounds (8, h / 2 - 24, w - 16, 24);

    auto strip = getLocalBounds().removeFromBottom (30).translated (-10, -10);
    cancelButton.setBounds (strip.removeFromRight (100));
    connectButton.setBounds (strip.removeFromRight (100));
}

void DeviceSelectComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->closeButtonPressed();

    if (button == &connectButton)
    {
        chosenName = portBox.getText();
        selectedDeviceName = chosenName;

        // Without an enclosing dialog there is no modal state to end.
        if (isOurPortName (chosenName))
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (1);
    }
}
