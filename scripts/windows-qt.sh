#!/usr/bin/env bash
# Builds Qt (qtbase only) for Windows x86_64 with Debian's MinGW-w64 cross compiler,
# once, from Debian's own qt6-base sources of the same version as the installed host Qt.
#
# The result goes into a folder keyed by that version and by a hash of the patches
# (patches/windows-qt/*.patch) and of the configure options:
#   ${TALLYROLL_QT_CACHE:-~/.cache/tallyroll}/qt-<debian-version>-<hash>/
# A finished folder carries a stamp written last; with the stamp there a run does nothing.
# A folder without it is what an interrupted run left, and is built again from scratch.
#
# Progress goes to stderr; stdout gets only the folder, so qt=$(scripts/windows-qt.sh) works.
# With --cached it builds nothing: the exit status says whether the folder is there.
# With --packages it installs what the build needs and adds the deb-src entries, and stops.
#   TALLYROLL_QT_JOBS       build jobs (never more than 8 nor than nproc)
#   TALLYROLL_QT_KEEP_WORK  1 keeps the sources and the build tree beside the folder
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
patch_dir="$repo/patches/windows-qt"

say() { printf '== %s\n' "$*" >&2; }
die() {
    printf 'windows-qt: %s\n' "$*" >&2
    exit 1
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || die "needs root or sudo to install packages"
    as_root=(sudo)
fi
only_ask=0
[[ "${1:-}" == --cached ]] && only_ask=1
apt_install() {
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@" >&2
}

# --- what the build needs, only from Debian's packages ---------------------------------
# Qt takes Debian's zlib for MinGW (zlib1.dll) when it is there and its own copy when not:
# it is always there, so that every build of the same recipe is the same.
pkgs=(g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build cmake dpkg-dev patch perl
      qt6-base-dev qt6-base-dev-tools libz-mingw-w64-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]} && !only_ask)); then
    say "installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq >&2
    apt_install "${missing[@]}"
fi

# The Windows Qt must match the host Qt whose moc, rcc and uic it builds with.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
[[ -n "$qt_version" ]] || die "cannot read the version of qt6-base-dev"

# --packages does only what needs apt (the packages, and the deb-src entries the sources
# come from), so that a build started beside other work never waits on apt's locks.
if [[ "${1:-}" == --packages ]]; then
    if ! apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -qx "Version: $qt_version"; then
        # shellcheck source=deb_src.sh
        source "$repo/scripts/deb_src.sh"
        add_deb_src
    fi
    exit 0
fi

# --- the recipe, and the folder it is kept in ---------------------------------------------
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    # Modules the program does not use: Core, Gui, Widgets, PrintSupport and Test stay.
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    # The card format carries its own Windows-1251 table; ICU is not built for MinGW here.
    -DFEATURE_icu=OFF
    # Debian's source tarball leaves out the wintab headers.
    -DFEATURE_tabletevent=OFF
    # Qt6PrintSupport.dll needs the font code that comes with direct2d.
    -DFEATURE_direct2d=ON
    -DINPUT_opengl=dynamic
    -DFEATURE_gif=OFF
    -DFEATURE_vulkan=OFF
)

shopt -s nullglob
patches=("$patch_dir"/*.patch)
shopt -u nullglob
recipe_hash=$(
    {
        for p in "${patches[@]}"; do
            printf '== %s\n' "$(basename "$p")"
            cat "$p"
        done
        printf '%s\n' "${qt_options[@]}"
    } | sha256sum | cut -c1-12
)

cache_root="${TALLYROLL_QT_CACHE:-$HOME/.cache/tallyroll}"
cache="$cache_root/qt-$qt_version-$recipe_hash"
work="$cache.work"
stamp="$cache/tallyroll-qt.stamp"

if [[ -f "$stamp" ]]; then
    say "Qt for Windows already built"
    echo "$cache"
    exit 0
fi
((!only_ask)) || exit 1

mkdir -p "$cache_root"
exec 9>"$cache.lock"
if ! flock -n 9; then
    say "another run is building $cache; waiting for it"
    flock 9
fi
if [[ -f "$stamp" ]]; then
    say "Qt for Windows built by the other run"
    echo "$cache"
    exit 0
fi

if [[ -e "$cache" || -e "$work" ]]; then
    say "removing what an unfinished run left"
    rm -rf "$cache" "$work"
fi
mkdir -p "$work"

# --- the sources: deb-src beside each Debian archive already configured --------------------
has_source() {
    apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -qx "Version: $qt_version"
}
if ! has_source; then
    # shellcheck source=deb_src.sh
    source "$repo/scripts/deb_src.sh"
    add_deb_src
    has_source || die "the archive does not offer qt6-base $qt_version as source"
fi

say "fetching qt6-base $qt_version"
(cd "$work" && apt-get source -qq --only-source "qt6-base=$qt_version" >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[[ -n "$src" && -f "$src/CMakeLists.txt" ]] || die "no qtbase source folder in $work"
for p in "${patches[@]}"; do
    say "applying $(basename "$p")"
    patch -d "$src" -p1 --forward --batch <"$p" >&2
done

# --- configure, build, install ------------------------------------------------------------
jobs=$(nproc)
((jobs <= 8)) || jobs=8
want="${TALLYROLL_QT_JOBS:-$jobs}"
[[ "$want" =~ ^[1-9][0-9]*$ ]] || die "TALLYROLL_QT_JOBS must be a positive number"
((want >= jobs)) || jobs=$want

# Qt's own build must not find an earlier Windows Qt through the toolchain file.
unset TALLYROLL_QT_PREFIX
build="$work/build"
t0=$(date +%s)
say "configuring"
nice -n 19 cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$cache" \
    "${qt_options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    die "configure failed; the whole log is $work/configure.log"
}
t1=$(date +%s)
say "building with $jobs jobs"
nice -n 19 cmake --build "$build" --parallel "$jobs" >&2
t2=$(date +%s)
say "installing into $cache"
nice -n 19 cmake --install "$build" >"$work/install.log" 2>&1 || {
    tail -n 40 "$work/install.log" >&2
    die "install failed; the whole log is $work/install.log"
}
t3=$(date +%s)

cp "$build/config.summary" "$cache/tallyroll-qt-config.summary"
[[ "${TALLYROLL_QT_KEEP_WORK:-0}" == 1 ]] || rm -rf "$work"
times="configure $((t1 - t0)) s, build $((t2 - t1)) s, install $((t3 - t2)) s"
{
    echo "qt6-base $qt_version"
    echo "recipe $recipe_hash"
    echo "patches: ${patches[*]##*/}"
    echo "$times, $jobs jobs"
} >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"

say "Qt for Windows: $cache"
say "$times ($jobs jobs), $(du -sh "$cache" | cut -f1) installed"
echo "$cache"
