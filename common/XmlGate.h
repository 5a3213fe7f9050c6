#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way in for XML that comes from outside the program (mapping files, the firmware
    catalogue). JUCE's parser is not safe on hostile input, so a document is first checked by
    expat and only then handed to JUCE.

    A document passes when it is at most `maxBytes` long (as received), is well-formed XML, has no
    NUL, no element nested deeper than `maxDepth`, none with more than `maxAttributes` attributes
    (JUCE's trees take time that grows with the square of that count) and none with the same
    attribute twice. Its encoding is the declared one: UTF-8 (also when none is declared; a UTF-8
    byte-order mark may lead), US-ASCII or ISO-8859-1; any other, UTF-16 included, is refused.
    A DOCTYPE passes only bare (`<!DOCTYPE name>`): one with an external id or an internal subset
    is refused, and so is any entity declaration. Processing instructions pass before the root
    element and are refused inside it and after it.

    JUCE reads UTF-8 only and gets the same bytes, less a byte-order mark; a Latin-1 document
    reaches it converted to UTF-8, without its XML declaration.
*/
namespace XmlGate
{
    struct Limits
    {
        size_t maxBytes;
        int maxDepth;
        int maxAttributes = 64;
    };

    /** A ".plix" mapping is about 3 KB, three levels deep, with at most nine attributes an element. */
    inline constexpr Limits mappingFile { 256 * 1024, 16, 64 };

    /** A firmware catalogue: one list of entries. */
    inline constexpr Limits catalogue { 1024 * 1024, 16, 64 };

    /** Checks a document; the failure text says what was refused (not meant for users). */
    juce::Result check (const void* data, size_t size, const Limits& limits);

    /** Checks and parses; nullptr when the document is refused or JUCE cannot parse it. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits);
    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& data, const Limits& limits);

    /** Reads at most maxBytes + 1 bytes of the file, then as `parse`; nullptr for a missing file,
        a folder, an unreadable or too large file. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits);
}
