// A dialog closed through the window manager ends its modal state at once, but its loop returns
// only a moment later. A click on the command that opened it, in between, starts nothing: no
// second wizard, device dialog or file dialog inside the closing one, and no windows left
// behind; once it has returned, the command opens its dialog again.

#include "MainWindowFixture.h"
#include "XServer.h"
#include "upgrader/wizard/WizardWindow.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    /** Clicks a button the moment a window hides. */
    class ClickWhenHidden final : public juce::ComponentListener
    {
    public:
        ClickWhenHidden (juce::Component& window, juce::Button& button) : watched (&window), target (button)
        {
            window.addComponentListener (this);
        }

        ~ClickWhenHidden() override
        {
            if (watched != nullptr)
                watched->removeComponentListener (this);
        }

        void componentVisibilityChanged (juce::Component& window) override
        {
            if (! window.isVisible() && ! clicked)
            {
                clicked = true;
                target.triggerClick();
            }
        }

    private:
        juce::Component::SafePointer<juce::Component> watched;
        juce::Button& target;
        bool clicked = false;
    };

    /** Plays the rounds from a timer, so that it goes on inside any dialog that a click
        starts: open the dialog with its command, close it through the window manager and click
        the command again the moment it hides; confirm the warning before the wizard. After the
        rounds it closes the last dialog through the window manager as well, without a click. */
    class Rounds final : private juce::Timer
    {
    public:
        Rounds (juce::Button& commandToClick, const juce::String& dialogTitle, int roundsToPlay, juce::uint64 anyProgramWindow)
            : command (commandToClick), title (dialogTitle), rounds (roundsToPlay), programWindow (anyProgramWindow),
              windowsBefore (xServer::countResources (anyProgramWindow, "WINDOW"))
        {
            startTimer (15);
        }

        bool isDone() const noexcept    { return done; }

        juce::String outcome() const
        {
            return juce::String (gaveUp ? "gave up after " + juce::String (played) + " rounds: " : "") + "at most " + juce::String (mostDialogs) + " open at once, at most " + juce::String (mostMoreWindows)
                   + " more X windows, " + juce::String (dialogsAlive()) + " left";
        }

    private:
        /** The program's dialogs of this title, shown or hidden. */
        int dialogsAlive() const
        {
            auto& desktop = juce::Desktop::getInstance();
            int count = 0;

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->getName().startsWith (title))
                    ++count;

            return count;
        }

        void timerCallback() override
        {
            // Never waits for ever: after the time a test may take, whatever is open is closed.
            if (juce::Time::getMillisecondCounter() - startedAt > giveUpAfterMs)
            {
                giveUp();
                return;
            }

            mostDialogs = std::max (mostDialogs, dialogsAlive());
            mostMoreWindows = std::max (mostMoreWindows, xServer::countResources (programWindow, "WINDOW") - windowsBefore);

            auto* top = ModalScript::topModal();
            const auto now = juce::Time::getMillisecondCounter();

            if (auto* box = dynamic_cast<juce::AlertWindow*> (top))
            {
                if (auto* ok = ModalScript::findButton (*box, "OK"))
                    ok->triggerClick();
            }
            else if (top != nullptr && top->getProperties().contains ("asked to close"))
            {
                // Still open a while after the request: it may wait on JUCE's connection.
                if (now - askedAt > 1000)
                {
                    askedAt = now;
                    xServer::poke (windowManager::windowOf (*top));
                }
            }
            else if (top != nullptr && top->getName().startsWith (title) && top->isVisible()
                     && windowManager::manages (windowManager::windowOf (*top)))
            {
                top->getProperties().set ("asked to close", true);
                askedAt = now;

                if (played < rounds)
                {
                    ++played;
                    clicker = std::make_unique<ClickWhenHidden> (*top, command);
                }

                xServer::requestClose (windowManager::windowOf (*top));
            }
            else if (top == nullptr)
            {
                // Whatever the click started had its time to show.
                if (quietSince == 0)
                    quietSince = now;

                if (now - quietSince < 1000)
                    return;

                quietSince = 0;

                if (played < rounds)
                    command.triggerClick();
                else
                    done = true;
            }

            if (top != nullptr)
                quietSince = 0;
        }

        void giveUp()
        {
            gaveUp = done = true;

            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (ModalScript::topModal()))
                dialog->closeButtonPressed();
            else if (auto* top = ModalScript::topModal())
                top->exitModalState (0);
        }

        static constexpr juce::uint32 giveUpAfterMs = 3 * ModalScript::patienceMs;
        const juce::uint32 startedAt = juce::Time::getMillisecondCounter();

        juce::Button& command;
        const juce::String title;
        const int rounds;
        const juce::uint64 programWindow;
        const int windowsBefore;

        std::unique_ptr<ClickWhenHidden> clicker;
        int played = 0, mostDialogs = 0, mostMoreWindows = 0;
        juce::uint32 quietSince = 0, askedAt = 0;
        bool done = false, gaveUp = false;
    };

    class CloseThenClick : public MainWindowFixture
    {
    protected:
        juce::String closeAndClickRounds (const juce::String& command, const juce::String& title, int rounds)
        {
            Rounds play (commandButton (command), title, rounds, windowManager::windowOf (*mainWindow));
            EXPECT_TRUE (dispatchUntil ([&] { return play.isDone(); }, scriptPatienceMs));
            return play.outcome();
        }
    };

    TEST_F (CloseThenClick, FirmwareUpgradeStartsNoSecondWizardWhileTheFirstCloses)
    {
        EXPECT_EQ (closeAndClickRounds ("Firmware Upgrade", "Firmware Upgrade", 5), "at most 1 open at once, at most 1 more X windows, 0 left");
    }

    TEST_F (CloseThenClick, LoadFileStartsNoSecondFileDialogWhileTheFirstCloses)
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own file dialog is used here";

        // JUCE's file dialog is no dialog window: the window manager's close is all that ends it.
        EXPECT_EQ (closeAndClickRounds ("Load File", "Load Mapping", 3), "at most 1 open at once, at most 1 more X windows, 0 left");
    }

    TEST_F (CloseThenClick, ConnectStartsNoSecondDeviceDialogWhileTheFirstCloses)
    {
        midi.addOutput ("Orv-ane 3");
        EXPECT_EQ (closeAndClickRounds ("Connect", "Select your device", 5), "at most 1 open at once, at most 1 more X windows, 0 left");
    }
}
