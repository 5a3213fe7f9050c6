#include "BenchModel.h"

#include "common/XmlGate.h"
#include "support/ScopedCatalogueServer.h"

#include <benchmark/benchmark.h>


/** Documents from outside in the shapes that cost most to read, against plain documents of the
    same size: a firmware catalogue fetched from the loopback server (download, gate and the
    reduction to the product's entries) and a mapping file loaded by the model. The ratio of the
    two stays about the same at every size when the time grows with the size alone.

    The costly shapes: element names all different, each new to JUCE's pool of names (emptied of
    unused names before each read) and sorting before every earlier one, the most costly order
    for the pool; the same up to the number of names the gate takes, then one of them repeated;
    in a catalogue, every other entry the product's, so that the reduction keeps half of them.
*/
namespace
{
    enum Shape { allNamesDistinct, namesUpToTheLimit, everyOtherEntryKept };

    constexpr const char* shapeNames[] = { "all names distinct", "names up to the limit", "every other entry kept" };

    /** The i-th name of three letters; every name is a valid XML name. */
    std::string nameNumber (int i)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        return { letters[(i / (52 * 52)) % 52], letters[(i / 52) % 52], letters[i % 52] };
    }

    /** `head` and `tail` around as many empty elements as fit in `size` bytes, each after `indent`:
        the first `distinct` of them with names all different, in descending order, the rest
        repeating the last one. */
    std::string namedElements (const std::string& head, const std::string& indent, const std::string& tail, size_t size, int distinct)
    {
        const auto count = (int) ((size - head.size() - tail.size()) / (indent.size() + 6));
        distinct = std::min ({ distinct, count, 52 * 52 * 52 });

        std::string text = head;

        for (int i = 0; i < count; ++i)
            text += indent + "<" + nameNumber (distinct - 1 - std::min (i, distinct - 1)) + "/>";

        return text + tail;
    }

    /** `head` and `tail` around entries of products 101 and 102, alternating or all of 101. */
    std::string productEntries (const std::string& head, const std::string& tail, size_t size, bool alternate)
    {
        std::string text = head;

        for (int i = 0; text.size() + 14 + tail.size() <= size; ++i)
            text += alternate && i % 2 == 1 ? "<e pid=\"102\"/>" : "<e pid=\"101\"/>";

        return text + tail;
    }

    /** The costly document of a shape and a plain one of the same size; `headNames` is the number
        of different names in `head`. */
    std::pair<std::string, std::string> documentsOf (Shape shape, const std::string& head, int headNames, const std::string& indent,
                                                     const std::string& tail, size_t size)
    {
        if (shape == everyOtherEntryKept)
            return { productEntries (head, tail, size, true), productEntries (head, tail, size, false) };

        const auto distinct = shape == allNamesDistinct ? size : (size_t) (XmlGate::catalogue.maxNames - headNames);
        return { namedElements (head, indent, tail, size, (int) distinct), namedElements (head, indent, tail, size, 1) };
    }

    double timeMs (const std::function<void()>& work)
    {
        juce::StringPool::getGlobalPool().garbageCollect();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    void report (benchmark::State& state, double costlyMs, double plainMs)
    {
        const auto n = (double) state.iterations();
        state.counters["costly_ms"] = costlyMs / n;
        state.counters["plain_ms"] = plainMs / n;
        state.counters["ratio"] = costlyMs / plainMs;
        state.SetLabel (shapeNames[state.range (1)]);
    }

    void BM_CatalogueShapes (benchmark::State& state)
    {
        ScopedCatalogueServer scoped;
        const auto [costly, plain] = documentsOf ((Shape) state.range (1), "<firmwares>", 1, "", "</firmwares>", (size_t) state.range (0) * 1024);

        // Only the entries of product 101 have a "pid": the fetch fails for want of one, or keeps
        // them, after reading the whole document.
        const auto fetch = [&scoped] (const std::string& document)
        {
            scoped.server.setReply ("/firmware.xml", LoopbackHttpServer::Reply::withBody (juce::String::fromUTF8 (document.data(),
                                                                                                                (int) document.size())));
            juce::ValueTree firmwares;
            fetchFirmwareList (101, firmwares);
        };

        double costlyMs = 0, plainMs = 0;

        for (auto _ : state)
        {
            costlyMs += timeMs ([&] { fetch (costly); });
            plainMs += timeMs ([&] { fetch (plain); });
        }

        report (state, costlyMs, plainMs);
    }

    void BM_MappingFileShapes (benchmark::State& state)
    {
        auto& model = benchmarkModel();

        // Laid out as the program writes a mapping, with a node per control (11 different names
        // in all), the elements beside the controls.
        std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<map mode=\"Logic\" name=\"n\" btntogg=\"1\">\r\n  <controls>";

        for (int id = 1; id <= ControlId::numDocumentControls; ++id)
            head += "\r\n    <control id=\"" + std::to_string (id) + "\" kind=\"" + controlKindOf (id).getName().toStdString()
                    + "\" type=\"note\" chan=\"1\" value=\"0\"/>";

        const auto [costly, plain] = documentsOf ((Shape) state.range (1), head + "\r\n  </controls>", 11, "\r\n  ",
                                                  "\r\n</map>\r\n", (size_t) state.range (0) * 1024);

        juce::TemporaryFile costlyFile (".plix"), plainFile (".plix");

        if (! costlyFile.getFile().replaceWithData (costly.data(), costly.size())
             || ! plainFile.getFile().replaceWithData (plain.data(), plain.size()))
            state.SkipWithError ("could not write the files");

        double costlyMs = 0, plainMs = 0;

        // Only names past the limit are refused.
        const auto costlyLoads = state.range (1) != allNamesDistinct;

        for (auto _ : state)
        {
            costlyMs += timeMs ([&]
            {
                if (model.loadMapping (costlyFile.getFile()).wasOk() != costlyLoads)
                    state.SkipWithError ("the costly file loaded otherwise than expected");
            });
            plainMs += timeMs ([&]
            {
                if (model.loadMapping (plainFile.getFile()).failed())
                    state.SkipWithError ("the plain file did not load");
            });
        }

        report (state, costlyMs, plainMs);
    }
}

// Sizes in KB, up to each document's cap.
BENCHMARK (BM_CatalogueShapes)->ArgsProduct ({ { 256, 1024 }, { allNamesDistinct, namesUpToTheLimit, everyOtherEntryKept } })
                              ->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_MappingFileShapes)->ArgsProduct ({ { 64, 256 }, { allNamesDistinct, namesUpToTheLimit } })
                                ->Unit (benchmark::kMillisecond)->UseRealTime();
