#!/usr/bin/env bash
# The C++ sources of src, tests, bench and fuzz in the style of .clang-format, by clang-format 14.
#   scripts/format.sh          rewrites the files that differ
#   scripts/format.sh --check  changes nothing; shows each place that differs and fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=clang-format-14
if ! command -v "$clang_format" >/dev/null; then
    clang_format=clang-format
    "$clang_format" --version | grep -q 'version 14\.' || {
        echo "clang-format 14 is needed (scripts/deps.sh --test installs it)" >&2
        exit 1
    }
fi
mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
case "${1:-}" in
--check)
    if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
        echo "scripts/format.sh --check: these files differ from .clang-format; scripts/format.sh mends them" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files as .clang-format wants them"
    ;;
"") "$clang_format" -i "${files[@]}" ;;
*)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac
