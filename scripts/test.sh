#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build --parallel "$jobs"
# GUI tests need an X display: the whole suite runs under a virtual one. It must not reset when
# its last client leaves: on a busy machine a test connecting during the reset finds no display.
xvfb_server_args="-noreset -screen 0 1280x1024x24"
(cd build && xvfb-run -a -s "$xvfb_server_args" ctest --output-on-failure --parallel "$jobs")

# Every test again, with the whole program and JUCE built under AddressSanitizer and
# UndefinedBehaviorSanitizer (leaks included); any report fails its test.
cmake -S . -B build-sanitize -G Ninja -DPLIX_SANITIZE=ON -DPLIX_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && xvfb-run -a -s "$xvfb_server_args" ctest --output-on-failure --parallel "$jobs")
