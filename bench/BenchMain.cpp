#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The device-link benchmarks pump JUCE's message loop, so JUCE is initialised for the run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
