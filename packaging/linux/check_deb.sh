#!/usr/bin/env bash
# Builds the Debian package through scripts/package.sh into BUILD and checks what it holds:
# its name, the fields apt reads, every file in its place, a stripped program.
# Exits 77 (skipped) unless run as root with dpkg-deb at hand.
#   packaging/linux/check_deb.sh BUILD
set -uo pipefail
build=${1:?usage: check_deb.sh BUILD}
repo="$(cd "$(dirname "$0")/../.." && pwd)"
if [[ $(id -u) -ne 0 ]] || ! command -v dpkg-deb >/dev/null; then
    echo "skipped: needs root and dpkg-deb"
    exit 77
fi
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

version=$(sed -n 's/^project(tallyroll VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
deb=$(TALLYROLL_JOBS=${TALLYROLL_JOBS:-4} "$repo/scripts/package.sh" "$build") || {
    echo "FAIL: scripts/package.sh"
    exit 1
}
[[ $(basename "$deb") == "tallyroll_${version}_amd64.deb" ]] || fail "package named $(basename "$deb")"

info=$(dpkg-deb -I "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for field in Package:tallyroll "Version:$version" Architecture:amd64; do
    [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] || fail "${field%%:*} is not ${field#*:}"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"
# Found by shlibdeps, then what the libraries do not pull in.
for dep in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6gui6 libxlsxwriter qt6-qpa-plugins \
    fonts-dejavu-core qt6-translations-l10n; do
    [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/tallyroll/tallyroll ./usr/lib/tallyroll/Help.htm \
    ./usr/share/applications/tallyroll.desktop ./usr/share/icons/hicolor/256x256/apps/tallyroll.png \
    ./usr/share/icons/hicolor/scalable/apps/tallyroll.svg; do
    grep -q " $path\$" <<<"$contents" || fail "no $path"
done
grep -q ' ./usr/bin/tallyroll -> ../lib/tallyroll/tallyroll$' <<<"$contents" || fail "no link /usr/bin/tallyroll"
# The data is each user's own: no Baza in the root-owned folder.
grep -q 'Baza' <<<"$contents" && fail "the package holds a Baza folder"
grep -v -q ' root/root ' <<<"$contents" && fail "files not owned by root"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
readelf -S "$tree/usr/lib/tallyroll/tallyroll" | grep -q -E '\.symtab|\.debug_info' && fail "the program is not stripped"
grep -q '^Exec="/usr/bin/tallyroll"$' "$tree/usr/share/applications/tallyroll.desktop" || fail "the menu entry runs $(grep ^Exec= "$tree/usr/share/applications/tallyroll.desktop")"

echo "$info"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $failures failures"
((failures == 0))
