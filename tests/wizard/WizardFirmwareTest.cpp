/*
 * Tests the wizard's firmware steps: loading a local file, picking a version from a served
 * catalogue, downloading the image and uploading it to a simulated unit. Local files live in a
 * FirmwareFolder inside a private temporary folder; catalogue and image replies come from a
 * loopback HTTP server whose replies can be delayed, trickled, stalled, cut, chunked or given odd
 * headers. Each test scripts the modal windows the wizard opens, then checks the boxes shown, the
 * step it ended on, how often the server was asked and what the unit received.
 * WizardUpgradeFailure shares one SimulatedUnit across the automatic-run tests and counts the
 * erase commands it got.
 */
#include "WizardRun.h"
#include "common/PrivateTemporaryFolder.h"
#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/wizard/WizardWindow.h"

#include <sys/stat.h>

namespace
{
    using Stage = SimulatedUnit::Stage;
    using Reaction = SimulatedUnit::Reaction;
    using Reply = LoopbackHttpServer::Reply;

    // Expected boxes, a title and a message joined by a bar as script.boxes records them.
    const auto downloadFailed = "Firmware Download|Could not download firmware file";
    const auto wrongFile = "Load File|Not the matching firmware!";
    const auto noImage = "Firmware Upgrade Error|Firmware may not exist!";

    /** A folder of local firmware files, removed afterwards. Its name is drawn at random and
        made exclusively: test processes run side by side, and a folder shared by name would be
        removed under another test's open file chooser. */
    struct FirmwareFolder
    {
        // Writes a generated image of size bytes under name, replacing any file already there, and
        // returns it.
        juce::File add (const juce::String& name, size_t size)
        {
            const auto file = folder.getChildFile (name);
            const auto image = imageOfSize (size);
            file.replaceWithData (image.getData(), image.getSize());
            return file;
        }

        // Declared before folder, so the reference below binds to an already built object; members
        // initialise in declaration order.
        const PrivateTemporaryFolder privateFolder;
        // A reference into privateFolder, valid only as long as this struct lives.
        const juce::File& folder = privateFolder.getFolder();
    };

    // One local-file scenario: the name to offer, the boxes expected and the step the wizard must
    // be on afterwards.
    struct LocalFileCase
    {
        const char* name;
        const char* file;     // empty: the chooser is cancelled
        std::vector<const char*> boxes;
        // 3 when the file was taken, 2 when it was refused or the chooser cancelled.
        int step;
    };

    void PrintTo (const LocalFileCase& c, std::ostream* os)   { *os << c.name; }

    class WizardLoadFile : public WizardRun, public testing::WithParamInterface<LocalFileCase> {};

    // The wizard is set to step 2 and the file step runs for product 111; matching ignores case,
    // since a mixed-case name here and a lower-case one in the next test both fit 111.
    TEST_P (WizardLoadFile, TakesOnlyAFileNamedForTheProduct)
    {
        const auto& c = GetParam();
        FirmwareFolder folder;
        const juce::String name (c.file);
        int step = -2;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        // An empty name cancels the chooser and creates no file.
        script.then (name.isEmpty() ? ModalScript::cancelFileChooser() : chooseFile (folder.add (name, 1000)));

        for (size_t i = 0; i < c.boxes.size(); ++i)
            script.answerBox();

        finishAfter (1, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run (111, false), 0);
        // The count is checked on its own so a missing or extra box is reported even when the
        // boxes shown match.
        EXPECT_EQ (script.boxes.size(), (int) c.boxes.size());

        for (size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ (script.boxes[(int) i], juce::String (c.boxes[i]));

        EXPECT_EQ (step, c.step);
    }

    // A name for another product or for the drive-equipped variant brings the wrong-file box and
    // keeps step 2.
    INSTANTIATE_TEST_SUITE_P (Cases, WizardLoadFile, testing::Values (
        LocalFileCase { "MatchingName", "Orvane_3S_v1.2.bin", {}, 3 },
        LocalFileCase { "OtherProductsName", "zubra_v1.2.bin", { wrongFile }, 2 },
        LocalFileCase { "DriveEquippedModelsName", "orvane_3s_vst_v1.2.bin", { wrongFile }, 2 },
        LocalFileCase { "Cancelled", "", {}, 2 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (WizardRun, TheFileCheckFollowsANewTarget)
    {
        // A plain S file fits 111 but not the drive-equipped 133 chosen afterwards.
        FirmwareFolder folder;
        const auto file = folder.add ("orvane_3s_v1.2.bin", 1000);
        int firstStep = -2, secondStep = -2;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.then (chooseFile (file));
        // Waits until the window shows no running step and at least one finished one, then
        // switches the target to 133 and runs the file step again from step 2.
        script.then ([&] (juce::Component& top)
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (&top);

            if (window == nullptr || window->isStepRunning() || window->getFinishedSteps() < 1)
                return false;

            firstStep = wizard->getCurrentStep();
            wizard->setTargetProduct (133);
            wizard->setStep (2);
            wizard->getStepButton (3).triggerClick();
            return true;
        });
        // The same file is offered again and must now be refused for the new target.
        script.then (chooseFile (file));
        script.answerBox();
        finishAfter (2, [&] (Wizard& w) { secondStep = w.getCurrentStep(); });

        EXPECT_EQ (run (111, false), 0);
        // The first choice was accepted, so step 3 had been reached.
        EXPECT_EQ (firstStep, 3);
        EXPECT_EQ (script.boxes, juce::StringArray (wrongFile));
        EXPECT_EQ (secondStep, 2);
    }

    // Whether the server offers a catalogue at all.
    struct CatalogueCase
    {
        const char* name;
        bool servesCatalogue;
    };

    class WizardSelectVersion : public WizardRun, public testing::WithParamInterface<CatalogueCase> {};

    // Whether the catalogue is missing or lists no entry for 101, the wizard must go to the file
    // chooser without a box; cancelling it leaves step 2.
    TEST_P (WizardSelectVersion, FallsBackToTheFileChooserWithoutAMessage)
    {
        if (GetParam().servesCatalogue)
            serveFirmware (102, imageOfSize (1000)); // lists only another product

        int step = -2;
        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.then (ModalScript::cancelFileChooser());
        finishAfter (1, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run (101, true), 0);
        EXPECT_TRUE (script.boxes.isEmpty());
        EXPECT_EQ (step, 2);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, WizardSelectVersion,
                              testing::Values (CatalogueCase { "MissingCatalogue", false }, CatalogueCase { "NoEntry", true }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // Cancelling the version dialog must end the step before any image is requested.
    TEST_F (WizardRun, CancelledVersionDialogDownloadsNothing)
    {
        serveFirmware (101, imageOfSize (1000));
        int step = -2;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.clickInDialog ("Firmware Version", "Cancel");
        finishAfter (1, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run (101, true), 0);
        EXPECT_EQ (step, 2);
        EXPECT_EQ (catalogue.server.numRequestsFor ("/fw/image.bin"), 0);
    }

    // The image reply is held back 500 ms so the download folder can be inspected while the step
    // is still busy.
    TEST_F (WizardRun, TheImageIsDownloadedIntoAFolderOnlyTheUserCanEnter)
    {
        serveFirmware (101, imageOfSize (1000));
        auto slowImage = Reply::withData (imageOfSize (1000));
        slowImage.delayMs = 500;
        catalogue.server.setReply ("/fw/image.bin", slowImage);

        juce::File folder;
        struct stat info {};
        int step = -2;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.clickInDialog ("Firmware Version", "OK");
        script.then ([&] (juce::Component&)
        {
            if (! Wizard::busy)
                return false;

            folder = wizard->getFirmwareFile().getParentDirectory();
            // lstat rather than stat, so a symbolic link at that path is reported as a link and
            // fails the directory check.
            return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0;
        });
        finishAfter (1, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run (101, true), 0);
        EXPECT_EQ (step, 3);
        // The folder must be a directory with mode 0700, owned by this user, and not the system
        // temporary directory itself.
        EXPECT_TRUE (S_ISDIR (info.st_mode));
        EXPECT_EQ (info.st_mode & 0777, 0700u);
        EXPECT_EQ (info.st_uid, ::getuid());
        EXPECT_NE (folder, juce::File::getSpecialLocation (juce::File::tempDirectory));
        // The folder must be removed by the time the run is over.
        EXPECT_FALSE (folder.exists());
    }

    /** Notes the folder a file chooser shows, leaving the chooser to the next step. */
    ModalScript::Step noteChooserFolder (juce::File& folder)
    {
        // The caller's folder is captured by reference, so it must outlive the run; returning true
        // lets the next script step act on the same chooser.
        return [&folder] (juce::Component& top)
        {
            auto* browser = ModalScript::findDescendant<juce::FileBrowserComponent> (top);

            if (browser == nullptr)
                return false;

            folder = browser->getRoot();
            return true;
        };
    }

    // The first chooser must open at home because the only firmware so far came from a download;
    // the second must open where the chosen local file was.
    TEST_F (WizardRun, TheFileChooserStartsWhereTheLastLocalFileWasElseAtHome)
    {
        // A download first: its private folder is gone once the step has ended.
        serveFirmware (101, imageOfSize (1000));
        FirmwareFolder local;
        const auto file = local.add ("orvane_3_v2.bin", 1000);
        juce::File firstFolder, secondFolder;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.clickInDialog ("Firmware Version", "OK");
        script.then ([&] (juce::Component& top)
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (&top);

            if (window == nullptr || window->isStepRunning() || window->getFinishedSteps() < 1)
                return false;

            wizard->keyPressed (juce::KeyPress ('m')); // from now on, local files
            wizard->getStepButton (3).triggerClick();
            return true;
        });
        script.then (noteChooserFolder (firstFolder));
        script.then (chooseFile (file));
        thenClick (3, 2);
        script.then (noteChooserFolder (secondFolder));
        script.then (ModalScript::cancelFileChooser());
        finishAfter (3);

        EXPECT_EQ (run (101, true), 0);
        EXPECT_EQ (firstFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        EXPECT_EQ (secondFolder, local.folder);
    }

    // One catalogue entry is padded with 20000 spaces and trickled out, so reading it lasts long
    // enough to act while the step runs.
    TEST_F (WizardRun, TheWizardStaysAliveWhileATrickledCatalogueIsReadAndClosingStopsIt)
    {
        const auto entry = catalogueXml ({ { "101", "Orvane", "1.5", "fw/image.bin" } });
        catalogue.server.setReply ("/firmware.xml", Reply::withBody (entry + juce::String::repeatedString (" ", 20000)).trickled (150));

        double closedAt = 0;
        juce::String titleAfterKey;

        startWith (3, [] (Wizard& w) { w.setStep (2); });
        script.then ([&] (juce::Component& top)
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (&top);

            // Waits for a running step and at least a second request for the catalogue.
            if (window == nullptr || ! window->isStepRunning() || catalogue.server.numRequestsFor ("/firmware.xml") < 2)
                return false;

            // Keys and the close button answer while the catalogue is read.
            window->keyPressed (juce::KeyPress ('t'));
            titleAfterKey = window->getName();
            // Taken just before closing; the run must end within two seconds of it, so closing
            // cannot wait for the trickled read to finish.
            closedAt = juce::Time::getMillisecondCounterHiRes();
            window->closeButtonPressed();
            return true;
        });

        EXPECT_EQ (run (101, true), 0);
        // The 't' key must still change the title while the catalogue is being read.
        EXPECT_EQ (titleAfterKey, "Firmware Upgrade.");
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closedAt, 2000.0);
        EXPECT_TRUE (script.boxes.isEmpty());
    }

    //==============================================================================
    class WizardUpgradeFailure : public WizardRun
    {
    protected:
        /** One automatic run from Connect, the boxes answered with OK. */
        void runAutomatically (int boxes, int startedBefore = 0)
        {
            // Wizard::autoMode is a static flag, set in the setup hook so it holds for this run.
            startWith (0, [] (Wizard&) { Wizard::autoMode = true; });

            for (int i = 0; i < boxes; ++i)
                script.answerBox();

            // startedBefore adds step runs started elsewhere in the test to the one this run
            // counts.
            finishAfter (startedBefore + 1, [this] (Wizard& w)
            {
                step = w.getCurrentStep();
                firmwareFile = w.getFirmwareFile();
            });

            EXPECT_EQ (run(), 0);
        }

        // Counts the received commands whose code is 0x00.
        int numErases() const
        {
            const auto commands = unit.receivedCommands();
            return (int) std::count_if (commands.begin(), commands.end(), [] (const auto& c) { return c.code == 0x00; });
        }

        bool receivedErase() const    { return numErases() > 0; }

        // Created before any script runs, on the same port for every test of this fixture.
        SimulatedUnit unit { midi, "Orv-ane 3 MIDI 1" };
        int step = -2;
        juce::File firmwareFile;
    };

    struct FailedDownloadCase
    {
        const char* name;
        Reply image;
        // How many image requests the server must have seen: 3 in the cases where the wizard asked
        // again, 1 where it gave up after the first.
        int requests;
    };

    void PrintTo (const FailedDownloadCase& c, std::ostream* os)   { *os << c.name; }

    class WizardFailedDownload : public WizardUpgradeFailure, public testing::WithParamInterface<FailedDownloadCase> {};

    // A failed download in automatic mode must show the download box then the no-image box, end at
    // -1, erase and send nothing, and leave no firmware file behind.
    TEST_P (WizardFailedDownload, InAutomaticModeSendsNoImageAndErasesNothing)
    {
        serveFirmware (101, imageOfSize (1000));
        catalogue.server.setReply ("/fw/image.bin", GetParam().image);

        runAutomatically (2);

        EXPECT_EQ (script.boxes, juce::StringArray (downloadFailed, noImage));
        EXPECT_EQ (catalogue.server.numRequestsFor ("/fw/image.bin"), GetParam().requests);
        EXPECT_EQ (step, -1);
        EXPECT_EQ (Wizard::runCount, 0);
        EXPECT_FALSE (receivedErase());
        EXPECT_TRUE (unit.receivedImage().empty());
        EXPECT_FALSE (firmwareFile.exists());
        EXPECT_FALSE (unit.isInUpgradeMode()); // told to leave upgrade mode when the wizard closed
    }

    // A 20000-byte image sent in chunks, shared by two cases that cut it in different ways.
    const auto chunkedImage = Reply::withData (imageOfSize (20000)).inChunks();

    // Each reply breaks the download in its own way, from a bad status or compression to headers
    // that disagree on where the body ends.
    INSTANTIATE_TEST_SUITE_P (Cases, WizardFailedDownload, testing::Values (
        FailedDownloadCase { "NotFound", Reply::withBody ("<html>not here</html>", 404), 1 },
        FailedDownloadCase { "Stalled", Reply::stalled(), 1 },
        FailedDownloadCase { "ChunkedCutShort", chunkedImage.cutAfter (20000, Reply::Ending::cutAndClose), 3 },
        FailedDownloadCase { "ChunkedStalledAfterItsChunks", chunkedImage.cutAfter (20000, Reply::Ending::cutAndStall), 1 },
        FailedDownloadCase { "CutAndEndedByTheClose", Reply::withData (imageOfSize (5000)).closeDelimited()
                                                          .cutAfter (3000, Reply::Ending::cutAndClose), 1 },
        FailedDownloadCase { "PartialContent", Reply::withData (imageOfSize (5000)).withStatus (206), 1 },
        FailedDownloadCase { "Gzip", Reply::withData (imageOfSize (5000)).gzipped(), 1 },
        // Heads that libcurl frames otherwise than a strict reader: it keeps 3,000 bytes.
        FailedDownloadCase { "BlankBeforeTheColon", Reply::withData (imageOfSize (5000)).framedBy ({ "Transfer-Encoding : chunked" })
                                                        .cutAfter (3000, Reply::Ending::cutAndClose), 1 },
        FailedDownloadCase { "TwoLengths", Reply::withData (imageOfSize (5000))
                                               .framedBy ({ "Content-Length: 5000", "Content-Length: 3000" }), 1 },
        FailedDownloadCase { "LengthWithJunk", Reply::withData (imageOfSize (5000)).framedBy ({ "Content-Length: 3000x" }), 1 },
        // libcurl ends the head at a line that begins with a CR, and would keep the rest shifted.
        FailedDownloadCase { "CarriageReturnLineInTheHead", Reply::withData (imageOfSize (5000))
                                                                .framedBy ({ "Content-Length: 5000", "\rX-After-Cr: 1" }), 1 },
        // libcurl ends a transfer closed inside the head well, with nothing received.
        FailedDownloadCase { "ClosedInsideTheHead", Reply::asSent (juce::MemoryBlock ("HTTP/1.1 200 OK\r\n", 17)), 3 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // A first automatic run succeeds; the image is then made to answer 404 and Connect clicked
    // again, and the second run must not upload the first run's image.
    TEST_F (WizardUpgradeFailure, AFailedDownloadDoesNotSendThePreviousImageAgain)
    {
        serveFirmware (101, imageOfSize (1000));

        startWith (0, [] (Wizard&) { Wizard::autoMode = true; });
        script.then ([this] (juce::Component& top)
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (&top);

            if (window == nullptr || window->isStepRunning() || window->getFinishedSteps() < 1)
                return false;

            catalogue.server.setReply ("/fw/image.bin", Reply::withBody ("gone", 404));
            wizard->getStepButton (0).triggerClick();
            return true;
        });
        script.answerBox().answerBox();
        finishAfter (2, [this] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (script.boxes, juce::StringArray (downloadFailed, noImage));
        // runCount stays at the first run's value, so the failed second run added nothing.
        EXPECT_EQ (Wizard::runCount, 1); // the first run only
        EXPECT_EQ (numErases(), 1);
        EXPECT_EQ (unit.sequenceNumbers().size(), 2u); // the first run's two packets only
        EXPECT_EQ (step, -1);
    }

    // The unit disappears during packet upload, so the run must end at -1 with only the write
    // error shown.
    TEST_F (WizardUpgradeFailure, AUnitThatDisappearsMidUploadFailsTheUpgrade)
    {
        serveFirmware (101, imageOfSize (2000));
        unit.setReaction (Stage::packet, Reaction::disappear, 1);

        runAutomatically (1);

        EXPECT_EQ (script.boxes, juce::StringArray ("Firmware Upgrade Error|Could not write new firmware"));
        EXPECT_EQ (step, -1);
        EXPECT_EQ (Wizard::runCount, 0);
    }

    // Walks every step by hand: choose the unit, erase, pick the upgrade port, load a local file
    // and upload it.
    TEST_F (WizardUpgradeFailure, ManualUpgradeOfALocalFileAsAUserDoesIt)
    {
        FirmwareFolder folder;
        const auto image = imageOfSize (1500);
        // Created empty, then overwritten with the 1500-byte image below.
        const auto file = folder.add ("orvane_3_v2.bin", 0);
        file.replaceWithData (image.getData(), image.getSize());

        startWith (0);
        script.then (chooseDevice ("Orv-ane 3 MIDI 1"));
        thenClick (1, 1);
        thenClick (2, 2);
        script.then (chooseDevice ("Velk firmware upgrade manager"));
        thenClick (3, 3);
        script.then (chooseFile (file));
        thenClick (4, 4);
        script.answerBox();
        finishAfter (5, [this] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run (101, false), 0);
        EXPECT_EQ (script.boxes, juce::StringArray ("Firmware Upgrade Success|Your firmware has been upgraded!"));
        EXPECT_EQ (step, -1);

        // The unit must receive the image padded with zeros up to 1536 bytes, so the 1500 bytes
        // written are followed by 36 zero bytes.
        std::vector<std::uint8_t> expected (image.begin(), image.end());
        expected.resize (1536, 0);
        EXPECT_EQ (unit.receivedImage(), expected);
        // No protocol errors, and the unit out of upgrade mode, show the upload ended cleanly on
        // the unit's side.
        EXPECT_TRUE (unit.protocolErrors().isEmpty());
        EXPECT_FALSE (unit.isInUpgradeMode());
    }
}
