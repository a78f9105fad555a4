#pragma once

#include "AggiornamentoDati.h"
#include "Argomenti.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <string>

// The data installed with the program: its "data" folder (beside the executable, or in the
// installed share folder), the name matched without regard to letter case.
std::string CartellaInstallata();
// Which data to use: --data when given, else the per-user set when complete, sound and newer
// than the installed data, else the installed data. A per-user set that had to be ignored is
// reported on standard error.
SceltaDati SceltaDatiCli(const Argomenti &argomenti);
// The folder of that choice.
std::string CartellaDati(const Argomenti &argomenti);

// The municipality table alone (what computation, check, completion and batch need).
EsitoFile CaricaComuni(const std::string &cartella, TabelleLocalita &tabelle);
// Both tables, municipalities first, then aggregations.
EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle);
