#!/usr/bin/env bash
# Builds and runs the benchmarks; extra arguments go to Google Benchmark (e.g. --benchmark_filter=Payload).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --parallel "$(nproc)" --target plix_bench
# The start-up and wizard benchmarks open windows: without a display the run gets a virtual one.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/plix_bench "$@"
fi
./build/bench/plix_bench "$@"
