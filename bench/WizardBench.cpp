#include "UploadRig.h"
#include "support/ScopedCatalogueServer.h"
#include "upgrader/FirmwareDownload.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>

/** A whole automatic upgrade of the largest image through the wizard (Connect, Erase, Activate,
    Select Version with the loopback catalogue, Upgrade) against the upload engine alone on the
    same image in the same run. The rest is the steps' fixed waits and the HTTP requests, which
    are timed on their own as well. Needs a display (run under Xvfb); skipped without one.
*/
namespace
{
    using Wizard = velk::FirmwareUpgradeComponent;

    using UploadRig::unitReplyDelayMs;

    /** The steps' fixed waits on this path: Erase 100 + 100 + one 500 ms poll until the unit
        shows, Activate 50 + 10, Upgrade 800 + 600 + 300 + 600. */
    constexpr double fixedWaitsMs = 100 + 100 + 500 + 50 + 10 + 800 + 600 + 300 + 600;

    /** Clicks Connect once the wizard shows, notes when the upload starts and ends, and closes
        the wizard once the automatic run has returned. */
    class Driver final : private juce::Timer
    {
    public:
        Driver()     { startTimer (2); }

        double startMs = 0, endMs = 0, uploadStartMs = 0, uploadEndMs = 0;

    private:
        void timerCallback() override
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            auto* wizard = window != nullptr ? dynamic_cast<Wizard*> (window->getContentComponent()) : nullptr;

            if (wizard == nullptr)
                return;

            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto status = wizard->getStatusText();

            if (startMs == 0)
            {
                startMs = now;
                wizard->getStepButton (0).triggerClick();
            }
            else if (uploadStartMs == 0 && status == "Connecting...")
            {
                uploadStartMs = now;
            }
            else if (uploadStartMs != 0 && uploadEndMs == 0 && status == "Resetting...")
            {
                uploadEndMs = now;
            }
            else if (! window->isStepRunning() && window->getFinishedSteps() >= 1)
            {
                endMs = now;
                stopTimer();
                Wizard::autoMode = false;
                window->closeButtonPressed();
            }
        }
    };

    double timeMs (const std::function<void()>& work)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    void BM_WizardAutomaticUpgrade (benchmark::State& state)
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            state.SkipWithError ("needs a display (run under xvfb-run)");
            return;
        }

        const auto image = UploadRig::largestImage();
        juce::TemporaryFile file (".bin");
        file.getFile().replaceWithData (image.getData(), image.getSize());

        double wizardMs = 0, engineMs = 0, uploadInWizardMs = 0, httpMs = 0;

        for (auto _ : state)
        {
            // The engine alone.
            {
                UploadRig::Rig rig (file.getFile());
                engineMs += timeMs ([&] { rig.handler.uploadFirmware(); });
            }

            SimulatedMidiSystem midi;
            SimulatedUnit unit (midi, "Orv-ane 3 MIDI 1");
            unit.setReplyDelay (unitReplyDelayMs);
            ScopedCatalogueServer catalogue;
            catalogue.server.setReply ("/firmware.xml", LoopbackHttpServer::Reply::withBody (
                                           catalogueXml ({ { "101", "Orvane 3", "2.0", "fw/orvane3.bin" } })));
            catalogue.server.setReply ("/fw/orvane3.bin", LoopbackHttpServer::Reply::withData (image));

            // The HTTP requests alone: the catalogue (two connections) and the download.
            httpMs += timeMs ([&]
            {
                juce::ValueTree firmwares ("firmwares");
                fetchFirmwareList (101, firmwares);
                juce::TemporaryFile target;
                const FirmwareDownload download (firmwareDownloadUrl (firmwares.getChild (0)), target.getFile());

                while (! download.isFinished())
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            });

            // The whole wizard.
            Wizard::autoMode = true;
            Driver driver;
            velk::runFirmwareUpgrader (101, nullptr, false, true);
            Wizard::autoMode = false;

            if (Wizard::runCount != 1 || unit.receivedImage().size() < image.getSize())
                state.SkipWithError ("the automatic run did not upgrade the unit");

            wizardMs += driver.endMs - driver.startMs;
            uploadInWizardMs += driver.uploadEndMs - driver.uploadStartMs;
        }

        const auto n = (double) state.iterations();
        const auto wizard = wizardMs / n, engine = engineMs / n, upload = uploadInWizardMs / n, http = httpMs / n;

        state.counters["wizard_ms"] = wizard;
        state.counters["engine_ms"] = engine;
        state.counters["ratio"] = wizard / engine;
        state.counters["upload_in_wizard_ms"] = upload;
        state.counters["fixed_waits_ms"] = fixedWaitsMs;
        state.counters["http_ms"] = http;

        std::printf ("automatic upgrade of %d bytes: wizard %.0f ms, engine alone %.0f ms (ratio %.2f); in the wizard: "
                     "upload %.0f ms, fixed waits %.0f ms, HTTP %.0f ms, rest %.0f ms\n",
                     (int) image.getSize(), wizard, engine, wizard / engine, upload, fixedWaitsMs, http,
                     wizard - upload - fixedWaitsMs - http);
    }
}

BENCHMARK (BM_WizardAutomaticUpgrade)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
