#!/usr/bin/env bash
# The program installed as a distribution lays it out (cmake --install into a temporary
# prefix): every file in its place, the desktop entry, AppStream data and manual page valid,
# and the command-line tool finding its data there, also after the whole tree has moved.
#
#     installazione.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
radice=$tmp/usr
id=it.velmora.Velmora

fallito=0
manca() { echo "missing: $1"; fallito=1; }
for f in bin/velmora bin/velmora-cli \
         share/velmora/data/WxDllclt0.xde share/velmora/data/WxDllclt1.xde \
         share/velmora/data/WxDllslap.xde share/velmora/data/WxDllper.xde \
         share/velmora/data/Dezeriredudi.mid \
         share/velmora/Banners/tfuvelmora120x90.gif \
         share/doc/velmora/LICENSE-LiberationSans.txt \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/velmora.1.gz share/man/man1/velmora-cli.1.gz \
         share/doc/velmora/copyright share/doc/velmora/changelog.gz; do
    [ -f "$radice/$f" ] || manca "$f"
done
for f in bin/velmora bin/velmora-cli; do
    [ -x "$radice/$f" ] || manca "$f (executable)"
done
# The help pages come whole, as the build has them beside the executables.
diff -r "$build/bin/help" "$radice/share/velmora/help" >/dev/null || manca "share/velmora/help"
# Each icon is as large as the folder it sits in says (PNG width and height at bytes 16-23).
for lato in 16 24 32 48 64 128 256; do
    icona=$radice/share/icons/hicolor/${lato}x${lato}/apps/$id.png
    if [ ! -f "$icona" ]; then
        manca "$icona"
        continue
    fi
    misura=$(od -An -tu4 --endian=big -j16 -N8 "$icona" | tr -s ' ' | sed 's/^ //')
    [ "$misura" = "$lato $lato" ] || { echo "icon $lato: $misura"; fallito=1; }
done

desktop-file-validate "$radice/share/applications/$id.desktop" || fallito=1
appstreamcli validate --no-net --strict "$radice/share/metainfo/$id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net --strict "$radice/share/metainfo/$id.metainfo.xml"; fallito=1; }
grep -q "<project_license>GPL-3.0-or-later AND CC-BY-4.0" \
    "$radice/share/metainfo/$id.metainfo.xml" || { echo "metainfo licence"; fallito=1; }
for pagina in velmora velmora-cli; do
    avvisi=$(zcat "$radice/share/man/man1/$pagina.1.gz" | groff -t -man -ww -z -Tutf8 2>&1)
    [ -z "$avvisi" ] || { echo "manual page $pagina: $avvisi"; fallito=1; }
done
# The scalable icon is an SVG picture of the same square size as the others.
grep -q '<svg[^>]*viewBox="0 0 64 64"' "$radice/share/icons/hicolor/scalable/apps/$id.svg" ||
    { echo "scalable icon"; fallito=1; }
# The changelog reads as a Debian changelog for this version.
zcat "$radice/share/doc/velmora/changelog.gz" | head -n1 | grep -q '^velmora (5\.0) ' ||
    { echo "changelog"; fallito=1; }
# The metainfo shows the program in screenshots.
grep -q '<screenshot type="default">' "$radice/share/metainfo/$id.metainfo.xml" ||
    { echo "metainfo screenshots"; fallito=1; }

# The installed tool reads the installed data, with nothing beside the executable and no
# environment to point at it; a moved tree works the same.
for dove in "$tmp/usr" "$tmp/altrove"; do
    if [ "$dove" = "$tmp/altrove" ]; then
        mv "$tmp/usr" "$dove"
    fi
    esito=$(cd / && env -u XDG_DATA_HOME "$dove/bin/velmora-cli" controlla RSSMRA80A01H501U) ||
        { echo "velmora-cli in $dove failed"; fallito=1; }
    [ "$(head -n1 <<<"$esito")" = "Formalmente Corretto" ] ||
        { echo "velmora-cli in $dove: $esito"; fallito=1; }
done
exit $fallito
