#!/usr/bin/env bash
# The Debian package (cpack -G DEB): its runtime dependencies and licence, and the program
# unpacked from it into a temporary root (dpkg -x) working from there.
#
#     pacchetto.sh <build folder>
set -euo pipefail
build=$1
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
esito=$(cd / && "$tmp/radice/usr/bin/velmora-cli" controlla RSSMRA80A01H501U) ||
    { echo "velmora-cli from the package failed"; fallito=1; }
[ "$(head -n1 <<<"$esito")" = "Formalmente Corretto" ] || { echo "velmora-cli: $esito"; fallito=1; }
codice=$(cd / && "$tmp/radice/usr/bin/velmora-cli" calcola --cognome Rossi --nome Mario \
         --sesso M --nascita 01/01/1980 --luogo Roma) || fallito=1
[ "$codice" = RSSMRA80A01H501U ] || { echo "calcola: $codice"; fallito=1; }
exit $fallito
