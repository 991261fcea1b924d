#!/usr/bin/env bash
# The program itself links Qt Core, Gui and Widgets and ICU: no library of the sending (libcurl,
# GMime), of the keyring (QtKeychain), of the web engine, of the desktop's notices (Qt D-Bus) or of
# sockets (Qt Network). They come with the modules and the dictionary's program, loaded at the
# first send, notice or look-up, so that the start of the program does not map them.
# Usage: check-linked-libraries.sh <program> <module>...
set -euo pipefail
program=$1
shift
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if echo "$needed" | grep -E '^(libcurl|libgmime|libqt6keychain|libQt6WebEngine|libgnutls|libQt6DBus|libQt6Network)'; then
    echo "$program links the libraries above; they belong in a module" >&2
    exit 1
fi
# Each module is a library that binds every symbol it needs.
for module in "$@"; do
    if ldd -r "$module" 2>&1 | grep -E 'undefined symbol|not found'; then
        echo "$module does not load" >&2
        exit 1
    fi
done
echo "program links: $(echo $needed)"
