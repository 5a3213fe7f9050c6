#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build --parallel "$jobs"
# GUI tests need an X display: the whole suite runs under a virtual one.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$jobs")

# The interpreters again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -G Ninja -DPLIX_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs"
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs")

# The upgrade wizard and its dialogs again under AddressSanitizer: its steps run nested message
# loops, and the wizard must outlive every one of them.
cmake -S . -B build-asan -G Ninja -DPLIX_SANITIZE_ADDRESS=ON -DPLIX_BUILD_BENCHMARKS=OFF
cmake --build build-asan --parallel "$jobs" --target plix_wizard_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$jobs" -L wizard)
