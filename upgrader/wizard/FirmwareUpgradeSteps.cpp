// The wizard's five steps: Connect, Erase, Activate, Select Version / Load File and Upgrade.
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

#include "common/MidiPorts.h"
#include "common/PrivateTemporaryFolder.h"
#include "common/gui/FileChoosing.h"
#include "upgrader/FirmwareCatalogue.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/LeaveUpgradeMode.h"
#include "upgrader/MessageLoopWait.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/PortNames.h"
#include "upgrader/ScopedFlag.h"
#include "upgrader/UpgradeProtocol.h"
#include "upgrader/wizard/ChoiceDialog.h"
#include "upgrader/wizard/DeviceSelectComponent.h"
#include "upgrader/wizard/FirmwareSelectComponent.h"
#include "upgrader/wizard/WizardTexts.h"
#include "upgrader/wizard/WizardWindow.h"

namespace velk
{

namespace
{
    const juce::String boxTitle { "Firmware Upgrade" };
    const juce::String deviceDialogTitle { "Choose Your Velk Device" };
    const juce::String normalModeUnitPattern { "VELK*Midi*" };

    constexpr int inputTriesPerPass = 5;
    constexpr int eraseParameterPasses = 2;
    constexpr int erasePollsPerPass = 6;
    constexpr int downloadPollMs = 32;

    /** Runs the message loop for a while, so the window and its keys stay alive. False, at
        once, when the program is quitting: a step that waits in a loop then stops waiting. */
    bool wait (int milliseconds)
    {
        return MessageLoopWait::runFor (milliseconds);
    }

    void showBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBox (icon, title, text);
    }

    /** Once the program has been asked to quit, every wait returns at once: a step then ends
        where it is, sends nothing more to the unit and reports no failure that the quit caused. */
    bool quitting()
    {
        return MessageLoopWait::isQuitting();
    }

    /** Automatic mode starts the next step only while the program is not quitting. */
    bool continuesAutomatically()
    {
        return FirmwareUpgradeComponent::autoMode && ! quitting();
    }

    bool isNormalModeUnitName (const juce::String& name)
    {
        return name.matchesWildcard (normalModeUnitPattern, true);
    }

    /** Where the file chooser starts: at the last local file chosen, in its folder when the file
        has gone, else in the home folder. (A downloaded image lay in a private folder that is
        removed with it.) */
    juce::File fileChooserStart (const juce::File& lastLocalFile)
    {
        if (lastLocalFile.existsAsFile())
            return lastLocalFile;

        if (lastLocalFile != juce::File() && lastLocalFile.getParentDirectory().isDirectory())
            return lastLocalFile.getParentDirectory();

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    /** The enter-upgrade SysEx for the product: the short form for 26 and 81, else the long form. */
    juce::MidiMessage enterUpgradeMessage (int productId)
    {
        return productId == 26 || productId == 81 ? UpgradeProtocol::makeEnterUpgradeSysex (productId, 8)
                                                  : UpgradeProtocol::makeEnterUpgradeSysexLong (productId);
    }
}

//==============================================================================
FirmwareUpgradeComponent::MidiInputHandler& FirmwareUpgradeComponent::handler()
{
    // The engine takes the target as its model code for good; a new target needs a new engine,
    // or the file-name check and the erase parameter would be those of the previous product.
    if (midiHandler == nullptr || midiHandler->getModelCode() != targetProductId)
    {
        midiHandler.reset();
        midiHandler = std::make_unique<MidiInputHandler> (static_cast<UploadOwner&> (*this));
    }

    return *midiHandler;
}

int FirmwareUpgradeComponent::runDeviceDialog (const juce::String& targetName, juce::String& chosenName,
                                               ProductId& chosenProduct)
{
    DeviceSelectComponent dialog (targetProductId, targetName);
    const auto result = runChoiceDialog (dialog, deviceDialogTitle, this);

    chosenName = dialog.getChosenName();
    chosenProduct = dialog.getChosenProductId();
    return result;
}

bool FirmwareUpgradeComponent::isUpgradePort (const juce::String& portName)
{
    return portName.containsIgnoreCase (upgradePortText);
}

//==============================================================================
void FirmwareUpgradeComponent::connectStep()
{
    onlineMode = onlineModeGiven;
    chosenDeviceName = {};
    abortRequested = false;
    setStep (-1);
    setBusy (true);

    // Wait for a MIDI input to appear, showing the seconds in the title.
    const auto passes = autoMode ? 4 : 3;
    auto waiting = true;

    for (int pass = 0; pass < passes && waiting; ++pass)
    {
        for (int attempt = 0; attempt < inputTriesPerPass; ++attempt)
        {
            if (! usablePortNames (false, ! testMode).isEmpty() || abortRequested || ! wait (1000))
            {
                waiting = false;
                break;
            }

            setTitleStatus (juce::String::formatted ("(%d)", pass * inputTriesPerPass + attempt + 1));
        }
    }

    setTitleStatus ({});
    setBusy (false);
    setStep (-1);

    juce::String chosenName;
    ProductId chosenProduct;

    if (runDeviceDialog ({}, chosenName, chosenProduct) != 1)
    {
        setTitleStatus ({});
        setStep (-1);
        return;
    }

    chosenDeviceName = chosenName;
    chosenProductId = chosenProduct;
    targetProductId = chosenProduct.value();

    const auto upgradeOutputs = countPortsContaining (upgradePortText, true);
    const auto outputsWithChosenName = countPortsContaining (chosenDeviceName, true);

    const auto onlyOne = []
    {
        showBox (juce::MessageBoxIconType::InfoIcon, boxTitle, "Connect ONLY the device you want to update.");
    };

    const auto notUpgradable = []
    {
        showBox (juce::MessageBoxIconType::InfoIcon, boxTitle, "This device is not able to be upgraded by this software.");
    };

    const auto askToLeaveUpgradeMode = []
    {
        const auto yes = autoMode
                      || juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, boxTitle,
                                                             "It looks like some of your units are already in firmware upgrade mode. \n"
                                                             " Do you want to let them leave firmware upgrade mode?",
                                                             "Yes", "No");

        if (yes && ! leaveUpgradeMode())
            showBox (juce::MessageBoxIconType::WarningIcon, boxTitle,
                     "It looks like your device is still in firmware upgrade mode. \n"
                     "Please turn off and turn on the device and try again.");
    };

    if (chosenProduct.isUnknown())
    {
        if (isUpgradePort (chosenDeviceName))
        {
            if (! testMode)
                askToLeaveUpgradeMode();
            else if (upgradeOutputs > 1)
                onlyOne();
            else
                setTargetProduct (callerProductId);
        }
        else if (isNormalModeUnitName (chosenDeviceName) && testMode)
        {
            setTargetProduct (callerProductId);
        }
        else
        {
            notUpgradable();
        }
    }
    else if (upgradeOutputs >= 1)
    {
        askToLeaveUpgradeMode();
    }
    else if (anyProductMode || chosenProduct == ProductId (callerProductId))
    {
        if (outputsWithChosenName > 1)
            onlyOne();
        else
            setTargetProduct (anyProductMode ? chosenProduct.value() : callerProductId);
    }
    else
    {
        showBox (juce::MessageBoxIconType::InfoIcon, boxTitle, "The current Plix cannot upgrade for this device.");
    }
}

bool FirmwareUpgradeComponent::setTargetProduct (int productId)
{
    targetProductId = productId;
    chosenProductId = ProductId (productId);
    applyTitle (windowTitle() + ": " + productName (productId));
    setStep (0);

    if (continuesAutomatically() && ! testMode)
        eraseStep();

    return true;
}

void FirmwareUpgradeComponent::eraseStep()
{
    setStep (0);
    setBusy (true);
    wait (100);

    // The unit is looked up in the list of the moment: a port that left the list during the
    // wait would shift the positions, and the messages would go to another device.
    auto found = false;
    const auto device = midiPorts().findOutput (realPortName (chosenDeviceName));

    if (auto output = device.has_value() ? midiPorts().openOutput (*device) : nullptr)
    {
        const auto sendsShortFormToo = targetProductId >= 101 && targetProductId <= 104;
        auto passesEnd = false;

        for (int pass = 0; pass < eraseParameterPasses && ! passesEnd; ++pass)
        {
            if (! wait (100))
                break;
            juce::Thread::sleep (2);
            output->sendMessageNow (UpgradeProtocol::syncMessage());
            output->sendMessageNow (enterUpgradeMessage (targetProductId));

            if (sendsShortFormToo)
            {
                juce::Thread::sleep (2);
                output->sendMessageNow (UpgradeProtocol::syncMessage());
                output->sendMessageNow (UpgradeProtocol::makeEnterUpgradeSysex (targetProductId, 8));
            }

            for (int poll = 0; poll < erasePollsPerPass; ++poll)
            {
                if (! wait (500))
                {
                    passesEnd = true;
                    break;
                }

                if (countPortsContaining (upgradePortText, true) >= 1)
                {
                    found = passesEnd = true;
                    break;
                }

                if (abortRequested)
                {
                    passesEnd = true;
                    break;
                }
            }
        }
    }

    setBusy (false);
    setStep (0);

    if (found)
    {
        setStep (1);

        if (continuesAutomatically())
            activateStep();
    }
    else
    {
        setStep (testMode && isNormalModeUnitName (chosenDeviceName) ? 1 : 0);
    }
}

void FirmwareUpgradeComponent::activateStep()
{
    setStep (1);
    stepButtons[0].setEnabled (false);
    stepButtons[1].setEnabled (false);
    setBusy (true);
    wait (50);

    handler();

    juce::String chosenName;
    ProductId chosenProduct;
    const auto confirmed = runDeviceDialog (upgradePortText, chosenName, chosenProduct) == 1;

    setBusy (false);
    setStep (1);
    auto opened = false;

    if (confirmed)
    {
        upgradePortName = realPortName (chosenName);

        if (isUpgradeDevice (upgradePortName))
        {
            handler().open (upgradePortName);
            wait (10);
            opened = handler().isOpen();

            if (! opened)
                showBox (juce::MessageBoxIconType::InfoIcon, "Midi Device",
                         "Could not open the selected MIDI input device: " + upgradePortName);
        }
        else
        {
            showBox (juce::MessageBoxIconType::WarningIcon, "Step 3", "Please select the unit \"Velk firmware upgrade\"");
        }
    }

    setStep (opened ? 2 : 1);
    stepButtons[0].setEnabled (! opened);

    if (confirmed && continuesAutomatically())
        selectFirmwareStep();
}

//==============================================================================
void FirmwareUpgradeComponent::selectFirmwareStep()
{
    if (selectStepActive && ! autoMode)
        return;

    setStep (2);
    stepButtons[0].setEnabled (false);
    stepButtons[1].setEnabled (false);
    handler();

    const ScopedFlag active (selectStepActive);
    const auto loadImage = [this]
    {
        handler().loadFirmware (firmwareFile);
        setStep (3);
        stepButtons[0].setEnabled (false);
        stepButtons[1].setEnabled (false);
    };

    auto chooseLocalFile = ! onlineMode;
    auto stopped = false;

    if (onlineMode)
    {
        // The catalogue is read while the message loop runs; a close of the window stops it and
        // ends the step.
        const auto closing = [this]
        {
            auto* window = findParentComponentOfClass<WizardWindow>();
            return window != nullptr && window->isDismissPending();
        };

        firmwares = juce::ValueTree ("firmwares");
        const auto fetched = fetchFirmwareList (chosenProductId.value(), firmwares, closing);

        if (closing() || quitting())
            return;

        if (firmwares.getNumChildren() == 0)
        {
            chooseLocalFile = true;
        }
        else if (fetched.failed())
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, boxTitle, fetched.getErrorMessage());
            return;
        }
        else
        {
            FirmwareSelectComponent dialog (firmwares);

            if (runChoiceDialog (dialog, "Firmware Version", this) != 1)
                return;

            // A fresh folder of the user's own in the system's temporary folder, removed with the
            // image on every path.
            const PrivateTemporaryFolder downloadFolder;
            firmwareFile = downloadFolder.getChildFile ("firmware.bin");

            setBusy (true);
            const auto downloaded = FirmwareDownload (dialog.getSelectedFirmwareUrl(), firmwareFile).waitForResult (downloadPollMs);

            setBusy (false);
            setStep (2);

            if (downloaded.wasOk())
            {
                loadImage();
            }
            else
            {
                // The previous run's image goes too: a following Upgrade must not send it again.
                firmwareFile.deleteFile();
                handler().loadFirmware (firmwareFile);

                if (! quitting())
                    showBox (juce::MessageBoxIconType::WarningIcon, "Firmware Download", "Could not download firmware file");
            }
        }
    }

    if (chooseLocalFile)
    {
        const auto chosen = chooseFileToOpen ("Choose The Firmware File", fileChooserStart (localFirmwareFile), "*.bin");

        if (chosen == juce::File())
        {
            stopped = true;
        }
        else
        {
            firmwareFile = localFirmwareFile = chosen;

            if (isMatchingFirmwareFile (firmwareFile.getFileNameWithoutExtension().toLowerCase().trim(), handler().getModelCode()))
            {
                loadImage();
            }
            else
            {
                showBox (juce::MessageBoxIconType::WarningIcon, "Load File", "Not the matching firmware!");
                stopped = true;
            }
        }
    }

    if (! stopped && ! abortRequested && continuesAutomatically())
        upgradeStep();
}

void FirmwareUpgradeComponent::upgradeStep()
{
    setStep (3);
    stepButtons[0].setEnabled (false);
    stepButtons[1].setEnabled (false);

    setBusy (true);
    const auto uploaded = handler().uploadFirmware();
    handler().close();
    wait (800);
    setBusy (false);

    setStatusText ("Firmware Upgrade");

    if (uploaded.wasOk())
    {
        if (! autoMode)
            showBox (juce::MessageBoxIconType::InfoIcon, "Firmware Upgrade Success", "Your firmware has been upgraded!");

        wait (600);
        setStep (4);
    }
    else if (! MidiInputHandler::wasStopped (uploaded))
    {
        showBox (juce::MessageBoxIconType::WarningIcon, "Firmware Upgrade Error", uploaded.getErrorMessage());
    }

    setTitleStatus ({});
    wait (300);
    setStep (-1);
    wait (600);

    chosenDeviceName = {};
    upgradePortName = {};
    setStatusText ("Firmware Upgrade");

    if (continuesAutomatically() && repeatMode && ! abortRequested)
    {
        if (runCount >= countedRunLimit)
            runCount = 0;
        else
            startNextRun();
    }
}

void FirmwareUpgradeComponent::startNextRun()
{
    // The next run starts once this one has returned, so that runs repeated until Escape do not
    // nest ever deeper. Until it starts, the wizard counts as running a step (a close waits).
    auto running = std::make_shared<WizardWindow::ScopedStep> (*this);

    juce::MessageManager::callAsync ([wizard = SafePointer<FirmwareUpgradeComponent> (this), running]
    {
        if (wizard != nullptr && autoMode && repeatMode && ! abortRequested)
            wizard->connectStep();
    });
}

} // namespace velk
