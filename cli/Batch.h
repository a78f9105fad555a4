#pragma once

#include "Argomenti.h"

class AnalizzatoreCF;

// Checks the codes of standard input, one per line, and writes one answer line per code to
// standard output; the exit status. With more than one worker a large input is answered on
// that many threads, the answers byte for byte those of a single one.
int EseguiBatch(const AnalizzatoreCF &analizzatore, const Argomenti &argomenti,
                unsigned lavoratori);
