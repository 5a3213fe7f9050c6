#include "support/LoopbackHttpServer.h"
#include "support/ScopedFileSizeLimit.h"
#include "upgrader/FirmwareDownload.h"

#include <gtest/gtest.h>

namespace
{
    using Reply = LoopbackHttpServer::Reply;

    juce::MemoryBlock bytesOfSize (size_t size)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<char> (i * 13);

        return block;
    }

    struct DownloadCase
    {
        const char* name;
        std::vector<Reply> replies;
        bool succeeds;
        int requests;
        /** The failure's text, when the case names one. */
        const char* reason = nullptr;
    };

    void PrintTo (const DownloadCase& c, std::ostream* os)   { *os << c.name; }

    using Ending = Reply::Ending;

    std::vector<DownloadCase> downloadCases()
    {
        const auto image = Reply::withData (bytesOfSize (1000));
        const auto chunkedImage = Reply::withData (bytesOfSize (20000)).inChunks();

        return {
            { "Image", { image }, true, 1 },
            { "LargestImage", { Reply::withData (bytesOfSize (63487)) }, true, 1 },
            { "TooLarge", { Reply::withData (bytesOfSize (63488)) }, false, 1 },
            { "ChunkedImage", { chunkedImage }, true, 1 },
            { "ChunkedTooLarge", { Reply::withData (bytesOfSize (63488)).inChunks() }, false, 1 },
            { "NotFoundIsFinal", { Reply::withBody ("<html>not here</html>", 404) }, false, 1 },
            { "ServerErrorIsTriedAgain", { Reply::withBody ("busy", 503), image }, true, 2 },
            { "DroppedConnectionIsTriedAgain", { Reply::hungUp(), image }, true, 2 },
            { "HeadBrokenOffIsTriedAgain", { Reply::asSent (juce::MemoryBlock ("HTTP/1.1 200 OK\r\n", 17)), image }, true, 2 },
            { "BodyBrokenOffIsTriedAgain", { image.cutAfter (500, Ending::cutAndClose), image }, true, 2 },
            { "ChunkedBodyBrokenOffIsTriedAgain", { chunkedImage.cutAfter (20000, Ending::cutAndClose), chunkedImage }, true, 2 },
            { "ChunkedBodyBrokenOffThreeTimes", { chunkedImage.cutAfter (20000, Ending::cutAndClose) }, false, 3 },
            { "ServerErrorThreeTimes", { Reply::withBody ("broken", 500) }, false, 3 },
            { "StallIsFinal", { Reply::stalled() }, false, 1 },
            { "StallInBody", { image.cutAfter (500, Ending::cutAndStall) }, false, 1 },
            { "ChunkedBodyStalledBeforeItsEnd", { chunkedImage.cutAfter (20000, Ending::cutAndStall) }, false, 1 },
            { "RedirectOnTheSameHost", { Reply::redirectTo ("/other.bin") }, true, 2 },
            { "Http10WithALength", { image.withStatusLine ("HTTP/1.0 200 OK") }, true, 1 },
            { "IdentityCoding", { image.withHeader ("Content-Encoding: identity") }, true, 1 },
            { "EndedByTheClose", { image.closeDelimited() }, false, 1, "Answer without a known length" },
            { "CutAndEndedByTheClose", { Reply::withData (bytesOfSize (5000)).closeDelimited().cutAfter (3000, Ending::cutAndClose) },
              false, 1, "Answer without a known length" },
            { "PartialContent", { image.withStatus (206) }, false, 1, "HTTP status 206" },
            { "Gzip", { image.gzipped() }, false, 1, "Encoded answer" },
            { "GarbledStatusLine", { image.withStatusLine ("HTTP/1.1 2OO OK") }, false, 1, "Not an HTTP answer" },
            { "Status999IsFinal", { Reply::withBody ("?", 999) }, false, 1, "HTTP status 999" },
        };
    }

    class FirmwareDownloads : public testing::TestWithParam<DownloadCase>
    {
    protected:
        juce::Result download (const juce::URL& address)
        {
            FirmwareDownload task (address, target.getFile());

            while (! task.isFinished())
                juce::Thread::sleep (10);

            return task.getResult();
        }

        LoopbackHttpServer server;
        juce::TemporaryFile target;
    };

    TEST_P (FirmwareDownloads, KeepOnlyAWholeImageFromA200Answer)
    {
        server.setReplies ("/fw.bin", GetParam().replies);
        server.setReply ("/other.bin", Reply::withData (bytesOfSize (700)));

        const auto result = download (juce::URL (server.getBaseAddress() + "fw.bin"));

        EXPECT_EQ (result.wasOk(), GetParam().succeeds) << result.getErrorMessage();
        EXPECT_EQ (server.requests().size(), GetParam().requests);
        EXPECT_EQ (target.getFile().existsAsFile(), GetParam().succeeds);

        if (GetParam().reason != nullptr)
        {
            EXPECT_EQ (result.getErrorMessage(), GetParam().reason);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Answers, FirmwareDownloads, testing::ValuesIn (downloadCases()),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST_F (FirmwareDownloads, WritesTheImageAsReceived)
    {
        const auto image = bytesOfSize (5000);
        server.setReply ("/fw.bin", Reply::withData (image));

        ASSERT_TRUE (download (juce::URL (server.getBaseAddress() + "fw.bin")).wasOk());

        juce::MemoryBlock written;
        target.getFile().loadFileAsData (written);
        EXPECT_EQ (written, image);
    }

    TEST_F (FirmwareDownloads, AnImageCutShortOnAFullDiskIsNoDownload)
    {
        server.setReply ("/fw.bin", Reply::withData (bytesOfSize (5000)));
        const ScopedFileSizeLimit fullDisk (1000);

        EXPECT_TRUE (download (juce::URL (server.getBaseAddress() + "fw.bin")).failed());
        EXPECT_FALSE (target.getFile().existsAsFile());
    }

    TEST_F (FirmwareDownloads, ARefusedConnectionIsTriedAgain)
    {
        const auto port = LoopbackHttpServer().getPort(); // free, and closed again at once
        FirmwareDownload task (juce::URL ("http://127.0.0.1:" + juce::String (port) + "/fw.bin"), target.getFile());

        // The first attempt is refused (after about 100 ms); the server is up before the next one.
        juce::Thread::sleep (FirmwareDownload::pauseBetweenAttemptsMs * 5 / 6);
        LoopbackHttpServer late (port);
        ASSERT_EQ (late.getPort(), port);
        late.setReply ("/fw.bin", Reply::withData (bytesOfSize (1000)));

        while (! task.isFinished())
            juce::Thread::sleep (10);

        EXPECT_TRUE (task.getResult().wasOk()) << task.getResult().getErrorMessage();
        EXPECT_EQ (late.requests(), juce::StringArray ("/fw.bin"));
        EXPECT_EQ (target.getFile().getSize(), 1000);
    }

    TEST_F (FirmwareDownloads, ASecureConnectionThatFailsIsNotTriedAgain)
    {
        server.setGreeting ("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        const auto result = download (juce::URL ("https://127.0.0.1:" + juce::String (server.getPort()) + "/fw.bin"));

        EXPECT_EQ (result.getErrorMessage(), "Secure connection failed");
        EXPECT_EQ (server.requests(), juce::StringArray ("(greeted)"));
    }

    TEST_F (FirmwareDownloads, AnEmptyAddressFailsAtOnce)
    {
        EXPECT_TRUE (download (juce::URL()).failed());
        EXPECT_TRUE (server.requests().isEmpty());
    }
}

namespace
{
    TEST_F (FirmwareDownloads, DestroyingADownloadStopsItsTransferAtOnce)
    {
        for (const auto rate : { 150, 1 })
        {
            server.setReply ("/fw.bin", Reply::withData (bytesOfSize (20000)).trickled (rate));
            auto task = std::make_unique<FirmwareDownload> (juce::URL (server.getBaseAddress() + "fw.bin"), target.getFile());

            while (server.numRequestsFor ("/fw.bin") == 0)
                juce::Thread::sleep (10);

            juce::Thread::sleep (300);
            EXPECT_FALSE (task->isFinished());

            const auto started = juce::Time::getMillisecondCounterHiRes();
            task.reset();
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << rate << " bytes per second";
            EXPECT_FALSE (target.getFile().existsAsFile());
            server.clearRequests();
        }
    }
}
