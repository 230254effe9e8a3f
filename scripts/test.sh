#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh          plain build
#   scripts/test.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer build
#   scripts/test.sh tsan     ThreadSanitizer build of the format, store and index tests
#   scripts/test.sh quick    plain build, every test but those labelled long
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
build="$preset"
[[ "$preset" == quick ]] && build=default
./scripts/deps.sh --test
./scripts/configure.sh "$build"
cmake --build --preset "$build" -j"${TALLYROLL_JOBS:-$(nproc)}"
ctest --preset "$preset" -j"${TALLYROLL_JOBS:-$(nproc)}"
