#pragma once

#include "upgrader/ProductTable.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/UploadOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace velk
{

/** Opens the firmware upgrade wizard modally for the product and returns the dialog's result
    when it closes; 0 at once when the user cancels the warning. */
int runFirmwareUpgrader (int productId, juce::Component* parent, bool showWarning, bool online);

/** The warning shown before the wizard opens; true when the user confirms. */
bool confirmUpgradeWarning();

/** The five-step upgrade wizard: Connect, Erase, Activate, Select Version (or Load File) and
    Upgrade. It shows the steps' buttons and instructions and the upload's progress, sets the
    process-wide mode flags from its keys, and owns the upload engine while it lives.
*/
class FirmwareUpgradeComponent final : public juce::Component,
                                       public juce::Button::Listener,
                                       public FirmwareUpgraderBase,
                                       private UploadOwner
{
public:
    FirmwareUpgradeComponent (int productId, bool online);
    ~FirmwareUpgradeComponent() override;

    //==============================================================================
    void userTriedToCloseWindow() override;
    void paint (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    /** The step state (-1 to 4), the progress and the buttons it enables. */
    void setStep (int step);
    void updateStepButtons();
    /** All five step buttons disabled while busy, enabled when not. */
    void setBusy (bool isBusy);

    void setUploadProgress (int stage, int done, int total) override;
    void setStatusText (const juce::String& text) override;
    /** The window title: windowTitle, plus ": " and the text when there is one. */
    void setTitleStatus (const juce::String& text);
    /** Closes the enclosing dialog as its close button would (held back while a step runs). */
    void closeDialog();
    void showAboutBox();

    //==============================================================================
    // The steps, run by the step buttons (and one another in automatic mode).
    void connectStep();
    void eraseStep();
    void activateStep();
    void selectFirmwareStep();
    void upgradeStep();

    bool setTargetProduct (int productId);
    static bool isUpgradePort (const juce::String& portName);

    //==============================================================================
    // What tests and the editor read.
    int getCurrentStep() const noexcept                   { return currentStep; }
    double getProgress() const noexcept                   { return progress; }
    int getTargetProductId() const noexcept               { return targetProductId; }
    bool isOnline() const noexcept                        { return onlineMode; }
    juce::TextButton& getStepButton (int index)           { return stepButtons[(size_t) index]; }
    juce::String getStatusText() const                    { return statusLabel.getText(); }
    MidiInputHandler* getMidiHandler() const noexcept     { return midiHandler.get(); }
    juce::File getFirmwareFile() const                    { return firmwareFile; }

    static constexpr int numSteps = 5;

    /** Step 4 is running (a second start outside auto mode returns at once). */
    static inline bool selectStepActive = false;

private:
    int getTargetProduct() const override                 { return targetProductId; }
    bool runsOnWindows10OrLater() const override;

    void applyTitle (const juce::String& title);
    /** Repeat mode: starts the next automatic run after the current one has returned. */
    void startNextRun();
    MidiInputHandler& handler();
    /** Runs the device dialog for the model code and target name; the chosen name on result 1. */
    int runDeviceDialog (const juce::String& targetName, juce::String& chosenName, ProductId& chosenProduct);

    const juce::StringRef applicationName { "Velk Firmware Upgrader" };
    const juce::StringRef versionText { "1.42" };
    const juce::StringRef yearsText { "2018-2021" };

    bool onlineMode;
    const bool onlineModeGiven;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    int targetProductId;
    const int callerProductId;
    std::array<juce::Label, numSteps> stepCaptions, stepLabels, stepTexts;
    std::array<juce::TextButton, numSteps> stepButtons;
    juce::Label noteLabel, noteText, statusLabel;
    juce::CriticalSection stepLock;
    int currentStep = -1;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::String chosenDeviceName, upgradePortName;
    juce::File firmwareFile;
    /** The last local file chosen: the file chooser starts there. */
    juce::File localFirmwareFile;
    juce::ValueTree firmwares;
    std::unique_ptr<MidiInputHandler> midiHandler;
    ProductId chosenProductId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpgradeComponent)
};

} // namespace velk
