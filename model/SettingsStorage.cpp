#include "model/SettingsStorage.h"

#include "common/FileReplacing.h"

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

    /** The properties in the compressed binary format JUCE's properties files read and write:
        a magic number, then, compressed, the count and each key and value. */
    juce::MemoryBlock compressedBinary (juce::PropertySet& properties)
    {
        const juce::ScopedLock lock (properties.getLock());
        juce::MemoryOutputStream out;
        out.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

        {
            juce::GZIPCompressorOutputStream zipped (out, 9);
            const auto& all = properties.getAllProperties();
            zipped.writeInt (all.size());

            for (int i = 0; i < all.size(); ++i)
            {
                zipped.writeString (all.getAllKeys()[i]);
                zipped.writeString (all.getAllValues()[i]);
            }
        }

        return out.getMemoryBlock();
    }

    /** JUCE's own save replaces the file even when a write fell short (a full disk), so the
        files are written here and JUCE never saves them itself. */
    bool write (juce::PropertiesFile& properties)
    {
        const auto file = properties.getFile();

        return file.getParentDirectory().createDirectory()
            && replaceFileContents (file, compressedBinary (properties));
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, bool commonToAllUsers)
    {
        auto opts = SettingsStorage::options();
        opts.commonToAllUsers = commonToAllUsers;
        opts.doNotSave = true;
        return std::make_unique<juce::PropertiesFile> (file, opts);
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
        commonProps = open (getCommonFile(), true);
        userProps = open (getUserFile(), false);
    }

    if (commonIsReadOnly == 0)
    {
        commonIsReadOnly = write (*commonProps) ? -1 : 1;

        if (commonIsReadOnly == -1)
            commonProps->setNeedsToBeSaved (false);
    }

    return commonIsReadOnly == 1 ? *userProps : *commonProps;
}

bool SettingsStorage::saveIfNeeded()
{
    bool allWritten = true;

    for (auto* properties : { commonProps.get(), userProps.get() })
    {
        if (properties == nullptr || ! properties->needsToBeSaved())
            continue;

        if (write (*properties))
            properties->setNeedsToBeSaved (false);
        else
            allWritten = false;
    }

    return allWritten;
}

void SettingsStorage::closeFiles()
{
    saveIfNeeded();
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
