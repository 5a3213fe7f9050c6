#include "support/LoopbackHttpServer.h"
#include "upgrader/HttpFetch.h"

#include <gtest/gtest.h>

#include <thread>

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

    TEST (HttpFetch, OnlyWebAddressesAreRequested)
    {
        juce::MemoryBlock body;

        for (auto* address : { "file:///etc/passwd", "ftp://127.0.0.1/x", "http://", "" })
            EXPECT_EQ (HttpFetch::get (juce::URL (address), limits(), body).failure, Failure::badAddress) << address;

        EXPECT_TRUE (HttpFetch::isWebAddress ("https://firmware.example/"));
        EXPECT_TRUE (HttpFetch::isWebAddress ("http://127.0.0.1:8080/base/"));
        EXPECT_FALSE (HttpFetch::isWebAddress ("ftp://firmware.example/"));
        EXPECT_FALSE (HttpFetch::isWebAddress ("firmware.example"));
    }
}
