#include "Argomenti.h"

#include <string_view>

const char *const TestoUso =
    "uso: velmora-cli [--data CARTELLA] COMANDO [ARGOMENTI] [--json]\n"
    "comandi:\n"
    "  calcola --cognome S --nome S --sesso X --nascita GG/MM/AAAA --luogo NOME "
    "[--provincia PP]\n"
    "  controlla CODICE\n"
    "  omocodia CODICE\n"
    "  piva TESTO\n"
    "  luogo SIGLA\n"
    "  cerca TESTO\n"
    "  batch                                 (codici da stdin, uno per riga)\n"
    "  cripta SORGENTE DESTINAZIONE BLOCCO\n"
    "  decripta SORGENTE DESTINAZIONE BLOCCO\n";

LetturaArgomenti LeggiArgomenti(int argc, char **argv)
{
    LetturaArgomenti lettura;
    Argomenti &a = lettura.argomenti;
    bool soloPosizionali = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!soloPosizionali && arg.starts_with("--")) {
            if (arg == "--") {
                soloPosizionali = true;
                continue;
            }
            if (arg == "--json") {
                a.json = true;
                continue;
            }
            if (arg == "--help") {
                a.aiuto = true;
                continue;
            }
            std::string nome(arg.substr(2));
            std::string valore;
            if (const auto uguale = nome.find('='); uguale != std::string::npos) {
                valore = nome.substr(uguale + 1);
                nome.resize(uguale);
            } else if (i + 1 < argc) {
                valore = argv[++i];
            } else {
                lettura.errore = "manca il valore di --" + nome;
                return lettura;
            }
            if (nome == "data") {
                a.cartellaDati = valore;
            } else if (a.comando.empty()) {
                lettura.errore = "opzione --" + nome + " prima del comando";
                return lettura;
            } else if (!a.opzioni.emplace(nome, valore).second) {
                lettura.errore = "opzione --" + nome + " ripetuta";
                return lettura;
            }
            continue;
        }
        if (a.comando.empty())
            a.comando = arg;
        else
            a.posizionali.emplace_back(arg);
    }
    if (a.comando.empty() && !a.aiuto)
        lettura.errore = "manca il comando";
    return lettura;
}
