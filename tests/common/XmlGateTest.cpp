/*
 * Tests XmlGate's check, read and readFile, which take a byte buffer or a file together with a
 * Limits set (mappingFile, catalogue or one of the test's own). check returns a juce::Result whose
 * error message names the reason a document is refused. For each refused case the tests expect
 * read to return an invalid juce::ValueTree. Tables of cases fix what is refused: DOCTYPEs with a
 * subset or an id, instructions inside or after the root, broken UTF-8, encodings other than
 * UTF-8, Latin-1 and US-ASCII, base64: attributes, and caps on nesting, attributes, names and
 * size. They also fix how accepted bytes become element types and attribute values.
 */
#include "common/XmlGate.h"

#include "support/ScopedFifo.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
    // Builds depth nested empty <a> elements: nested (2) gives <a><a></a></a>, and depth 0 gives
    // an empty string.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<a>";

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text;
    }

    // Defaults to mappingFile, so a test names catalogue or its own Limits only where the cap
    // matters.
    juce::Result check (const std::string& document, const XmlGate::Limits& limits = XmlGate::mappingFile)
    {
        return XmlGate::check (document.data(), document.size(), limits);
    }

    // Builds one <map> with count attributes a0 up to a(count-1), each "1": withAttributes (2)
    // gives <map a0="1" a1="1"/>.
    std::string withAttributes (int count)
    {
        std::string text = "<map";

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";

        return text + "/>";
    }

    juce::ValueTree read (const std::string& document, const XmlGate::Limits& limits = XmlGate::mappingFile)
    {
        return XmlGate::read (document.data(), document.size(), limits);
    }
}

TEST (XmlGateTest, RefusesWhatTheProgramMustNotRead)
{
    // reason is the exact message check must give; read must give an invalid tree for the same
    // document.
    struct Case { const char* what; std::string document; const char* reason; };

    // Documents that hold NUL bytes are built with an explicit length, because a literal read as a
    // C string stops at its first NUL. nested (17) and withAttributes (65) are one past what
    // PassesWellFormedDocuments lets through (16 levels counting <map>, and 64 attributes). Any
    // DOCTYPE with a subset or an external id is refused, even an empty subset, so nothing is ever
    // declared and &e; stays undefined after a bare DOCTYPE.
    const Case cases[] = {
        { "text after a processing instruction", "<map mode=\"Cubase\"><?pi?>x</map>", "processing instruction" },
        { "nine bytes that loop", "<a><?y?>z", "processing instruction" },
        { "processing instruction after the root", "<a/><?pi?>", "processing instruction" },
        { "invalid UTF-8", std::string ("<a>\xFF", 4), "not well-formed (invalid token)" },
        { "truncated UTF-8 sequence", "<a>\xC3</a>", "not well-formed (invalid token)" },
        { "overlong UTF-8", "<a>\xC0\xBC</a>", "not well-formed (invalid token)" },
        { "UTF-8 surrogate", "<a>\xED\xA0\x80</a>", "not well-formed (invalid token)" },
        { "UTF-16 with a byte-order mark", std::string ("\xFF\xFE<\0a\0/\0>\0", 10), "not UTF-8" },
        { "UTF-16 without one", std::string ("<\0a\0/\0>\0", 8), "not UTF-8" },
        { "nested too deeply", nested (17), "nested too deeply" },
        { "thirty thousand levels", nested (30000), "nested too deeply" },
        { "too many attributes", withAttributes (65), "too many attributes" },
        { "recursive entity", "<!DOCTYPE map [<!ENTITY a \"x&a;\">]><map mode=\"Cubase\" name=\"&a;\"/>", "DOCTYPE" },
        { "external DOCTYPE", "<!DOCTYPE map SYSTEM \"/dev/zero\"><map/>", "DOCTYPE" },
        { "external entity", "<!DOCTYPE map [<!ENTITY e SYSTEM \"/etc/passwd\">]><map name=\"&e;\"/>", "DOCTYPE" },
        { "DOCTYPE with a public id", "<!DOCTYPE map PUBLIC \"-//Velk//map\" \"map.dtd\"><map/>", "DOCTYPE" },
        { "DOCTYPE with an empty internal subset", "<!DOCTYPE map []><map/>", "DOCTYPE" },
        { "entity a bare DOCTYPE does not declare", "<!DOCTYPE map><map name=\"&e;\"/>", "undefined entity" },
        { "invalid UTF-8 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>", "not well-formed (invalid token)" },
        { "byte past US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xC3\xA9</a>", "not well-formed (invalid token)" },
        { "UTF-16 declared over single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "unsupported encoding" },
        { "encoding expat does not know", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>", "unsupported encoding" },
        { "byte-order mark before a Latin-1 declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
          "byte-order mark of another encoding" },
        { "undeclared entity", "<map name=\"&e;\"/>", "undefined entity" },
        { "duplicate attribute", "<control id=\"35\" type=\"cc\" value=\"1\" type=\"note\" value=\"50\"/>", "duplicate attribute" },
        { "NUL character", std::string ("<a>\0</a>", 8), "not UTF-8" },
        { "character reference to NUL", "<a>&#0;</a>", "reference to invalid character number" },
        { "no root", "", "no element found" },
        { "two roots", "<a/><b/>", "junk after document element" },
        { "unclosed", "<map><controls>", "no element found" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both entry points are checked for every case, so check and read cannot disagree about a
        // refused document.
        EXPECT_EQ (check (c.document).getErrorMessage(), c.reason);
        EXPECT_FALSE (read (c.document).isValid());
    }
}

TEST (XmlGateTest, PassesWellFormedDocuments)
{
    struct Case { const char* what; std::string document; const char* attribute; };

    // In the Latin-1 case, the value's two bytes are read as two Latin-1 characters, so the
    // expected value is four UTF-8 bytes. The last case inserts a="6" after the four characters of
    // "<map", which gives 64 attributes with a first.
    const Case cases[] = {
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<map a=\"1\"/>", "1" },
        { "declared Latin-1 is read as Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><map a=\"\xC3\xA9\"/>", "\xC3\x83\xC2\xA9" },
        { "byte-order mark", "\xEF\xBB\xBF<map a=\"2\"/>", "2" },
        { "comments and CDATA", "<!-- c --><map a=\"3\"><!-- <?x?> --><![CDATA[<?y?>]]></map>", "3" },
        { "character and predefined references", "<map a=\"&#x34;&amp;&lt;\"/>", "4&<" },
        { "the deepest allowed nesting", "<map a=\"5\">" + nested (15) + "</map>", "5" },
        { "the most attributes allowed", withAttributes (63).insert (4, " a=\"6\""), "6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // check runs a second time only to print its reason when the first call fails.
        EXPECT_TRUE (check (c.document).wasOk()) << check (c.document).getErrorMessage();
        const auto tree = read (c.document);
        EXPECT_EQ (tree.getType().toString(), "map");
        // The expected values are written as UTF-8 bytes, so they are decoded with fromUTF8 before
        // comparing.
        EXPECT_EQ (tree["a"].toString(), juce::String::fromUTF8 (c.attribute));
    }
}

TEST (XmlGateTest, BareDoctypePrologInstructionsAndLatin1ReadAsThePlainDocument)
{
    struct Case { const char* what; std::string document; std::string plain; };

    // Each document below must give the same tree as its plain counterpart, which has the same
    // elements in UTF-8 and no declaration, DOCTYPE or instruction. One instruction carries "<a>"
    // in its text, and that must not become an element.
    const std::string entries = "<firmware pid=\"101\" name=\"Orvane 3\" version=\"1.2\" fw=\"orvane3/fw_1_2.bin\"/>";
    const std::string plain = "<firmwares>" + entries + "</firmwares>";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    const std::string stylesheet = "<?xml-stylesheet type=\"text/xsl\" href=\"firmware.xsl\"?>";

    const Case cases[] = {
        { "bare DOCTYPE", "<!DOCTYPE firmwares>" + plain, plain },
        { "bare DOCTYPE after the declaration, among comments",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<!DOCTYPE firmwares >\n<!-- d -->\n" + plain, plain },
        { "style-sheet instruction before the root", "<?xml version=\"1.0\"?>" + stylesheet + "\n" + plain, plain },
        { "instructions before and after a DOCTYPE", stylesheet + "<!DOCTYPE firmwares><?app x=\"<a>\"?>" + plain, plain },
        { "Latin-1 in attributes and text",
          latin1 + "<firmwares note=\"Caf\xE9 \xBD \xFF\">" + entries + "\xC0\x85 &#233;</firmwares>",
          "<firmwares note=\"Caf\xC3\xA9 \xC2\xBD \xC3\xBF\">" + entries + "\xC3\x80\xC2\x85 \xC3\xA9</firmwares>" },
        { "Latin-1 named in lower case, single quotes",
          "<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?><firmwares note='\xE9'>" + entries + "</firmwares>",
          "<firmwares note=\"\xC3\xA9\">" + entries + "</firmwares>" },
        { "Latin-1 with a style sheet and a DOCTYPE",
          latin1 + stylesheet + "<!DOCTYPE firmwares><firmwares note=\"\xE9\">" + entries + "</firmwares>",
          "<firmwares note=\"\xC3\xA9\">" + entries + "</firmwares>" },
        { "US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + plain, plain },
    };

    // Every case runs under both limit sets, so neither set refuses a prolog instruction, a bare
    // DOCTYPE or a declared Latin-1 or US-ASCII encoding.
    for (const auto& limits : { XmlGate::mappingFile, XmlGate::catalogue })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_TRUE (check (c.document, limits).wasOk()) << check (c.document, limits).getErrorMessage();
            const auto tree = read (c.document, limits);
            const auto expected = read (c.plain, limits);
            // Without this, a plain document that failed to read could hide behind the comparison
            // and the case would prove nothing.
            ASSERT_TRUE (expected.isValid());
            EXPECT_TRUE (tree.isEquivalentTo (expected));
        }
    }
}

TEST (XmlGateTest, SizeCapCountsEveryByte)
{
    // The first field is the size cap in bytes, so a document of 64 bytes may pass.
    const XmlGate::Limits limits { 64, 4 };
    const std::string head = "<a>", tail = "</a>";
    // document (size) is exactly size bytes long: <a> and </a> take 7, so document (64) holds 57
    // x's and document (65) holds 58.
    const auto document = [&] (size_t size) { return head + std::string (size - head.size() - tail.size(), 'x') + tail; };

    EXPECT_TRUE (check (document (64), limits).wasOk());
    EXPECT_EQ (check (document (65), limits).getErrorMessage(), "too large");

    // A Latin-1 document is measured as received, before it doubles in UTF-8.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::string start = "<a v=\"", end = "\"/>";
    // The cap is the declaration plus 64, so latin1 (64) fits exactly and latin1 (65) is one byte
    // over.
    const XmlGate::Limits latin1Limits { declaration.size() + 64, 4 };
    // start and end take 9 bytes, so latin1 (64) carries 55 Latin-1 bytes in its value.
    const auto latin1 = [&] (size_t size) { return declaration + start + std::string (size - start.size() - end.size(), '\xE9') + end; };

    const auto tree = read (latin1 (64), latin1Limits);
    // Each of the 55 bytes becomes two UTF-8 bytes, 110 in all. The tree is therefore bigger than
    // the cap, yet the document passed because its bytes were counted as received.
    EXPECT_EQ (tree["v"].toString().getNumBytesAsUTF8(), 2u * 55u);
    EXPECT_EQ (check (latin1 (65), latin1Limits).getErrorMessage(), "too large");
}

TEST (XmlGateTest, ReadFileReadsOnlyRegularFilesAndNoMoreThanTheCapAllows)
{
    juce::TemporaryFile temp (".plix");
    // TemporaryFile only names the path and has not made the file yet, so there is nothing to
    // read.
    EXPECT_FALSE (XmlGate::readFile (temp.getFile(), XmlGate::mappingFile).isValid());   // missing
    ASSERT_TRUE (temp.getFile().replaceWithText ("<map a=\"1\"/>"));
    EXPECT_EQ (XmlGate::readFile (temp.getFile(), XmlGate::mappingFile)["a"].toString(), "1");

    const juce::File link (temp.getFile().getFullPathName() + ".link");
    ASSERT_TRUE (temp.getFile().createSymbolicLink (link, true));
    // A link to a regular file is followed and read like the file itself.
    EXPECT_EQ (XmlGate::readFile (link, XmlGate::mappingFile)["a"].toString(), "1");
    link.deleteFile();

    // 70000 copies of <c/> inside <map> make a file of 280011 bytes, which mappingFile must
    // refuse. All the elements share one name, so the name cap plays no part.
    ASSERT_TRUE (temp.getFile().replaceWithText ("<map>" + juce::String::repeatedString ("<c/>", 70000) + "</map>"));
    EXPECT_FALSE (XmlGate::readFile (temp.getFile(), XmlGate::mappingFile).isValid());

    // Anything but a regular file is refused at once, a FIFO without a writer too, also behind a link.
    const ScopedFifo fifo ("map.plix");
    ASSERT_TRUE (fifo.wasCreated());
    const juce::File fifoLink (fifo.getFile().getFullPathName() + ".link");
    ASSERT_TRUE (fifo.getFile().createSymbolicLink (fifoLink, true));

    // A FIFO, a link to it, two character devices and a directory. Opening a FIFO for reading with
    // no writer blocks, and /dev/zero never ends, so the five-second bound catches any call that
    // waits on them.
    for (const auto& file : { fifo.getFile(), fifoLink, juce::File ("/dev/zero"), juce::File ("/dev/null"),
                              temp.getFile().getParentDirectory() })
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE (XmlGate::readFile (file, XmlGate::mappingFile).isValid());
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    }

    // The link belongs to this test and is removed here; the FIFO it points at belongs to fifo.
    fifoLink.deleteFile();
}

TEST (XmlGateTest, Base64AttributesAreRefusedWhereverTheyStand)
{
    struct Case { const char* what; std::string document; bool passes; };

    // In these cases only attribute names that begin with the lower-case prefix "base64:" are
    // refused, whatever their value, root element or depth. The word without a colon, another
    // letter case, the prefix later in the name, and an element with that name all pass.
    const Case cases[] = {
        { "negative length", "<map mode=\"Cubase\" base64:x=\"-1.\"/>", false },
        { "huge length", "<map mode=\"Cubase\" base64:x=\"300000000.\"/>", false },
        { "valid binary data", "<map mode=\"Cubase\" base64:x=\"3.AAAA\"/>", false },
        { "bare prefix", "<map base64:=\"1\"/>", false },
        { "on a catalogue entry", "<firmwares><firmware pid=\"101\" base64:fw=\"-1.\"/></firmwares>", false },
        { "deep inside", "<map><controls><control id=\"1\" base64:value=\"-1.\"/></controls></map>", false },
        { "the word alone", "<map base64=\"-1.\"/>", true },
        { "another case", "<map Base64:x=\"-1.\"/>", true },
        { "later in the name", "<map x:base64:y=\"-1.\" xbase64:z=\"-1.\"/>", true },
        { "as an element name", "<base64:map a=\"-1.\"/>", true },
    };

    for (const auto& limits : { XmlGate::mappingFile, XmlGate::catalogue })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // An empty expected message means the document passes, since a successful Result has
            // an empty error message.
            EXPECT_EQ (check (c.document, limits).getErrorMessage(), c.passes ? "" : "base64 attribute");
            EXPECT_EQ (read (c.document, limits).isValid(), c.passes);
        }
    }
}

TEST (XmlGateTest, ReadsValuesAndNamesAsAnyXmlReaderDoes)
{
    struct Case { const char* what; std::string document; const char* type; const char* name; const char* value; };

    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

    // Raw tab, line feed and carriage return in a value each become a space, and CR LF becomes a
    // single space; the same characters given as references are kept. Leading zeros in character
    // references are accepted. Colons stay in names as written and xmlns stays an ordinary
    // attribute, so names keep their prefixes exactly as written.
    const Case cases[] = {
        { "decimal reference with leading zeros", "<map t=\"&#0000000000051;\"/>", "map", "t", "3" },
        { "hex reference with leading zeros", "<map t=\"&#x00000000000033;\"/>", "map", "t", "3" },
        { "padded reference past the BMP", "<map t=\"&#x0000000001F600;\"/>", "map", "t", "\xF0\x9F\x98\x80" },
        { "raw tab, line feed and carriage return", "<map t=\"a\tb\nc\rd\"/>", "map", "t", "a b c d" },
        { "raw CR LF is one line break", "<map t=\"a\r\nb\"/>", "map", "t", "a b" },
        { "referenced tab, line feed and carriage return", "<map t=\"a&#9;b&#10;c&#xD;d\"/>", "map", "t", "a\tb\nc\rd" },
        { "blanks kept", "<map t=\"  a  b  \"/>", "map", "t", "  a  b  " },
        { "predefined entities", "<map t=\"&lt;&gt;&amp;&quot;&apos;\"/>", "map", "t", "<>&\"'" },
        { "single quotes", "<map t='say \"x\"'/>", "map", "t", "say \"x\"" },
        { "non-ASCII names", "<m\xC3\xA4p \xC3\xB1\xC3\xA1me=\"1\"/>", "m\xC3\xA4p", "\xC3\xB1\xC3\xA1me", "1" },
        { "names from another script", "<\xE5\x9C\xB0\xE5\x9B\xB3 \xE5\x80\xA4=\"1\"/>", "\xE5\x9C\xB0\xE5\x9B\xB3", "\xE5\x80\xA4", "1" },
        { "Latin-1 names", latin1 + "<m\xE4p \xF1\xE1me=\"\xE9\"/>", "m\xC3\xA4p", "\xC3\xB1\xC3\xA1me", "\xC3\xA9" },
        { "names with colons", "<a:map x:y=\"1\"/>", "a:map", "x:y", "1" },
        { "a namespace declaration is an attribute", "<map xmlns=\"urn:x\" t=\"1\"/>", "map", "xmlns", "urn:x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tree = read (c.document);
        // On failure, check is asked only to print why the document was refused.
        ASSERT_TRUE (tree.isValid()) << check (c.document).getErrorMessage();
        EXPECT_EQ (tree.getType().toString(), juce::String::fromUTF8 (c.type));
        EXPECT_EQ (tree[juce::Identifier (juce::String::fromUTF8 (c.name))].toString(), juce::String::fromUTF8 (c.value));
    }
}

TEST (XmlGateTest, TextCdataCommentsAndInstructionsAreLeftOutOfTheTree)
{
    // Text, CDATA, a comment, an entity reference and a prolog instruction surround the two
    // firmware elements, yet the tree holds only those two. The first one, which had the text
    // "more", has no children.
    const auto tree = read ("<?pi?><firmwares>\n  text <![CDATA[<b/>]]><!-- <c/> -->"
                            "<firmware pid=\"101\">more</firmware>\n  &amp;<firmware pid=\"102\"/>tail</firmwares>",
                            XmlGate::catalogue);

    ASSERT_TRUE (tree.isValid());
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)["pid"].toString(), "101");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
    EXPECT_EQ (tree.getChild (1)["pid"].toString(), "102");
}

TEST (XmlGateTest, WhatPassesIsWrittenByJuceAndReadBackTheSame)
{
    // Documents whose values and names JUCE's parser would read otherwise, or could not write as they came.
    const std::string documents[] = {
        "<map t=\"&#0000000000051;\" u=\"&#x0000000000033;\"/>",
        "<map t=\"a\tb\nc\r\nd\" u=\"a&#9;b&#10;c&#13;d&#x85;e&#x2028;\"/>",
        "<map t=\"&lt;&gt;&amp;&quot;&apos;\" u=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\"/>",
        "<m\xC3\xA4p \xC3\xB1\xC3\xA1me=\"1\"><\xE5\x9C\xB0 \xE5\x80\xA4=\"2\"/></m\xC3\xA4p>",
        "<a:map x:y=\"1\" xmlns:a=\"urn:a\" xml:lang=\"en\" _z.-\xC2\xB7=\"2\"><a:c/></a:map>",
        "<?xml version=\"1.0\" encoding=\"latin1\"?><m\xE4p \xE9=\"\xFF\xA0\xBD\">text</m\xE4p>",
        "<map><![CDATA[x]]><c t=\"1\">y</c>z<c t=\"2\"/></map>",
    };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document);
        const auto tree = read (document);
        ASSERT_TRUE (tree.isValid()) << check (document).getErrorMessage();

        // As a mapping is saved.
        juce::XmlElement::TextFormat format;
        // The format a mapping is saved in: no DTD, UTF-8, and lines wrapped at 60 columns.
        format.dtd = {};
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        const auto written = tree.createXml()->toString (format).toStdString();

        // JUCE's output goes back through the gate, so it must pass and rebuild an equivalent
        // tree; the Latin-1 document comes back written as UTF-8.
        const auto readBack = read (written);
        EXPECT_TRUE (readBack.isEquivalentTo (tree)) << written;
    }
}

TEST (XmlGateTest, TheListedNamesOfLatin1AndAsciiAreAcceptedInAnyCase)
{
    // Builds an XML declaration naming the encoding, followed by <map v="value"/>.
    const auto declared = [] (const juce::String& name, const std::string& value)
    {
        return "<?xml version=\"1.0\" encoding=\"" + name.toStdString() + "\"?><map v=\"" + value + "\"/>";
    };

    const char* const latin1Names[] = { "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1", "l1", "IBM819", "CP819",
                                        "csISOLatin1", "Latin-1", "ISO8859-1" };
    const char* const asciiNames[] = { "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO646-US", "US-ASCII", "us",
                                       "IBM367", "cp367", "csASCII", "ascii" };

    // Each name is copied to a juce::String so it can be tried as listed, in upper case and in
    // lower case.
    for (const juce::String name : latin1Names)
    {
        for (const auto& spelling : { name, name.toUpperCase(), name.toLowerCase() })
        {
            SCOPED_TRACE (spelling);
            EXPECT_EQ (read (declared (spelling, "caf\xE9 \xFF"))["v"].toString(), juce::String::fromUTF8 ("caf\xC3\xA9 \xC3\xBF"));
            // A UTF-8 byte-order mark in front of a Latin-1 declaration is refused for every
            // spelling.
            EXPECT_EQ (check ("\xEF\xBB\xBF" + declared (spelling, "x")).getErrorMessage(), "byte-order mark of another encoding");
        }
    }

    for (const juce::String name : asciiNames)
    {
        for (const auto& spelling : { name, name.toUpperCase(), name.toLowerCase() })
        {
            SCOPED_TRACE (spelling);
            EXPECT_EQ (read (declared (spelling, "cafe"))["v"].toString(), "cafe");
            // Unlike Latin-1, a US-ASCII declaration accepts a UTF-8 byte-order mark in front of
            // it.
            EXPECT_EQ (read ("\xEF\xBB\xBF" + declared (spelling, "cafe"))["v"].toString(), "cafe");
            // Under ASCII, a byte above 0x7F is refused both on its own and as part of a UTF-8
            // sequence.
            EXPECT_EQ (check (declared (spelling, "caf\xE9")).getErrorMessage(), "not well-formed (invalid token)");
            EXPECT_EQ (check (declared (spelling, "caf\xC3\xA9")).getErrorMessage(), "not well-formed (invalid token)");
        }
    }

    // Names of other charsets, and near misses of these; UTF-8 goes by its one name only.
    for (const auto* name : { "latin-9", "latin2", "l2", "ISO-8859-15", "ISO8859-2", "windows-1252", "cp1252", "IBM850",
                              "UTF-16", "UTF-32", "UCS-2", "ASCII-8", "us-ascii-x", "latin", "iso", "csUTF8", "UTF8" })
    {
        SCOPED_TRACE (name);
        // Other charsets and near misses are all unsupported, and UTF-8 is taken only under the
        // name UTF-8, so UTF8 and csUTF8 fail too.
        EXPECT_EQ (check (declared (name, "x")).getErrorMessage(), "unsupported encoding");
    }

    // The two registered names with a colon cannot stand in an XML declaration at all.
    for (const auto* name : { "ISO_8859-1:1987", "ISO_646.irv:1991" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (check (declared (name, "x")).getErrorMessage(), "XML declaration not well-formed");
    }
}

TEST (XmlGateTest, EveryNameOfLatin1ReadsANameAsItsTextInUtf8Reads)
{
    // Eleven spellings: the previous test's ten plus a lower-case iso-8859-1.
    const char* const latin1Names[] = { "ISO-8859-1", "iso-8859-1", "ISO_8859-1", "latin1", "l1", "Latin-1", "ISO8859-1",
                                        "IBM819", "CP819", "csISOLatin1", "iso-ir-100" };

    // Each byte past ASCII, at the start of a name and inside one, of an element and of an attribute.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
    {
        const std::string latin1 (1, (char) byte);
        // The UTF-8 twin uses the character whose number equals the byte, which takes two UTF-8
        // bytes for each value from 0x80 to 0xFF.
        const auto utf8 = juce::String::charToString ((juce::juce_wchar) byte).toStdString();

        // The character goes first in an element name, inside one, first in an attribute name and
        // inside one. Validity itself is compared, so a byte that a name may not hold must be
        // refused in both encodings.
        for (const std::string shape : { "<@/>", "<a@/>", "<a @=\"1\"/>", "<a b@=\"1\"/>" })
        {
            const auto document = [shape] (const std::string& character)
            {
                auto text = shape;
                return text.replace (text.find ('@'), 1, character);
            };

            // Read once per byte and shape, then compared under every spelling: 128 bytes times 4
            // shapes times 11 names gives 5632 comparisons.
            const auto inUtf8 = read (document (utf8));

            for (const auto* name : latin1Names)
            {
                SCOPED_TRACE (juce::String::toHexString (byte) + " in " + shape + " under " + name);
                const auto inLatin1 = read ("<?xml version=\"1.0\" encoding=\"" + std::string (name) + "\"?>"
                                            + document (latin1));
                // ASSERT stops at the first disagreement, so a broken mapping gives one failure
                // instead of thousands.
                ASSERT_EQ (inLatin1.isValid(), inUtf8.isValid());
                ASSERT_TRUE (inLatin1.isEquivalentTo (inUtf8));
            }
        }
    }
}

TEST (XmlGateTest, DocumentsWithMoreDifferentNamesThanTheLimitAreRefused)
{
    // withNames (e, a, r) builds a root <r> with a attributes a0 and up, and e distinct empty
    // children e0 and up repeated r times. The distinct names come to e + a + 1, since r counts
    // too.
    const auto withNames = [] (int elementNames, int attributeNames, int repeats)
    {
        std::string text = "<r";

        for (int i = 0; i < attributeNames; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";

        text += ">";

        for (int repeat = 0; repeat < repeats; ++repeat)
            for (int i = 0; i < elementNames; ++i)
                text += "<e" + std::to_string (i) + "/>";

        return text + "</r>";
    };

    // Taken from catalogue but applied to mappingFile as well, so the checks below pass only if
    // both sets allow the same number of names.
    const auto limit = XmlGate::catalogue.maxNames;

    // Element and attribute names count together, each name once however often it stands.
    for (const auto& limits : { XmlGate::mappingFile, XmlGate::catalogue })
    {
        // limit - 1 element names plus r make exactly limit names; repeating them three times
        // still passes, because each name counts once.
        EXPECT_TRUE (check (withNames (limit - 1, 0, 3), limits).wasOk());
        // limit - 11 elements, 10 attributes and r again make exactly limit.
        EXPECT_TRUE (check (withNames (limit - 11, 10, 3), limits).wasOk());
        // limit elements plus r is one name over and is refused; the next line reaches the same
        // count with 10 attribute names.
        EXPECT_EQ (check (withNames (limit, 0, 1), limits).getErrorMessage(), "too many names");
        EXPECT_EQ (check (withNames (limit - 10, 10, 1), limits).getErrorMessage(), "too many names");
        EXPECT_FALSE (read (withNames (limit, 0, 1), limits).isValid());
    }
}
