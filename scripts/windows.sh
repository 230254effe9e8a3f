#!/usr/bin/env bash
# Builds tallyroll.exe for Windows x86_64 on this Debian machine, lays out the folder a
# shop copies to its till (build-windows/program/) and its installer, and runs the tests
# under wine.
#
#   ./scripts/windows.sh              all of it
#   ./scripts/windows.sh build        the program folder and the installer (also --no-tests)
#   ./scripts/windows.sh test         the tests under wine alone (building what is missing)
#   ./scripts/windows.sh prebuild     the program folder, the installer and the test programs,
#                                     none of them run
#   ./scripts/windows.sh packages     only the Debian packages it needs
#
# Qt and libxlsxwriter for Windows are built once by scripts/windows-qt.sh and
# scripts/windows-xlsxwriter.sh into a cache (~/.cache/tallyroll/); only the first run pays.
# The tests run on a display of their own (Xvfb): wine needs one even for Qt's offscreen
# platform. Those labelled linux are left out.
#   TALLYROLL_JOBS   build and test jobs (6 unless told)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
build=build-windows
program=$build/program
jobs=${TALLYROLL_JOBS:-6}
run_tests=1
build_tests=1
lay_out=1
packages_only=0
for arg in "$@"; do
    case "$arg" in
    --no-tests | build) run_tests=0 build_tests=0 ;;
    test) lay_out=0 ;;
    prebuild) run_tests=0 ;;
    packages) packages_only=1 ;;
    all) ;;
    *)
        echo "usage: $0 [all | build | test | prebuild | packages]" >&2
        exit 2
        ;;
    esac
done

say() { printf '== %s\n' "$*" >&2; }
die() {
    printf 'windows: %s\n' "$*" >&2
    exit 1
}
started=$SECONDS
lap() { say "$1: $((SECONDS - started)) s"; started=$SECONDS; }

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || die "needs root or sudo to install packages"
    as_root=(sudo)
fi
pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 nsis cmake
      qt6-translations-l10n fonts-dejavu-core xvfb locales)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    say "installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
lap "packages"
((packages_only)) && exit 0

qt=$(scripts/windows-qt.sh)
[[ -d $qt/bin ]] || die "scripts/windows-qt.sh gave no Qt folder"
lap "Qt for Windows ($qt)"
xlsx=$(scripts/windows-xlsxwriter.sh)
[[ -f $xlsx/bin/libxlsxwriter.dll ]] || die "scripts/windows-xlsxwriter.sh gave no libxlsxwriter"
lap "libxlsxwriter for Windows ($xlsx)"

# A build made against another Qt or libxlsxwriter keeps finding that one: start it afresh.
if [[ -f $build/CMakeCache.txt ]] &&
    ! { grep -qxF "TALLYROLL_QT_PREFIX:UNINITIALIZED=$qt" "$build/CMakeCache.txt" &&
        grep -qxF "TALLYROLL_XLSXWRITER_PREFIX:UNINITIALIZED=$xlsx" "$build/CMakeCache.txt"; }; then
    say "Qt or libxlsxwriter changed: building $build afresh"
    rm -rf "$build"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset windows -DTALLYROLL_QT_PREFIX="$qt" -DTALLYROLL_XLSXWRITER_PREFIX="$xlsx" "${launcher[@]}" >/dev/null
if ((build_tests)); then
    cmake --build --preset windows -j"$jobs"
    lap "program and tests built"
else
    cmake --build --preset windows -j"$jobs" --target tallyroll
    lap "program built"
fi

if ((lay_out)); then
    # --- the program folder: the program, and of the DLLs only those it loads -------------
    triple=x86_64-w64-mingw32
    objdump=$triple-objdump
    dll_dirs=("$qt/bin" "$xlsx/bin")
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        found=$($triple-g++-posix -print-file-name=$dll)
        [[ -f $found ]] && dll_dirs+=("$(dirname "$(readlink -f "$found")")")
    done

    mkdir -p "$program/Baza" "$program/platforms" "$program/styles" "$program/translations"
    cp "$qt/plugins/platforms/qwindows.dll" "$program/platforms/"
    # Without it widgets take the plain Windows 95 look.
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$program/styles/"
    [[ -f resources/Help.htm ]] && cp resources/Help.htm "$program/"
    # Qt's own texts (the edit boxes' menus) in Russian; the files are the same on every system.
    for qm in qtbase_ru.qm; do
        [[ -f /usr/share/qt6/translations/$qm ]] && cp "/usr/share/qt6/translations/$qm" "$program/translations/"
    done
    # Qt looks for its plugins and translations beside the program, not where it was built.
    printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$program/qt.conf"

    # Every DLL the program and its plugins import, followed through the DLLs themselves;
    # the system's own (kernel32, user32, ...) are on every Windows and stay out.
    declare -A copied=()
    queue=("$program/tallyroll.exe" "$program/platforms/qwindows.dll" "$program/styles/qwindowsvistastyle.dll")
    while ((${#queue[@]})); do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r name; do
            key=${name,,}
            [[ -n ${copied[$key]:-} ]] && continue
            for d in "${dll_dirs[@]}"; do
                if [[ -f $d/$name ]]; then
                    cp "$d/$name" "$program/"
                    copied[$key]=1
                    queue+=("$program/$name")
                    break
                fi
            done
        done < <($objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
    done
    # The copies lose their symbols (libstdc++ alone carries 20 MB of them); the build keeps its own.
    $triple-strip --strip-unneeded "$program"/*.dll "$program"/platforms/*.dll "$program"/styles/*.dll
    size=$(du -sh "$program" | cut -f1)
    say "program folder $program: $size, $(ls "$program" | tr '\n' ' ')"
    lap "program folder"

    # The till's installer, into C:\Tallyroll; the version is the project's own.
    version=$(sed -n 's/^project(tallyroll VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    makensis -V2 -DPROGRAM="$repo/$program" -DVERSION="$version" -DOUTFILE="$repo/$build/tallyroll-setup.exe" \
        packaging/windows/tallyroll.nsi
    say "installer $build/tallyroll-setup.exe: $(du -h "$build/tallyroll-setup.exe" | cut -f1)"
    lap "installer"
fi

if ((run_tests)); then
    export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/tallyroll/wine}
    export WINEDEBUG=${WINEDEBUG:--all}
    wine=$(command -v wine64 || command -v wine)
    # A display of its own, on the first free number.
    exec 8> >(cat >"$build/xvfb.display")
    Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 8>&-
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do
        [[ -s $build/xvfb.display ]] && break
        sleep 0.1
    done
    [[ -s $build/xvfb.display ]] || die "Xvfb gave no display"
    export DISPLAY=":$(cat "$build/xvfb.display")"
    # A till's Windows is Russian: paths go through its ANSI code page, 1251, which wine
    # takes from the locale. The locale is made once beside the wine prefix.
    locales=$HOME/.cache/tallyroll/locale
    [[ -d $locales/ru_RU.UTF-8 ]] || { mkdir -p "$locales" && localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8"; }
    export LOCPATH=$locales LC_ALL=ru_RU.UTF-8
    # The prefix is made once, before the tests start side by side.
    [[ -f $WINEPREFIX/system.reg ]] || "$wine" wineboot --init >/dev/null 2>&1
    lap "wine ready on $DISPLAY"
    ctest --preset windows -j"$jobs" --timeout 300 || status=$?
    lap "tests under wine"
    exit "${status:-0}"
fi
