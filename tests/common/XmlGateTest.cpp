#include "common/XmlGate.h"

#include <gtest/gtest.h>

namespace
{
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<a>";

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text;
    }

    juce::Result check (const std::string& document, const XmlGate::Limits& limits = XmlGate::mappingFile)
    {
        return XmlGate::check (document.data(), document.size(), limits);
    }

    std::string withAttributes (int count)
    {
        std::string text = "<map";

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";

        return text + "/>";
    }

    std::unique_ptr<juce::XmlElement> parse (const std::string& document, const XmlGate::Limits& limits = XmlGate::mappingFile)
    {
        return XmlGate::parse (document.data(), document.size(), limits);
    }
}

TEST (XmlGateTest, RefusesWhatJucesParserMustNotSee)
{
    struct Case { const char* what; std::string document; const char* reason; };

    const Case cases[] = {
        { "text after a processing instruction", "<map mode=\"Cubase\"><?pi?>x</map>", "processing instruction" },
        { "nine bytes that loop", "<a><?y?>z", "processing instruction" },
        { "processing instruction after the root", "<a/><?pi?>", "processing instruction" },
        { "invalid UTF-8", std::string ("<a>\xFF", 4), "not UTF-8" },
        { "truncated UTF-8 sequence", "<a>\xC3</a>", "not UTF-8" },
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
        { "invalid UTF-8 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>", "not UTF-8" },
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
        EXPECT_EQ (check (c.document).getErrorMessage(), c.reason);
        EXPECT_EQ (parse (c.document), nullptr);
    }
}

TEST (XmlGateTest, PassesWellFormedDocumentsToJuce)
{
    struct Case { const char* what; std::string document; const char* attribute; };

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
        EXPECT_TRUE (check (c.document).wasOk()) << check (c.document).getErrorMessage();
        const auto xml = parse (c.document);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "map");
        EXPECT_EQ (xml->getStringAttribute ("a"), juce::String::fromUTF8 (c.attribute));
    }
}

TEST (XmlGateTest, BareDoctypePrologInstructionsAndLatin1ReadAsThePlainDocument)
{
    struct Case { const char* what; std::string document; std::string plain; };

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

    for (const auto& limits : { XmlGate::mappingFile, XmlGate::catalogue })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_TRUE (check (c.document, limits).wasOk()) << check (c.document, limits).getErrorMessage();
            const auto xml = parse (c.document, limits);
            const auto expected = parse (c.plain, limits);
            ASSERT_NE (expected, nullptr);
            EXPECT_TRUE (xml != nullptr && xml->isEquivalentTo (expected.get(), false));
        }
    }
}

TEST (XmlGateTest, SizeCapCountsEveryByte)
{
    const XmlGate::Limits limits { 64, 4 };
    const std::string head = "<a>", tail = "</a>";
    const auto document = [&] (size_t size) { return head + std::string (size - head.size() - tail.size(), 'x') + tail; };

    EXPECT_TRUE (check (document (64), limits).wasOk());
    EXPECT_EQ (check (document (65), limits).getErrorMessage(), "too large");

    // A Latin-1 document is measured as received, before it doubles in UTF-8.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const XmlGate::Limits latin1Limits { declaration.size() + 64, 4 };
    const auto latin1 = [&] (size_t size) { return declaration + head + std::string (size - head.size() - tail.size(), '\xE9') + tail; };

    const auto xml = parse (latin1 (64), latin1Limits);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText().getNumBytesAsUTF8(), 2u * 57u);
    EXPECT_EQ (check (latin1 (65), latin1Limits).getErrorMessage(), "too large");
}

TEST (XmlGateTest, ParseFileReadsNoMoreThanTheCapAllows)
{
    // An endless device is cut after the cap, then refused.
    EXPECT_EQ (XmlGate::parseFile (juce::File ("/dev/zero"), XmlGate::mappingFile), nullptr);

    juce::TemporaryFile temp (".plix");
    EXPECT_EQ (XmlGate::parseFile (temp.getFile(), XmlGate::mappingFile), nullptr);   // missing
    ASSERT_TRUE (temp.getFile().replaceWithText ("<map a=\"1\"/>"));
    EXPECT_NE (XmlGate::parseFile (temp.getFile(), XmlGate::mappingFile), nullptr);
    EXPECT_EQ (XmlGate::parseFile (temp.getFile().getParentDirectory(), XmlGate::mappingFile), nullptr);

    ASSERT_TRUE (temp.getFile().replaceWithText ("<map>" + juce::String::repeatedString ("<c/>", 70000) + "</map>"));
    EXPECT_EQ (XmlGate::parseFile (temp.getFile(), XmlGate::mappingFile), nullptr);
}
