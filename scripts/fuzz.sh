#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays each seed corpus, then fuzzes each
# target for SECONDS (default 60). New findings go to fuzz-work/, never into the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
./scripts/deps.sh --test
./scripts/configure.sh fuzz
# Only the fuzzers: every fuzz/fuzz_NAME.cpp is the target fuzz_NAME.
mapfile -t targets < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build --preset fuzz -j"${TALLYROLL_JOBS:-$(nproc)}" --target "${targets[@]}"
# The targets are single-threaded, so they fuzz side by side: the step costs one
# target's time, not the sum. Each one's output goes to its log, shown when it fails.
pids=()
names=()
for target in build-fuzz/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue
    name=$(basename "$target")
    corpus="fuzz/corpus/${name#fuzz_}"
    work="fuzz-work/$name"
    mkdir -p "$work"
    echo "== $name: replaying $corpus"
    "$target" -runs=0 "$corpus" >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
    echo "== $name: fuzzing for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$work/" "$work" "$corpus" \
        >>"$work.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "== ${names[$i]} failed:"
        tail -n 60 "fuzz-work/${names[$i]}.log"
        failed=1
    fi
done
[[ $failed -eq 0 ]] || exit 1
echo "fuzzing finished without a crash"
