#!/usr/bin/env bash
# The Debian package (cpack -G DEB): its runtime dependencies and licence, lintian's verdict,
# the hardening of its executables, and the program unpacked from it into a temporary root
# (dpkg -x) working from there.
#
#     pacchetto.sh <build folder> [hardened: 1 (default) or 0]
set -euo pipefail
build=$1
indurito=${2:-1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pacchetto" >/dev/null
deb=$(ls "$tmp"/pacchetto/velmora_*.deb)

fallito=0
dipendenze=$(dpkg-deb -f "$deb" Depends)
for libreria in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 libgif7 libcups2 libfluidsynth3 libstdc++6; do
    grep -q "$libreria" <<<"$dipendenze" || { echo "Depends lacks $libreria: $dipendenze"; fallito=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fallito=1

dpkg -x "$deb" "$tmp/radice"
copyright=$tmp/radice/usr/share/doc/velmora/copyright
for licenza in GPL-3.0-or-later CC-BY-4.0 OFL-1.1; do
    grep -q "License: $licenza" "$copyright" || { echo "copyright lacks $licenza"; fallito=1; }
done
# Lintian: no error and no warning. Its informational notes are printed for the record.
if ! command -v lintian >/dev/null; then
    echo "lintian is missing"
    fallito=1
else
    rapporto=$(lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>/dev/null || true)
    [ -n "$rapporto" ] && echo "$rapporto"
    if grep -E '^[EW]: ' <<<"$rapporto" >/dev/null; then
        echo "lintian reports errors or warnings"
        fallito=1
    fi
fi

# The executables carry the hardening of a distribution package: position-independent,
# stack protector, fortified functions, read-only relocations bound at start. (Control-flow
# protection is compiled in, but the C library's start files of Debian 12 lack its marks, so
# no executable linked here can carry them: hardening-check is told not to ask.)
for programma in velmora velmora-cli; do
    [ "$indurito" = 1 ] || break
    binario=$tmp/radice/usr/bin/$programma
    if command -v hardening-check >/dev/null; then
        hardening-check --nocfprotection --quiet "$binario" || fallito=1
    else
        echo "hardening-check is missing"
        fallito=1
    fi
    intestazione=$(readelf -h "$binario")
    dinamica=$(readelf -d "$binario")
    grep -q 'Type:.*DYN' <<<"$intestazione" || { echo "$programma: not PIE"; fallito=1; }
    grep -q 'FLAGS.*BIND_NOW' <<<"$dinamica" || { echo "$programma: no BIND_NOW"; fallito=1; }
    grep -q 'FLAGS_1.*PIE' <<<"$dinamica" || { echo "$programma: no PIE flag"; fallito=1; }
    readelf -lW "$binario" | grep -q GNU_RELRO || { echo "$programma: no RELRO"; fallito=1; }
    simboli=$(readelf --dyn-syms -W "$binario")
    grep -q '__stack_chk_fail' <<<"$simboli" || { echo "$programma: no stack protector"; fallito=1; }
    grep -q '__[a-z_]*_chk@' <<<"$simboli" || { echo "$programma: no fortified calls"; fallito=1; }
done

# The card's fonts are built into the program: the package installs no font file (Liberation
# Sans would duplicate the distribution's fonts-liberation2).
caratteri=$(find "$tmp/radice" -iname '*.ttf' -o -iname '*.otf')
[ -z "$caratteri" ] || { echo "font files in the package: $caratteri"; fallito=1; }

esito=$(cd / && "$tmp/radice/usr/bin/velmora-cli" controlla RSSMRA80A01H501U) ||
    { echo "velmora-cli from the package failed"; fallito=1; }
[ "$(head -n1 <<<"$esito")" = "Formalmente Corretto" ] || { echo "velmora-cli: $esito"; fallito=1; }
codice=$(cd / && "$tmp/radice/usr/bin/velmora-cli" calcola --cognome Rossi --nome Mario \
         --sesso M --nascita 01/01/1980 --luogo Roma) || fallito=1
[ "$codice" = RSSMRA80A01H501U ] || { echo "calcola: $codice"; fallito=1; }
exit $fallito
