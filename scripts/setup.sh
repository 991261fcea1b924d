#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need and that are
# missing, then configures and builds with a CMake preset ("default", "asan" or "fuzz").
# Usage: scripts/setup.sh [preset]
set -euo pipefail

preset=${1:-default}
cd "$(dirname "$0")/.."

packages=(
    # build
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
    libcurl4-openssl-dev libgmime-3.0-dev shared-mime-info
    libgtest-dev libxcb-damage0-dev
    # run time: Japanese fonts for the named display faces, Qt's own texts in Japanese,
    # and the fcitx5 input method module (IBus comes with Qt)
    fonts-reggae fonts-mplus fonts-ipafont-gothic qt6-translations-l10n fcitx5-frontend-qt6
    # run time: Qt's readers for the picture preview's WebP and TIFF (with its other image plugins)
    qt6-image-formats-plugins
    # the pictures library: libjpeg-turbo for JPEG decoded at a reduced size and encoded, libheif
    # (with its HEVC decoder and, for the tests' photos, its x265 encoder) for HEIC, Exiv2 for the
    # Exif and XMP
    libjpeg62-turbo-dev libheif-dev libexiv2-dev
    # the photo benchmark: libvips' vipsthumbnail and the HEIC command-line tools beside it
    libvips-tools libheif-examples
    # the language tools: Qt WebEngine for the dictionary window (loaded at the first look-up),
    # and MeCab as a library with its IPADIC dictionary in UTF-8 for the reading conversion
    qt6-webengine-dev libmecab-dev mecab-ipadic-utf8 mecab-ipadic mecab-utils
    # the reading evaluation and benchmarks: MeCab's command line and KAKASI, the two anchors,
    # and Google Benchmark
    mecab kakasi libbenchmark-dev
    # tests: a virtual X display, window lookup and screenshots; a real SMTP server, certificates
    # made at test time, and the Japanese locale
    xvfb xauth xdotool imagemagick
    # the package: its menu entry and AppStream file checked, its library dependencies derived
    # (dpkg-dev), and the file program that CPack's Debian generator runs on every installed file
    desktop-file-utils appstream dpkg-dev file
    # the package: Debian's own checker, which must find no error and no warning in it, and man
    # and lexgrog (man-db) to show its manual pages and read their NAME lines
    lintian man-db
    python3-aiosmtpd openssl locales
    # the dictionary tests: certutil puts the stand-in service's test authority into a private
    # certificate store of the web engine's, so that certificates stay verified as always
    libnss3-tools
    # sending with a password: QtKeychain, and libsecret, which QtKeychain opens at run time to
    # reach the system keyring (the Secret Service); for the tests a keyring of their own on a
    # private bus (GNOME Keyring, the D-Bus daemon) and secret-tool to read it independently
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-daemon libsecret-tools
    # the fuzz targets (the "fuzz" preset): clang, with libFuzzer and the sanitizers' run-time
    # libraries from clang 14's compiler-rt
    clang libclang-rt-14-dev
)

# Runs a command as root: directly when we are root, otherwise through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "This step needs root, and sudo is not available: $*" >&2
        exit 1
    fi
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests run under the Japanese locale as well as C.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "Generating the ja_JP.UTF-8 locale"
    as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
