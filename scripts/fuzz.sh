#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays each seed corpus, then fuzzes each
# target for SECONDS (default 60). New findings go to fuzz-work/, never into the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
./scripts/deps.sh --test
./scripts/configure.sh fuzz
cmake --build --preset fuzz -j"${TALLYROLL_JOBS:-$(nproc)}"
for target in build-fuzz/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue
    name=$(basename "$target")
    corpus="fuzz/corpus/${name#fuzz_}"
    work="fuzz-work/$name"
    mkdir -p "$work"
    echo "== $name: replaying $corpus"
    "$target" -runs=0 "$corpus"
    echo "== $name: fuzzing for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$work/" "$work" "$corpus"
done
echo "fuzzing finished without a crash"
