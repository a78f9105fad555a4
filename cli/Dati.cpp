#include "Dati.h"

#include <filesystem>
#include <system_error>

#include "VerificaDati.h"

namespace fs = std::filesystem;

std::string CartellaDati(const Argomenti &argomenti)
{
    if (argomenti.cartellaDati)
        return *argomenti.cartellaDati;
    std::error_code ec;
    const fs::path eseguibile = fs::read_symlink("/proc/self/exe", ec);
    const std::string programma = ec ? std::string(".") : eseguibile.parent_path().string();
    return TrovaFile(programma, "data");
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
