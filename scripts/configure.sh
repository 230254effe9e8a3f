#!/usr/bin/env bash
# Configures a preset of CMakePresets.json quietly:  scripts/configure.sh PRESET
# A build folder left by another generator (the presets used Make before Ninja) is
# configured afresh instead of stopping CMake; its objects are rebuilt once.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:?preset}"
dir=build
[[ "$preset" == default ]] || dir="build-$preset"
if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    echo "$dir/ was made by another generator: configuring it afresh"
    cmake --fresh --preset "$preset" >/dev/null
else
    cmake --preset "$preset" >/dev/null
fi
