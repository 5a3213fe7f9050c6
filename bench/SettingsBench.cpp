#include "support/SettingsFileBytes.h"

#include <benchmark/benchmark.h>

namespace
{
    /** Opens the settings as the quit does, with `bytes` as the file that is read. */
    void openSettings (benchmark::State& state, const std::string& bytes)
    {
        const ScopedUserSettingsFile settings (bytes);

        if (! settings.isReady())
            state.SkipWithError ("the settings file could not be written");

        for (auto _ : state)
        {
            SettingsStorage storage;
            benchmark::DoNotOptimize (storage.getCommonSettings().getAllProperties().size());
        }

        state.counters["file bytes"] = (double) bytes.size();
    }

    /** A compressed settings file of many short keys, as in a file that has gathered keys. */
    void settingsOfManyKeys (benchmark::State& state)
    {
        const auto pairs = SettingsFileBytes::manyKeys ((int) state.range (0));
        openSettings (state, SettingsFileBytes::compressed (SettingsFileBytes::body (pairs)));
    }

    /** The yardstick: one key whose value makes the body as long as that of the many keys. */
    void settingsOfOneKeyOfTheSameSize (benchmark::State& state)
    {
        const auto bodySize = SettingsFileBytes::body (SettingsFileBytes::manyKeys ((int) state.range (0))).size();
        openSettings (state, SettingsFileBytes::compressed (SettingsFileBytes::body (SettingsFileBytes::oneKeyOfSize (bodySize))));
    }
}

BENCHMARK (settingsOfManyKeys)->Arg (5000)->Arg (80000)->Arg (150000)->Unit (benchmark::kMillisecond);
BENCHMARK (settingsOfOneKeyOfTheSameSize)->Arg (5000)->Arg (80000)->Arg (150000)->Unit (benchmark::kMillisecond);
