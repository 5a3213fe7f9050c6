#include "common/XmlGate.h"

#include <expat.h>

namespace
{
    /** Expat's handlers refuse what JUCE's parser must never see. */
    struct GateState
    {
        XML_Parser parser;
        int maxDepth;
        int depth = 0;
        juce::String refusal;

        void refuse (const juce::String& why)
        {
            if (refusal.isEmpty())
                refusal = why;

            XML_StopParser (parser, XML_FALSE);
        }
    };

    GateState& stateOf (void* userData) { return *static_cast<GateState*> (userData); }

    void XMLCALL onStartElement (void* userData, const XML_Char*, const XML_Char**)
    {
        auto& state = stateOf (userData);

        if (++state.depth > state.maxDepth)
            state.refuse ("nested too deeply");
    }

    void XMLCALL onEndElement (void* userData, const XML_Char*)
    {
        --stateOf (userData).depth;
    }

    void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        stateOf (userData).refuse ("DOCTYPE");
    }

    void XMLCALL onEntityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                      const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        stateOf (userData).refuse ("entity declaration");
    }

    void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        stateOf (userData).refuse ("processing instruction");
    }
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

        // The encoding given here overrides the document's own declaration: JUCE reads UTF-8 too.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

        if (parser == nullptr)
            return juce::Result::fail ("out of memory");

        GateState state { parser.get(), limits.maxDepth, 0, {} };
        XML_SetUserData (parser.get(), &state);
        XML_SetElementHandler (parser.get(), onStartElement, onEndElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), onDoctype);
        XML_SetEntityDeclHandler (parser.get(), onEntityDeclaration);
        XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        const auto status = XML_Parse (parser.get(), static_cast<const char*> (data), (int) size, XML_TRUE);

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

        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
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
