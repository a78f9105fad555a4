#pragma once

#include "Argomenti.h"

// One function per command; each returns the exit status.
int ComandoCalcola(const Argomenti &argomenti);
int ComandoControlla(const Argomenti &argomenti);
int ComandoOmocodia(const Argomenti &argomenti);
int ComandoPartitaIVA(const Argomenti &argomenti);
int ComandoLuogo(const Argomenti &argomenti);
int ComandoCerca(const Argomenti &argomenti);
int ComandoBatch(const Argomenti &argomenti);
int ComandoConverti(const Argomenti &argomenti); // cripta and decripta
