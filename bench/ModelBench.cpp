#include "model/ChoiceLists.h"
#include "model/ControllerImage.h"
#include "model/NameTables.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

namespace
{
    /** The 142 bytes that follow the header when a mapping is sent. */
    void buildPayload (benchmark::State& state)
    {
        resetImageFromFactory (CtMode (CtMode::cubase));

        for (auto _ : state)
        {
            auto bytes = controllerImage().payload();
            benchmark::DoNotOptimize (bytes);
        }

        state.SetBytesProcessed (state.iterations() * payloadSize);
    }

    /** What the editor's number box does when a control is selected, for every mode and every kind:
        count the choices, take each one's value and the text for the control's message type. */
    void fillAllChoiceLists (benchmark::State& state)
    {
        fillProgramAndPitchBendNames();
        resetImageFromFactory (CtMode (CtMode::cubase));

        // One control of each kind, whose factory message type picks the name table.
        const std::pair<ControlKind, int> controls[] { { ControlKind::piano, ControlId::keys },
                                                       { ControlKind::pedalAndWheel, ControlId::sustainPedal },
                                                       { ControlKind::button, 1 },
                                                       { ControlKind::jogWheel, ControlId::jogWheel },
                                                       { ControlKind::fader, ControlId::fader } };
        std::int64_t itemsFilled = 0;

        for (auto _ : state)
        {
            for (int m = 0; m <= 10; ++m)
            {
                const CtMode mode (m);

                for (const auto& [kind, id] : controls)
                {
                    const auto code = msgTypeCodeOf (mode, id);
                    const auto count = itemCount (mode, kind);

                    juce::StringArray items;
                    juce::Array<int> values;
                    items.ensureStorageAllocated (count);
                    values.ensureStorageAllocated (count);

                    for (int i = 0; i < count; ++i)
                    {
                        values.add (itemValue (mode, kind, i));
                        items.add (itemNameForMsgType (mode, kind, i, code));
                    }

                    benchmark::DoNotOptimize (items.strings.getRawDataPointer());
                    benchmark::DoNotOptimize (values.getRawDataPointer());
                    itemsFilled += count;
                }
            }
        }

        state.SetItemsProcessed (itemsFilled);
    }
}

BENCHMARK (buildPayload);
BENCHMARK (fillAllChoiceLists)->Unit (benchmark::kMicrosecond);
