#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The command line: `velmora-cli [--data DIR] [--archivio FILE] COMMAND [ARGS] [--json]`. Arguments
// stay as typed (UTF-8); each command converts the ones it passes on.
struct Argomenti
{
    std::optional<std::string> cartellaDati; // --data
    std::optional<std::string> fileArchivio; // --archivio
    bool json = false;                       // --json
    bool aiuto = false;                      // --help or -h
    bool versione = false;                   // --version
    std::string comando;
    std::vector<std::string> posizionali;       // after the command
    std::map<std::string, std::string> opzioni; // --name value after the command
};

// Reads argv; on a malformed line the message to show (usage error).
struct LetturaArgomenti
{
    Argomenti argomenti;
    std::string errore; // empty: read
};
LetturaArgomenti LeggiArgomenti(int argc, char **argv);

// The usage text printed by --help and after a usage error.
extern const char *const TestoUso;
// The line printed by --version.
extern const char *const TestoVersione;
