#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs; skips what is already there.
#   scripts/deps.sh          what building and running the program needs
#   scripts/deps.sh --test   and what the tests, the fuzz targets and the checks of CI need
set -euo pipefail
# Ninja for the presets, make for a plain `cmake -S . -B dir`.
pkgs=(cmake ninja-build g++ make qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev fonts-dejavu-core
      fonts-liberation2 qt6-translations-l10n)
# The export's books for Excel.
pkgs+=(libxlsxwriter-dev)
if [[ "${1:-}" == "--test" ]]; then
    pkgs+=(libbenchmark-dev clang libclang-rt-14-dev ccache)
    # pdftotext reads the receipts and the printed sales report back.
    pkgs+=(poppler-utils)
    # Python's csv module and openpyxl read the exports back.
    pkgs+=(python3 python3-openpyxl)
    # scripts/format.sh and scripts/tidy.sh.
    pkgs+=(clang-format-14 clang-tidy-14)
    # The share test: its own sshd on 127.0.0.1 and two sshfs mounts of one folder.
    pkgs+=(openssh-server openssh-client sshfs fuse3)
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
