#include "app/MainApp.h"

#include "app/InstanceStart.h"
#include "app/MainWindow.h"
#include "common/FileSizeLimitSignal.h"
#include "common/MidiPorts.h"
#include "common/ProgramIdentity.h"
#include "common/gui/DisplayCheck.h"
#include "common/gui/WindowColormap.h"
#include "common/gui/WindowGroup.h"
#include "model/NameTables.h"
#include "model/Varnel.h"
#include "upgrader/FirmwareCatalogue.h"

#include <iostream>

namespace
{
    /** The folder named by the variable, when it names an absolute path. */
    juce::File settingsFolderFromEnvironment()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable (MainApp::settingsFolderVariable, {});
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** Takes the catalogue's base address from the variable when it is a usable one. */
    void useCatalogueAddressFromEnvironment()
    {
        const auto address = juce::SystemStats::getEnvironmentVariable (MainApp::catalogueAddressVariable, {}).trim();

        if (address.isEmpty())
            return;

        if (isCatalogueAddress (address))
            setCatalogueBaseAddress (address);
        else
            // The value is not repeated: it may hold a password.
            std::cerr << MainApp::catalogueAddressVariable << " is ignored: it must be an http or https address"
                         " without user name, query or fragment." << std::endl;
    }
}

MainApp::MainApp()
{
    // Before anything is written: a write past the file-size limit (`ulimit -f`) then fails as
    // on a full disk, so a save shows its box instead of the editor ending.
    catchFileSizeLimitSignal();

    // Placed before anything can create the model.
    const auto folder = settingsFolderFromEnvironment();

    if (folder != juce::File())
        settingsFolders = std::make_unique<SettingsStorage::ScopedFolders> (folder, folder.getChildFile ("user"));

    useCatalogueAddressFromEnvironment();
}

MainApp::~MainApp() = default;

const juce::String MainApp::getApplicationName()    { return ProgramIdentity::name; }
const juce::String MainApp::getApplicationVersion() { return juce::String ("V") + ProgramIdentity::version; }

// JUCE's own check would take one lock for the whole machine, which another account can hold
// or make unusable; the program keeps to one instance per user with its own lock instead.
bool MainApp::moreThanOneInstanceAllowed()          { return true; }

void MainApp::initialise (const juce::String&)
{
    // One instance per user. When another runs, it comes to the front and this process ends;
    // when the user's lock cannot be had, this one runs on its own.
    auto start = InstanceStart::claim();

    if (start.problem.isNotEmpty())
        std::cerr << start.problem << std::endl;

    // Raising the running one needs no display; the editor's own window does.
    if (start.outcome == InstanceStart::Outcome::first || start.outcome == InstanceStart::Outcome::unguarded)
    {
        if (const auto why = whyWindowsCannotShow(); why.isNotEmpty())
        {
            std::cerr << ProgramIdentity::name << ": " << why << "; the editor cannot open its window." << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }
    }

    switch (start.outcome)
    {
        case InstanceStart::Outcome::raised:
            quit();
            return;

        case InstanceStart::Outcome::unanswered:
            setApplicationReturnValue (1);
            quit();
            return;

        case InstanceStart::Outcome::interrupted:
            // As a shell reports a program that a signal ended.
            setApplicationReturnValue (128 + start.stopSignal);
            quit();
            return;

        case InstanceStart::Outcome::first:
            instanceLock = std::move (start.lock);
            instanceLink = std::make_unique<InstanceLink> (*instanceLock, [this] { anotherInstanceStarted ({}); });
            break;

        case InstanceStart::Outcome::unguarded:
            break;
    }

    fillProgramAndPitchBendNames();
    createModel();

    freeColormapsOfNewWindows();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
}

void MainApp::createModel()
{
    // The command line and the port lists are read and not used.
    juce::ignoreUnused (getCommandLineParameters(), midiPorts().getInputNames(), midiPorts().getOutputNames());

    model = std::make_unique<MappingDocument>();

    if (auto* varnel = Varnel::getInstance())
        varnel->initialise();
}

void MainApp::shutdown()
{
    // Requests that arrive from now on go unanswered: their senders try the lock again.
    instanceLink = nullptr;

    // A start that only asked the running instance to come to the front set up no window and
    // no look: resetting the look would connect to the display for nothing.
    if (mainWindow != nullptr)
    {
        mainWindow = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Only a model this process made: a start that ended early (it only brought the running
    // one forward) makes none, and so writes no settings of its own.
    if (Varnel::getInstanceWithoutCreating() != nullptr)
        Varnel::deleteInstance();

    // Released only now, so that the next instance starts after these settings are written.
    instanceLock = nullptr;
}

void MainApp::anotherInstanceStarted (const juce::String&)
{
    // The main window with every box and dialog open over it, the topmost holding the focus.
    if (mainWindow != nullptr)
        bringWindowGroupToFront();
}

void MainApp::systemRequestedQuit()
{
    quit();
}
