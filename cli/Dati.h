#pragma once

#include "AggiornamentoDati.h"
#include "Argomenti.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <optional>
#include <string>

// The data installed with the program: its "data" folder (beside the executable, or in the
// installed share folder), the name matched without regard to letter case.
std::string CartellaInstallata();
// Which data to use: --data when given, else the per-user set when complete, sound and newer
// than the installed data, else the installed data. A per-user set that had to be ignored is
// reported on standard error. The one place where the command line chooses its data.
SceltaDati SceltaDatiCli(const Argomenti &argomenti);
// The folder of that choice.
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
    // The periods of the place codes, after the municipalities (the place at the date of
    // birth); none when a folder from elsewhere has no periods file.
    EsitoFile Periodi();

    // What has been loaded; ask first.
    const TabelleLocalita &Caricate() const { return m_tabelle; }

private:
    const Argomenti &m_argomenti;
    std::optional<std::string> m_cartella;
    std::optional<EsitoFile> m_comuni;
    std::optional<EsitoFile> m_entrambe;
    std::optional<EsitoFile> m_periodi;
    TabelleLocalita m_tabelle;
};
