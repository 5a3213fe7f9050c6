#include "OtherAccount.h"
#include "ScopedInstanceName.h"
#include "app/InstanceLink.h"
#include "app/InstanceLock.h"
#include "app/MainApp.h"
#include "app/MainWindow.h"
#include "common/ProgramIdentity.h"
#include "editor/ContentComponent.h"
#include "model/ControllerImage.h"
#include "model/Varnel.h"
#include "support/ModelFixture.h"
#include "support/ScopedFifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <thread>

namespace
{
    /** The user's running instance as a second start meets it, played by a thread that holds
        the lock and serves the first connection. */
    class RunningInstance final
    {
    public:
        enum class Behaviour
        {
            answers,    ///< takes the request and answers it
            ends        ///< reads the request, hangs up and lets go of the lock, as an instance that is ending
        };

        RunningInstance (const InstanceAddress& address, Behaviour behaviour)
            : lock (std::make_unique<InstanceLock> (address)),
              held (lock->getState() == InstanceLock::State::held),
              server ([this, behaviour] { serve (behaviour); })
        {
        }

        ~RunningInstance() { finish(); }

        bool holdsTheLock() const noexcept { return held; }

        /** What the connection sent, once the thread is done. */
        std::string received() { finish(); return request; }

    private:
        void serve (Behaviour behaviour)
        {
            pollfd waiting { lock->getHandle(), POLLIN, 0 };

            if (::poll (&waiting, 1, 10000) == 1)
            {
                const auto connection = ::accept (lock->getHandle(), nullptr, nullptr);
                char bytes[16];

                for (ssize_t n; (n = ::recv (connection, bytes, sizeof (bytes), 0)) > 0;)
                    request.append (bytes, (size_t) n);

                if (behaviour == Behaviour::answers)
                    ::send (connection, &InstanceLink::acknowledgement, 1, MSG_NOSIGNAL);

                ::close (connection);
            }

            if (behaviour == Behaviour::ends)
                lock = nullptr;
        }

        void finish()
        {
            if (server.joinable())
                server.join();
        }

        std::unique_ptr<InstanceLock> lock;
        const bool held;
        std::string request;
        std::thread server;
    };

    /** The application object run by hand, with its settings in a temporary folder placed
        through the environment as a user would, and a single-instance name of its own. */
    class MainAppTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (tempFolder.getFile().createDirectory());
            ::setenv (MainApp::settingsFolderVariable, tempFolder.getFile().getFullPathName().toRawUTF8(), 1);
            app = std::make_unique<MainApp>();
        }

        void TearDown() override
        {
            app.reset();
            ::unsetenv (MainApp::settingsFolderVariable);
            tempFolder.getFile().deleteRecursively();
        }

        MainApp::MainWindow* mainWindow() const
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* w = dynamic_cast<MainApp::MainWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    return w;

            return nullptr;
        }

        /** Starts the application; returns what it wrote to standard error. */
        std::string initialiseCapturingErrors()
        {
            testing::internal::CaptureStderr();
            app->initialise ({});
            return testing::internal::GetCapturedStderr();
        }

        juce::File settingsFile() const
        {
            return tempFolder.getFile().getChildFile ("VelkAudioWorks/ORV/ORV.conf");
        }

        juce::File userSettingsFile() const
        {
            return tempFolder.getFile().getChildFile ("user/VelkAudioWorks/ORV/ORV.conf");
        }

        ScopedInstanceName name;
        juce::TemporaryFile tempFolder;
        std::unique_ptr<MainApp> app;
    };
}

TEST_F (MainAppTest, StartsWithItsWindowAndTheFactoryModelAndWritesSettingsAtShutdown)
{
    EXPECT_EQ (app->getApplicationName(), "Orvane Plix");
    EXPECT_EQ (app->getApplicationVersion(), "V1.18");

    app->initialise ({});

    // One instance: the user's lock is held.
    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::taken);

    auto* model = Varnel::getInstance();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getCtMode().getValue(), 1);
    EXPECT_EQ (model->getProductId(), 101);
    EXPECT_EQ (controllerImage().payload(), ControllerImage().payload());
    EXPECT_EQ (controllerImage().headerSysex[5], 0);

    auto* window = mainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Orvane Plix V1.18");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getMenuBarComponent(), nullptr);
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xffeeeeee));
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_TRUE (window->isVisible());

    auto* page = dynamic_cast<ContentComponent*> (window->getContentComponent());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getWidth(), 979);
    EXPECT_EQ (page->getHeight(), 473);
    EXPECT_EQ (window->getWidth(), 979);
    EXPECT_EQ (window->getHeight(), 473);

    // Centred on the screen.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), screen.getCentreX(), 2);
    EXPECT_NEAR (window->getBounds().getCentreY(), screen.getCentreY(), 2);

    // Another start only brings the window back.
    window->setMinimised (true);
    app->anotherInstanceStarted ("--whatever");
    EXPECT_FALSE (window->isMinimised());

    EXPECT_FALSE (settingsFile().exists());
    app->shutdown();
    EXPECT_EQ (mainWindow(), nullptr);
    EXPECT_EQ (Varnel::getInstance(), nullptr);

    const auto modes = readStoredModes (settingsFile());
    ASSERT_NE (modes, nullptr);
    EXPECT_EQ (modes->getNumChildElements(), 8);
}

TEST_F (MainAppTest, ThePageHasTheKeysAsSoonAsTheWindowIsActive)
{
    app->initialise ({});
    auto* window = mainWindow();
    ASSERT_NE (window, nullptr);
    auto* page = window->getContentComponent();

    // What the window does when it becomes active: its focus goes to the page, not to itself
    // nor to the first box on the page. Checked before any further message is handled: other
    // tests share the display, and a focus change of theirs could reach this window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    window->getPeer()->handleFocusGain();
    EXPECT_FALSE (window->getWantsKeyboardFocus());
    EXPECT_EQ (window->createKeyboardFocusTraverser()->getDefaultComponent (window), page);

    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), page);

    app->shutdown();
}

TEST_F (MainAppTest, EscapeQuits)
{
    app->initialise ({});
    ASSERT_NE (mainWindow(), nullptr);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    EXPECT_FALSE (mainWindow()->keyPressed (juce::KeyPress ('x')));
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    // Escape reaches the window from the page, which leaves every key to its parent.
    auto* page = mainWindow()->getContentComponent();
    EXPECT_FALSE (page->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (mainWindow()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    app->shutdown();
}

TEST_F (MainAppTest, TheCloseButtonQuitsWithoutAsking)
{
    app->initialise ({});
    ASSERT_NE (mainWindow(), nullptr);
    mainWindow()->closeButtonPressed();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    app->shutdown();
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (MainAppTest, ASecondStartBringsTheRunningOneToTheFrontAndEndsWithoutWritingSettings)
{
    RunningInstance running (name.address(), RunningInstance::Behaviour::answers);
    ASSERT_TRUE (running.holdsTheLock());

    const auto errors = initialiseCapturingErrors();
    EXPECT_EQ (errors.find (ProgramIdentity::name), std::string::npos) << errors;
    EXPECT_EQ (mainWindow(), nullptr);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_EQ (app->getApplicationReturnValue(), 0);
    EXPECT_EQ (running.received(), "raise");

    // The running one keeps the settings: this start made no model and writes none.
    app->shutdown();
    EXPECT_EQ (Varnel::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (tempFolder.getFile().getChildFile ("VelkAudioWorks").exists());
    EXPECT_FALSE (tempFolder.getFile().getChildFile ("user").exists());
}

TEST_F (MainAppTest, QuitEndsAtOnceWithAFifoAtEachSettingsFile)
{
    // A quit that waited on a FIFO would be freed by a writer only after a minute.
    const ScopedFifo common (settingsFile(), std::chrono::seconds (60)), user (userSettingsFile(), std::chrono::seconds (60));
    ASSERT_TRUE (common.wasCreated() && user.wasCreated());

    app->initialise ({});
    ASSERT_NE (mainWindow(), nullptr);

    const auto started = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    app->shutdown();
    const auto errors = testing::internal::GetCapturedStderr();
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (30));

    // Neither is replaced, and each is named once.
    for (const auto& fifo : { settingsFile(), userSettingsFile() })
    {
        struct stat info {};
        EXPECT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISFIFO (info.st_mode));
        EXPECT_EQ (juce::String (errors).indexOf (fifo.getFullPathName()), juce::String (errors).lastIndexOf (fifo.getFullPathName()));
        EXPECT_NE (errors.find (fifo.getFullPathName().toStdString()), std::string::npos) << errors;
    }
}

TEST_F (MainAppTest, AStartWhileTheRunningOneEndsOpensTheEditor)
{
    // The request reaches an instance that is ending: it is not taken, and the lock is free
    // a moment later.
    RunningInstance ending (name.address(), RunningInstance::Behaviour::ends);
    ASSERT_TRUE (ending.holdsTheLock());

    const auto errors = initialiseCapturingErrors();
    EXPECT_EQ (errors.find (ProgramIdentity::name), std::string::npos) << errors;
    EXPECT_EQ (ending.received(), "raise");
    EXPECT_NE (mainWindow(), nullptr);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::taken);
    app->shutdown();
}

TEST_F (MainAppTest, AStartTheRunningOneDoesNotAnswerSaysSoAndFails)
{
    // A running instance that takes no request (stopped, or hanging).
    InstanceLock stopped (name.address());
    ASSERT_EQ (stopped.getState(), InstanceLock::State::held);

    const auto errors = initialiseCapturingErrors();
    EXPECT_NE (errors.find ("did not answer"), std::string::npos) << errors;
    EXPECT_EQ (mainWindow(), nullptr);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_NE (app->getApplicationReturnValue(), 0);
    app->shutdown();
}

/** A process of the user's own that holds the address and takes no connection. */
class MainAppAddressHeldTest : public MainAppTest,
                               public testing::WithParamInterface<bool>
{
protected:
    static bool withFullQueue() { return GetParam(); }
};

TEST_P (MainAppAddressHeldTest, ByWhatIsNoInstanceCostsOnlyTheGuard)
{
    // Bound and never listening; or listening with a queue of 0 filled by a connection.
    const auto address = name.address();
    const auto holder = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto queued = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ (::bind (holder, address.get(), address.length), 0);

    if (withFullQueue())
    {
        ASSERT_EQ (::listen (holder, 0), 0);
        ASSERT_EQ (::connect (queued, address.get(), address.length), 0);
    }

    const auto errors = initialiseCapturingErrors();
    EXPECT_NE (errors.find ("takes no connection; this copy runs without the single-instance guard"), std::string::npos) << errors;
    EXPECT_NE (mainWindow(), nullptr);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    app->shutdown();
    ::close (queued);
    ::close (holder);
}

INSTANTIATE_TEST_SUITE_P (NotListeningOrAFullQueue, MainAppAddressHeldTest, testing::Bool());

/** Another account holds the user's address: the helper's mode says how. */
class MainAppOtherAccountTest : public MainAppTest,
                                public testing::WithParamInterface<const char*>
{
};

TEST_P (MainAppOtherAccountTest, HoldingTheUsersAddressNeitherStopsTheEditorNorHearsFromIt)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    OtherAccount::Squatter squatter (::geteuid(), GetParam());
    ASSERT_TRUE (squatter.isListening());

    const auto errors = initialiseCapturingErrors();
    EXPECT_NE (errors.find ("another account holds this user's single-instance lock"), std::string::npos) << errors;
    EXPECT_NE (mainWindow(), nullptr);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    if (juce::String (GetParam()) == "squat")
    {
        EXPECT_EQ (squatter.bytesOfNextConnection(), 0);
    }

    app->shutdown();
}

// Listening and accepting; or never accepting, with a queue it keeps full.
INSTANTIATE_TEST_SUITE_P (SquattingOrAFullQueue, MainAppOtherAccountTest, testing::Values ("squat", "full-queue"));

TEST_F (MainAppTest, AnotherAccountHoldingAMachineWideLockNeitherStopsNorSplitsTheUsersInstance)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    // The lock file JUCE's own single-instance check would use, held by another account.
    OtherAccount::HeldLock held (juce::File ("/var/tmp").getChildFile ("juceAppLock_" + app->getApplicationName()));
    ASSERT_TRUE (held.isLocked());

    // JUCE's start step, then the program's own.
    auto& base = static_cast<juce::JUCEApplicationBase&> (*app);
    ASSERT_TRUE (base.initialiseApp());
    EXPECT_NE (mainWindow(), nullptr);
    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::taken);

    base.shutdownApp();
    EXPECT_EQ (mainWindow(), nullptr);
}
