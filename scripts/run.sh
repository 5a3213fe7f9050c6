#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it; arguments go to the program.
# The settings folder can be placed for one run with ORVANE_PLIX_SETTINGS_DIR=/some/folder.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -G Ninja
cmake --build build --parallel "$(nproc)" --target OrvanePlix
exec "build/app/OrvanePlix_artefacts/$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt)/OrvanePlix" "$@"
