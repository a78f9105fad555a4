#pragma once

#include "Argomenti.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <string>

// The data directory: --data when given, else the program's "data" folder (beside the
// executable, or in the installed share folder), its name matched without regard to letter
// case as the program matches it.
std::string CartellaDati(const Argomenti &argomenti);

// The municipality table alone (what computation, check, completion and batch need).
EsitoFile CaricaComuni(const std::string &cartella, TabelleLocalita &tabelle);
// Both tables, municipalities first, then aggregations.
EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle);
