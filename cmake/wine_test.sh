#!/usr/bin/env bash
# Runs one Windows test program under wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR).
# Wine drops the QT_ variables of the environment and loses a Qt Test program's output,
# so the platform and the fonts go in as WINEQT_ variables (wine hands them on as QT_),
# and the output is written to a file and shown from there.
#   TALLYROLL_WINE_DLLS  folders of the DLLs, :-separated (Qt's bin, the MinGW runtime)
set -uo pipefail
program=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/tallyroll/wine}
export WINEQT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\liberation2'
if [[ -n ${TALLYROLL_WINE_DLLS:-} ]]; then
    path=""
    IFS=':' read -ra dirs <<<"$TALLYROLL_WINE_DLLS"
    for d in "${dirs[@]}"; do path+="${path:+;}Z:${d//\//\\}"; done
    export WINEPATH="$path"
fi
wine=$(command -v wine64 || command -v wine)
case "$program" in
*.exe) ;;
*) exec "$wine" "$program" "$@" </dev/null ;;
esac
# Anything but a Windows program (none yet) runs as it is; a Qt Test program gets -o.
# Wine's own output goes to a file too: the wineserver the first test starts keeps what
# it inherits open, and CTest would wait for that pipe until the last test is over.
out=$(mktemp --suffix=.txt)
log=$(mktemp)
trap 'rm -f "$out" "$log"' EXIT
"$wine" "$program" "$@" -o "Z:${out//\//\\},txt" </dev/null >"$log" 2>&1
rc=$?
cat "$out"
# A crash report (the program's own stderr) says more than the lost output.
((rc == 0)) || tail -n 40 "$log"
exit $rc
