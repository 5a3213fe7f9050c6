/*
 * Dialog content that lists the entries of a firmware catalogue ValueTree, one combo item per
 * child, and gives the chosen child's download URL. OK ends the dialog with 1 unless the shown
 * text contains one excluded word, matched case-insensitively. Cancel closes the dialog as its
 * close button would.
 */
#include "upgrader/wizard/FirmwareSelectComponent.h"

#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/wizard/ChoiceDialog.h"

namespace velk
{

FirmwareSelectComponent::FirmwareSelectComponent (juce::ValueTree firmwareList)
    : firmwares (firmwareList)
{
    setName ("DeviceSelectComponent");

    cancelButton.setButtonText ("Cancel");
    okButton.setButtonText ("OK");
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (firmwareBox);

    for (int i = 0; i < firmwares.getNumChildren(); ++i)
    {
        const auto entry = firmwares.getChild (i);
        // Item id i + 1 keeps item index i equal to child i, which getSelectedFirmwareUrl relies
        // on.
        firmwareBox.addItem (entry["name"].toString() + " V" + entry["version"].toString(), i + 1);
    }

    // The first entry starts selected; an empty catalogue leaves nothing selected.
    firmwareBox.setSelectedItemIndex (0, juce::sendNotificationAsync);

    okButton.addListener (this);
    cancelButton.addListener (this);
    firmwareBox.addListener (this);
    setSize (300, 200);

    if (FirmwareUpgraderBase::autoMode)
        okButton.triggerClick();
}

FirmwareSelectComponent::~FirmwareSelectComponent()
{
    firmwareBox.removeListener (this);
    cancelButton.removeListener (this);
    okButton.removeListener (this);
}

juce::URL FirmwareSelectComponent::getSelectedFirmwareUrl() const
{
    const auto index = firmwareBox.getSelectedItemIndex();

    // Index -1, meaning nothing is selected, or any index past the last child gives an empty URL.
    if (index >= 0 && index < firmwares.getNumChildren())
        return firmwareDownloadUrl (firmwares.getChild (index));

    return {};
}

void FirmwareSelectComponent::resized()
{
    layOutChoiceDialog (*this, firmwareBox, okButton, cancelButton);
}

void FirmwareSelectComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        cancelChoiceDialog (*this);
    else if (button == &okButton && ! firmwareBox.getText().containsIgnoreCase ("Microsoft"))
        endChoiceDialog (*this, 1);
}

} // namespace velk
