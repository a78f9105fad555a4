#include "Dati.h"

#include "Installazione.h"
#include "VerificaDati.h"

std::string CartellaDati(const Argomenti &argomenti)
{
    if (argomenti.cartellaDati)
        return *argomenti.cartellaDati;
    return TrovaFile(CartellaRisorse(CartellaEseguibile()), "data");
}

EsitoFile CaricaComuni(const std::string &cartella, TabelleLocalita &tabelle)
{
    tabelle.cartellaDati = cartella;
    if (auto errore = VerificaManifesto(cartella))
        return errore;
    const std::string percorso = TrovaFile(cartella, FileComuni);
    if (auto errore = tabelle.comuni.Carica(percorso))
        return errore;
    return ControllaRecord(tabelle.comuni, percorso);
}

EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle)
{
    return tabelle.Carica(cartella);
}
