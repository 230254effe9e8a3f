#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh          plain build
#   scripts/test.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/deps.sh --test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"${TALLYROLL_JOBS:-$(nproc)}"
ctest --preset "$preset" -j"${TALLYROLL_JOBS:-$(nproc)}"
