#pragma once

// Where the program's own files live. In a build folder the data, banner and help folders sit
// beside the executables; once installed, the executables are in <prefix>/bin and those
// folders in <prefix>/share/velmora. Both the program and the command-line tool find them
// from their own location, so an installed copy can be moved as a whole.

#include <string>

// The folder of the running executable; "." when the system does not tell it.
std::string CartellaEseguibile();

// The folder that holds "data" (matched without regard to letter case) and the other files of
// the program, for an executable in `cartellaEseguibile`: that folder itself when the data
// folder is beside the executable, else the installed share folder when it exists, else the
// executable's folder (where a missing data folder is then reported).
std::string CartellaRisorse(const std::string &cartellaEseguibile);

// The per-user folder of the program's own files: $XDG_DATA_HOME/Velmora (an absolute
// XDG_DATA_HOME only), else ~/.local/share/Velmora. The archive and the updated locality data
// live there.
std::string CartellaUtente();
