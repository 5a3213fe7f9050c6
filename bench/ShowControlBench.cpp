#include "BenchModel.h"
#include "editor/ContentComponent.h"
#include "model/NameTables.h"
#include "support/SimulatedMidi.h"

#include <benchmark/benchmark.h>

namespace
{
    MappableButton& controlOf (MixerSection& panel, int id)
    {
        for (auto* child : panel.getChildren())
            if (auto* button = dynamic_cast<MappableButton*> (child))
                if (button->getId() == id)
                    return *button;

        std::abort();
    }

    /** Selecting a control refills the four parameter boxes; the sustain pedal fills the most
        (16 + 4 + 128 + 2 items), a button in the User Defined mode 16 + 4 + 128 + 2 with item values. */
    void showControl (benchmark::State& state)
    {
        benchmarkModel();
        fillProgramAndPitchBendNames();
        SimulatedMidiSystem ports;
        ContentComponent page;
        MixerSection* panel = nullptr;

        for (auto* child : page.getChildren())
            if (auto* section = dynamic_cast<MixerSection*> (child))
                panel = section;

        auto& control = controlOf (*panel, (int) state.range (0));

        for (auto _ : state)
            page.showControl (control);

        state.SetLabel ("control " + std::to_string (state.range (0)));
    }
}

BENCHMARK (showControl)->Arg (32)->Arg (31)->Arg (5)->Unit (benchmark::kMicrosecond);
