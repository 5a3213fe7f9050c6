#include "LinkAddress.h"
#include "OtherAccount.h"
#include "ScopedRuntimeFolder.h"
#include "app/InstanceFolder.h"
#include "app/InstanceLock.h"
#include "app/MainApp.h"
#include "app/MainWindow.h"
#include "editor/ContentComponent.h"
#include "model/ControllerImage.h"
#include "model/Varnel.h"
#include "support/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    /** The application object run by hand, with its settings in a temporary folder placed
        through the environment as a user would, and its instance lock and link in a runtime
        folder of its own. */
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

        juce::File settingsFile() const
        {
            return tempFolder.getFile().getChildFile ("VelkAudioWorks/ORV/ORV.conf");
        }

        ScopedRuntimeFolder runtime;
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
    EXPECT_EQ (InstanceLock (runtime.instanceFolder()).getState(), InstanceLock::State::taken);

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

TEST_F (MainAppTest, ASecondStartBringsTheRunningOneToTheFrontAndEndsAfterWritingTheDefaultSettings)
{
    // The running instance's lock, and a bare socket in place of its listener: once this
    // process has quit, no more messages are handled here, so the request is read off the socket.
    const auto folder = findInstanceFolder();
    ASSERT_EQ (folder, runtime.instanceFolder());
    InstanceLock running (folder);
    ASSERT_EQ (running.getState(), InstanceLock::State::held);

    const auto listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const auto address = linkAddress (folder);
    ASSERT_EQ (::bind (listener, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listener, 1), 0);

    app->initialise ({});
    EXPECT_EQ (mainWindow(), nullptr);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    const auto connection = ::accept (listener, nullptr, nullptr);
    ASSERT_GE (connection, 0);
    char request[16] = {};
    EXPECT_EQ (juce::String (request, (size_t) juce::jmax<ssize_t> (0, ::recv (connection, request, sizeof (request), 0))), "raise");
    ::close (connection);
    ::close (listener);

    // The settings write of every shut-down, here with the default mappings.
    app->shutdown();
    const auto modes = readStoredModes (settingsFile());
    ASSERT_NE (modes, nullptr);
    EXPECT_EQ (modes->getNumChildElements(), 8);
}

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
    EXPECT_EQ (InstanceLock (runtime.instanceFolder()).getState(), InstanceLock::State::taken);

    base.shutdownApp();
    EXPECT_EQ (mainWindow(), nullptr);
}
