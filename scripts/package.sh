#!/usr/bin/env bash
# Builds the Debian package build-package/tallyroll_<version>_amd64.deb: the program in
# /usr/lib/tallyroll with a link /usr/bin/tallyroll, its menu entry and icon; each user's
# data goes to ~/Tallyroll, as the program's folder belongs to root.
#
#   ./scripts/package.sh              build-package/
#   ./scripts/package.sh DIR          builds in DIR instead
#   TALLYROLL_JOBS   build jobs (6 unless told)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build=$(realpath -m "${1:-$repo/build-package}")
jobs=${TALLYROLL_JOBS:-6}
die() {
    printf 'package: %s\n' "$*" >&2
    exit 1
}

# dpkg-shlibdeps finds the Depends; the rest builds the program itself.
pkgs=(dpkg-dev cmake g++ qt6-base-dev libxlsxwriter-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || die "needs root or sudo to install ${missing[*]}"
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALLYROLL_TESTS=OFF -DTALLYROLL_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DTALLYROLL_INSTALL_DIR=lib/tallyroll "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs" >&2
(cd "$build" && cpack -G DEB) >&2
deb=$(ls "$build"/tallyroll_*_amd64.deb)
printf '%s\n' "$deb"
