/*
 * Builds the port-choice dialog: the box lists the family's output ports with the remembered one
 * preselected, and Connect copies the box text into both chosenName and the shared
 * selectedDeviceName before ending the dialog.
 */
#include "editor/DeviceSelectComponent.h"

#include "editor/EditorPorts.h"
#include "upgrader/wizard/ChoiceDialog.h"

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
    // A remembered name that is empty or no longer listed gives index 0, so the first port is
    // preselected.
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
    velk::layOutChoiceDialog (*this, portBox, connectButton, cancelButton);
}

void DeviceSelectComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        velk::cancelChoiceDialog (*this);

    if (button == &connectButton)
    {
        chosenName = portBox.getText();
        // The name is remembered even when it is not one of the family's ports, but the dialog
        // then stays open.
        selectedDeviceName = chosenName;

        // Without an enclosing dialog there is no modal state to end.
        if (isOurPortName (chosenName))
            velk::endChoiceDialog (*this, 1);
    }
}
