#include "common/XmlGate.h"

#include "common/RegularFileReading.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace
{
    enum class Charset { utf8, latin1, ascii, other };

    /** The charsets a document may be in, by any of their registered names, ignoring case; no
        name at all means UTF-8. */
    Charset charsetNamed (const juce::String& name)
    {
        static const char* const latin1Names[] = { "ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1", "l1",
                                                   "IBM819", "CP819", "csISOLatin1", "Latin-1", "ISO8859-1" };
        static const char* const asciiNames[] = { "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US",
                                                  "US-ASCII", "us", "IBM367", "cp367", "csASCII", "ascii" };

        const auto isOneOf = [&name] (const auto& names)
        {
            for (auto* n : names)
                if (name.equalsIgnoreCase (n))
                    return true;

            return false;
        };

        if (name.isEmpty() || name.equalsIgnoreCase ("UTF-8"))
            return Charset::utf8;

        if (isOneOf (latin1Names))
            return Charset::latin1;

        return isOneOf (asciiNames) ? Charset::ascii : Charset::other;
    }

    /** Expat knows "ISO-8859-1" and "US-ASCII" under these names only; for the other names of
        the two it asks here, and gets the same single-byte decoding. */
    int XMLCALL onUnknownEncoding (void*, const XML_Char* name, XML_Encoding* info)
    {
        const auto charset = charsetNamed (juce::String::fromUTF8 (name));

        if (charset != Charset::latin1 && charset != Charset::ascii)
            return XML_STATUS_ERROR;

        // Each byte is the code point of its character; past 127 there is none in US-ASCII.
        for (int byte = 0; byte < 256; ++byte)
            info->map[byte] = charset == Charset::latin1 || byte < 128 ? byte : -1;

        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    /** Expat's handlers refuse what the program must never read, and build the tree of the rest. */
    struct GateState
    {
        GateState (XML_Parser p, const XmlGate::Limits& l) : parser (p), limits (l) {}

        XML_Parser parser;
        const XmlGate::Limits& limits;
        juce::ValueTree root;
        std::vector<juce::ValueTree> openElements;
        bool rootSeen = false;
        juce::String declaredEncoding;
        juce::String refusal;

        void refuse (const juce::String& why)
        {
            if (refusal.isEmpty())
                refusal = why;

            XML_StopParser (parser, XML_FALSE);
        }

        bool refused() const { return refusal.isNotEmpty(); }
    };

    GateState& stateOf (void* userData) { return *static_cast<GateState*> (userData); }

    juce::Identifier nameOf (const XML_Char* name) { return juce::String::fromUTF8 (name); }

    void XMLCALL onStartElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& state = stateOf (userData);
        state.rootSeen = true;

        // Expat may still report what it has read after a refusal: it is not taken.
        if (state.refused())
            return;

        if ((int) state.openElements.size() >= state.limits.maxDepth)
        {
            state.refuse ("nested too deeply");
            return;
        }

        int numAttributes = 0;

        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;

        if (numAttributes > state.limits.maxAttributes)
        {
            state.refuse ("too many attributes");
            return;
        }

        for (int i = 0; i < numAttributes; ++i)
        {
            if (std::strncmp (attributes[2 * i], "base64:", 7) == 0)
            {
                state.refuse ("base64 attribute");
                return;
            }
        }

        juce::ValueTree element (nameOf (name));

        for (int i = 0; i < numAttributes; ++i)
            element.setProperty (nameOf (attributes[2 * i]), juce::String::fromUTF8 (attributes[2 * i + 1]), nullptr);

        if (state.openElements.empty())
            state.root = element;
        else
            state.openElements.back().appendChild (element, nullptr);

        state.openElements.push_back (element);
    }

    void XMLCALL onEndElement (void* userData, const XML_Char*)
    {
        auto& state = stateOf (userData);

        if (! state.refused())
            state.openElements.pop_back();
    }

    void XMLCALL onXmlDeclaration (void* userData, const XML_Char*, const XML_Char* encoding, int)
    {
        stateOf (userData).declaredEncoding = juce::String::fromUTF8 (encoding);
    }

    /** A bare DOCTYPE names the root and nothing else. An external id would name another file to
        read, and an internal subset can declare entities. */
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

    /** Instructions before the root (a style sheet) are harmless; none is needed inside or after it. */
    void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& state = stateOf (userData);

        if (state.rootSeen)
            state.refuse ("processing instruction");
    }

    constexpr unsigned char utf8ByteOrderMark[] = { 0xEF, 0xBB, 0xBF };

    bool startsWithByteOrderMark (const char* text, size_t size)
    {
        return size >= sizeof (utf8ByteOrderMark) && std::memcmp (text, utf8ByteOrderMark, sizeof (utf8ByteOrderMark)) == 0;
    }

    /** The outcome of the checks and, for a document that passed, its tree. */
    struct Reading
    {
        juce::Result result;
        juce::ValueTree tree {};
    };

    Reading readDocument (const void* data, size_t size, const XmlGate::Limits& limits)
    {
        if (size > limits.maxBytes)
            return { juce::Result::fail ("too large") };

        // Expat takes an int length; the cap keeps far below it.
        if (size > (size_t) std::numeric_limits<int>::max())
            return { juce::Result::fail ("too large") };

        // Every UTF-16 document holds NUL bytes, and no document in an accepted charset does.
        const auto* text = static_cast<const char*> (data);

        if (size > 0 && std::memchr (text, 0, size) != nullptr)
            return { juce::Result::fail ("not UTF-8") };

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
        XML_SetUnknownEncodingHandler (parser.get(), onUnknownEncoding, nullptr);
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        const auto status = XML_Parse (parser.get(), text, (int) size, XML_TRUE);
        const auto charset = charsetNamed (state.declaredEncoding);

        if (charset == Charset::other)
            return { juce::Result::fail ("unsupported encoding") };

        // Expat reads a Latin-1 document after a UTF-8 byte-order mark; the two disagree.
        if (charset == Charset::latin1 && startsWithByteOrderMark (text, size))
            return { juce::Result::fail ("byte-order mark of another encoding") };

        if (state.refused())
            return { juce::Result::fail (state.refusal) };

        if (status != XML_STATUS_OK)
            return { juce::Result::fail (XML_ErrorString (XML_GetErrorCode (parser.get()))) };

        return { juce::Result::ok(), state.root };
    }
}

namespace XmlGate
{
    juce::Result check (const void* data, size_t size, const Limits& limits)
    {
        return readDocument (data, size, limits).result;
    }

    juce::ValueTree read (const void* data, size_t size, const Limits& limits)
    {
        return readDocument (data, size, limits).tree;
    }

    juce::ValueTree read (const juce::MemoryBlock& data, const Limits& limits)
    {
        return read (data.getData(), data.getSize(), limits);
    }

    juce::ValueTree readFile (const juce::File& file, const Limits& limits)
    {
        // One byte past the cap is enough to refuse a file that is too large, without reading it all.
        juce::MemoryBlock data;

        if (! readRegularFile (file, limits.maxBytes + 1, data))
            return {};

        return read (data, limits);
    }
}
