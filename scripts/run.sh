#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the program from it.
# Its own build folder (build-run/), so it never touches the test build's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/configure.sh run
cmake --build --preset run -j"${TALLYROLL_JOBS:-$(nproc)}"
cmake --install build-run --prefix build-run/program >/dev/null
exec build-run/program/tallyroll "$@"
