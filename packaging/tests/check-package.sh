#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its control data and its files, then unpacks it
# into a scratch root and checks that every library its programs need is found on this system.
# Last, Debian's own checker, lintian, must report no error and no warning on it.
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
modules=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/fumikura
for path in ./usr/bin/fumikura "$modules/fumikura_webengine.so" "$modules/fumikura_mail.so" \
            "$modules/fumikura_notices.so" \
            "$modules/fumikura-dictionary" ./usr/share/fumikura/fumikura-reading.dic \
            ./usr/share/applications/jp.fumikura.Fumikura.desktop \
            ./usr/share/metainfo/jp.fumikura.Fumikura.metainfo.xml \
            ./usr/share/doc/fumikura/copyright ./usr/share/doc/fumikura/changelog.gz \
            ./usr/share/man/man1/fumikura.1.gz ./usr/share/man/ja/man1/fumikura.1.gz \
            ./usr/share/icons/hicolor/256x256/apps/jp.fumikura.Fumikura.png \
            ./usr/share/icons/hicolor/512x512/apps/jp.fumikura.Fumikura.png; do
    echo "$files" | grep -qx "$path" || fail "the package lacks $path"
done

# The modules are loaded by path, not by the dynamic linker: the package has no maintainer
# scripts (none to run ldconfig).
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | xargs)
[ "$control_files" = "control md5sums" ] || fail "the package's control part holds: $control_files"

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/jp.fumikura.Fumikura.desktop"
grep -q '^License: GPL-3.0-or-later$' "$root/usr/share/doc/fumikura/copyright" ||
    fail "the copyright file does not name the licence"
# The changelog's newest entry is this package's version.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/fumikura/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's newest entry is $changelog_version, the package is $version"
# Both manual pages render, and their NAME lines are what apropos and whatis show.
for page in man/man1 man/ja/man1; do
    file=$root/usr/share/$page/fumikura.1.gz
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>&1) || fail "man cannot show $page"
    echo "$rendered" | grep -q 'XDG_DATA_HOME/fumikura/Drafts/draft.json' ||
        fail "the $page page does not say where the draft is kept"
    lexgrog "$file" | grep -q '"fumikura - ' || fail "the $page page has no NAME line for whatis"
done
for program in "$root/usr/bin/fumikura" "$root/$modules/fumikura_webengine.so" \
               "$root/$modules/fumikura_mail.so" "$root/$modules/fumikura_notices.so" \
               "$root/$modules/fumikura-dictionary"; do
    if ldd "$program" | grep -q 'not found'; then
        ldd "$program" | grep 'not found' >&2
        fail "$program needs a library that is not found"
    fi
done
# lintian: no error (E:) and no warning (W:); informational tags (I:) may stay.
report=$(lintian --display-info --fail-on none "$deb" 2>/dev/null)
if echo "$report" | grep -Eq '^[EW]: '; then
    echo "$report" >&2
    fail "lintian reports errors or warnings on $(basename "$deb")"
fi
echo "package: $(basename "$deb"), Depends: $depends"
echo "lintian: $(echo "$report" | grep -c '^I: ') informational tag(s), no error, no warning"
