#include "common/XmlGate.h"

#include "common/RegularFileReading.h"

#include <expat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
    enum class Charset { utf8, latin1, ascii, other };

    bool equalsIgnoringAsciiCase (const char* a, const char* b)
    {
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

        for (; *a != 0 && lower (*a) == lower (*b); ++a, ++b) {}

        return lower (*a) == lower (*b);
    }

    /** The charsets a document may be in, by the names that XmlGate.h lists, ignoring case; no
        name at all means UTF-8. Allocates nothing: expat asks from within its parsing. */
    Charset charsetNamed (const char* name)
    {
        static const char* const latin1Names[] = { "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1", "l1",
                                                   "IBM819", "CP819", "csISOLatin1", "Latin-1", "ISO8859-1" };
        static const char* const asciiNames[] = { "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO646-US",
                                                  "US-ASCII", "us", "IBM367", "cp367", "csASCII", "ascii" };

        const auto isOneOf = [name] (const auto& names)
        {
            for (auto* n : names)
                if (equalsIgnoringAsciiCase (name, n))
                    return true;

            return false;
        };

        if (name == nullptr || *name == 0 || equalsIgnoringAsciiCase (name, "UTF-8"))
            return Charset::utf8;

        if (isOneOf (latin1Names))
            return Charset::latin1;

        return isOneOf (asciiNames) ? Charset::ascii : Charset::other;
    }

    /** Expat knows "ISO-8859-1" and "US-ASCII" under these names only; for the other names of
        the two it asks here, and gets the same single-byte decoding. */
    int XMLCALL onUnknownEncoding (void*, const XML_Char* name, XML_Encoding* info)
    {
        const auto charset = charsetNamed (name);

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

    /** The three characters that expat's own ISO-8859-1 table takes for letters, unlike its
        tables for UTF-8 and for the other names of ISO-8859-1 (XML names have no such letters). */
    bool holdsLatin1OnlyNameCharacter (const char* utf8Name)
    {
        for (const auto* c : { "\xC2\xAA", "\xC2\xB5", "\xC2\xBA" })
            if (std::strstr (utf8Name, c) != nullptr)
                return true;

        return false;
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
        Charset charset = Charset::utf8;
        const char* refusal = nullptr;

        /** The document's names so far. Each new name enters JUCE's one pool of names, a sorted
            array that takes each entry in time that grows with its size: the bound keeps a
            document of many names from taking time that grows with the square of its size. */
        std::map<std::string, juce::Identifier, std::less<>> names;

        /** Static texts only: refusing allocates nothing, so it also serves when memory ran out. */
        void refuse (const char* why)
        {
            if (refusal == nullptr)
                refusal = why;

            XML_StopParser (parser, XML_FALSE);
        }

        bool refused() const { return refusal != nullptr; }

        /** The identifier of an element's or attribute's name; nullptr when the name is refused. */
        const juce::Identifier* nameOf (const XML_Char* name)
        {
            if (const auto known = names.find (name); known != names.end())
                return &known->second;

            if ((int) names.size() >= limits.maxNames)
            {
                refuse ("too many names");
                return nullptr;
            }

            // Expat takes such a name under "ISO-8859-1" but not under the charset's other names,
            // and written in UTF-8 it would not load again: it is refused under every name.
            if (holdsLatin1OnlyNameCharacter (name))
            {
                refuse ("not well-formed (invalid token)");
                return nullptr;
            }

            return &names.emplace (name, juce::Identifier (juce::String::fromUTF8 (name))).first->second;
        }

        /** Runs a handler's work. No exception may pass through expat's frames: running out of
            memory while building the tree refuses the document instead. */
        template <typename Work>
        void guarded (Work&& work)
        {
            try
            {
                work();
            }
            catch (const std::bad_alloc&)
            {
                refuse ("out of memory");
            }
            catch (...)
            {
                refuse ("could not build the tree");
            }
        }
    };

    GateState& stateOf (void* userData) { return *static_cast<GateState*> (userData); }

    void startElement (GateState& state, const XML_Char* name, const XML_Char** attributes)
    {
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

        const auto* type = state.nameOf (name);

        if (type == nullptr)
            return;

        juce::ValueTree element (*type);

        for (int i = 0; i < numAttributes; ++i)
        {
            const auto* property = state.nameOf (attributes[2 * i]);

            if (property == nullptr)
                return;

            element.setProperty (*property, juce::String::fromUTF8 (attributes[2 * i + 1]), nullptr);
        }

        if (state.openElements.empty())
            state.root = element;
        else
            state.openElements.back().appendChild (element, nullptr);

        state.openElements.push_back (element);
    }

    void XMLCALL onStartElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& state = stateOf (userData);
        state.rootSeen = true;

        // Expat may still report what it has read after a refusal: it is not taken.
        if (! state.refused())
            state.guarded ([&] { startElement (state, name, attributes); });
    }

    void XMLCALL onEndElement (void* userData, const XML_Char*)
    {
        auto& state = stateOf (userData);

        if (! state.refused())
            state.openElements.pop_back();
    }

    void XMLCALL onXmlDeclaration (void* userData, const XML_Char*, const XML_Char* encoding, int)
    {
        stateOf (userData).charset = charsetNamed (encoding);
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

    /** For a document that passed, its tree; for one refused, what was refused. */
    struct Reading
    {
        const char* refusal;
        juce::ValueTree tree {};
    };

    /** Allocates only in the handlers, which catch what they throw: nothing throws from here. */
    Reading readDocument (const void* data, size_t size, const XmlGate::Limits& limits)
    {
        if (size > limits.maxBytes)
            return { "too large" };

        // Expat takes an int length; the cap keeps far below it.
        if (size > (size_t) std::numeric_limits<int>::max())
            return { "too large" };

        // Every UTF-16 document holds NUL bytes, and no document in an accepted charset does.
        const auto* text = static_cast<const char*> (data);

        if (size > 0 && std::memchr (text, 0, size) != nullptr)
            return { "not UTF-8" };

        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate (nullptr), &XML_ParserFree);

        if (parser == nullptr)
            return { "out of memory" };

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

        if (state.charset == Charset::other)
            return { "unsupported encoding" };

        // Expat reads a Latin-1 document after a UTF-8 byte-order mark; the two disagree.
        if (state.charset == Charset::latin1 && startsWithByteOrderMark (text, size))
            return { "byte-order mark of another encoding" };

        if (state.refused())
            return { state.refusal };

        if (status != XML_STATUS_OK)
            return { XML_ErrorString (XML_GetErrorCode (parser.get())) };

        return { nullptr, state.root };
    }
}

namespace XmlGate
{
    juce::Result check (const void* data, size_t size, const Limits& limits)
    {
        const auto refusal = readDocument (data, size, limits).refusal;
        return refusal == nullptr ? juce::Result::ok() : juce::Result::fail (refusal);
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
