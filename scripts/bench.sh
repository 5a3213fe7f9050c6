#!/usr/bin/env bash
# Builds and runs the benchmarks; extra arguments go to Google Benchmark (e.g. --benchmark_filter=Payload).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --parallel "$(nproc)" --target plix_bench
./build/bench/plix_bench "$@"
