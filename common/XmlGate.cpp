#include "common/XmlGate.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    /** Expat's handlers refuse what JUCE's parser must never see. */
    struct GateState
    {
        GateState (XML_Parser p, const XmlGate::Limits& l) : parser (p), limits (l) {}

        XML_Parser parser;
        const XmlGate::Limits& limits;
        int depth = 0;
        bool rootSeen = false;
        juce::String declaredEncoding;
        size_t declarationEnd = 0;
        juce::String refusal;

        void refuse (const juce::String& why)
        {
            if (refusal.isEmpty())
                refusal = why;

            XML_StopParser (parser, XML_FALSE);
        }
    };

    GateState& stateOf (void* userData) { return *static_cast<GateState*> (userData); }

    void XMLCALL onStartElement (void* userData, const XML_Char*, const XML_Char** attributes)
    {
        auto& state = stateOf (userData);
        state.rootSeen = true;

        if (++state.depth > state.limits.maxDepth)
            state.refuse ("nested too deeply");

        int numAttributes = 0;

        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;

        if (numAttributes > state.limits.maxAttributes)
            state.refuse ("too many attributes");
    }

    void XMLCALL onEndElement (void* userData, const XML_Char*)
    {
        --stateOf (userData).depth;
    }

    void XMLCALL onXmlDeclaration (void* userData, const XML_Char*, const XML_Char* encoding, int)
    {
        auto& state = stateOf (userData);
        state.declaredEncoding = juce::String::fromUTF8 (encoding);
        state.declarationEnd = (size_t) (XML_GetCurrentByteIndex (state.parser) + XML_GetCurrentByteCount (state.parser));
    }

    /** A bare DOCTYPE names the root and nothing else: JUCE reads past it. An external id would
        make JUCE read another file, and an internal subset can declare entities. */
    void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char* systemId, const XML_Char* publicId,
                            int hasInternalSubset)
    {
        if (systemId != nullptr || publicId != nullptr || hasInternalSubset != 0)
            stateOf (userData).refuse ("DOCTYPE");
    }

    void XMLCALL onEntityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                      const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        stateOf (userData).refuse ("entity declaration");
    }

    /** JUCE skips processing instructions before the root, but one inside an element can make it
        loop forever. JUCE never reads past the root, so none is needed there either. */
    void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& state = stateOf (userData);

        if (state.rootSeen)
            state.refuse ("processing instruction");
    }

    /** JUCE's reading of the document must agree with expat's on what the gate promises: the two
        parsers read names differently, so a tree JUCE builds with a repeated attribute or deeper
        nesting is refused too. */
    bool keepsTheLimits (const juce::XmlElement& element, int depth, const XmlGate::Limits& limits)
    {
        if (depth > limits.maxDepth || element.getNumAttributes() > limits.maxAttributes)
            return false;

        std::vector<juce::String> names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.push_back (element.getAttributeName (i));

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return false;

        for (auto* child : element.getChildIterator())
            if (! keepsTheLimits (*child, depth + 1, limits))
                return false;

        return true;
    }

    constexpr unsigned char utf8ByteOrderMark[] = { 0xEF, 0xBB, 0xBF };

    bool startsWithByteOrderMark (const char* text, size_t size)
    {
        return size >= sizeof (utf8ByteOrderMark) && std::memcmp (text, utf8ByteOrderMark, sizeof (utf8ByteOrderMark)) == 0;
    }

    /** The outcome of the checks and, for a document that passed, what JUCE is to read: the
        bytes from `start` on, converted to UTF-8 when they are Latin-1. */
    struct Verdict
    {
        juce::Result result;
        size_t start = 0;
        bool isLatin1 = false;
    };

    Verdict inspect (const void* data, size_t size, const XmlGate::Limits& limits)
    {
        if (size > limits.maxBytes)
            return { juce::Result::fail ("too large") };

        // Expat takes an int length; the cap keeps far below it.
        if (size > (size_t) std::numeric_limits<int>::max())
            return { juce::Result::fail ("too large") };

        // JUCE reads text up to a NUL. Every UTF-16 document holds NUL bytes, so this also keeps
        // out UTF-16, which JUCE cannot read.
        const auto* text = static_cast<const char*> (data);

        if (size > 0 && std::memchr (text, 0, size) != nullptr)
            return { juce::Result::fail ("not UTF-8") };

        // Expat honours the declared encoding when it is one it knows itself (UTF-8, US-ASCII,
        // ISO-8859-1); with no handler for others, it refuses any other.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate (nullptr), &XML_ParserFree);

        if (parser == nullptr)
            return { juce::Result::fail ("out of memory") };

        GateState state (parser.get(), limits);
        XML_SetUserData (parser.get(), &state);
        XML_SetXmlDeclHandler (parser.get(), onXmlDeclaration);
        XML_SetElementHandler (parser.get(), onStartElement, onEndElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), onDoctype);
        XML_SetEntityDeclHandler (parser.get(), onEntityDeclaration);
        XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        const auto status = XML_Parse (parser.get(), text, (int) size, XML_TRUE);

        Verdict verdict { juce::Result::ok() };
        const auto encoding = state.declaredEncoding.isEmpty() ? juce::String ("UTF-8") : state.declaredEncoding;
        const auto hasByteOrderMark = startsWithByteOrderMark (text, size);

        if (encoding.equalsIgnoreCase ("ISO-8859-1"))
        {
            // Expat takes a UTF-8 byte-order mark before a Latin-1 declaration; the two disagree.
            if (hasByteOrderMark)
                return { juce::Result::fail ("byte-order mark of another encoding") };

            // JUCE reads UTF-8 only: it gets the text after the declaration, converted.
            verdict.isLatin1 = true;
            verdict.start = state.declarationEnd;
        }
        else if (encoding.equalsIgnoreCase ("UTF-8") || encoding.equalsIgnoreCase ("US-ASCII"))
        {
            // Checked as JUCE reads it; US-ASCII text is UTF-8 as it is.
            if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
                return { juce::Result::fail ("not UTF-8") };

            // Expat reads past a byte-order mark; JUCE's parser would take it for text before the root.
            verdict.start = hasByteOrderMark ? sizeof (utf8ByteOrderMark) : 0;
        }
        else
        {
            return { juce::Result::fail ("unsupported encoding") };
        }

        if (state.refusal.isNotEmpty())
            return { juce::Result::fail (state.refusal) };

        if (status != XML_STATUS_OK)
            return { juce::Result::fail (XML_ErrorString (XML_GetErrorCode (parser.get()))) };

        return verdict;
    }

    juce::String textForJuce (const char* text, size_t size, const Verdict& verdict)
    {
        text += verdict.start;
        size -= verdict.start;

        if (! verdict.isLatin1)
            return juce::String::fromUTF8 (text, (int) size);

        // Each Latin-1 byte is the code point of its character.
        juce::MemoryOutputStream utf8 (2 * size);

        for (size_t i = 0; i < size; ++i)
            utf8.appendUTF8Char ((juce::juce_wchar) (unsigned char) text[i]);

        return utf8.toUTF8();
    }
}

namespace XmlGate
{
    juce::Result check (const void* data, size_t size, const Limits& limits)
    {
        return inspect (data, size, limits).result;
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
    {
        const auto verdict = inspect (data, size, limits);

        if (verdict.result.failed())
            return nullptr;

        auto xml = juce::parseXML (textForJuce (static_cast<const char*> (data), size, verdict));

        if (xml == nullptr || ! keepsTheLimits (*xml, 1, limits))
            return nullptr;

        return xml;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& data, const Limits& limits)
    {
        return parse (data.getData(), data.getSize(), limits);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits)
    {
        if (! file.existsAsFile())
            return nullptr;

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return nullptr;

        // One byte past the cap is enough to refuse a file that is too large, without reading it all.
        juce::MemoryBlock data;
        stream.readIntoMemoryBlock (data, (juce::pointer_sized_int) (limits.maxBytes + 1));

        return parse (data, limits);
    }
}
