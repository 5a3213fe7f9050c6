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

    bool write (const juce::File& file, const std::string& bytes);
}

