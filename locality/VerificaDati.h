#pragma once

#include "FileDati.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TabellaComuni;
class TabellaAggregazioni;

// Damage to the data files made visible: the manifest written beside them by the data
// builder (size, record count and CRC-32C of each file) and the shape of every record.

inline constexpr std::string_view FileManifesto = "Manifesto.txt";

// CRC-32C (the Castagnoli polynomial of iSCSI and ext4) of `dati`, continuing from `crc`
// (0 to start). The processor's own instruction computes it where there is one.
std::uint32_t Crc32c(std::string_view dati, std::uint32_t crc = 0);

// What the manifest tells of the source of the data beyond the files: the newest date of the
// register they were built from ("AAAA-MM-GG", empty when unknown) and the number of active
// municipalities (-1 when unknown). Lines "aggiornati_al AAAA-MM-GG" and "comuni_attivi N".
struct OrigineDati
{
    std::string aggiornatiAl;
    int comuniAttivi = -1;
};

// The manifest text for the three data files of `cartella`; the error of a file that
// cannot be read.
EsitoFile TestoManifesto(const std::string &cartella, std::string &testo,
                         const OrigineDati &origine = {});
// Writes the manifest of the three data files into `cartella` (all or nothing).
EsitoFile ScriviManifesto(const std::string &cartella, const OrigineDati &origine = {});
// Reads what the manifest of `cartella` tells of the source; no manifest gives an empty
// origin and no error.
EsitoFile LeggiOrigineDati(const std::string &cartella, OrigineDati &origine);

// Whether nothing at all (not even a broken link) is at `percorso`.
bool FileAssente(const std::string &percorso);

// A data file whose bytes a loader holds already: its checksum is taken from them rather
// than from a second reading of the file.
struct ContenutoLetto
{
    std::string_view nome; // as the manifest names it (FileComuni, ...)
    std::string_view contenuto;
};

// Compares the data files of `cartella` with its manifest: no manifest, no check (a
// data folder from elsewhere loads as it is). A file that differs from its entry gives an
// error naming it and what differs; an unreadable or malformed manifest names the manifest.
// The files in `letti` are checked on the bytes given, the others are read.
EsitoFile VerificaManifesto(const std::string &cartella,
                            std::span<const ContenutoLetto> letti = {});

// What makes a file of a data folder from elsewhere (no manifest) damaged: only what cannot
// be a record at all. A row with a blank place code or province, or a change flag outside the
// five, is a record, taken as it is. ControllaLunghezza: a file whose size is not a whole
// number of records of `record` bytes (the last may lack its line end); a missing file is no
// damage here. ControllaIntegrita: the file's length, then the first row holding a control
// character where text must be.
EsitoFile ControllaLunghezza(const std::string &percorso, std::size_t record, std::size_t dati);
EsitoFile ControllaIntegrita(const TabellaComuni &comuni, const std::string &percorso);
EsitoFile ControllaIntegrita(const TabellaAggregazioni &aggregazioni, const std::string &percorso);

// The canonical shape that the data builder gives every record, and that a manifest therefore
// vouches for: the first row (counted from 1, as the lines of the plain text) whose record has
// not the shape of a municipality: place code of a letter and three digits, change flag blank, "O",
// "V", "A" or "P". The error names `percorso`, the row and the faulty field.
EsitoFile ControllaRecord(const TabellaComuni &comuni, const std::string &percorso);
// The same for the aggregation rows, whose receiving place code must have that shape too.
EsitoFile ControllaRecord(const TabellaAggregazioni &aggregazioni, const std::string &percorso);
