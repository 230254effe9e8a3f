#!/usr/bin/env bash
# Builds libxlsxwriter (the export's books for Excel) for Windows x86_64 with Debian's
# MinGW-w64 cross compiler, once, from Debian's own source of the version the Linux build
# links, with its bundled minizip and zlib from Debian's libz-mingw-w64-dev linked in, so the
# library needs no DLL but the C runtime.
#
# The result goes into a folder beside the Qt one, keyed by that version and by a hash of the
# configure options:
#   ${TALLYROLL_QT_CACHE:-~/.cache/tallyroll}/xlsxwriter-<debian-version>-<hash>/
# A finished folder carries a stamp written last; with the stamp there a run does nothing.
#
# Progress goes to stderr; stdout gets only the folder, so x=$(scripts/windows-xlsxwriter.sh)
# works.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32

say() { printf '== %s\n' "$*" >&2; }
die() {
    printf 'windows-xlsxwriter: %s\n' "$*" >&2
    exit 1
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || die "needs root or sudo to install packages"
    as_root=(sudo)
fi

pkgs=(gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev libxlsxwriter-dev ninja-build cmake dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    say "installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

# The same library, in the same version, as the Linux build's headers.
version=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
[[ -n "$version" ]] || die "cannot read the version of libxlsxwriter-dev"

zlib=/usr/$triple
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DBUILD_TESTS=OFF
    -DBUILD_EXAMPLES=OFF
    # Debian links the system minizip and OpenSSL's MD5; neither is built for MinGW, and the
    # source carries its own of both.
    -DUSE_SYSTEM_MINIZIP=OFF
    -DUSE_OPENSSL_MD5=OFF
    # The static zlib goes into the DLL itself.
    -DZLIB_INCLUDE_DIR=$zlib/include
    -DZLIB_LIBRARY=$zlib/lib/libz.a
)
hash=$(printf '%s\n' "${options[@]}" | sha256sum | cut -c1-12)
cache_root="${TALLYROLL_QT_CACHE:-$HOME/.cache/tallyroll}"
cache="$cache_root/xlsxwriter-$version-$hash"
work="$cache.work"
stamp="$cache/tallyroll-xlsxwriter.stamp"

if [[ -f "$stamp" ]]; then
    say "libxlsxwriter for Windows already built"
    echo "$cache"
    exit 0
fi
mkdir -p "$cache_root"
exec 9>"$cache.lock"
flock 9
if [[ -f "$stamp" ]]; then
    echo "$cache"
    exit 0
fi
rm -rf "$cache" "$work"
mkdir -p "$work"

has_source() {
    apt-cache showsrc --only-source libxlsxwriter 2>/dev/null | grep -qx "Version: $version"
}
if ! has_source; then
    # shellcheck source=deb_src.sh
    source "$repo/scripts/deb_src.sh"
    add_deb_src
    has_source || die "the archive does not offer libxlsxwriter $version as source"
fi
t0=$SECONDS
say "fetching libxlsxwriter $version"
(cd "$work" && apt-get source -qq --only-source "libxlsxwriter=$version" >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -n1)
[[ -n "$src" && -f "$src/CMakeLists.txt" ]] || die "no libxlsxwriter source folder in $work"

# Not Qt: the toolchain file must not add a Qt folder to the search.
unset TALLYROLL_QT_PREFIX
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$cache" "${options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    die "configure failed; the whole log is $work/configure.log"
}
jobs=$(nproc)
((jobs <= 4)) || jobs=4
nice -n 19 cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    die "build failed; the whole log is $work/build.log"
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 40 "$work/install.log" >&2
    die "install failed; the whole log is $work/install.log"
}
# A DLL that still imports zlib1.dll would need it in the program folder too.
if $triple-objdump -p "$cache/bin/libxlsxwriter.dll" | grep -qi 'DLL Name: zlib'; then
    die "libxlsxwriter.dll imports zlib instead of carrying it"
fi
rm -rf "$work"
printf 'libxlsxwriter %s\nrecipe %s\nfetch and build %s s, %s jobs\n' \
    "$version" "$hash" "$((SECONDS - t0))" "$jobs" >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"
say "libxlsxwriter for Windows: $cache ($((SECONDS - t0)) s, $(du -sh "$cache" | cut -f1))"
echo "$cache"
