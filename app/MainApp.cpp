#include "app/MainApp.h"

#include "app/InstanceFolder.h"
#include "app/MainWindow.h"
#include "common/MidiPorts.h"
#include "common/ProgramIdentity.h"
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

    /** Takes the catalogue's base address from the variable when it names an http or https address. */
    void useCatalogueAddressFromEnvironment()
    {
        const auto address = juce::SystemStats::getEnvironmentVariable (MainApp::catalogueAddressVariable, {}).trim();

        if (address.isEmpty())
            return;

        if (isCatalogueAddress (address))
            setCatalogueBaseAddress (address);
        else
            std::cerr << MainApp::catalogueAddressVariable << " is not an http or https address and is ignored: "
                      << address << std::endl;
    }
}

MainApp::MainApp()
{
    // Placed before anything can create the model, so that a process that stops at start
    // writes its settings there too.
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
    // when the user has no private folder for the lock, this one runs on its own.
    const auto folder = findInstanceFolder();
    instanceLock = std::make_unique<InstanceLock> (folder);

    if (instanceLock->getState() == InstanceLock::State::taken)
    {
        InstanceLink::askRunningInstanceToRaise (folder);
        quit();
        return;
    }

    if (instanceLock->getState() == InstanceLock::State::held)
        instanceLink = std::make_unique<InstanceLink> (folder, [this] { anotherInstanceStarted ({}); });

    fillProgramAndPitchBendNames();
    createModel();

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
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    instanceLink = nullptr;

    if (Varnel::getInstance() != nullptr)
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
