#!/usr/bin/env bash
# clang-tidy 14 with .clang-tidy over the project's sources, as the default build compiles
# them (its compile_commands.json); fails on any finding. The whole output goes to
# build/tidy.txt, a count per check and the files with most findings to the terminal.
#   scripts/tidy.sh            every source of src, tests and bench
#   scripts/tidy.sh REGEX      the sources whose path matches REGEX
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs="${TALLYROLL_JOBS:-$(nproc)}"
tidy=clang-tidy-14
runner=run-clang-tidy-14
command -v "$runner" >/dev/null || {
    echo "clang-tidy 14 is needed (scripts/deps.sh --test installs it)" >&2
    exit 1
}
# The sources read generated headers (moc output, the About box's settings): build first.
./scripts/configure.sh default
cmake --build --preset default -j"$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The test programs' precompiled header is GCC's, which clang cannot read: the database
# clang-tidy reads is the build's without it, and without the files the build generates.
python3 - "$root" build/compile_commands.json "$work/compile_commands.json" <<'PY'
import json, shlex, sys
root, source, target = sys.argv[1:4]
entries = []
for entry in json.load(open(source)):
    if not entry["file"].startswith(tuple(f"{root}/{d}/" for d in ("src", "tests", "bench", "fuzz"))):
        continue
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-include" :
            skip = True
        elif arg != "-Winvalid-pch":
            kept.append(arg)
    entries.append({"directory": entry["directory"], "file": entry["file"], "arguments": kept})
json.dump(entries, open(target, "w"), indent=1)
PY

out=build/tidy.txt
set +e
"$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$work" -j "$jobs" -quiet \
    -header-filter="^$root/(src|tests|bench|fuzz)/" "${1:-.}" 2>&1 | sed -E 's/\x1b\[[0-9;]*m//g' >"$out"
runner_status=${PIPESTATUS[0]}
set -e
# A header's finding comes once per source that includes it: count each place once.
findings=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .*\[[a-z0-9.,-]+\]$' "$out" | sort -u || true)
errors=$(grep -E '^/.*:[0-9]+:[0-9]+: error: ' "$out" | grep -vE '\[[a-z0-9.,-]+\]$' | sort -u || true)
if [[ -n "$findings" ]]; then
    echo "clang-tidy findings by check:"
    sed -E 's/.*\[([a-z0-9.,-]+)\]$/\1/' <<<"$findings" | sort | uniq -c | sort -rn
    echo "files with most findings:"
    sed -E "s|^$root/||; s/:[0-9]+:[0-9]+: .*//" <<<"$findings" | sort | uniq -c | sort -rn | head -10
    echo "$(wc -l <<<"$findings") findings; the whole output is in $out" >&2
    exit 1
fi
if [[ -n "$errors" || $runner_status -ne 0 ]]; then
    echo "clang-tidy could not read every source:" >&2
    head -20 <<<"$errors" >&2
    exit 1
fi
echo "tidy: no findings"
