#include "support/ScopedCatalogueServer.h"

#include <gtest/gtest.h>

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    const auto threeEntries = catalogueXml ({ { "101", "Orvane 3", "1.2", "orvane3/fw_1_2.bin" },
                                              { "102", "Orvane 4", "1.3", "orvane4/fw_1_3.bin" },
                                              { "101", "Orvane 3", "1.4", "orvane3/fw_1_4.bin" } });

    class FirmwareCatalogue : public testing::Test
    {
    protected:
        juce::Result fetch (int productId)
        {
            return fetchFirmwareList (productId, firmwares);
        }

        void serve (const juce::String& path, Reply reply)    { scoped.server.setReply (path, std::move (reply)); }
        juce::StringArray requests() const                    { return scoped.server.requests(); }

        ScopedCatalogueServer scoped;
        juce::ValueTree firmwares { "previous" };
    };

    struct DocumentCase { int productId; const char* path; };

    class CatalogueDocument : public FirmwareCatalogue, public testing::WithParamInterface<DocumentCase> {};

    TEST_P (CatalogueDocument, IsReadOverTwoConnections)
    {
        const auto [productId, path] = GetParam();
        serve (path, Reply::withBody (catalogueXml ({ { juce::String (productId).toRawUTF8(), "X", "1", "x.bin" } })));

        ASSERT_TRUE (fetch (productId).wasOk());
        EXPECT_EQ (requests(), juce::StringArray (path, path));
        EXPECT_EQ (firmwares.getNumChildren(), 1);
    }

    INSTANTIATE_TEST_SUITE_P (Products, CatalogueDocument,
                              testing::Values (DocumentCase { 94, "/firmware-special.xml" },
                                               DocumentCase { 130, "/firmware-special.xml" },
                                               DocumentCase { 101, "/firmware.xml" },
                                               DocumentCase { 131, "/firmware.xml" },
                                               DocumentCase { 0, "/firmware.xml" }));

    TEST_F (FirmwareCatalogue, UnknownProductsFailWithoutAnyRequest)
    {
        for (auto productId : { 2000, -1 })
        {
            EXPECT_EQ (fetch (productId).getErrorMessage(), "Cannot fetch firmware details for Unknown product");
            EXPECT_EQ (firmwares.getType().toString(), "previous");
        }

        EXPECT_TRUE (requests().isEmpty());
    }

    TEST_F (FirmwareCatalogue, KeepsTheProductsEntriesInTheirOrder)
    {
        serve ("/firmware.xml", Reply::withBody (threeEntries));

        ASSERT_TRUE (fetch (101).wasOk());
        EXPECT_EQ (firmwares.getType().toString(), "firmwares");
        ASSERT_EQ (firmwares.getNumChildren(), 2);
        EXPECT_EQ (firmwares.getChild (0)["version"].toString(), "1.2");
        EXPECT_EQ (firmwares.getChild (1)["version"].toString(), "1.4");
    }

    TEST_F (FirmwareCatalogue, NoEntryForTheProductLeavesAnEmptyTreeOfTheRootType)
    {
        serve ("/firmware.xml", Reply::withBody (threeEntries));

        EXPECT_EQ (fetch (103).getErrorMessage(), "No firmware matches in the server, please try again manually!");
        EXPECT_EQ (firmwares.getType().toString(), "firmwares");
        EXPECT_EQ (firmwares.getNumChildren(), 0);
    }

    struct FailureCase
    {
        const char* name;
        std::vector<Reply> replies;
        const char* text;
        int requests;
    };

    void PrintTo (const FailureCase& c, std::ostream* os)   { *os << c.name; }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto c = (char) v;
            block.append (&c, 1);
        }

        return block;
    }

    Reply stalledInBody()
    {
        return Reply::withBody (threeEntries).cutAfter (100, Reply::Ending::cutAndStall);
    }

    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("<a pid=\"101\">", depth) + juce::String::repeatedString ("</a>", depth);
    }

    const juce::String unavailable = "The firmware server is currently unavailable.";
    const juce::String connectionError = "Error connecting to server";
    const juce::String unreadable = "Could not read server response";

    std::vector<FailureCase> failureCases()
    {
        const auto ok = Reply::withBody (threeEntries);
        auto invalidUtf8 = bytes ({ '<', 'a', '>', 0xff, '<', '/', 'a', '>' });

        return {
            { "NotFoundThreeTimes", { Reply::withBody ("gone", 404) }, unavailable.toRawUTF8(), 3 },
            { "ServerErrorThreeTimes", { Reply::withBody ("broken", 500) }, unavailable.toRawUTF8(), 3 },
            { "StalledServer", { Reply::stalled() }, unavailable.toRawUTF8(), 3 },
            { "DocumentLostAfterReachability", { ok, Reply::withBody ("gone", 404) }, connectionError.toRawUTF8(), 2 },
            { "DocumentStalledInBody", { ok, stalledInBody() }, connectionError.toRawUTF8(), 2 },
            { "DocumentBrokenOff", { ok, Reply::withBody (threeEntries).cutAfter (100, Reply::Ending::cutAndClose) },
              connectionError.toRawUTF8(), 2 },
            { "ChunkedDocumentBrokenOff", { ok, Reply::withBody (threeEntries).inChunks().cutAfter (100, Reply::Ending::cutAndClose) },
              connectionError.toRawUTF8(), 2 },
            { "HugeDocument", { Reply::withBody ("<a>" + juce::String::repeatedString ("x", 1100 * 1024) + "</a>") },
              unreadable.toRawUTF8(), 2 },
            { "DeepDocument", { Reply::withBody (nested (40)) }, unreadable.toRawUTF8(), 2 },
            { "Doctype", { Reply::withBody ("<!DOCTYPE a [<!ENTITY e \"x\">]><a><b pid=\"101\"/></a>") }, unreadable.toRawUTF8(), 2 },
            { "ProcessingInstruction", { Reply::withBody ("<a><?y?>z</a>") }, unreadable.toRawUTF8(), 2 },
            { "InvalidUtf8", { Reply::withData (invalidUtf8) }, unreadable.toRawUTF8(), 2 },
            { "NotXml", { Reply::withBody ("<html><body>index") }, unreadable.toRawUTF8(), 2 },
            { "Empty", { Reply::withBody ("") }, unreadable.toRawUTF8(), 2 },
            { "PartialContent", { ok.withStatus (206) }, connectionError.toRawUTF8(), 2 },
            { "Gzip", { ok.gzipped() }, connectionError.toRawUTF8(), 2 },
            { "CutAndEndedByTheClose", { ok, ok.closeDelimited().cutAfter (100, Reply::Ending::cutAndClose) },
              unreadable.toRawUTF8(), 2 },
            // libcurl keeps the document up to the last length, which a strict reader refuses.
            { "TwoLengths", { ok, Reply::withBody (threeEntries + "<a/>")
                                      .withHeader ("Content-Length: " + juce::String (threeEntries.getNumBytesAsUTF8())) },
              connectionError.toRawUTF8(), 2 },
            { "GarbledStatusLine", { ok.withStatusLine ("HTTP/1.1 2OO OK") }, unavailable.toRawUTF8(), 3 },
            // libcurl ends the head at the CR line and keeps a shifted document.
            { "CarriageReturnLineInTheHead", { ok.withHeader ("\rX-After-Cr: 1") }, unavailable.toRawUTF8(), 3 },
            { "CarriageReturnLineInTheDocumentsHead", { ok, ok.withHeader ("\rX-After-Cr: 1") }, connectionError.toRawUTF8(), 2 },
            { "Status999", { ok.withStatus (999) }, unavailable.toRawUTF8(), 3 },
        };
    }

    class CatalogueFailure : public FirmwareCatalogue, public testing::WithParamInterface<FailureCase> {};

    TEST_P (CatalogueFailure, GivesItsTextAndLeavesTheTreeUntouched)
    {
        scoped.server.setReplies ("/firmware.xml", GetParam().replies);

        EXPECT_EQ (fetch (101).getErrorMessage(), juce::String (GetParam().text));
        EXPECT_EQ (requests().size(), GetParam().requests);
        EXPECT_EQ (firmwares.getType().toString(), "previous");
    }

    INSTANTIATE_TEST_SUITE_P (Documents, CatalogueFailure, testing::ValuesIn (failureCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (FirmwareCatalogue, NothingListeningIsUnavailable)
    {
        const auto port = LoopbackHttpServer().getPort(); // closed again at once
        setCatalogueBaseAddress ("http://127.0.0.1:" + juce::String (port));

        EXPECT_EQ (fetch (101).getErrorMessage(), unavailable);
    }

    TEST_F (FirmwareCatalogue, FollowsARedirectOnTheSameHost)
    {
        serve ("/firmware.xml", Reply::redirectTo ("/moved/firmware.xml"));
        serve ("/moved/firmware.xml", Reply::withBody (threeEntries));

        EXPECT_TRUE (isServerReachable (juce::URL (scoped.server.getBaseAddress() + "firmware.xml")));
        ASSERT_TRUE (fetch (101).wasOk());
        EXPECT_EQ (firmwares.getNumChildren(), 2);
    }

    TEST_F (FirmwareCatalogue, RefusesARedirectToAnotherHost)
    {
        const auto elsewhere = "http://localhost:" + juce::String (scoped.server.getPort()) + "/elsewhere.xml";
        serve ("/firmware.xml", Reply::redirectTo (elsewhere));
        serve ("/elsewhere.xml", Reply::withBody (threeEntries));

        EXPECT_EQ (fetch (101).getErrorMessage(), unavailable);
        EXPECT_EQ (scoped.server.numRequestsFor ("/elsewhere.xml"), 0);
    }

    TEST_F (FirmwareCatalogue, ACatalogueIsReadHoweverItsEndIsTold)
    {
        // Ended only by the close, a catalogue cut short is not well-formed: the gate refuses it.
        for (const auto& reply : { Reply::withBody (threeEntries).inChunks(),
                                   Reply::withBody (threeEntries).closeDelimited(),
                                   Reply::withBody (threeEntries).closeDelimited().withStatusLine ("HTTP/1.0 200 OK"),
                                   Reply::withBody (threeEntries).withHeader ("Content-Encoding: identity") })
        {
            serve ("/firmware.xml", reply);
            firmwares = juce::ValueTree ("previous");

            ASSERT_TRUE (fetch (101).wasOk());
            EXPECT_EQ (firmwares.getNumChildren(), 2);
        }
    }

    TEST_F (FirmwareCatalogue, ASecureConnectionThatFailsIsNotTriedAgain)
    {
        scoped.server.setGreeting ("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        setCatalogueBaseAddress ("https://127.0.0.1:" + juce::String (scoped.server.getPort()) + "/");

        EXPECT_EQ (fetch (101).getErrorMessage(), unavailable);
        EXPECT_EQ (requests(), juce::StringArray ("(greeted)"));
    }

    TEST_F (FirmwareCatalogue, ATrickledCatalogueEndsWithinItsDeadlineAndKeepsTheMessageLoopRunning)
    {
        serve ("/firmware.xml", Reply::withBody (threeEntries + juce::String::repeatedString (" ", 20000)).trickled (150));
        int ticks = 0;

        struct Ticker final : juce::Timer
        {
            explicit Ticker (int& count) : ticks (count)  { startTimer (100); }
            ~Ticker() override                             { stopTimer(); }
            void timerCallback() override                  { ++ticks; }
            int& ticks;
        } ticker (ticks);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (fetch (101).getErrorMessage(), connectionError);
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_LT (elapsedMs, catalogueDeadlineMs + 3000.0);
        EXPECT_GT (ticks, (int) (elapsedMs / 100) / 2);
        EXPECT_EQ (firmwares.getType().toString(), "previous");
    }

    TEST_F (FirmwareCatalogue, AFetchStopsAsSoonAsItsCallerSaysSo)
    {
        serve ("/firmware.xml", Reply::withBody (threeEntries + juce::String::repeatedString (" ", 20000)).trickled (150));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto stopAt = started + 500;

        EXPECT_TRUE (fetchFirmwareList (101, firmwares, [stopAt] { return juce::Time::getMillisecondCounterHiRes() > stopAt; }).failed());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
        EXPECT_EQ (firmwares.getType().toString(), "previous");
    }

    TEST (FirmwarePaths, OnlySafeRelativePathsGiveAnAddress)
    {
        struct Case { const char* fw; const char* path; };

        for (const auto& c : { Case { "fw.bin", "fw.bin" },
                               Case { "orvane3/fw_1_2.bin", "orvane3/fw_1_2.bin" },
                               Case { "a/b/c-1.2+x.bin", "a/b/c-1.2+x.bin" },
                               Case { "fw/Orvane 3 V1.2.bin", "fw/Orvane%203%20V1.2.bin" },
                               Case { "fw/Orvane%203%20V1.2.bin", "fw/Orvane%203%20V1.2.bin" },
                               Case { "fw/Orvane%203%2fV1.2.bin", "fw/Orvane%203/V1.2.bin" },
                               Case { "fw/100%25.bin", "fw/100%25.bin" },
                               Case { "fw/\xc3\xa9t\xc3\xa9.bin", "fw/%C3%A9t%C3%A9.bin" },
                               Case { "fw/a%5Bb%5D.bin", "fw/a%5Bb%5D.bin" },
                               Case { "fw/%ed%9f%bf.bin", "fw/%ED%9F%BF.bin" },
                               Case { "fw/%ef%bf%bd.bin", "fw/%EF%BF%BD.bin" },
                               Case { "fw/%f0%9f%8e%b9.bin", "fw/%F0%9F%8E%B9.bin" },
                               Case { "fw/%f4%8f%bf%bf.bin", "fw/%F4%8F%BF%BF.bin" } })
        {
            EXPECT_TRUE (isSafeFirmwarePath (juce::String::fromUTF8 (c.fw))) << c.fw;

            juce::ValueTree entry ("firmware");
            entry.setProperty ("fw", juce::String::fromUTF8 (c.fw), nullptr);
            EXPECT_EQ (firmwareDownloadUrl (entry).toString (true), catalogueBaseAddress() + c.path) << c.fw;
        }

        for (const auto* fw : { "", "/fw.bin", "../fw.bin", "a/../../fw.bin", "a/./fw.bin", "http://evil.example/fw.bin",
                                "//evil.example/fw.bin", "fw.bin?x=1", "fw.bin#top", "a\\fw.bin", "fw\t.bin", "fw\n.bin",
                                "%2e%2e/fw.bin", "a/%2E/fw.bin", "a%2F..%2Ffw.bin", "%2Ffw.bin", "fw%3Fx=1.bin", "fw%23.bin",
                                "a%5Cfw.bin", "fw%00.bin", "fw%0A.bin", "fw%ff.bin", "fw%.bin", "fw%2.bin", "fw%zz.bin",
                                "c:fw.bin", "c%3Afw.bin",
                                // Not well-formed UTF-8 once decoded: surrogate halves, overlong forms, beyond
                                // U+10FFFF, a sequence cut short.
                                "fw%ed%a0%80.bin", "fw%ed%bf%bf.bin", "fw%c0%af.bin", "fw%e0%80%af.bin",
                                "fw%f0%80%80%af.bin", "fw%f4%90%80%80.bin", "fw%f8%88%80%80%80.bin", "fw%c3.bin",
                                "fw%e2%82.bin" })
        {
            EXPECT_FALSE (isSafeFirmwarePath (fw)) << fw;

            juce::ValueTree entry ("firmware");
            entry.setProperty ("fw", fw, nullptr);
            EXPECT_TRUE (firmwareDownloadUrl (entry).isEmpty()) << fw;
        }
    }

    TEST_F (FirmwareCatalogue, EntriesWithoutASafeFwGiveAnEmptyAddress)
    {
        serve ("/firmware.xml", Reply::withBody (catalogueXml ({ { "101", "A", "1", "orvane3/a.bin" },
                                                                  { "101", "B", "1", "" },
                                                                  { "101", "C", "1", "../c.bin" } })));
        ASSERT_TRUE (fetch (101).wasOk());
        ASSERT_EQ (firmwares.getNumChildren(), 3);

        EXPECT_EQ (firmwareDownloadUrl (firmwares.getChild (0)).toString (false), scoped.server.getBaseAddress() + "orvane3/a.bin");
        EXPECT_TRUE (firmwareDownloadUrl (firmwares.getChild (1)).isEmpty());
        EXPECT_TRUE (firmwareDownloadUrl (firmwares.getChild (2)).isEmpty());
    }

    /** A catalogue is read as any XML reader reads it; binary attributes are refused. */
    TEST_F (FirmwareCatalogue, DocumentsAreReadAsAnyXmlReaderReadsThem)
    {
        struct Case
        {
            const char* what;
            std::string document;
            const char* failure;     // nullptr: the product's one entry is read
            const char* fw;          // its "fw"
        };

        const std::string entry = "<firmware pid=\"101\" name=\"Caf&#233;\" version=\"1.2\" fw=\"orvane3/fw_1_2.bin\"/>";
        const std::string other = "<firmware pid=\"102\" name=\"B\" version=\"1\" fw=\"b.bin\"/>";
        const auto declaring = [] (const std::string& encoding) { return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>"; };

        const Case cases[] = {
            { "binary attribute of a negative length", "<firmwares><firmware pid=\"101\" base64:x=\"-1.\" fw=\"a.bin\"/></firmwares>",
              "Could not read server response", nullptr },
            { "binary attribute of 1.5 GB", "<firmwares base64:x=\"300000000.\">" + entry + "</firmwares>", "Could not read server response", nullptr },
            { "an attribute named base64", "<firmwares base64=\"300000000.\">" + entry + "</firmwares>", nullptr, "orvane3/fw_1_2.bin" },
            { "product id with leading zeros", "<firmwares><firmware pid=\"&#0000000000049;01\" name=\"Caf\xC3\xA9\" fw=\"x.bin\"/></firmwares>",
              nullptr, "x.bin" },
            { "path with a padded reference", "<firmwares><firmware pid=\"101\" name=\"Caf\xC3\xA9\" fw=\"fw&#x000000000005F;2.bin\"/></firmwares>",
              nullptr, "fw_2.bin" },
            { "raw tab and line break in the path", "<firmwares><firmware pid=\"101\" name=\"Caf\xC3\xA9\" fw=\"fw\t2\n.bin\"/></firmwares>",
              nullptr, "fw 2 .bin" },
            { "text between entries", "<firmwares>\n  text " + other + " more <![CDATA[x]]>\n  " + entry + "tail\n</firmwares>",
              nullptr, "orvane3/fw_1_2.bin" },
            { "non-ASCII element names", "<firmw\xC3\xA4res>" + other + "<eintr\xC3\xA4g\xC3\xA9" + entry.substr (9) + "</firmw\xC3\xA4res>",
              nullptr, "orvane3/fw_1_2.bin" },
            { "latin1", declaring ("latin1") + "<firmwares><firmware pid=\"101\" name=\"Caf\xE9\" fw=\"l.bin\"/></firmwares>", nullptr, "l.bin" },
            { "ISO8859-1", declaring ("ISO8859-1") + "<firmwares><firmware pid=\"101\" name=\"Caf\xE9\" fw=\"l.bin\"/></firmwares>", nullptr, "l.bin" },
            { "ascii", declaring ("ascii") + "<firmwares>" + entry + "</firmwares>", nullptr, "orvane3/fw_1_2.bin" },
            { "an unknown charset", declaring ("latin-9") + "<firmwares>" + entry + "</firmwares>", "Could not read server response", nullptr },
        };

        const auto fetchAndCheck = [this] (const Case& c)
        {
            serve ("/firmware.xml", Reply::withData (juce::MemoryBlock (c.document.data(), c.document.size())));
            firmwares = juce::ValueTree ("previous");

            const auto fetched = fetch (101);

            if (c.failure != nullptr)
            {
                EXPECT_EQ (fetched.getErrorMessage(), c.failure);
                EXPECT_EQ (firmwares.getType().toString(), "previous");
                return;
            }

            ASSERT_TRUE (fetched.wasOk()) << fetched.getErrorMessage();
            ASSERT_EQ (firmwares.getNumChildren(), 1);
            EXPECT_EQ (firmwares.getChild (0)["name"].toString(), juce::String::fromUTF8 ("Caf\xC3\xA9"));
            EXPECT_EQ (firmwares.getChild (0)["fw"].toString(), c.fw);
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            fetchAndCheck (c);
        }
    }

    TEST (CatalogueBaseAddress, IsAWebAddressWithoutUserInformationQueryOrFragment)
    {
        for (auto* address : { "https://firmware.example/", "http://127.0.0.1:8080/catalogue", "https://firmware.example/a;b/" })
            EXPECT_TRUE (isCatalogueAddress (address)) << address;

        for (auto* address : { "http://@127.0.0.1:8080/", "http://:@127.0.0.1:8080/", "https://user@firmware.example/",
                               "https://user:secret@firmware.example/", "https://firmware.example/?x=1",
                               "https://firmware.example/base?", "https://firmware.example/#top", "https://firmware.example/#",
                               "ftp://firmware.example/", "firmware.example" })
            EXPECT_FALSE (isCatalogueAddress (address)) << address;
    }

    TEST (CatalogueBaseAddress, DefaultsToTheMakersServerAndEndsInASlash)
    {
        EXPECT_EQ (catalogueBaseAddress(), "https://firmware.velkaudioworks.example/");
        setCatalogueBaseAddress ("http://127.0.0.1:8/x");
        EXPECT_EQ (catalogueBaseAddress(), "http://127.0.0.1:8/x/");
        setCatalogueBaseAddress ({});
        EXPECT_EQ (catalogueBaseAddress(), defaultCatalogueBaseAddress);
    }
}
