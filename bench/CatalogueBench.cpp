#include "support/ScopedCatalogueServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>

/** A catalogue fetch against the loopback server (the reachability test and the reading of the
    document, each on a connection of its own, the document through the gate), against the same
    two requests made with plain libcurl in the same run. The difference is what the client adds:
    its thread, its waits on the message loop, the gate and the tree.
*/
namespace
{
    const auto catalogue = catalogueXml ({ { "101", "Orvane 3", "1.2", "orvane3/fw_1_2.bin" },
                                           { "102", "Orvane 4", "1.3", "orvane4/fw_1_3.bin" },
                                           { "101", "Orvane 3", "1.4", "orvane3/fw_1_4.bin" } });

    size_t keepBody (char* data, size_t size, size_t count, void* body)
    {
        static_cast<juce::MemoryBlock*> (body)->append (data, size * count);
        return size * count;
    }

    /** One plain GET with libcurl's easy interface. */
    bool plainGet (const juce::String& address)
    {
        auto* easy = curl_easy_init();
        juce::MemoryBlock body;

        curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8());
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, 2000L);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, &body);

        const auto ok = curl_easy_perform (easy) == CURLE_OK;
        curl_easy_cleanup (easy);
        return ok && body.getSize() > 0;
    }

    double timeMs (const std::function<bool()>& work, benchmark::State& state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (! work())
            state.SkipWithError ("a request failed");

        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    void BM_CatalogueFetch (benchmark::State& state)
    {
        ScopedCatalogueServer scoped;
        scoped.server.setReply ("/firmware.xml", LoopbackHttpServer::Reply::withBody (catalogue));
        const auto address = scoped.server.getBaseAddress() + "firmware.xml";

        double clientMs = 0, plainMs = 0;

        for (auto _ : state)
        {
            clientMs += timeMs ([]
            {
                juce::ValueTree firmwares ("firmwares");
                return fetchFirmwareList (101, firmwares).wasOk();
            }, state);

            plainMs += timeMs ([&address] { return plainGet (address) && plainGet (address); }, state);
        }

        const auto n = (double) state.iterations();
        const auto client = clientMs / n, plain = plainMs / n;

        state.counters["client_ms"] = client;
        state.counters["plain_libcurl_ms"] = plain;
        state.counters["ratio"] = client / plain;

        std::printf ("catalogue fetch on loopback: client %.2f ms, plain libcurl %.2f ms (ratio %.1f)\n",
                     client, plain, client / plain);
    }
}

BENCHMARK (BM_CatalogueFetch)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);
