// The interpreters, the pattern matcher and the demonstration functions: time per operation.

#include "interp/DemoFunctions.h"
#include "interp/Regex.h"
#include "interp/Scheme.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
    /** Defines the doubly recursive fib in a fresh global environment and evaluates (fib 20). */
    void schemeFib20 (benchmark::State& state)
    {
        // Parsed once, outside the timed loop, so each iteration times only setting up the
        // environment, the definition and the call.
        const auto definition = schemeRead ("(define fib (lambda (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2))))))");
        const auto call = schemeRead ("(fib 20)");

        for (auto _ : state)
        {
            // A fresh environment on each iteration keeps every run from depending on the one
            // before.
            SchemeEnvironment global;
            schemeAddGlobals (global);
            schemeEval (definition, &global);
            benchmark::DoNotOptimize (schemeEval (call, &global));
        }
    }

    void fibonacci25 (benchmark::State& state)
    {
        std::int32_t n = 25;

        for (auto _ : state)
        {
            // Passing `n` through DoNotOptimize stops the compiler from treating it as a constant
            // and folding `fibonacci (25)` away.
            benchmark::DoNotOptimize (n);
            benchmark::DoNotOptimize (fibonacci (n));
        }
    }

    /** 1 MiB of lower-case words, digits and punctuation, with the text each pattern looks
        for only at its very end, so every search scans the whole text. */
    const std::string& searchText()
    {
        static const std::string text = []
        {
            // A fixed seed makes the text the same on every run.
            std::mt19937 random (42u);
            // Letters run only from a to p, so 'q' appears only in the ending. Digits in the body
            // come only from ". 1 ", so the date pattern and `q+` can match only at the end.
            std::uniform_int_distribution<int> letter ('a', 'p'), length (1, 9), separator (0, 9);
            std::string t;
            constexpr std::size_t size = 1u << 20;
            const std::string ending (" needle 2024-06-11 qq7");

            // Each pass adds at most 13 characters (9 letters and ". 1 "), so with the 16-byte
            // margin `t` stays below the target length. The resize then only pads with spaces,
            // making the text exactly 1,048,576 bytes.
            while (t.size() < size - ending.size() - 16)
            {
                for (auto n = length (random); n > 0; --n)
                    t += static_cast<char> (letter (random));

                const auto s = separator (random);
                t += s == 0 ? ", " : s == 1 ? ". 1 " : " ";
            }

            t.resize (size - ending.size(), ' ');
            return t + ending;
        }();

        return text;
    }

    void regexSearchOneMebibyte (benchmark::State& state, const char* pattern)
    {
        const auto& text = searchText();
        std::size_t start = 0, end = 0;

        for (auto _ : state)
        {
            // Any result other than 1 counts as no match and marks the run as failed.
            if (regexSearch (pattern, text.c_str(), start, end) != 1)
                state.SkipWithError ("no match");

            benchmark::DoNotOptimize (start);
        }

        // Reports throughput as the whole 1 MiB text scanned on each iteration.
        state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * static_cast<std::int64_t> (text.size()));
    }
}

BENCHMARK (schemeFib20)->Unit (benchmark::kMillisecond);
BENCHMARK (fibonacci25)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (regexSearchOneMebibyte, literal, "needle")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (regexSearchOneMebibyte, classHeavy, "\\d\\d\\d\\d-\\d\\d-\\d\\d")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (regexSearchOneMebibyte, backtracking, "\\w+q+\\d")->Unit (benchmark::kMillisecond);
