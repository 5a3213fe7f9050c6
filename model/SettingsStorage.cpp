#include "model/SettingsStorage.h"

#include "common/FileReplacing.h"
#include "common/RegularFileReading.h"

#include <cstring>
#include <iostream>
#include <type_traits>

namespace
{
    /** The first four bytes of JUCE's binary properties files, compressed and plain. */
    constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');
    constexpr int plainMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');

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

    /** A string as the file holds it: its bytes up to their end, then a zero byte. A string read
        from a file keeps the file's bytes, which need not be UTF-8; `OutputStream::writeString`
        counts such bytes by what their decoding gives, and would write a string cut short. */
    void writeStoredString (juce::OutputStream& out, const juce::String& text)
    {
        static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>, "strings must hold their bytes as read");
        const auto* bytes = text.toRawUTF8();
        out.write (bytes, std::strlen (bytes) + 1);
    }

    /** The properties in the compressed binary format JUCE's properties files read and write:
        a magic number, then, compressed, the count and each key and value. */
    juce::MemoryBlock compressedBinary (juce::PropertySet& properties)
    {
        const juce::ScopedLock lock (properties.getLock());
        juce::MemoryOutputStream out;
        out.writeInt (compressedMagic);

        {
            juce::GZIPCompressorOutputStream zipped (out, 9);
            const auto& all = properties.getAllProperties();
            zipped.writeInt (all.size());

            for (int i = 0; i < all.size(); ++i)
            {
                writeStoredString (zipped, all.getAllKeys()[i]);
                writeStoredString (zipped, all.getAllValues()[i]);
            }
        }

        return out.getMemoryBlock();
    }

    /** Far above a real settings file (a few kilobytes), compressed or not. */
    constexpr size_t maxSettingsBytes = 16 * 1024 * 1024;

    /** The whole of a stream, or false when it is longer than `maxSettingsBytes`. */
    bool readAllOf (juce::InputStream& in, juce::MemoryBlock& data)
    {
        juce::MemoryOutputStream out (data, false);
        char buffer[8192];

        for (int got; (got = in.read (buffer, (int) sizeof (buffer))) > 0;)
        {
            if (out.getDataSize() + (size_t) got > maxSettingsBytes)
                return false;

            out.write (buffer, (size_t) got);
        }

        return true;
    }

    /** The keys and values as JUCE's binary properties files hold them: the count, then each
        key and value; what stands before a short end counts, as it does to JUCE. */
    void readProperties (juce::InputStream& in, juce::StringPairArray& properties)
    {
        for (int count = in.readInt(); --count >= 0 && ! in.isExhausted();)
        {
            const auto key = in.readString();
            const auto value = in.readString();

            if (key.isNotEmpty())
                properties.set (key, value);
        }
    }

    /** Loads a settings file in either binary format of JUCE's properties files (the compressed
        one is what the program writes). True for a missing or empty file, which holds nothing. */
    bool load (const juce::File& file, juce::StringPairArray& properties)
    {
        if (! file.exists())
            return true;

        juce::MemoryBlock data;

        if (! readRegularFile (file, maxSettingsBytes + 1, data) || data.getSize() > maxSettingsBytes)
            return false;

        if (data.isEmpty())
            return true;

        juce::MemoryInputStream in (data, false);
        const auto magic = in.readInt();

        if (magic == plainMagic)
        {
            readProperties (in, properties);
            return true;
        }

        juce::MemoryBlock expanded;

        if (magic != compressedMagic)
            return false;

        if (juce::GZIPDecompressorInputStream zipped (in); ! readAllOf (zipped, expanded))
            return false;

        juce::MemoryInputStream expandedIn (expanded, false);
        readProperties (expandedIn, properties);
        return true;
    }
}

/** One settings file: what it held, what the program set, and whether it may be written. */
class SettingsStorage::SettingsFile final : public juce::PropertySet
{
public:
    explicit SettingsFile (const juce::File& f)
        : PropertySet (SettingsStorage::options().ignoreCaseOfKeyNames), file (f), readable (load (file, getAllProperties()))
    {
        if (! readable)
            std::cerr << "The settings file " << file.getFullPathName() << " could not be read: it is left as it is,"
                         " and the settings of this run are not written to it." << std::endl;
    }

    /** JUCE's own save replaces the file even when a write fell short (a full disk), so the
        files are written here. A file that could not be read is not written. */
    bool write()
    {
        if (! readable || ! file.getParentDirectory().createDirectory() || ! replaceFileContents (file, compressedBinary (*this)))
            return false;

        changed = false;
        return true;
    }

    bool needsToBeSaved() const noexcept { return changed; }

private:
    void propertyChanged() override { changed = true; }

    const juce::File file;
    const bool readable;
    bool changed = false;
};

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

juce::PropertySet& SettingsStorage::getCommonSettings()
{
    if (commonProps == nullptr)
    {
        commonProps = std::make_unique<SettingsFile> (getCommonFile());
        userProps = std::make_unique<SettingsFile> (getUserFile());
    }

    if (commonIsReadOnly == 0)
        commonIsReadOnly = commonProps->write() ? -1 : 1;

    return commonIsReadOnly == 1 ? *userProps : *commonProps;
}

bool SettingsStorage::saveIfNeeded()
{
    bool allWritten = true;

    for (auto* properties : { commonProps.get(), userProps.get() })
    {
        if (properties != nullptr && properties->needsToBeSaved() && ! properties->write())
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
