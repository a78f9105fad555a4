#!/usr/bin/python3
"""Derives VelmoraSmall.ttf, the small font of the card's user text, from Liberation Sans Regular.

The card clears the user-text band with a run of capital M's painted in white before the text is
drawn. For that run to reach the right end of the band, this font's M is one em wide: its outline
is widened to the new advance and its hinting program dropped. The font keeps only the characters
of Windows-1252 and is renamed, as the font licence asks of a modified version.

Usage: /usr/bin/python3 CreaVelmoraSmall.py   (in this folder; needs python3-fonttools)
"""
from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram

FAMIGLIA = "Velmora Small"

font = TTFont("LiberationSans-Regular.ttf")

caratteri = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
caratteri |= {ord(c) for c in bytes(range(0x80, 0xA0)).decode("cp1252", errors="ignore")}
opzioni = subset.Options()
opzioni.name_IDs = ["*"]
opzioni.notdef_outline = True
sottoinsieme = subset.Subsetter(opzioni)
sottoinsieme.populate(unicodes=sorted(caratteri))
sottoinsieme.subset(font)

em = font["head"].unitsPerEm
glyf = font["glyf"]
hmtx = font["hmtx"]
nome = font.getBestCmap()[ord("M")]
glifo = glyf[nome]
avanzamento, margine = hmtx[nome]
scala = em / avanzamento
for i, (x, y) in enumerate(glifo.coordinates):
    glifo.coordinates[i] = (round(x * scala), y)
glifo.program = ttProgram.Program()
glifo.program.fromBytecode(b"")
glifo.recalcBounds(glyf)
hmtx[nome] = (em, round(margine * scala))

tabella = font["name"]
for record in list(tabella.names):
    if record.nameID in (1, 16):
        tabella.setName(FAMIGLIA, record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 4:
        tabella.setName(FAMIGLIA, 4, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 6:
        tabella.setName("VelmoraSmall", 6, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 3:
        tabella.setName("Velmora Small Regular", 3, record.platformID, record.platEncID,
                        record.langID)
font.save("VelmoraSmall.ttf")
