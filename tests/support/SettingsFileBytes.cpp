#include "support/SettingsFileBytes.h"

#include <cstring>

namespace SettingsFileBytes
{
    std::string body (const Pairs& pairs)
    {
        return body ((int) pairs.size(), pairs);
    }

    std::string body (int count, const Pairs& pairs)
    {
        juce::MemoryOutputStream out;
        out.writeInt (count);

        for (const auto& [key, value] : pairs)
        {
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

        if (! file.loadFileAsData (data) || data.getSize() < 4 || std::memcmp (data.getData(), "CPRP", 4) != 0)
            return {};

        juce::MemoryInputStream in (data, false);
        in.setPosition (4);
        juce::GZIPDecompressorInputStream zipped (in);
        juce::MemoryBlock expanded;
        zipped.readIntoMemoryBlock (expanded);
        return { static_cast<const char*> (expanded.getData()), expanded.getSize() };
    }

    bool write (const juce::File& file, const std::string& bytes)
    {
        return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.data(), bytes.size());
    }
}
