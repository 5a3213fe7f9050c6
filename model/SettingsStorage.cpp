#include "model/SettingsStorage.h"

namespace
{
    juce::File& commonBaseFolder()
    {
        static juce::File folder ("/var");
        return folder;
    }

    juce::File& userBaseFolder()
    {
        static juce::File folder ("~");
        return folder;
    }

    juce::File settingsFileIn (const juce::File& base)
    {
        const auto opts = SettingsStorage::options();
        return base.getChildFile (opts.folderName).getChildFile (opts.applicationName + opts.filenameSuffix);
    }
}

SettingsStorage::SettingsStorage() = default;

SettingsStorage::~SettingsStorage()
{
    closeFiles();
}

juce::PropertiesFile::Options SettingsStorage::options()
{
    juce::PropertiesFile::Options opts;
    opts.applicationName = "ORV";
    opts.filenameSuffix = ".conf";
    opts.folderName = "VelkAudioWorks/ORV";
    opts.commonToAllUsers = true;
    opts.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    opts.ignoreCaseOfKeyNames = false;
    opts.doNotSave = false;
    opts.millisecondsBeforeSaving = 3000;
    opts.processLock = nullptr;
    return opts;
}

juce::File SettingsStorage::getCommonFile() const  { return settingsFileIn (commonBaseFolder()); }
juce::File SettingsStorage::getUserFile() const    { return settingsFileIn (userBaseFolder()); }

juce::PropertiesFile& SettingsStorage::getCommonSettings()
{
    if (commonProps == nullptr)
    {
        auto commonOptions = options();
        auto userOptions = options();
        userOptions.commonToAllUsers = false;

        commonProps = std::make_unique<juce::PropertiesFile> (getCommonFile(), commonOptions);
        userProps = std::make_unique<juce::PropertiesFile> (getUserFile(), userOptions);
    }

    if (commonIsReadOnly == 0)
        commonIsReadOnly = commonProps->save() ? -1 : 1;

    return commonIsReadOnly == 1 ? *userProps : *commonProps;
}

void SettingsStorage::closeFiles()
{
    // Deleting a properties file saves it when it has changed.
    commonProps.reset();
    userProps.reset();
}

SettingsStorage::ScopedFolders::ScopedFolders (const juce::File& allUsersFolder, const juce::File& userFolder)
    : previousCommon (commonBaseFolder()), previousUser (userBaseFolder())
{
    commonBaseFolder() = allUsersFolder;
    userBaseFolder() = userFolder;
}

SettingsStorage::ScopedFolders::~ScopedFolders()
{
    commonBaseFolder() = previousCommon;
    userBaseFolder() = previousUser;
}
