#include "Dati.h"

#include <filesystem>
#include <system_error>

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
    return tabelle.comuni.Carica(TrovaFile(cartella, FileComuni));
}

EsitoFile CaricaTabelle(const std::string &cartella, TabelleLocalita &tabelle)
{
    return tabelle.Carica(cartella);
}
