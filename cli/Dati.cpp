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
    return tabelle.CaricaComuni(cartella);
}

EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle)
{
    return tabelle.Carica(cartella);
}
