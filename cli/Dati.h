#pragma once

#include "Argomenti.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <optional>
#include <string>

// The data directory: --data when given, else the program's "data" folder (beside the
// executable, or in the installed share folder), its name matched without regard to letter
// case as the program matches it. The one place where the command line chooses its data.
std::string CartellaDati(const Argomenti &argomenti);

// The locality data of a command. Nothing is read until the command asks: the folder is
// chosen at the first request, and each file is read, checked and decoded the first time it
// is needed, once for the whole command, so that a command pays only for what it uses
// (`piva` and `omocodia` read nothing). A failure is kept and given again to any later
// request of that file.
class DatiLocalita
{
public:
    explicit DatiLocalita(const Argomenti &argomenti) : m_argomenti(argomenti) {}

    const std::string &Cartella();

    // The municipality table with its code index (computation, check, completion, batch);
    // the whole folder is checked against its manifest on the way.
    EsitoFile Comuni();
    // Both tables, municipalities first (the place information).
    EsitoFile Tabelle();

    // What has been loaded; ask first.
    const TabelleLocalita &Caricate() const { return m_tabelle; }

private:
    const Argomenti &m_argomenti;
    std::optional<std::string> m_cartella;
    std::optional<EsitoFile> m_comuni;
    std::optional<EsitoFile> m_entrambe;
    TabelleLocalita m_tabelle;
};
