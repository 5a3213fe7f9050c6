#include "WizardRun.h"
#include "common/gui/OwnedBoxLookAndFeel.h"
#include "support/SimulatedUnit.h"
#include "upgrader/wizard/WizardWindow.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace
{
    using Reply = LoopbackHttpServer::Reply;
    using Wizard = velk::FirmwareUpgradeComponent;

    /** CPU time this process has used so far, user and system, in milliseconds. */
    double cpuMs()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
        return ms (usage.ru_utime) + ms (usage.ru_stime);
    }

    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    class WizardQuit;

    /** A wait of the wizard during which the program is asked to quit. */
    struct QuitCase
    {
        const char* name;
        /** Step button clicked first: 0 (Connect) from the start, 3 (Select Version) from state 2. */
        int button;
        /** Sets up the world so that the step waits. */
        std::function<void (WizardQuit&)> prepare;
        /** The step waits now (it has reached the stretch under test). */
        std::function<bool (WizardQuit&)> isWaiting;
    };

    /** The program's look, noting every alert box made through it as "title|text", and every
        file chooser. */
    class WindowRecorder final : public juce::LookAndFeel_V4
    {
    public:
        juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                              const juce::String& button1, const juce::String& button2,
                                              const juce::String& button3, juce::MessageBoxIconType iconType,
                                              int numButtons, juce::Component* associatedComponent) override
        {
            made.add (title + "|" + message);
            return look.createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
        }

        juce::Button* createFileBrowserGoUpButton() override
        {
            made.add ("a file chooser");
            return look.createFileBrowserGoUpButton();
        }

        juce::StringArray made;

    private:
        OwnedBoxLookAndFeel look;
    };

    void PrintTo (const QuitCase& c, std::ostream* os)   { *os << c.name; }

    /** What the wizard may send a unit that it is about to upgrade: enter-upgrade requests,
        erase frames and data packets (leaving upgrade mode is for the close). */
    struct UnitTraffic
    {
        int enterRequests = 0, erases = 0, packets = 0;

        static UnitTraffic of (const SimulatedUnit* unit)
        {
            if (unit == nullptr)
                return {};

            const auto commands = unit->receivedCommands();
            return { unit->numEnterRequests(),
                     (int) std::count_if (commands.begin(), commands.end(), [] (const auto& command) { return command.code == 0x00; }),
                     (int) unit->sequenceNumbers().size() };
        }
    };

    class WizardQuit : public WizardRun, public testing::WithParamInterface<QuitCase>
    {
    public:
        /** A unit, for the cases that upgrade one. */
        std::unique_ptr<SimulatedUnit> unit;

        /** A unit of the product and its firmware in the catalogue, in automatic mode. */
        void automaticUpgrade()
        {
            serveFirmware (101, imageOfSize (1000));
            unit = std::make_unique<SimulatedUnit> (midi, "Orv-ane 3 MIDI 1");
            Wizard::autoMode = true;
        }

    protected:
        /** Runs the wizard into the wait, asks the program to quit there and exits the process
            with 0 when the wizard has closed within a second or so without spinning meanwhile,
            making no box or file chooser after the quit and sending the unit nothing that would
            upgrade it.
            A quit is for good, so this runs in a process of its own. */
        [[noreturn]] void quitDuringTheWait()
        {
            const auto& c = GetParam();
            double quitAtMs = 0, cpuAtQuitMs = 0;
            WindowRecorder windows;
            juce::LookAndFeel::setDefaultLookAndFeel (&windows);
            int windowsAtQuit = 0;
            UnitTraffic trafficAtQuit;

            startWith (c.button, [] (Wizard& w) { w.setStep (2); });
            c.prepare (*this);
            script.then ([&] (juce::Component& top)
            {
                auto* window = dynamic_cast<velk::WizardWindow*> (&top);

                if (window == nullptr || ! window->isStepRunning() || ! c.isWaiting (*this))
                    return false;

                quitAtMs = nowMs();
                cpuAtQuitMs = cpuMs();
                windowsAtQuit = windows.made.size();
                trafficAtQuit = UnitTraffic::of (unit.get());
                juce::JUCEApplicationBase::quit();
                return true;
            });

            velk::runFirmwareUpgrader (101, nullptr, false, true);

            const auto wallMs = nowMs() - quitAtMs;
            const auto cpuUsedMs = cpuMs() - cpuAtQuitMs;
            const auto windowsAfterQuit = juce::StringArray (windows.made.begin() + windowsAtQuit, windows.made.size() - windowsAtQuit);
            const auto traffic = UnitTraffic::of (unit.get());
            const auto enterRequests = traffic.enterRequests - trafficAtQuit.enterRequests;
            const auto erases = traffic.erases - trafficAtQuit.erases;
            const auto packets = traffic.packets - trafficAtQuit.packets;

            std::fprintf (stderr, "quit during %s: the wizard closed after %.0f ms, using %.0f ms of CPU; made after "
                                  "the quit: [%s]; the unit got %d enter-upgrade requests, %d erase frames and %d packets after it\n",
                          c.name, wallMs, cpuUsedMs, windowsAfterQuit.joinIntoString ("; ").toRawUTF8(), enterRequests, erases, packets);
            std::fflush (stderr);

            // Bounds far above the few milliseconds a quit takes, far below a wait that runs on.
            const auto quitQuietly = quitAtMs > 0 && wallMs < 3000.0 && cpuUsedMs < 1000.0;
            const auto unitUntouched = enterRequests == 0 && erases == 0 && packets == 0;
            ::_exit (quitQuietly && windowsAfterQuit.isEmpty() && unitUntouched ? 0 : 1);
        }
    };

    std::vector<QuitCase> quitCases()
    {
        return {
            { "CatalogueRead", 3,
              [] (WizardQuit& r) { r.catalogue.server.setReply ("/firmware.xml", Reply::stalled()); },
              [] (WizardQuit& r) { return r.catalogue.server.numRequestsFor ("/firmware.xml") > 0; } },
            { "Download", 3,
              [] (WizardQuit& r)
              {
                  r.serveFirmware (101, imageOfSize (1000));
                  r.catalogue.server.setReply ("/fw/image.bin", Reply::withData (imageOfSize (20000)).trickled (150));
                  r.script.clickInDialog ("Firmware Version", "OK");
              },
              [] (WizardQuit& r) { return Wizard::busy && r.catalogue.server.numRequestsFor ("/fw/image.bin") > 0; } },
            { "ConnectWaitingForAUnit", 0,
              [] (WizardQuit&) {},
              [] (WizardQuit&) { return Wizard::busy; } },
            // Whole automatic upgrades, quit in the Erase step (before it sends, unless the machine
            // is slow), during the download and during the upload's connect wait, where the unit
            // answers just before the quit.
            { "AutomaticEraseStep", 0,
              [] (WizardQuit& r) { r.automaticUpgrade(); },
              [] (WizardQuit& r) { return Wizard::busy && r.wizard->getCurrentStep() == 0; } },
            { "AutomaticDownload", 0,
              [] (WizardQuit& r)
              {
                  r.automaticUpgrade();
                  r.catalogue.server.setReply ("/fw/image.bin", Reply::withData (imageOfSize (20000)).trickled (150));
              },
              [] (WizardQuit& r) { return Wizard::busy && r.catalogue.server.numRequestsFor ("/fw/image.bin") > 0; } },
            { "AutomaticUpgradeAfterTheConnectAnswer", 0,
              [] (WizardQuit& r)
              {
                  r.automaticUpgrade();
                  r.unit->setReaction (SimulatedUnit::Stage::connect, SimulatedUnit::Reaction::stayQuiet);
              },
              [] (WizardQuit& r)
              {
                  if (r.unit->receivedCommands().empty())
                      return false;

                  r.midi.sendFromDevice ("Velk firmware upgrade 1", juce::MidiMessage (0x9F, 0x7F, 0x00, 0.0));
                  return true;
              } },
        };
    }

    TEST_P (WizardQuit, EndsTheWaitAtOnceWithoutSpinning)
    {
        // The child process starts afresh (no fork of this one with its threads and display).
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (quitDuringTheWait(), testing::ExitedWithCode (0), "the wizard closed after");
    }

    INSTANTIATE_TEST_SUITE_P (Waits, WizardQuit, testing::ValuesIn (quitCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}
