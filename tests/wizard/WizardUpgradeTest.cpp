/*
 * Runs whole automatic upgrades through the wizard against a simulated unit and the loopback
 * catalogue. The tests check the bytes and packet numbers the unit received, the requests the
 * server saw, and how the run counter and repeat mode end. They cover a single run, a stop at the
 * run limit, and Escape during repeated runs.
 */
#include "WizardRun.h"
#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"

#include <numeric>

namespace
{
    const juce::String unitPort = "Orv-ane 3 MIDI 1";

    // Pads the image with zeros to a multiple of 512. For example, 1000 bytes become (1000 + 511)
    // / 512 * 512 = 1024, with 24 zeros added at the end.
    std::vector<std::uint8_t> expectedImage (const juce::MemoryBlock& image)
    {
        std::vector<std::uint8_t> bytes (image.begin(), image.end());
        bytes.resize ((bytes.size() + 511) / 512 * 512, 0);
        return bytes;
    }

    // Gives 0 to count - 1. sequenceUpTo (2) is {0, 1}, the numbers expected for the padded
    // 1024-byte image.
    std::vector<int> sequenceUpTo (size_t count)
    {
        std::vector<int> numbers (count);
        std::iota (numbers.begin(), numbers.end(), 0);
        return numbers;
    }

    class WizardUpgrade : public WizardRun
    {
    protected:
        // Built on the base fixture's simulated MIDI, which already exists when this member is
        // constructed.
        SimulatedUnit unit { midi, unitPort };
    };

    TEST_F (WizardUpgrade, AutomaticModeUpgradesTheUnitFromTheCatalogue)
    {
        const auto image = imageOfSize (1000);
        serveFirmware (101, image);

        int step = 0, runs = 0;
        juce::String status;
        juce::File download;

        startWith (0, [] (Wizard&) { Wizard::autoMode = true; });
        finishAfter (1, [&] (Wizard& w)
        {
            step = w.getCurrentStep();
            runs = Wizard::runCount;
            status = w.getStatusText();
            download = w.getFirmwareFile();
        });

        EXPECT_EQ (run (101, true), 0);

        EXPECT_EQ (unit.receivedImage(), expectedImage (image));
        EXPECT_EQ (unit.sequenceNumbers(), sequenceUpTo (2));
        EXPECT_TRUE (unit.protocolErrors().isEmpty()) << unit.protocolErrors().joinIntoString ("; ");
        EXPECT_EQ (runs, 1);
        // After a finished run the current step reads -1 and the status text is back to the window
        // title.
        EXPECT_EQ (step, -1);
        EXPECT_EQ (status, "Firmware Upgrade");
        EXPECT_FALSE (unit.isInUpgradeMode());
        EXPECT_TRUE (script.boxes.isEmpty()) << script.boxes.joinIntoString ("; ");
        EXPECT_TRUE (download.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
        EXPECT_FALSE (download.exists());
        // The catalogue is requested twice before the single image download.
        EXPECT_EQ (catalogue.server.requests(), juce::StringArray ({ "/firmware.xml", "/firmware.xml", "/fw/image.bin" }));
    }

    TEST_F (WizardUpgrade, RepeatedModeStopsAtTheRunLimit)
    {
        serveFirmware (101, imageOfSize (600));
        Wizard::countedRunLimit = 3; // three whole runs take about 12 s; twenty would take a minute and a half
        int runsAtEnd = -1;

        startWith (0, [] (Wizard&) { Wizard::autoMode = Wizard::repeatMode = true; });
        finishAfter (1, [&] (Wizard&) { runsAtEnd = Wizard::runCount; });

        EXPECT_EQ (run(), 0);
        // After three runs the counter reads 0 again, while the server saw exactly three image
        // downloads.
        EXPECT_EQ (runsAtEnd, 0);
        EXPECT_EQ (catalogue.server.numRequestsFor ("/fw/image.bin"), 3);
        EXPECT_FALSE (unit.isInUpgradeMode());
    }

    TEST_F (WizardUpgrade, EscapeEndsTheRepeatedRun)
    {
        serveFirmware (101, imageOfSize (600));
        juce::String titleAtEnd;
        int runsAtEnd = -1;

        startWith (0, [] (Wizard&) { Wizard::autoMode = Wizard::repeatMode = true; });
        script.then ([this] (juce::Component&)
        {
            // Waits until two runs have been counted, then presses Escape. The expectations show
            // that Escape stops the repetition after exactly two downloads and clears repeatMode.
            if (Wizard::runCount < 2)
                return false;

            wizard->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            return true;
        });
        finishAfter (1, [&] (Wizard&) { runsAtEnd = Wizard::runCount; });

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (runsAtEnd, 2);
        EXPECT_EQ (catalogue.server.numRequestsFor ("/fw/image.bin"), 2);
        EXPECT_FALSE (Wizard::repeatMode);
    }
}
