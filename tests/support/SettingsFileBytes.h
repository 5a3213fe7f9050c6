#pragma once

#include "model/SettingsStorage.h"

#include <string>
#include <utility>
#include <vector>

/** Settings files built byte by byte in JUCE's binary properties formats: "PROP" and its
    body, or "CPRP" and its body compressed as JUCE compresses it. */
namespace SettingsFileBytes
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    /** A count, then each key and value ended by a zero byte. */
    std::string body (const Pairs& pairs);
    std::string body (int count, const Pairs& pairs);

    std::string plain (const std::string& body);
    std::string compressed (const std::string& body);

    /** The body inside a compressed file; empty when the file is none. */
    std::string bodyOf (const juce::File& file);

    /** `numKeys` short keys, each with a short value. */
    Pairs manyKeys (int numKeys);

    /** One key whose value makes a body of `bodySize` bytes. */
    Pairs oneKeyOfSize (size_t bodySize);

    bool write (const juce::File& file, const std::string& bytes);
}

/** Settings folders in a temporary folder for its lifetime, with `bytes` as the user's file and a
    common file that cannot be written (its folder is a file): opening the settings reads the
    user's file and writes nothing. */
class ScopedUserSettingsFile final
{
public:
    explicit ScopedUserSettingsFile (const std::string& bytes);
    ~ScopedUserSettingsFile();

    bool isReady() const noexcept { return ready; }

private:
    juce::TemporaryFile folder;
    std::unique_ptr<SettingsStorage::ScopedFolders> folders;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedUserSettingsFile)
};
