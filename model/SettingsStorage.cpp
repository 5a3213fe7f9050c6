#include "model/SettingsStorage.h"

#include "common/FileReplacing.h"
#include "common/RegularFileReading.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <type_traits>

#include <zlib.h>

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

    /** A zlib stream being inflated. */
    struct Inflater final
    {
        Inflater() : ready (inflateInit (&stream) == Z_OK) {}
        ~Inflater() { if (ready) inflateEnd (&stream); }

        z_stream stream {};
        const bool ready;

        JUCE_DECLARE_NON_COPYABLE (Inflater)
    };

    /** The body of a compressed file, inflated as JUCE's decompressor inflates it (the same zlib
        and format), into `body`. False when the stream does not decode, when bytes follow its
        end, or when it holds more than `maxSettingsBytes`. A stream that the file ends before its
        end, with no fault up to there, is cut short: `body` then holds what it gave. */
    bool inflateBody (const char* data, size_t size, std::string& body, bool& cutShort)
    {
        Inflater inflater;

        if (! inflater.ready)
            return false;

        auto& stream = inflater.stream;
        stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (data));
        stream.avail_in = (uInt) size;   // at most maxSettingsBytes
        char buffer[32768];

        for (;;)
        {
            stream.next_out = reinterpret_cast<Bytef*> (buffer);
            stream.avail_out = (uInt) sizeof (buffer);
            const auto result = inflate (&stream, Z_NO_FLUSH);
            const auto got = sizeof (buffer) - stream.avail_out;

            if (body.size() + got > maxSettingsBytes)
                return false;

            body.append (buffer, got);
            cutShort = result == Z_BUF_ERROR;

            if (result == Z_STREAM_END || cutShort)
                return stream.avail_in == 0;

            if (result != Z_OK)
                return false;
        }
    }

    /** Puts distinct keys with their values, in order, into `properties`. `StringPairArray` adds
        only through `set`, which searches every key each time; the lists it hands out const are
        its own members, so they are filled here directly, in step. */
    void fill (juce::StringPairArray& properties, juce::StringArray&& keys, juce::StringArray&& values)
    {
        const_cast<juce::StringArray&> (properties.getAllKeys()) = std::move (keys);
        const_cast<juce::StringArray&> (properties.getAllValues()) = std::move (values);
    }

    /** Whether a key's bytes are the ones JUCE writes for the text it reads from them. JUCE
        compares keys by what it decodes, so any other key could be taken for another one: an
        overlong "k\xC0\xAF" reads as "k/", and "modes\xE0" as "modes", whose place the program's
        own key would then take with the file's bytes. */
    bool isKeptAsItsBytes (const juce::String& key)
    {
        const juce::String decoded (key.toUTF32());
        return std::strcmp (decoded.toRawUTF8(), key.toRawUTF8()) == 0;
    }

    /** The keys and values of a body of JUCE's binary properties files: a count from 0 up, then
        each key and value ended by a zero byte. The count and the strings must end where the
        body ends; a body cut short is read as JUCE reads it: what stands before the cut counts,
        and a string the cut ends is ended there. A repeated key keeps its first place and takes
        its last value, as with JUCE's `StringPairArray::set`, keys comparing as JUCE's strings
        compare. False for any other body, for an empty key, which JUCE's reading drops, and for a
        key whose bytes JUCE would not write (see `isKeptAsItsBytes`): neither could be written
        back as the file held it.

        Each key is looked up once, in an ordered map (no crafted keys make it slow, as they could
        a hash), so the time grows with the body's size. */
    bool readProperties (const char* data, size_t size, bool cutShort, juce::StringPairArray& properties)
    {
        jassert (properties.size() == 0 && ! properties.getIgnoresCase());

        if (size < 4)
            return cutShort;   // JUCE reads a count the cut left unfinished as 0

        // JUCE writes its count as an int; read unsigned, a negative one is above INT_MAX.
        const auto count = juce::ByteOrder::littleEndianInt (data);

        if (count > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        const auto* next = data + 4;
        const auto* const end = data + size;

        // The next string, up to its zero byte or, in a body cut short, to the end.
        const auto readString = [&] (juce::String& text)
        {
            const auto* zero = static_cast<const char*> (std::memchr (next, 0, (size_t) (end - next)));

            if (zero == nullptr && ! cutShort)
                return false;

            const auto* stop = zero != nullptr ? zero : end;
            text = stop > next ? juce::String (juce::CharPointer_UTF8 (next), juce::CharPointer_UTF8 (stop)) : juce::String();
            next = zero != nullptr ? zero + 1 : end;
            return true;
        };

        juce::StringArray keys, values;
        std::map<juce::String, int> places;
        juce::uint32 read = 0;

        for (; read < count && next < end; ++read)
        {
            juce::String key, value;

            if (! readString (key) || ! readString (value) || key.isEmpty() || ! isKeptAsItsBytes (key))
                return false;

            if (const auto [place, added] = places.emplace (key, keys.size()); added)
            {
                keys.add (std::move (key));
                values.add (std::move (value));
            }
            else
            {
                values.set (place->second, std::move (value));
            }
        }

        if (next != end || (read < count && ! cutShort))
            return false;

        fill (properties, std::move (keys), std::move (values));
        return true;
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

        if (data.getSize() < 4)
            return false;

        const auto* bytes = static_cast<const char*> (data.getData());
        const auto magic = (int) juce::ByteOrder::littleEndianInt (bytes);

        if (magic == plainMagic)
            return readProperties (bytes + 4, data.getSize() - 4, false, properties);

        std::string body;
        bool cutShort = false;

        return magic == compressedMagic
            && inflateBody (bytes + 4, data.getSize() - 4, body, cutShort)
            && readProperties (body.data(), body.size(), cutShort, properties);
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
