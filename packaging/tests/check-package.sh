#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its control data and its files, then unpacks it
# into a scratch root and checks that every library its programs need is found on this system.
# Usage: check-package.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(find "$work" -maxdepth 1 -name 'fumikura_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no fumikura_*.deb"

control=$(dpkg-deb -f "$deb")
echo "$control" | grep -q '^Package: fumikura$' || fail "wrong package name"
depends=$(dpkg-deb -f "$deb" Depends)
# Libraries found by dpkg-shlibdeps, and what the program needs without linking it.
for needed in libqt6widgets6 libqt6webenginewidgets6 libcurl4 libgmime-3.0-0 libicu72 \
              fonts-reggae fonts-ipafont-gothic mecab-ipadic-utf8 qt6-translations-l10n \
              fcitx5-frontend-qt6 qt6-image-formats-plugins shared-mime-info ca-certificates \
              libqt6keychain1 libsecret-1-0; do
    echo "$depends" | grep -Eq "(^|, )$needed( |,|$)" || fail "Depends lacks $needed: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/fumikura ./usr/lib/fumikura/fumikura_webengine.so \
            ./usr/lib/fumikura/fumikura_mail.so ./usr/lib/fumikura/fumikura-dictionary \
            ./usr/share/applications/jp.fumikura.Fumikura.desktop \
            ./usr/share/metainfo/jp.fumikura.Fumikura.metainfo.xml \
            ./usr/share/doc/fumikura/copyright \
            ./usr/share/icons/hicolor/256x256/apps/jp.fumikura.Fumikura.png \
            ./usr/share/icons/hicolor/512x512/apps/jp.fumikura.Fumikura.png; do
    echo "$files" | grep -qx "$path" || fail "the package lacks $path"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/jp.fumikura.Fumikura.desktop"
grep -q '^License: GPL-3.0-or-later$' "$root/usr/share/doc/fumikura/copyright" ||
    fail "the copyright file does not name the licence"
for program in "$root/usr/bin/fumikura" "$root/usr/lib/fumikura/fumikura_webengine.so" \
               "$root/usr/lib/fumikura/fumikura_mail.so" "$root/usr/lib/fumikura/fumikura-dictionary"; do
    if ldd "$program" | grep -q 'not found'; then
        ldd "$program" | grep 'not found' >&2
        fail "$program needs a library that is not found"
    fi
done
echo "package: $(basename "$deb"), Depends: $depends"
