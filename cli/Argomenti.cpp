/*
 * Turns argv into an Argomenti and returns it with an empty error, or returns the first usage
 * error in LetturaArgomenti.errore, with --json still noted. Flags (--json, --help, -h, --version)
 * may appear anywhere before "--". --data and --archivio may come before or after the command.
 * Every other --name option must come after the command. The first plain argument is the command
 * and the rest are positionals, in order.
 */
#include "Argomenti.h"

#include <string_view>
#include <utility>

const char *const TestoUso =
    "uso: velmora-cli [--data CARTELLA] [--archivio FILE] COMANDO [ARGOMENTI] [--json]\n"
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
    "  decripta SORGENTE DESTINAZIONE BLOCCO\n"
    "  archivio elenca\n"
    "  archivio salva --cognome S --nome S --sesso X --nascita GG/MM/AAAA --luogo NOME "
    "[--provincia PP]\n"
    "  archivio elimina CODICE\n"
    "  archivio verifica\n"
    "  dati stato\n"
    "  dati aggiorna --comuni FILE [--stati FILE]\n"
    "  dati ripristina\n"
    "  corrisponde CODICE --cognome S --nome S --sesso X --nascita GG/MM/AAAA --luogo NOME "
    "[--provincia PP]\n"
    "  elenco calcola|controlla|corrisponde FILE|- [--output FILE] [--colonna NOME]\n";

const char *const TestoVersione = "velmora-cli 5.00\n";

LetturaArgomenti LeggiArgomenti(int argc, char **argv)
{
    LetturaArgomenti lettura;
    Argomenti &a = lettura.argomenti;
    // A malformed line still honours a --json anywhere before "--", so that the usage error
    // too comes as JSON.
    auto sbagliata = [&](std::string errore) {
        lettura.errore = std::move(errore);
        for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
            if (std::string_view(argv[i]) == "--json")
                a.json = true;
        }
        return lettura;
    };
    // Set by "--": from then on every argument, even "-h" or one starting with "--", is taken as
    // the command or a positional.
    bool soloPosizionali = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!soloPosizionali && arg == "-h") {
            a.aiuto = true;
            continue;
        }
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
            if (arg == "--version") {
                a.versione = true;
                continue;
            }
            // For example, "--cognome=Rossi" splits at the first '=' into "cognome" and "Rossi",
            // and "--cognome=" gives an empty value. "--cognome Rossi" takes the next argument
            // unless that one starts with "--"; a value starting with a single dash is accepted.
            std::string nome(arg.substr(2));
            std::string valore;
            if (const auto uguale = nome.find('='); uguale != std::string::npos) {
                valore = nome.substr(uguale + 1);
                nome.resize(uguale);
            } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
                valore = argv[++i];
            } else {
                // No value follows: the next argument is an option of its own.
                return sbagliata("manca il valore di --" + nome);
            }
            // The two global options may sit on either side of the command, but each may be given
            // only once.
            if (nome == "data" || nome == "archivio") {
                std::optional<std::string> &globale =
                    nome == "data" ? a.cartellaDati : a.fileArchivio;
                if (globale)
                    return sbagliata("opzione --" + nome + " ripetuta");
                // An empty name is no file: it would be taken as a missing archive.
                if (valore.empty())
                    return sbagliata("valore vuoto per --" + nome);
                globale = valore;
            } else if (a.comando.empty()) {
                return sbagliata("opzione --" + nome + " prima del comando");
            } else if (!a.opzioni.emplace(nome, valore).second) {
                return sbagliata("opzione --" + nome + " ripetuta");
            }
            continue;
        }
        if (a.comando.empty()) {
            // The first plain argument is the command, even when it is empty.
            if (arg.empty())
                return sbagliata("comando vuoto");
            a.comando = arg;
        } else
            a.posizionali.emplace_back(arg);
    }
    // --help or --version alone makes a complete line with no command.
    if (a.comando.empty() && !a.aiuto && !a.versione)
        return sbagliata("manca il comando");
    return lettura;
}
