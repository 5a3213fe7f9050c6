#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The device-link benchmarks pump JUCE's message loop, so JUCE is initialised for the run.
// The wizard's benchmark opens windows: asking for a (null) application object makes JUCE
// tolerate the X errors of a bare Xvfb.
int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
