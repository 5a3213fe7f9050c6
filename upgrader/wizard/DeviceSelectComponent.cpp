/*
 * Dialog content that lists the display names of the MIDI ports and preselects the unit's port.
 * The constructor blocks while searchEntry polls the port counts, warns when nothing is found, and
 * in auto mode clicks OK. Each box change records the chosen name and index. OK accepts only a
 * port that passes isUsablePortName, so a rejected choice keeps the dialog open.
 */
#include "upgrader/wizard/DeviceSelectComponent.h"

#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/PortNames.h"
#include "upgrader/wizard/ChoiceDialog.h"

namespace velk
{

namespace
{
    constexpr int dialogWidth = 300, dialogHeight = 200;
    constexpr int portWeight = 16;
}

//==============================================================================
DeviceSelectComponent::DeviceSelectComponent (int code, const juce::String& target)
    : targetName (target), modelCode (code)
{
    setName ("DeviceSelectComponent");

    cancelButton.setButtonText ("Cancel");
    okButton.setButtonText ("OK");
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (deviceBox);

    const auto names = displayPortNames (true);
    // Item ids start at 1, which keeps item indices equal to the indices in `names`.
    deviceBox.addItemList (names, 1);

    auto entry = searchEntry (names);
    const auto found = entry != -1;

    if (! found)
    {
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, {}, "Warning: Cannot find target unit!");
        entry = chosenIndex != -1 ? chosenIndex : 0;
    }

    deviceBox.setSelectedItemIndex (entry, juce::dontSendNotification);
    // The selection above sends no notification, so chosenName has to be set here as well as in
    // comboBoxChanged.
    chosenName = deviceBox.getText();

    okButton.addListener (this);
    cancelButton.addListener (this);
    deviceBox.addListener (this);

    setSize (dialogWidth, dialogHeight);

    // Posted: the click takes effect once the dialog runs.
    if (found && FirmwareUpgraderBase::autoMode)
        okButton.triggerClick();
}

DeviceSelectComponent::~DeviceSelectComponent()
{
    deviceBox.removeListener (this);
    cancelButton.removeListener (this);
    okButton.removeListener (this);
}

int DeviceSelectComponent::searchEntry (const juce::StringArray& names) const
{
    using Base = FirmwareUpgraderBase;
    // Without a target name any entry is acceptable, so the entry starts at 0; with a target name,
    // only a unique match sets it.
    auto entry = targetName.isEmpty() ? 0 : -1;

    // Every attempt runs before its test, so the first one runs even when the entry starts at 0.
    for (int attempt = 0; attempt < searchAttempts; ++attempt)
    {
        if (targetName.isEmpty())
        {
            // The result is read as two counts, quotient and remainder by 16. A result of 1 gives
            // 0 and 1, which starts the name search, while 17 gives 1 and 1, which leaves entry as
            // it was.
            const auto counts = Base::countTargetDevices (modelCode, portWeight);

            if (counts / portWeight < 1 && counts % portWeight >= 1)
            {
                entry = -1;

                // The first name whose product id equals the model code wins; if none matches,
                // entry stays -1 and the next attempt tries again.
                for (int i = 0; i < names.size() && entry == -1; ++i)
                    if (portNameToProductId (names[i]) == ProductId (modelCode))
                        entry = i;
            }
        }
        else if (Base::countPortsContaining (targetName, true) == 1)
        {
            entry = Base::indexOfPortContaining (targetName, true);
        }

        if (entry != -1)
            break;

        // A failed attempt, the last one included, blocks the message thread for 3 × 50 ms, so a
        // search that never succeeds waits 450 ms in all.
        for (int pause = 0; pause < pausesPerAttempt; ++pause)
            juce::Thread::sleep (pauseMs);
    }

    return entry;
}

ProductId DeviceSelectComponent::getChosenProductId() const
{
    return portNameToProductId (chosenName);
}

void DeviceSelectComponent::acceptSelection()
{
    const auto portName = realPortName (deviceBox.getText());

    const auto accepted = targetName.isEmpty()
                              ? isUsablePortName (portName, true, FirmwareUpgraderBase::testMode)
                              : isUsablePortName (portName, false, false);

    // A rejected port leaves the dialog open and shows no message.
    if (accepted)
        endChoiceDialog (*this, 1);
}

void DeviceSelectComponent::resized()
{
    layOutChoiceDialog (*this, deviceBox, okButton, cancelButton);
}

void DeviceSelectComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        cancelChoiceDialog (*this);
    else if (button == &okButton)
        acceptSelection();
}

void DeviceSelectComponent::comboBoxChanged (juce::ComboBox*)
{
    // Gives -1 when the box text is no longer among the freshly read port names.
    chosenIndex = displayPortNames (true).indexOf (deviceBox.getText());
    chosenName = deviceBox.getText();
}

} // namespace velk
