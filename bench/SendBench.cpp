/*
 * Times one mapping send from the shared benchmark model to a simulated MIDI output port, then
 * reports the mean wall time and its ratio to a floor of one 2 ms pause per payload item. The
 * model's output device is pointed at the simulated port before the loop starts.
 */
#include "BenchModel.h"
#include "model/ControllerImage.h"
#include "model/SettingsStorage.h"
#include "model/Varnel.h"
#include "support/SimulatedMidi.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    const juce::String portName ("Orvane 61 MIDI 1");

    /** Wall time of one mapping send to a simulated port, against its floor of 142 pauses of 2 ms. */
    void sendMapping (benchmark::State& state)
    {
        auto& model = benchmarkModel();
        SimulatedMidiSystem ports;
        ports.addOutput (portName);
        model.setOutputDeviceName (portName);

        double totalMs = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            const auto result = model.sendToDevice();
            totalMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

            if (result.failed())
                state.SkipWithError (result.getErrorMessage().toRawUTF8());

            // Clears the port's recorded messages so they do not pile up across iterations.
            ports.clearRecorded();
        }

        // The floor grows linearly with payloadSize, at 2 ms for each item.
        constexpr double floorMs = payloadSize * 2.0;
        const auto meanMs = totalMs / (double) state.iterations();
        state.counters["wall_ms"] = meanMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio_to_floor"] = meanMs / floorMs;
    }
}

BENCHMARK (sendMapping)->Iterations (10)->Unit (benchmark::kMillisecond)->UseRealTime();
