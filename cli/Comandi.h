#pragma once

#include "Argomenti.h"
#include "Calcolo.h"
#include "TabellaLocalita.h"

class DatiLocalita;

#include <optional>

// One function per command; each returns the exit status.
int ComandoCalcola(const Argomenti &argomenti);
int ComandoControlla(const Argomenti &argomenti);
int ComandoOmocodia(const Argomenti &argomenti);
int ComandoPartitaIVA(const Argomenti &argomenti);
int ComandoLuogo(const Argomenti &argomenti);
int ComandoCerca(const Argomenti &argomenti);
int ComandoBatch(const Argomenti &argomenti);
int ComandoConverti(const Argomenti &argomenti); // cripta and decripta
int ComandoArchivio(const Argomenti &argomenti);
int ComandoDati(const Argomenti &argomenti);

// The computation of `calcola` from its options, shared with `archivio salva`: the fields as
// the window would hold them and the outcome; on a usage error, an unreadable data file or a
// refusal, the message is out and the exit status comes back. `tabelle`, when given, keeps
// the data loaded for it.
std::optional<int> CalcolaDaOpzioni(const Argomenti &argomenti, DatiCalcolo &dati,
                                    EsitoCalcolo &esito, DatiLocalita *localita = nullptr);
// Prints a computed code as `calcola` does.
void StampaCalcolo(const Argomenti &argomenti, const EsitoCalcolo &esito);
