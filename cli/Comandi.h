#pragma once

#include "Analisi.h"
#include "Argomenti.h"
#include "Calcolo.h"
#include "Corrispondenza.h"
#include "DatiPersona.h"
#include "TabellaLocalita.h"
#include "Uscita.h"

class DatiLocalita;

#include <optional>
#include <set>
#include <string>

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
int ComandoCorrisponde(const Argomenti &argomenti);
int ComandoElenco(const Argomenti &argomenti);

// Checks that the command got exactly `quanti` arguments and no options other than
// `ammesse`; on failure the usage message.
std::optional<std::string> ControllaArgomenti(const Argomenti &argomenti, std::size_t quanti,
                                              const std::set<std::string> &ammesse = {});
// The value of option --`nome`, empty when it was not given.
std::string Opzione(const Argomenti &argomenti, const std::string &nome);
// The options of `calcola` that give the person.
inline const std::set<std::string> OpzioniPersona = {"cognome", "nome",  "sesso",
                                                     "nascita", "luogo", "provincia"};
// The person of the options of `calcola` (--cognome, --nome, --sesso, --nascita, --luogo,
// --provincia), as typed.
Persona PersonaDaOpzioni(const Argomenti &argomenti);
// The JSON keys of `calcola` and of `controlla`, added to `json`.
OggettoJson &ChiaviCalcolo(OggettoJson &json, const EsitoCalcolo &esito);
OggettoJson &ChiaviControlla(OggettoJson &json, const RisultatoAnalisi &risultato);
// The JSON keys of `corrisponde`, added to `json`.
OggettoJson &ChiaviCorrisponde(OggettoJson &json, const EsitoCorrispondenza &esito);

// The computation of `calcola` from its options, shared with `archivio salva`: the fields as
// the window would hold them and the outcome; on a usage error, an unreadable data file or a
// refusal, the message is out and the exit status comes back. `localita`, when given, keeps
// the data loaded for it.
std::optional<int> CalcolaDaOpzioni(const Argomenti &argomenti, DatiCalcolo &dati,
                                    EsitoCalcolo &esito, DatiLocalita *localita = nullptr);
// Prints a computed code as `calcola` does.
void StampaCalcolo(const Argomenti &argomenti, const EsitoCalcolo &esito);
