// velmora-cli: the command-line front end of the engine. It reads the arguments, calls the
// engine and locality functions the windows call, and prints their answers.

#include "Argomenti.h"
#include "Comandi.h"
#include "Uscita.h"

#include <cstdio>
#include <map>
#include <string_view>

int main(int argc, char **argv)
{
    const LetturaArgomenti lettura = LeggiArgomenti(argc, argv);
    const Argomenti &argomenti = lettura.argomenti;
    if (!lettura.errore.empty())
        return ErroreUso(argomenti, lettura.errore);
    if (argomenti.aiuto) {
        Stampa(TestoUso);
        return UscitaRiuscita;
    }
    if (argomenti.versione) {
        Stampa(TestoVersione);
        return UscitaRiuscita;
    }

    static const std::map<std::string_view, int (*)(const Argomenti &)> comandi = {
        {"calcola", ComandoCalcola},
        {"controlla", ComandoControlla},
        {"omocodia", ComandoOmocodia},
        {"piva", ComandoPartitaIVA},
        {"luogo", ComandoLuogo},
        {"cerca", ComandoCerca},
        {"batch", ComandoBatch},
        {"cripta", ComandoConverti},
        {"decripta", ComandoConverti},
        {"archivio", ComandoArchivio},
        {"dati", ComandoDati},
        {"elenco", ComandoElenco},
        {"corrisponde", ComandoCorrisponde},
    };
    const auto comando = comandi.find(argomenti.comando);
    if (comando == comandi.end())
        return ErroreUso(argomenti, "comando sconosciuto: " + argomenti.comando);
    // An answer that could not be written in full is no success.
    return UscitaFinale(comando->second(argomenti));
}
