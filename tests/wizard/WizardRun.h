#pragma once

#include "ModalScript.h"
#include "support/ScopedCatalogueServer.h"
#include "support/SimulatedMidi.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

#include <gtest/gtest.h>

/** Opens the wizard as the editor does, plays the user through the script and closes it once
    the steps have returned. Simulated MIDI and a loopback catalogue server stand in for the
    world; the mode flags start as a fresh program has them and are put back afterwards.
*/
class WizardRun : public testing::Test
{
public:
    using Wizard = velk::FirmwareUpgradeComponent;

    WizardRun();
    ~WizardRun() override;

    /** Clicks step button `button` (0 to 4) once the wizard is open, after `prepare` ran on it. */
    void startWith (int button, std::function<void (Wizard&)> prepare = {});

    /** Once `steps` outermost steps have returned: runs `inspect`, then closes the wizard.
        Call after the steps that answer the boxes on the way. */
    void finishAfter (int steps, std::function<void (Wizard&)> inspect = {});

    /** Clicks step button `button` once `steps` outermost steps have returned. */
    void thenClick (int button, int steps);

    /** Opens the wizard for the product and runs the script; the dialog's result. */
    int run (int productId = 101, bool online = true);

    /** Serves a catalogue with one entry for the product and the image under "fw/<name>". */
    void serveFirmware (int productId, const juce::MemoryBlock& image, const juce::String& name = "image.bin");

    SimulatedMidiSystem midi;
    ScopedCatalogueServer catalogue;
    ModalScript script;
    Wizard* wizard = nullptr;
};

/** An image whose bytes are never zero, so that filler stands out. */
juce::MemoryBlock imageOfSize (size_t size);

/** Answers a file chooser: types the path into JUCE's own dialog and clicks "Open". */
ModalScript::Step chooseFile (const juce::File& file);

/** Picks the entry shown as `displayName` in the device dialog and clicks OK. */
ModalScript::Step chooseDevice (const juce::String& displayName);
