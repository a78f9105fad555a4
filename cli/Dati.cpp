#include "Dati.h"

#include "AggiornamentoDati.h"
#include "Installazione.h"
#include "Uscita.h"
#include "VerificaDati.h"

std::string CartellaInstallata()
{
    return TrovaFile(CartellaRisorse(CartellaEseguibile()), "data");
}

SceltaDati SceltaDatiCli(const Argomenti &argomenti)
{
    SceltaDati scelta = ScegliCartellaDati(argomenti.cartellaDati, CartellaInstallata());
    // A per-user set that fails its manifest is reported as a damaged file is, and the
    // installed data are used instead.
    if (scelta.avviso)
        StampaErrore("velmora-cli: " + scelta.avviso->Messaggio() + '\n');
    return scelta;
}

std::string CartellaDati(const Argomenti &argomenti)
{
    return SceltaDatiCli(argomenti).cartella;
}

EsitoFile CaricaComuni(const std::string &cartella, TabelleLocalita &tabelle)
{
    return tabelle.CaricaComuni(cartella);
}

EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle)
{
    return tabelle.Carica(cartella);
}
