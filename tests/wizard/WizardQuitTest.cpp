#include "WizardRun.h"
#include "upgrader/wizard/WizardWindow.h"

#include <sys/resource.h>
#include <unistd.h>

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

    /** A wait of the wizard during which the program is asked to quit. */
    struct QuitCase
    {
        const char* name;
        /** Step button clicked first: 0 (Connect) from the start, 3 (Select Version) from state 2. */
        int button;
        /** Sets up the world so that the step waits. */
        std::function<void (WizardRun&)> prepare;
        /** The step waits now (it has reached the stretch under test). */
        std::function<bool (WizardRun&)> isWaiting;
    };

    void PrintTo (const QuitCase& c, std::ostream* os)   { *os << c.name; }

    std::vector<QuitCase> quitCases()
    {
        return {
            { "CatalogueRead", 3,
              [] (WizardRun& r) { r.catalogue.server.setReply ("/firmware.xml", Reply::stalled()); },
              [] (WizardRun& r) { return r.catalogue.server.numRequestsFor ("/firmware.xml") > 0; } },
            { "Download", 3,
              [] (WizardRun& r)
              {
                  r.serveFirmware (101, imageOfSize (1000));
                  r.catalogue.server.setReply ("/fw/image.bin", Reply::withData (imageOfSize (20000)).trickled (150));
                  r.script.clickInDialog ("Firmware Version", "OK");
              },
              [] (WizardRun& r) { return Wizard::busy && r.catalogue.server.numRequestsFor ("/fw/image.bin") > 0; } },
            { "ConnectWaitingForAUnit", 0,
              [] (WizardRun&) {},
              [] (WizardRun&) { return Wizard::busy; } },
        };
    }

    class WizardQuit : public WizardRun, public testing::WithParamInterface<QuitCase>
    {
    protected:
        /** Runs the wizard into the wait, asks the program to quit there and exits the process
            with 0 when the wizard has closed within a second or so without spinning meanwhile.
            A quit is for good, so this runs in a process of its own. */
        [[noreturn]] void quitDuringTheWait()
        {
            const auto& c = GetParam();
            double quitAtMs = 0, cpuAtQuitMs = 0;

            startWith (c.button, [] (Wizard& w) { w.setStep (2); });
            c.prepare (*this);
            script.then ([&] (juce::Component& top)
            {
                auto* window = dynamic_cast<velk::WizardWindow*> (&top);

                if (window == nullptr || ! window->isStepRunning() || ! c.isWaiting (*this))
                    return false;

                quitAtMs = nowMs();
                cpuAtQuitMs = cpuMs();
                juce::JUCEApplicationBase::quit();
                return true;
            });

            velk::runFirmwareUpgrader (101, nullptr, false, true);

            const auto wallMs = nowMs() - quitAtMs;
            const auto cpuUsedMs = cpuMs() - cpuAtQuitMs;
            std::fprintf (stderr, "quit during %s: the wizard closed after %.0f ms, using %.0f ms of CPU\n",
                          c.name, wallMs, cpuUsedMs);
            std::fflush (stderr);

            // Bounds far above the few milliseconds a quit takes, far below a wait that runs on.
            const auto quitQuietly = quitAtMs > 0 && wallMs < 3000.0 && cpuUsedMs < 1000.0;
            ::_exit (quitQuietly ? 0 : 1);
        }
    };

    TEST_P (WizardQuit, EndsTheWaitAtOnceWithoutSpinning)
    {
        // The child process starts afresh (no fork of this one with its threads and display).
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (quitDuringTheWait(), testing::ExitedWithCode (0), "the wizard closed after");
    }

    INSTANTIATE_TEST_SUITE_P (Waits, WizardQuit, testing::ValuesIn (quitCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}
