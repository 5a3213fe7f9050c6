/*
 * Runs the firmware upgrade wizard and lays out its five step buttons, instructions and progress
 * bar. runFirmwareUpgrader records the OS generation, shows the warning, then runs a WizardWindow
 * modally around a FirmwareUpgradeComponent, whose constructor resets the process-wide mode flags.
 * Each step button runs its step inside a WizardWindow::ScopedStep. setStep moves the progress and
 * decides which buttons are enabled, and the upload engine reports back through setUploadProgress
 * and setStatusText. Keys toggle the auto, repeat, test, any-product and online flags, or request
 * an abort.
 */
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

#include "common/OsVersion.h"
#include "upgrader/JoinCStrings.h"
#include "upgrader/LeaveUpgradeMode.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/wizard/WizardTexts.h"
#include "upgrader/wizard/WizardWindow.h"

namespace velk
{

namespace
{
    constexpr int contentWidth = 514, contentHeight = 464;
    constexpr int columnWidth = 90, columnGap = 6, rowGap = 6;
    constexpr int buildNumber = 90;

    const juce::Colour progressColour { 0xff87ceeb };
    const juce::Colour labelTextColour { 0xff000000 };

    const char* const warningText =
        "\n* IMPORTANT WARNING! *\n\n"
        "FAILURE TO FOLLOW THESE INSTRUCTIONS COULD DAMAGE YOUR DEVICE!!\n\n"
        "- Connect ONLY the device you want to update\n"
        "- Make sure the power supply is connected (if any)\n"
        "- Connect device directly to computer (no hub)\n"
        "- Do not touch device during firmware update";

    const char* const noteTextContent =
        "If your connected Velk product model name does not appear on the pull-down menu, "
        "select \"USB Audio Device\" as the MIDI In/Out device";

    void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
    }
}

//==============================================================================
int runFirmwareUpgrader (int productId, juce::Component* parent, bool showWarning, bool online)
{
    // Stored before the component exists, so runsOnWindows10OrLater already sees it when the
    // upload engine asks.
    FirmwareUpgradeComponent::osGeneration = operatingSystemGeneration();

    if (showWarning && ! confirmUpgradeWarning())
        return 0;

    WizardWindow window ("Firmware Upgrade", std::make_unique<FirmwareUpgradeComponent> (productId, online), parent);
    window.setVisible (true);
    // The window lives in this stack frame and is destroyed once the modal loop returns.
    return window.runModalLoop();
}

bool confirmUpgradeWarning()
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon,
                                               "Firmware Upgrader about to start", warningText);
}

//==============================================================================
FirmwareUpgradeComponent::FirmwareUpgradeComponent (int productId, bool online)
    : onlineMode (online),
      onlineModeGiven (online),
      targetProductId (productId),
      callerProductId (productId)
{
    // These flags are shared across the process, so every new wizard starts with test mode off, no
    // abort pending, a run count of zero and any-product mode on.
    testMode = false;
    abortRequested = false;
    runCount = 0;
    anyProductMode = true;

    if (online)
        firmwares = juce::ValueTree ("firmwares");

    chosenProductId = ProductId (targetProductId);
    tooltipWindow.setMillisecondsBeforeTipAppears (0);

    setUpLabel (statusLabel, "Upgrade Progress", juce::Justification::centred);
    addAndMakeVisible (statusLabel);

    progressBar.setPercentageDisplay (true);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, progressColour);
    addAndMakeVisible (progressBar);

    for (int i = 0; i < numSteps; ++i)
    {
        const auto caption = "Step " + juce::String (i + 1);
        const auto index = (size_t) i;

        setUpLabel (stepCaptions[index], caption, juce::Justification::centred);
        setUpLabel (stepLabels[index], caption + ":", juce::Justification::topLeft);
        // The instructions follow the onlineMode given at construction.
        setUpLabel (stepTexts[index], stepInstruction (i, onlineMode), juce::Justification::topLeft);
        stepTexts[index].setMinimumHorizontalScale (1.0f);

        addAndMakeVisible (stepCaptions[index]);
        addAndMakeVisible (stepLabels[index]);
        addAndMakeVisible (stepTexts[index]);
    }

    setUpLabel (noteLabel, "Note:", juce::Justification::topLeft);
    setUpLabel (noteText, noteTextContent, juce::Justification::topLeft);
    addAndMakeVisible (noteLabel);
    addAndMakeVisible (noteText);

    for (int i = 0; i < numSteps; ++i)
    {
        auto& button = stepButtons[(size_t) i];
        button.setButtonText (stepName (i, onlineMode));
        button.addListener (this);
        addAndMakeVisible (button);
    }

    // This runs after every label has been added, so all labels turn black while the buttons and
    // progress bar keep their own colours.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setColour (juce::Label::textColourId, labelTextColour);

    // currentStep is still -1 here, so only the Step 1 button starts enabled.
    updateStepButtons();
    setSize (contentWidth, contentHeight);
}

FirmwareUpgradeComponent::~FirmwareUpgradeComponent()
{
    // Units left in upgrade mode are told to restart normally; the result is not checked here.
    leaveUpgradeMode();

    for (auto& button : stepButtons)
        button.removeListener (this);
}

bool FirmwareUpgradeComponent::runsOnWindows10OrLater() const
{
    return osGeneration >= windows10Generation;
}

//==============================================================================
void FirmwareUpgradeComponent::resized()
{
    const auto width = getWidth();
    // The row is 5 × 96 = 480 pixels wide; at the 514-pixel width it starts at x0 = 17.
    constexpr auto rowWidth = numSteps * (columnWidth + columnGap);

    statusLabel.setBounds (0, 10, width, 20);
    progressBar.setBounds (40, 36, width - 80, 24);

    const auto x0 = width / 2 - rowWidth / 2;
    const auto captionY = progressBar.getBottom() + rowGap;

    for (int i = 0; i < numSteps; ++i)
    {
        const auto x = x0 + (columnWidth + columnGap) * i;
        stepCaptions[(size_t) i].setBounds (x, captionY, columnWidth, 20);
        // Captions sit 6 pixels below the bar at y 66, with the buttons under them at y 92.
        stepButtons[(size_t) i].setBounds (x, captionY + stepCaptions[(size_t) i].getHeight() + rowGap, columnWidth, 20);
    }

    // The note row is placed between step 1 and step 2.
    const std::array<std::pair<juce::Label*, juce::Label*>, 6> rows { {
        { &stepLabels[0], &stepTexts[0] }, { &noteLabel, &noteText }, { &stepLabels[1], &stepTexts[1] },
        { &stepLabels[2], &stepTexts[2] }, { &stepLabels[3], &stepTexts[3] }, { &stepLabels[4], &stepTexts[4] } } };

    auto y = stepButtons[0].getBottom() + 18;

    for (const auto& [label, text] : rows)
    {
        label->setBounds (x0, y, 70, 20);
        // Each text leaves 20 pixels on the right: 514 - 87 - 20 = 407, so it ends at x 500. Rows
        // advance 56 from y 130, so the sixth ends at 460, inside the 464 height.
        text->setBounds (x0 + 76, y, width - label->getRight() - 20, 50);
        y = text->getBottom() + rowGap;
    }
}

//==============================================================================
void FirmwareUpgradeComponent::setStep (int step)
{
    // A negative step means no step is done: progress is zero and only Step 1 is enabled.
    if (step < 0)
    {
        currentStep = -1;
        progress = 0.0;
        updateStepButtons();
        return;
    }

    const juce::ScopedLock lock (stepLock);
    // Step 2 gives 0.6, and step 4 gives a full bar.
    progress = (step + 1) / 5.0;
    currentStep = step;
    updateStepButtons();

    // In auto mode, each completion of the last step counts as one run.
    if (autoMode && step == 4)
        ++runCount;
}

void FirmwareUpgradeComponent::updateStepButtons()
{
    // At -1 only Step 1 is enabled. A step from 0 to 4 enables every button up to the one after it
    // (step 0 enables 2, step 4 enables all five), and any higher step enables none.
    const auto enabledCount = currentStep < 0 ? 1 : (currentStep < numSteps ? currentStep + 2 : 0);

    for (int i = 0; i < numSteps; ++i)
        stepButtons[(size_t) i].setEnabled (i < enabledCount);
}

void FirmwareUpgradeComponent::setBusy (bool isBusy)
{
    busy = isBusy;

    // Clearing busy enables all five buttons regardless of currentStep; only updateStepButtons
    // brings back the step pattern.
    for (auto& button : stepButtons)
        button.setEnabled (! isBusy);
}

void FirmwareUpgradeComponent::setUploadProgress (int stage, int done, int total)
{
    // The last packet counts its filler, so done can pass total (1,024 of 1,003): the bar
    // would show an endless animation above 1.0.
    const auto value = stage / 5.0 + (total != 0 ? (double) done / (double) total : 0.0) * 0.2;
    // Example: stage 4 with 512 of 1,024 gives 0.8 + 0.5 × 0.2 = 0.9; a zero total gives just
    // stage / 5.
    progress = juce::jlimit (0.0, 1.0, value);
}

void FirmwareUpgradeComponent::setStatusText (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void FirmwareUpgradeComponent::applyTitle (const juce::String& title)
{
    // The nearest DialogWindow is tried first, then a DocumentWindow; if there is neither, the
    // title stays unchanged.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->setName (title);
    else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (title);
}

void FirmwareUpgradeComponent::setTitleStatus (const juce::String& text)
{
    applyTitle (text.isEmpty() ? windowTitle() : windowTitle() + ": " + text);
}

void FirmwareUpgradeComponent::closeDialog()
{
    if (auto* window = findParentComponentOfClass<WizardWindow>())
        window->requestDismiss();
    else if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->closeButtonPressed();
}

void FirmwareUpgradeComponent::userTriedToCloseWindow()
{
    // Closing is ignored while the wizard runs automatically or a step is busy.
    if (autoMode || busy)
        return;

    closeDialog();
}

//==============================================================================
bool FirmwareUpgradeComponent::keyPressed (const juce::KeyPress& key)
{
    // Letters arrive in either case (on Linux an unshifted letter has its lower-case code).
    const auto code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    if (code == juce::KeyPress::escapeKey)
    {
        // Abort also ends repeat mode, so no further automatic run starts.
        abortRequested = true;
        repeatMode = false;
    }
    else if (code == juce::KeyPress::F1Key)
    {
        // The About box runs inside a ScopedStep, the same way a button's step does.
        const WizardWindow::ScopedStep running (*this);
        showAboutBox();
    }
    else if (letter == 'A')
    {
        autoMode = ! autoMode;
    }
    else if (letter == 'S')
    {
        repeatMode = ! repeatMode;
        // Toggling repeat clears any pending abort, so a new series can run.
        abortRequested = false;
    }
    else if (letter == 'T')
    {
        testMode = ! testMode;
        applyTitle (testMode ? "Firmware Upgrade." : "Firmware Upgrade");
    }
    else if (letter == 'O')
    {
        anyProductMode = ! anyProductMode;
    }
    else if (letter == 'M')
    {
        onlineMode = ! onlineMode;
        // The title gains "." in test mode and " [M]" while offline.
        applyTitle (windowTitle() + (testMode ? "." : "") + (onlineMode ? "" : " [M]"));
    }

    // Every key is also passed to the base class, whose default returns false, so the key is
    // always reported as unused.
    return juce::Component::keyPressed (key);
}

void FirmwareUpgradeComponent::showAboutBox()
{
    const auto title = joinCStrings ("\n\n", { applicationName.text.getAddress(), "\n\nV", versionText.text.getAddress(), "  Build ",
                                               juce::String (buildNumber).toRawUTF8() });
    const auto notice = juce::String ("Copyright (c) ") + juce::String (yearsText.text) + " Velk Audio Works. All rights reserved.";

    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, title.get(), notice);
}

void FirmwareUpgradeComponent::buttonClicked (juce::Button* button)
{
    // Every step started by a button runs within a ScopedStep on this component.
    const WizardWindow::ScopedStep running (*this);

    if (button == &stepButtons[0])       connectStep();
    else if (button == &stepButtons[1])  eraseStep();
    else if (button == &stepButtons[2])  activateStep();
    else if (button == &stepButtons[3])  selectFirmwareStep();
    else if (button == &stepButtons[4])  upgradeStep();
}

} // namespace velk
