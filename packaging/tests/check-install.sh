#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs from it: the program,
# its two modules (web engine, mail) and the dictionary window's program beside them, the menu entry and the AppStream file (both validated), the icon at
# every menu size; then starts the installed program for a moment to see that it runs.
# Usage: check-install.sh <build folder>
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*" >&2; exit 1; }
[ -x "$prefix/bin/fumikura" ] || fail "no bin/fumikura"
for module in fumikura_webengine.so fumikura_mail.so fumikura_notices.so; do
    found=$(find "$prefix/lib" -name "$module" | head -n 1)
    [ -n "$found" ] || fail "no $module under lib/"
done
# The dictionary window's program sits with the modules, where the program looks for it.
dictionary=$(find "$prefix/lib" -name fumikura-dictionary | head -n 1)
[ -n "$dictionary" ] && [ -x "$dictionary" ] || fail "no fumikura-dictionary under lib/"
[ -f "$(dirname "$dictionary")/fumikura_webengine.so" ] ||
    fail "fumikura-dictionary is not beside the web engine module"
desktop=$prefix/share/applications/jp.fumikura.Fumikura.desktop
metainfo=$prefix/share/metainfo/jp.fumikura.Fumikura.metainfo.xml
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
    { appstreamcli validate --no-net --pedantic "$metainfo"; exit 1; }
grep -q '^Categories=Network;Email;$' "$desktop" || fail "the menu entry is not in Network;Email;"
grep -q '^Name\[ja\]=' "$desktop" || fail "the menu entry has no Japanese name"
for size in 16 22 24 32 48 64 128 256 512; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/jp.fumikura.Fumikura.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done

# The installed program starts and keeps running (it is stopped after three seconds).
status=0
HOME=$root XDG_DATA_HOME=$root/data QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/fumikura" || status=$?
[ "$status" -eq 124 ] || fail "the installed program ended with status $status instead of running"
echo "installed: program, modules, dictionary program, menu entry, AppStream file and icons"
