// Builds the locality data files from the public sources in a source directory:
//
//   CostruisciLocalita <source dir> <target dir> [<text dir>]
//
// The source directory holds the ANPR archive of municipalities (anpr_comuni.csv) with its
// supplement of later changes (anpr_comuni_aggiornamenti.csv), the ANPR table of foreign
// states (anpr_stati_esteri.csv) and its supplement of missing and ceased states
// (stati_esteri_integrazioni.csv). The plain texts are written to the text directory (a
// temporary one, removed at the end, when none is given), encrypted into the target
// directory, decrypted again and compared byte for byte with their sources. Any failure ends
// the run with a message and exit code 1; the figures of the data go to the standard output.
// The rules of the build are those of CostruzioneDati.h.

#include <filesystem>
#include <iostream>
#include <system_error>

#include "CostruzioneDati.h"

namespace fs = std::filesystem;

namespace {

bool Cartella(const char *percorso)
{
    std::error_code ec;
    return fs::is_directory(percorso, ec);
}

int Esegui(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr
            << "Uso: CostruisciLocalita <cartella sorgenti> <cartella dati> [<cartella testi>]\n";
        return 2;
    }
    std::string errore;
    if (!Cartella(argv[1]))
        errore = "Cartella dei sorgenti inesistente: \"" + std::string(argv[1]) + "\"";
    else if (!Cartella(argv[2]))
        errore = "Cartella dei dati inesistente: \"" + std::string(argv[2]) + "\"";
    else if (argc == 4 && !Cartella(argv[3]))
        errore = "Cartella dei testi inesistente: \"" + std::string(argv[3]) + "\"";
    SorgentiDati sorgenti;
    DatiCostruiti dati;
    EsitoCostruzione esito;
    if (errore.empty() && !(esito = LeggiSorgenti(argv[1], sorgenti)) &&
        !(esito = CostruisciDati(sorgenti, dati)))
        esito = ScriviDati(dati, argv[2], argc == 4 ? argv[3] : "");
    if (esito)
        errore = esito->messaggio;
    if (!errore.empty()) {
        std::cerr << "CostruisciLocalita: " << errore << "\n";
        return 1;
    }
    std::cout << TestoFigure(dati.figure);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return Esegui(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "CostruisciLocalita: " << e.what() << "\n";
        return 1;
    }
}
