#!/bin/bash
# The search figures: both indexes built against the floor (every card read whole on the
# same threads), warm and cold, queries of each kind, resident size, and the window's first
# map under Xvfb against an empty Baza. Medians of 5 (or RUNS), the programs taking turns in one run.
#   bench/search_figures.sh BUILD_DIR [CARDS...]     (run as root for the cold figures)
set -euo pipefail
build=${1:?usage: search_figures.sh BUILD_DIR [CARDS...]}
shift
sizes=("${@:-100000 300000}")
bin=$build/bin
runs=${RUNS:-5} # more for a steadier median on a busy machine
root=$(mktemp -d /tmp/tallyroll-figures.XXXXXX)
trap 'rm -rf "$root"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
cold() { if [ "$1" = cold ]; then sync; echo 3 >/proc/sys/vm/drop_caches; fi; }

for n in ${sizes[*]}; do
    dir=$root/cards$n
    "$bin/tallyroll-bench" generate "$dir" "$n"
    for cache in warm cold; do
        [ "$cache" = cold ] && [ "$(id -u)" != 0 ] && continue
        : >"$root/floor" && : >"$root/build"
        "$bin/tallyroll-bench-floor" "$dir" >/dev/null # the warm runs start warm
        for r in $(seq $runs); do
            cold $cache; "$bin/tallyroll-bench-floor" "$dir" | field floor_ms >>"$root/floor"
            cold $cache; "$bin/tallyroll-bench" search "$dir" zzzz | field build_ms >>"$root/build"
        done
        f=$(median <"$root/floor"); b=$(median <"$root/build")
        echo "cards $n $cache floor_ms $f build_ms $b ratio $(awk -v a="$b" -v b="$f" 'BEGIN {printf "%.2f", a / b}')"
    done
    # Queries of each kind on an index built once; each line is the median of 21 runs.
    serial=$(cat "$dir"/Baza/0000000[1-9].dat | LC_ALL=C grep -a -m1 -E '^[A-Z]{2}-[0-9]{6}.?$' | tr -d '\r')
    "$bin/tallyroll-bench" search "$dir" "$serial" "${serial:0:5}" "ыт-1" "2024906" "8 202" "пет ив" "семен ал" \
        "микров" "блок пит" "zzzz"
    "$bin/tallyroll-bench" memory "$dir"
done

# The window on screen: the real program on 100,000 cards against an empty Baza.
if command -v xvfb-run >/dev/null && [ -x "$bin/tallyroll-bench-mapped" ]; then
    program=$build/program/tallyroll
    for which in empty cards; do
        mkdir -p "$root/app-$which/Baza"
        cp "$program" "$root/app-$which/"
    done
    "$bin/tallyroll-bench" generate "$root/app-cards" 100000
    : >"$root/map-empty" && : >"$root/map-cards"
    for r in $(seq $runs); do
        for which in empty cards; do
            xvfb-run -a "$bin/tallyroll-bench-mapped" "$root/app-$which/tallyroll" | field mapped_ms >>"$root/map-$which"
        done
    done
    e=$(median <"$root/map-empty"); c=$(median <"$root/map-cards")
    echo "mapped_ms empty $e cards100000 $c ratio $(awk -v a="$c" -v b="$e" 'BEGIN {printf "%.2f", a / b}')"
fi
