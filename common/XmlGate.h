#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** The one way in for XML that comes from outside the program (mapping files, the firmware
    catalogue). Expat checks the document and the tree is built from that same reading, so the
    program reads a document the way any standard XML reader does; JUCE's own parser, which is
    not safe on hostile input and reads some documents differently, never sees one.

    A document passes when it is at most `maxBytes` long (as received), is well-formed XML, has no
    NUL, no element nested deeper than `maxDepth`, none with more than `maxAttributes` attributes
    (JUCE's trees take time that grows with the square of that count), no more than `maxNames`
    different element and attribute names (each new name costs time that grows with all the
    names JUCE holds), none with the same attribute twice and no attribute whose name starts with
    "base64:" (JUCE's trees read such an attribute as binary data, so a tree holding one would
    not read back as it was written). Its encoding is the declared one, the name in any case:
    UTF-8 (named "UTF-8", or none declared; a UTF-8 byte-order mark may lead); US-ASCII (its
    registered names "US-ASCII", "us", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986",
    "ISO646-US", "IBM367", "cp367", "csASCII", and the usual "ascii"); ISO-8859-1 (its registered
    names "ISO-8859-1", "ISO_8859-1", "latin1", "l1", "iso-ir-100", "IBM819", "CP819",
    "csISOLatin1", and the usual "Latin-1" and "ISO8859-1"). Any other is refused, UTF-16 and
    "csUTF8" included. Under each of its names a charset reads the same bytes alike, and as the
    same text in UTF-8 reads: a name holding "ª", "µ" or "º" (no letters to XML) is refused under
    every name of ISO-8859-1. A DOCTYPE passes only bare (`<!DOCTYPE name>`): one with an external
    id or an internal subset is refused, and so is any entity declaration. Processing
    instructions pass before the root element and are refused inside it and after it. Running
    out of memory refuses the document.

    The tree of a document that passed: each element's name is its type, its attributes (their
    values as XML gives them: references resolved, raw tabs and line breaks in a value read as
    blanks) its properties in document order, its child elements its children in order. Text,
    CDATA, comments and processing instructions are left out: a tree of properties has no place
    for them.
*/
namespace XmlGate
{
    struct Limits
    {
        size_t maxBytes;
        int maxDepth;
        int maxAttributes = 64;
        int maxNames = 1024;
    };

    /** A ".plix" mapping is about 3 KB, three levels deep, with at most nine attributes an element
        and 18 different names. */
    inline constexpr Limits mappingFile { 256 * 1024, 16, 64 };

    /** A firmware catalogue: one list of entries, with a few different names. */
    inline constexpr Limits catalogue { 1024 * 1024, 16, 64 };

    /** Checks a document; the failure text says what was refused (not meant for users). */
    juce::Result check (const void* data, size_t size, const Limits& limits);

    /** Checks a document and returns its tree; an invalid tree when it is refused. */
    juce::ValueTree read (const void* data, size_t size, const Limits& limits);
    juce::ValueTree read (const juce::MemoryBlock& data, const Limits& limits);

    /** Reads at most maxBytes + 1 bytes of a regular file, then as `read`; an invalid tree for a
        missing, unreadable or too large file and for anything but a regular file (a FIFO, a
        device, a folder), which is never waited for. */
    juce::ValueTree readFile (const juce::File& file, const Limits& limits);
}
