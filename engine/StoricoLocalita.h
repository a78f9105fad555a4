#pragma once

#include "FileDati.h"
#include "TabellaLocalita.h"

#include <string>
#include <string_view>
#include <vector>

// The short Italian account of a locality's change history that the details window
// appends for the chosen place: built from the locality row, its history record and,
// for a locality split among several, the rows of the aggregation table.

// The locality line of a name, a province and a code: "NOME (PR) - X000".
std::string RigaLocalita(std::string_view nome, std::string_view provincia, std::string_view sigla);

// The information lines of municipality row `riga` whose history record (40 characters,
// empty when the history file has no record for the row) is `storico`. A row without a
// change flag gives no lines; a flagged row whose history record is missing gives no
// successor lines.
std::vector<std::string> RigheInformazioni(const RigaComune &riga, std::string_view storico,
                                           const TabellaAggregazioni &aggregazioni);

// The same for row `riga` of the municipality table, reading its history record from
// the history file at `percorsoStorico`. A history file that cannot be read fails with
// which file and why, and `righe` is left empty.
EsitoFile InformazioniLocalita(const TabellaComuni &comuni, const TabellaAggregazioni &aggregazioni,
                               const std::string &percorsoStorico, int riga,
                               std::vector<std::string> &righe);

// The same with the history file of the tables' data directory.
EsitoFile InformazioniLocalita(const TabelleLocalita &tabelle, int riga,
                               std::vector<std::string> &righe);
