/*
 * Builds and reads the raw bytes of settings files for tests. body serialises a count and
 * key/value pairs, and plain and compressed put the "PROP" header or the gzip-compressed "CPRP"
 * form around it. bodyOf turns the compressed form back into a body. manyKeys and oneKeyOfSize
 * make bodies of a chosen size, and ScopedUserSettingsFile writes such bytes as the user settings
 * file inside a temporary folder.
 */
#include "support/SettingsFileBytes.h"

#include <cstring>

namespace SettingsFileBytes
{
    std::string body (const Pairs& pairs)
    {
        return body ((int) pairs.size(), pairs);
    }

    // The count is written as given, so it can differ from the number of pairs that follow.
    std::string body (int count, const Pairs& pairs)
    {
        juce::MemoryOutputStream out;
        out.writeInt (count);

        for (const auto& [key, value] : pairs)
        {
            // Each key and value is followed by its zero terminator.
            out.write (key.data(), key.size() + 1);
            out.write (value.data(), value.size() + 1);
        }

        return { static_cast<const char*> (out.getData()), out.getDataSize() };
    }

    std::string plain (const std::string& body)
    {
        return "PROP" + body;
    }

    std::string compressed (const std::string& body)
    {
        juce::MemoryOutputStream out;
        out.write ("CPRP", 4);

        {
            juce::GZIPCompressorOutputStream zipped (out, 9);
            zipped.write (body.data(), body.size());
        }

        return { static_cast<const char*> (out.getData()), out.getDataSize() };
    }

    std::string bodyOf (const juce::File& file)
    {
        juce::MemoryBlock data;

        // Only the compressed form is read; a missing file, a file under 4 bytes or a plain one
        // gives an empty string.
        if (! file.loadFileAsData (data) || data.getSize() < 4 || std::memcmp (data.getData(), "CPRP", 4) != 0)
            return {};

        juce::MemoryInputStream in (data, false);
        in.setPosition (4);
        juce::GZIPDecompressorInputStream zipped (in);
        juce::MemoryBlock expanded;
        zipped.readIntoMemoryBlock (expanded);
        return { static_cast<const char*> (expanded.getData()), expanded.getSize() };
    }

    Pairs manyKeys (int numKeys)
    {
        Pairs pairs;
        pairs.reserve ((size_t) numKeys);

        // Keys are six hex digits, e.g. 26 gives "00001a", so they stay distinct and of equal
        // length.
        for (int i = 0; i < numKeys; ++i)
            pairs.emplace_back (juce::String::toHexString (i).paddedLeft ('0', 6).toStdString(), "1");

        return pairs;
    }

    Pairs oneKeyOfSize (size_t bodySize)
    {
        const size_t overhead = 4 + 2 + 1;   // the count, the key "k" and the zero bytes
        std::string value;
        // A fixed seed gives the same value on every run.
        juce::Random random (36);

        // For bodySize 100 the value grows to 93 characters, so the body is 4 + 2 + 93 + 1 = 100
        // bytes.
        while (value.size() + overhead < bodySize)
            value += "0123456789abcdef"[random.nextInt (16)];   // compresses about as well as many keys do

        return { { "k", value } };
    }

    bool write (const juce::File& file, const std::string& bytes)
    {
        return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.data(), bytes.size());
    }
}

ScopedUserSettingsFile::ScopedUserSettingsFile (const std::string& bytes)
{
    const auto allUsers = folder.getFile().getChildFile ("all-users");
    folders = std::make_unique<SettingsStorage::ScopedFolders> (allUsers, folder.getFile().getChildFile ("user"));
    // The all-users path is made a plain file so it cannot serve as a folder; only the user file
    // holds the given bytes.
    ready = allUsers.getParentDirectory().createDirectory() && allUsers.replaceWithText ("not a folder")
         && SettingsFileBytes::write (SettingsStorage().getUserFile(), bytes);
}

ScopedUserSettingsFile::~ScopedUserSettingsFile()
{
    folders.reset();
    folder.getFile().deleteRecursively();
}
