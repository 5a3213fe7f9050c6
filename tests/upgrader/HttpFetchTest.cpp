#include "support/LoopbackHttpServer.h"
#include "upgrader/HttpFetch.h"

#include <gtest/gtest.h>

#include <thread>

namespace HttpFetch
{
    void PrintTo (Failure failure, std::ostream* os)   { *os << Outcome { failure, 0 }.describe(); }
}

namespace
{
    using Reply = LoopbackHttpServer::Reply;
    using HttpFetch::Failure;

    HttpFetch::Limits limits (int deadlineMs = 10000, int timeoutMs = 2000)
    {
        return { timeoutMs, HttpFetch::deadlineIn (deadlineMs), 5, 100000 };
    }

    juce::MemoryBlock textOfSize (size_t size)
    {
        return juce::MemoryBlock (juce::String::repeatedString ("x", (int) size).toRawUTF8(), size);
    }

    /** Milliseconds since construction. */
    struct Stopwatch
    {
        double elapsedMs() const    { return juce::Time::getMillisecondCounterHiRes() - started; }
        const double started = juce::Time::getMillisecondCounterHiRes();
    };

    TEST (HttpRedirects, AreJudgedByWhereTheyReallyLead)
    {
        struct Case { const char* from; const char* to; bool safe; };

        for (const auto& c : { Case { "https://a.example/x", "https://a.example/y", true },
                               Case { "https://a.example/x", "https://www.a.example/y", true },
                               Case { "https://a.example/x", "https://downloads.b.example:8443/y", true },
                               Case { "http://a.example/x", "http://A.example:80/y", true },
                               Case { "http://a.example:81/x", "http://a.example:81/y", true },
                               Case { "http://a.example/x", "http://a.example:81/y", false },
                               Case { "http://a.example/x", "http://b.example/y", false },
                               Case { "http://a.example/x", "https://a.example/y", false },
                               Case { "https://a.example/x", "http://a.example/y", false },
                               Case { "http://127.0.0.1:8000/x", "http://127.0.0.1:8000@127.0.0.2:9000/y", false },
                               Case { "https://a.example/x", "https://user:secret@a.example/y", false },
                               Case { "https://a.example/x", "https://user@b.example/y", false },
                               Case { "https://a.example/x", "https://@a.example/y", false },
                               Case { "https://a.example/x", "https://:@a.example/y", false },
                               Case { "https://a.example/x", "file:///etc/passwd", false },
                               Case { "https://a.example/x", "ftp://a.example/y", false },
                               Case { "https://a.example/x", "not an address", false } })
            EXPECT_EQ (HttpFetch::isSafeRedirect (c.from, c.to), c.safe) << c.from << " -> " << c.to;
    }

    /** Two servers on two loopback hosts: where each redirect of the first leads. */
    class HttpRedirectsOnLoopback : public testing::Test
    {
    protected:
        HttpFetch::Outcome getThroughRedirectTo (const juce::String& location)
        {
            first.setReply ("/fw.bin", Reply::redirectTo (location));
            body.reset();
            return HttpFetch::get (juce::URL (first.getBaseAddress() + "fw.bin"), limits(), body);
        }

        LoopbackHttpServer first;
        LoopbackHttpServer sameHostOtherPort;
        LoopbackHttpServer otherHost { 0, "127.0.0.2" };
        juce::MemoryBlock body;
    };

    TEST_F (HttpRedirectsOnLoopback, AreFollowedOnlyToTheSameSchemeHostAndPort)
    {
        const auto image = Reply::withBody ("image");

        for (auto* server : { &first, &sameHostOtherPort, &otherHost })
            server->setReply ("/image.bin", image);

        const auto firstPort = juce::String (first.getPort());
        const auto otherHostAndPort = "127.0.0.2:" + juce::String (otherHost.getPort());

        struct Case { juce::String location; bool followed; };

        for (const auto& c : { Case { "/image.bin", true },
                               Case { "image.bin", true },
                               Case { first.getBaseAddress() + "image.bin", true },
                               Case { "http://127.0.0.1:" + firstPort + "@" + otherHostAndPort + "/image.bin", false },
                               Case { "http://@127.0.0.1:" + firstPort + "/image.bin", false },
                               Case { "http://:@127.0.0.1:" + firstPort + "/image.bin", false },
                               Case { "http://" + otherHostAndPort + "/image.bin", false },
                               Case { "//" + otherHostAndPort + "/image.bin", false },
                               Case { sameHostOtherPort.getBaseAddress() + "image.bin", false } })
        {
            const auto outcome = getThroughRedirectTo (c.location);

            EXPECT_EQ (outcome.wasOk(), c.followed) << c.location;
            EXPECT_EQ (body.toString(), c.followed ? "image" : "") << c.location;

            if (! c.followed)
            {
                EXPECT_EQ (outcome.status, 301) << c.location;
            }
        }

        EXPECT_TRUE (sameHostOtherPort.requests().isEmpty());
        EXPECT_TRUE (otherHost.requests().isEmpty());
    }

    TEST_F (HttpRedirectsOnLoopback, OnlyTheFinalAnswersLocationIsTaken)
    {
        first.setReply ("/wrong.bin", Reply::withBody ("wrong"));
        first.setReply ("/right.bin", Reply::withBody ("right"));
        const auto earlyHints = juce::String ("HTTP/1.1 103 Early Hints\r\nLocation: /wrong.bin\r\n\r\n");

        struct Case { Reply reply; const char* body; };

        for (const auto& c : { Case { Reply::redirectTo ("/right.bin"), "right" },
                               Case { Reply::redirectTo ("/right.bin").afterInterim (earlyHints), "right" },
                               Case { Reply::withBody ("here").afterInterim (earlyHints), "here" } })
        {
            first.setReply ("/fw.bin", c.reply);
            body.reset();

            EXPECT_TRUE (HttpFetch::get (juce::URL (first.getBaseAddress() + "fw.bin"), limits(), body).wasOk()) << c.body;
            EXPECT_EQ (body.toString(), c.body);
        }

        EXPECT_EQ (first.numRequestsFor ("/wrong.bin"), 0);
    }

    struct AnswerCase
    {
        const char* name;
        Reply reply;
        /** The caller takes a body only when the answer tells where it ends (as for an image). */
        bool needsKnownLength;
        Failure failure;
        bool worthRetrying;
    };

    void PrintTo (const AnswerCase& c, std::ostream* os)   { *os << c.name; }

    std::vector<AnswerCase> answerCases()
    {
        const auto body = Reply::withData (textOfSize (5000));
        const auto continueWithLength = juce::String ("HTTP/1.1 100 Continue\r\nContent-Length: 5000\r\n\r\n");

        return {
            { "WithALength", body, true, Failure::none, false },
            { "Chunked", body.inChunks(), true, Failure::none, false },
            { "Http10WithALength", body.withStatusLine ("HTTP/1.0 200 OK"), true, Failure::none, false },
            { "AfterAnInterimAnswer", body.afterInterim ("HTTP/1.1 100 Continue\r\n\r\n"), true, Failure::none, false },
            { "EndedByTheClose", body.closeDelimited(), true, Failure::unknownLength, false },
            { "CutAndEndedByTheClose", body.closeDelimited().cutAfter (3000, Reply::Ending::cutAndClose), true,
              Failure::unknownLength, false },
            { "Http10EndedByTheClose", body.closeDelimited().withStatusLine ("HTTP/1.0 200 OK"), true, Failure::unknownLength, false },
            { "EndedByTheCloseAfterAnInterimLength", body.closeDelimited().afterInterim (continueWithLength), true,
              Failure::unknownLength, false },
            { "EndedByTheCloseWhereThatIsTaken", body.closeDelimited(), false, Failure::none, false },
            { "PartialContent", body.withStatus (206), true, Failure::httpStatus, false },
            { "NonAuthoritative", body.withStatus (203), false, Failure::httpStatus, false },
            { "Gzip", body.gzipped(), true, Failure::encoded, false },
            { "GzipWhereTheCloseIsTaken", body.withHeader ("Content-Encoding: gzip"), false, Failure::encoded, false },
            { "GzipTransferCoding", body.inChunks().withHeader ("Transfer-Encoding: gzip"), true, Failure::encoded, false },
            { "IdentityCoding", body.withHeader ("Content-Encoding: identity"), true, Failure::none, false },
            { "GarbledStatusLine", body.withStatusLine ("HTTP/1.1 2OO OK"), true, Failure::badAnswer, false },
            { "NotHttpAtAll", body.withStatusLine ("SSH-2.0-OpenSSH_9.2"), true, Failure::badAnswer, false },
            { "ServerError", body.withStatus (503), true, Failure::httpStatus, true },
            { "LastServerError", body.withStatus (599), true, Failure::httpStatus, true },
            { "Status999", body.withStatus (999), true, Failure::httpStatus, false },
        };
    }

    class HttpAnswers : public testing::TestWithParam<AnswerCase> {};

    TEST_P (HttpAnswers, CountOnlyWhenTheBodyIsWholeAndAsSent)
    {
        const auto& c = GetParam();
        LoopbackHttpServer server;
        server.setReply ("/fw.bin", c.reply);

        auto requestLimits = limits();
        requestLimits.needsKnownLength = c.needsKnownLength;
        juce::MemoryBlock body;
        const auto outcome = HttpFetch::get (juce::URL (server.getBaseAddress() + "fw.bin"), requestLimits, body);

        EXPECT_EQ (outcome.failure, c.failure) << outcome.describe();
        EXPECT_EQ (outcome.isWorthRetrying(), c.worthRetrying) << outcome.describe();
        EXPECT_EQ (body.getSize(), c.failure == Failure::none ? 5000u : 0u);
    }

    INSTANTIATE_TEST_SUITE_P (Answers, HttpAnswers, testing::ValuesIn (answerCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    /** 5,000 bytes that differ from their neighbours, so that a cut or shifted copy shows. */
    juce::MemoryBlock patternOfSize (size_t size)
    {
        juce::MemoryBlock data (size);

        for (size_t i = 0; i < size; ++i)
            data[i] = (char) (i % 251);

        return data;
    }

    juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> pieces)
    {
        juce::MemoryBlock all;

        for (const auto& piece : pieces)
            all.append (piece.getData(), piece.getSize());

        return all;
    }

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** The bytes as chunks of 1,000 bytes, without the last chunk: each size in hex followed by
        `afterSize` (the line end, an extension before it), each chunk's data by `afterData`. */
    juce::MemoryBlock chunksOf (const juce::MemoryBlock& data, const juce::String& afterSize = "\r\n",
                                const juce::String& afterData = "\r\n")
    {
        juce::MemoryOutputStream out;

        for (size_t sent = 0; sent < data.getSize(); sent += 1000)
        {
            const auto size = juce::jmin ((size_t) 1000, data.getSize() - sent);
            out << juce::String::toHexString ((int) size) << afterSize;
            out.write (static_cast<const char*> (data.getData()) + sent, size);
            out << afterData;
        }

        return out.getMemoryBlock();
    }

    /** The bytes as a whole chunked body: their chunks, the last chunk with the same size line
        end, the trailer lines, and the blank line. */
    juce::MemoryBlock chunked (const juce::MemoryBlock& data, const juce::String& afterSize = "\r\n",
                               const juce::StringArray& trailers = {})
    {
        auto ending = "0" + afterSize;

        for (const auto& line : trailers)
            ending << line << "\r\n";

        return joined ({ chunksOf (data, afterSize), bytesOf (ending + "\r\n") });
    }

    struct HeadCase
    {
        const char* name;
        Reply reply;
        /** The same for an image and for a catalogue, whose body may also be ended by the close. */
        Failure failure;
    };

    void PrintTo (const HeadCase& c, std::ostream* os)   { *os << c.name; }

    /** Heads and chunks that libcurl and a strict reader could frame differently, beside shapes
        that both frame alike. The image is 5,000 bytes; a cut server sends its first 3,000 and
        closes. */
    std::vector<HeadCase> headCases()
    {
        const auto image = patternOfSize (5000);
        const auto firstPart = juce::MemoryBlock (image.getData(), 3000);
        const auto whole = [image] (const juce::StringArray& lines) { return Reply::withData (image).framedBy (lines); };
        const auto cut = [firstPart] (const juce::StringArray& lines) { return Reply::withData (firstPart).framedBy (lines); };
        const auto inChunks = [] (const juce::MemoryBlock& data, const juce::StringArray& lines)
        {
            return Reply::withData (chunked (data)).framedBy (lines);
        };
        const auto chunks = [] (const juce::MemoryBlock& body)
        {
            return Reply::withData (body).framedBy ({ "Transfer-Encoding: chunked" });
        };
        const auto rest = juce::MemoryBlock (image.begin() + 3000, 2000);
        const auto asSent = [] (const char* answer) { return Reply::asSent (bytesOf (answer)); };
        const auto withATrailer = chunked (image, "\r\n", { "X-Checksum: 1234" });

        return {
            // Shapes that must keep working.
            { "PlainLength", Reply::withData (image), Failure::none },
            { "LengthWithBlanksAround", whole ({ "Content-Length: \t5000 " }), Failure::none },
            { "LowerCaseName", whole ({ "content-length: 5000" }), Failure::none },
            { "ChunkedWithExtensionsAndTrailers", Reply::withData (chunked (image, ";name=value\r\n", { "X-Checksum: 1234" }))
                                                      .framedBy ({ "Transfer-Encoding: chunked", "Trailer: X-Checksum" }),
              Failure::none },
            { "ChunkExtensionsQuotedAndSpaced", chunks (chunked (image, " ; name = \"a \\\"b\\\"; c\" ;flag\r\n")), Failure::none },
            { "ChunkSizeOfSixteenDigits", chunks (joined ({ bytesOf ("0000000000000"), chunked (image) })), Failure::none },
            { "BytesAfterTheLastChunk", chunks (joined ({ chunked (image), bytesOf ("3\r\nabc\r\n0\r\n\r\n") })), Failure::none },
            { "LineFeedsOnly", Reply::asSent (joined ({ bytesOf ("HTTP/1.1 200 OK\nContent-Length: 5000\n\n"), image })),
              Failure::none },
            { "ChunkedInAnyCase", inChunks (image, { "Transfer-Encoding: Chunked" }), Failure::none },
            { "TwoEqualLengths", whole ({ "Content-Length: 5000", "Content-Length: 5000" }), Failure::none },
            { "IdentityCoding", Reply::withData (image).withHeader ("Content-Encoding: identity"), Failure::none },
            { "AfterAContinue", Reply::withData (image).afterInterim ("HTTP/1.1 100 Continue\r\n\r\n"), Failure::none },
            { "AfterEarlyHintsWithHeaders",
              Reply::withData (image).afterInterim ("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"),
              Failure::none },

            // A blank before the colon: libcurl does not take the header.
            { "BlankBeforeTheColon", cut ({ "Transfer-Encoding : chunked" }), Failure::badAnswer },
            { "TabBeforeTheColon", cut ({ "Transfer-Encoding\t: chunked" }), Failure::badAnswer },
            { "BlankBeforeTheColonOfALength", cut ({ "Content-Length : 5000" }), Failure::badAnswer },
            // A folded line continues the header before it.
            { "FoldedLine", cut ({ "X-Note: a", " Transfer-Encoding: chunked" }), Failure::badAnswer },
            { "FoldedLineWithATab", cut ({ "X-Note: a", "\tContent-Length: 5000" }), Failure::badAnswer },
            { "FoldedInterimAnswer", Reply::withData (image).afterInterim ("HTTP/1.1 100 Continue\r\nX-Note: a\r\n b\r\n\r\n"),
              Failure::badAnswer },
            // Lines that are not "name: value".
            { "NameLikeAStatusLine", cut ({ "HTTP/2-Settings: x" }), Failure::badAnswer },
            { "EmptyName", whole ({ ": x", "Content-Length: 5000" }), Failure::badAnswer },
            { "NoColon", whole ({ "Content-Length 5000" }), Failure::badAnswer },
            { "BareCarriageReturn", whole ({ "X-Note: a\rContent-Length: 3000" }), Failure::badAnswer },
            // A version this connection does not speak: HTTP/2 frames its bodies itself, HTTP/1 does not.
            { "StatusLineOfHttp2", cut ({}).withStatusLine ("HTTP/2 200"), Failure::badAnswer },
            // Lengths that differ, or that are not all digits.
            { "TwoLengths", whole ({ "Content-Length: 5000", "Content-Length: 3000" }), Failure::badAnswer },
            { "ListOfLengthsThatDiffer", whole ({ "Content-Length: 3000, 5000" }), Failure::badAnswer },
            { "LengthWithJunk", whole ({ "Content-Length: 3000x" }), Failure::badAnswer },
            { "LengthWithASign", whole ({ "Content-Length: +3000" }), Failure::badAnswer },
            { "LengthWithABlankInside", whole ({ "Content-Length: 3000 5000" }), Failure::badAnswer },
            { "LengthTooLargeToHold", whole ({ "Content-Length: 99999999999999999999999" }), Failure::badAnswer },
            // Codings that two readers could take for different framings.
            { "ChunkedAndALength", inChunks (firstPart, { "Transfer-Encoding: chunked", "Content-Length: 5000" }),
              Failure::badAnswer },
            { "ChunkedTwice", inChunks (image, { "Transfer-Encoding: chunked", "Transfer-Encoding: chunked" }),
              Failure::badAnswer },
            { "ChunkedNotLast", inChunks (firstPart, { "Transfer-Encoding: chunked, identity" }), Failure::badAnswer },
            { "ChunkedWithAParameter", inChunks (image, { "Transfer-Encoding: chunked;q=1" }), Failure::badAnswer },
            { "IdentityTransferCodingAndALength", whole ({ "Transfer-Encoding: identity", "Content-Length: 5000" }),
              Failure::badAnswer },
            { "ChunkedInHttp10", inChunks (image, { "Transfer-Encoding: chunked" }).withStatusLine ("HTTP/1.0 200 OK"),
              Failure::badAnswer },

            // libcurl ends a head at any line that begins with a CR: the lines after it, and the
            // blank line, become the body's start.
            { "CarriageReturnLineAfterTheLength", whole ({ "Content-Length: 5000", "\rX-After-Cr: 1" }), Failure::badAnswer },
            { "CarriageReturnLineBeforeTheLength", whole ({ "\rX-Before-Cr: 1", "Content-Length: 5000" }), Failure::badAnswer },
            { "CarriageReturnLineThenTheClose", cut ({ "\rX-After-Cr: 1" }), Failure::badAnswer },
            { "CarriageReturnLineHidingACoding", Reply::withData (image).framedBy ({ "\rX-After-Cr: 1" }).gzipped(),
              Failure::badAnswer },
            { "NotFoundInLowerCaseThenABareCarriageReturn", whole ({ "\r" }).withStatusLine ("http/1.1 404 Not Found"),
              Failure::badAnswer },
            { "CarriageReturnLineEndingTheAnswer", asSent ("HTTP/1.1 200 OK\r\n\rX-After-Cr: 1\r\n"), Failure::badAnswer },
            { "CarriageReturnLineInAnInterimAnswer", Reply::withData (image).afterInterim ("HTTP/1.1 100 Continue\r\n\rX: 1\r\n"),
              Failure::badAnswer },
            // libcurl reads no head after a 101: what follows is another protocol's.
            { "SwitchingProtocolsUnasked", Reply::withData (image).afterInterim ("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n"),
              Failure::httpStatus },

            // A head that the close ends before its blank line is no answer.
            { "ClosedAfterTheStatusLine", asSent ("HTTP/1.1 200 OK\r\n"), Failure::brokenOff },
            { "ClosedInsideAHeaderLine", asSent ("HTTP/1.1 200 OK\r\nContent-Le"), Failure::brokenOff },
            { "ClosedAfterALength", asSent ("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n"), Failure::brokenOff },
            { "ClosedAfterACarriageReturn", asSent ("HTTP/1.1 200 OK\r\nX-Note: a\r\n\r"), Failure::brokenOff },

            // Chunk lines that libcurl skims: it reads a size's hex digits and skips the rest of
            // the line, and takes a bare LF for a line end.
            { "ChunkSizeWithJunk", chunks (joined ({ chunksOf (firstPart), bytesOf ("0 x\r\nX-After: 1\r\n\r\n"), chunked (rest) })),
              Failure::badAnswer },
            { "ChunkSizeWithASign", chunks (joined ({ bytesOf ("+"), chunked (image) })), Failure::badAnswer },
            { "ChunkSizeEndedByABareLineFeed", chunks (chunked (image, "\n")), Failure::badAnswer },
            { "ChunkDataEndedByABareLineFeed", chunks (joined ({ chunksOf (image, "\r\n", "\n"), bytesOf ("0\r\n\r\n") })),
              Failure::badAnswer },
            { "ChunkSizeOfSeventeenDigits", chunks (joined ({ bytesOf ("00000000000000"), chunked (image) })), Failure::badAnswer },
            { "ChunkExtensionWithoutAName", chunks (chunked (image, ";=x\r\n")), Failure::badAnswer },
            { "TrailerThatIsNoHeaderLine", chunks (chunked (image, "\r\n", { "not a header" })), Failure::badAnswer },
            { "ClosedInsideChunkData", chunks (chunked (image)).cutAfter (2500, Reply::Ending::cutAndClose), Failure::brokenOff },
            { "ClosedInsideTrailers", chunks (withATrailer).cutAfter (withATrailer.getSize() - 2, Reply::Ending::cutAndClose),
              Failure::brokenOff },
            { "ClosedBeforeTheLastLineFeed", chunks (withATrailer).cutAfter (withATrailer.getSize() - 1, Reply::Ending::cutAndClose),
              Failure::brokenOff },
        };
    }

    class HttpHeads : public testing::TestWithParam<HeadCase> {};

    TEST_P (HttpHeads, AreFramedAsLibcurlFramesThemOrRefused)
    {
        const auto& c = GetParam();
        LoopbackHttpServer server;
        server.setReply ("/fw.bin", c.reply);

        for (const auto needsKnownLength : { true, false })
        {
            auto requestLimits = limits();
            requestLimits.needsKnownLength = needsKnownLength;
            juce::MemoryBlock body;
            const auto outcome = HttpFetch::get (juce::URL (server.getBaseAddress() + "fw.bin"), requestLimits, body);

            SCOPED_TRACE (needsKnownLength ? "image" : "catalogue");
            EXPECT_EQ (outcome.failure, c.failure);
            const auto isTheImage = body == patternOfSize (5000);
            EXPECT_EQ (isTheImage, c.failure == Failure::none) << body.getSize() << " bytes";
            EXPECT_TRUE (isTheImage || body.isEmpty()) << body.getSize() << " bytes";
        }
    }

    INSTANTIATE_TEST_SUITE_P (Heads, HttpHeads, testing::ValuesIn (headCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST (HttpFetch, ASecureConnectionThatFailsIsFinal)
    {
        // A server that does not speak TLS: the handshake fails as a bad certificate would.
        LoopbackHttpServer server;
        server.setGreeting ("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        const juce::URL address ("https://127.0.0.1:" + juce::String (server.getPort()) + "/fw.bin");
        juce::MemoryBlock body;
        HttpFetch::Cancellation cancellation;

        const auto outcome = HttpFetch::getWithRetries (address, limits(), 3, 10, body, cancellation);

        EXPECT_EQ (outcome.failure, Failure::secureConnection) << outcome.describe();
        EXPECT_EQ (server.requests(), juce::StringArray ("(greeted)"));
    }

    TEST (HttpFetch, PausesBetweenAttemptsCountAgainstTheDeadlineAndTheLastReasonStands)
    {
        LoopbackHttpServer server;
        server.setReply ("/fw.bin", Reply::withBody ("busy", 503));
        const juce::URL address (server.getBaseAddress() + "fw.bin");
        HttpFetch::Cancellation cancellation;
        juce::MemoryBlock body;

        // Room for two attempts and the pause between them, not for a second pause.
        const auto shortOutcome = HttpFetch::getWithRetries (address, limits (1000), 3, 600, body, cancellation);

        EXPECT_EQ (shortOutcome.failure, Failure::httpStatus) << shortOutcome.describe();
        EXPECT_EQ (shortOutcome.status, 503);
        EXPECT_EQ (server.numRequestsFor ("/fw.bin"), 2);

        server.clearRequests();
        const auto outcome = HttpFetch::getWithRetries (address, limits (5000), 3, 600, body, cancellation);

        EXPECT_EQ (outcome.status, 503);
        EXPECT_EQ (server.numRequestsFor ("/fw.bin"), 3);
    }

    TEST (HttpFetch, ATrickledAnswerEndsAtTheDeadline)
    {
        LoopbackHttpServer server;
        server.setReply ("/slow", Reply::withData (textOfSize (20000)).trickled (150));
        juce::MemoryBlock body;

        const Stopwatch watch;
        const auto outcome = HttpFetch::get (juce::URL (server.getBaseAddress() + "slow"), limits (1000), body);

        EXPECT_EQ (outcome.failure, Failure::timedOut);
        EXPECT_EQ (body.getSize(), 0u);
        EXPECT_LT (watch.elapsedMs(), 3000.0);
    }

    TEST (HttpFetch, ACancellationEndsATransferAtOnce)
    {
        LoopbackHttpServer server;
        server.setReply ("/slow", Reply::withData (textOfSize (20000)).trickled (1));
        HttpFetch::Cancellation cancellation;
        HttpFetch::Outcome outcome;
        double endedAfterCancelMs = 0;

        std::thread reader ([&]
        {
            juce::MemoryBlock body;
            outcome = HttpFetch::get (juce::URL (server.getBaseAddress() + "slow"), limits(), body, &cancellation);
        });

        while (server.numRequestsFor ("/slow") == 0)
            juce::Thread::sleep (10);

        juce::Thread::sleep (200);
        const Stopwatch watch;
        cancellation.cancel();
        reader.join();
        endedAfterCancelMs = watch.elapsedMs();

        EXPECT_EQ (outcome.failure, Failure::cancelled);
        EXPECT_LT (endedAfterCancelMs, 1000.0);
    }

    TEST (HttpFetch, AProbeReadsTheStatusOnly)
    {
        LoopbackHttpServer server;
        server.setReply ("/catalogue", Reply::withData (textOfSize (20000)).trickled (150));
        server.setReply ("/gone", Reply::withBody ("gone", 404));

        const Stopwatch watch;
        EXPECT_TRUE (HttpFetch::probe (juce::URL (server.getBaseAddress() + "catalogue"), limits()).wasOk());
        EXPECT_LT (watch.elapsedMs(), 1000.0);

        const auto gone = HttpFetch::probe (juce::URL (server.getBaseAddress() + "gone"), limits());
        EXPECT_EQ (gone.failure, Failure::httpStatus);
        EXPECT_EQ (gone.status, 404);
    }

    TEST (HttpFetch, AProbeCountsOnlyAHeadReadToItsEnd)
    {
        LoopbackHttpServer server;
        const auto crLine = Reply::withBody ("here").withHeader ("\rX-After-Cr: 1");
        const auto closedInTheHead = Reply::asSent (bytesOf ("HTTP/1.1 200 OK\r\nX-Note: a\r\n"));

        for (const auto& [reply, failure] : { std::pair (Reply::withBody ("here"), Failure::none),
                                              std::pair (crLine, Failure::badAnswer),
                                              std::pair (closedInTheHead, Failure::brokenOff) })
        {
            server.setReply ("/catalogue", reply);
            EXPECT_EQ (HttpFetch::probe (juce::URL (server.getBaseAddress() + "catalogue"), limits()).failure, failure);
        }
    }

    TEST (HttpFetch, OnlyWebAddressesAreRequested)
    {
        juce::MemoryBlock body;

        for (auto* address : { "file:///etc/passwd", "ftp://127.0.0.1/x", "http://", "" })
            EXPECT_EQ (HttpFetch::get (juce::URL (address), limits(), body).failure, Failure::badAddress) << address;

        // User information, even empty, would make libcurl send credentials.
        LoopbackHttpServer server;
        server.setReply ("/fw.bin", Reply::withBody ("image"));
        const auto hostAndPort = "127.0.0.1:" + juce::String (server.getPort()) + "/fw.bin";

        for (const auto& address : { "http://@" + hostAndPort, "http://:@" + hostAndPort, "http://user:pass@" + hostAndPort })
            EXPECT_EQ (HttpFetch::get (juce::URL (address), limits(), body).failure, Failure::badAddress) << address;

        EXPECT_TRUE (server.requests().isEmpty());
        EXPECT_TRUE (HttpFetch::get (juce::URL ("http://" + hostAndPort), limits(), body).wasOk());

        EXPECT_TRUE (HttpFetch::isWebAddress ("https://firmware.example/"));
        EXPECT_TRUE (HttpFetch::isWebAddress ("http://127.0.0.1:8080/base/"));
        EXPECT_FALSE (HttpFetch::isWebAddress ("ftp://firmware.example/"));
        EXPECT_FALSE (HttpFetch::isWebAddress ("firmware.example"));
    }
}
