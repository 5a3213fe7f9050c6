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
        XML_Parser parser;
        const XmlGate::Limits& limits;
        int depth = 0;
        bool rootSeen = false;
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
}

namespace XmlGate
{
    juce::Result check (const void* data, size_t size, const Limits& limits)
    {
        if (size > limits.maxBytes)
            return juce::Result::fail ("too large");

        // Expat takes an int length; the cap keeps far below it.
        if (size > (size_t) std::numeric_limits<int>::max())
            return juce::Result::fail ("too large");

        // JUCE reads the bytes as UTF-8 up to a NUL, while expat would also take UTF-16 that
        // starts with a byte-order mark: both must see the same text.
        const auto* text = static_cast<const char*> (data);

        if (size > 0 && (std::memchr (text, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (text, (int) size)))
            return juce::Result::fail ("not UTF-8");

        // The encoding given here overrides the document's own declaration: JUCE reads UTF-8 too.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

        if (parser == nullptr)
            return juce::Result::fail ("out of memory");

        GateState state { parser.get(), limits, 0, false, {} };
        XML_SetUserData (parser.get(), &state);
        XML_SetElementHandler (parser.get(), onStartElement, onEndElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), onDoctype);
        XML_SetEntityDeclHandler (parser.get(), onEntityDeclaration);
        XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        const auto status = XML_Parse (parser.get(), text, (int) size, XML_TRUE);

        if (state.refusal.isNotEmpty())
            return juce::Result::fail (state.refusal);

        if (status != XML_STATUS_OK)
            return juce::Result::fail (XML_ErrorString (XML_GetErrorCode (parser.get())));

        return juce::Result::ok();
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
    {
        if (check (data, size, limits).failed())
            return nullptr;

        // Expat reads past a byte-order mark; JUCE's parser would take it for text before the root.
        auto* text = static_cast<const char*> (data);

        if (size >= sizeof (utf8ByteOrderMark) && std::memcmp (text, utf8ByteOrderMark, sizeof (utf8ByteOrderMark)) == 0)
        {
            text += sizeof (utf8ByteOrderMark);
            size -= sizeof (utf8ByteOrderMark);
        }

        auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) size));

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
