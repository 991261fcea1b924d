#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need and that are
# missing, then configures and builds with a CMake preset ("default" or "asan").
# Usage: scripts/setup.sh [preset]
set -euo pipefail

preset=${1:-default}
cd "$(dirname "$0")/.."

packages=(
    # build
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
    libgtest-dev libxcb-damage0-dev
    # run time: Japanese fonts for the named display faces, Qt's own texts in Japanese,
    # and the fcitx5 input method module (IBus comes with Qt)
    fonts-reggae fonts-mplus fonts-ipafont-gothic qt6-translations-l10n fcitx5-frontend-qt6
    # tests: a virtual X display, window lookup and screenshots
    xvfb xauth xdotool imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "These Debian packages are missing and installing them needs root: ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
