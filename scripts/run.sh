#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the program from it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset default -DTALLYROLL_TESTS=OFF -DTALLYROLL_BENCH=OFF >/dev/null
cmake --build --preset default -j"$(nproc)"
cmake --install build --prefix build/program >/dev/null
exec build/program/tallyroll "$@"
