#include "BenchModel.h"
#include "editor/MixerSection.h"

#include <benchmark/benchmark.h>

namespace
{
    /** Building the front-panel picture as the editor page does at start: twelve pictures
        decoded from the embedded PNGs, 57 children created and laid out, 29 buttons bound.
        The image cache is emptied between builds so that every build decodes. */
    void buildMixerSection (benchmark::State& state)
    {
        benchmarkModel();

        for (auto _ : state)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();

            MixerSection section;
            benchmark::DoNotOptimize (section.getNumChildComponents());
        }
    }

    /** The same with the pictures already in JUCE's image cache, as for a second page. */
    void buildMixerSectionFromCache (benchmark::State& state)
    {
        benchmarkModel();
        MixerSection keepsPicturesCached;

        for (auto _ : state)
        {
            MixerSection section;
            benchmark::DoNotOptimize (section.getNumChildComponents());
        }
    }

    /** Rebinding the 29 buttons to the current mapping, as after a change of the control mode. */
    void rebindButtons (benchmark::State& state)
    {
        auto& model = benchmarkModel();
        MixerSection section;
        int mode = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            model.setCtMode (CtMode (mode));
            mode = (mode + 1) % CtMode::numChoosableModes;
            state.ResumeTiming();

            section.initButtonMappings();
        }

        model.setCtMode (CtMode (CtMode::cubase));
    }
}

BENCHMARK (buildMixerSection)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildMixerSectionFromCache)->Unit (benchmark::kMicrosecond);
BENCHMARK (rebindButtons)->Unit (benchmark::kMicrosecond);
