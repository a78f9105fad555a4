#pragma once

// Which locality data the program uses, and their update from the register's files.
//
// Three places may hold a data set: a folder named on the command line, the per-user folder
// (CartellaDatiUtente) filled by an update, and the data installed with the program. The
// per-user set is used only while it is complete, its manifest verifies and its source is
// newer than the installed data's, so that a newer package takes over by itself.
//
// The per-user folder "dati" is a link to a folder of its own under ".dati/"; an update
// builds the new set in a new folder there, syncs and verifies it, and then replaces the link
// in one rename, so that a crash at any moment leaves either the old set or the new one in
// use. The previous set stays reachable as "dati.precedenti".

#include "CostruzioneDati.h"
#include "FileDati.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// $XDG_DATA_HOME/Velmora/dati: the per-user data set.
std::string CartellaDatiUtente();

enum class OrigineDatiInUso { Installati, Utente, Opzione };

struct SceltaDati
{
    std::string cartella; // the folder to load from (a per-user set: its own folder)
    std::string mostrata; // the folder as the user knows it ("…/Velmora/dati")
    OrigineDatiInUso origine = OrigineDatiInUso::Installati;
    // A per-user set that was ignored because it is incomplete or fails its manifest.
    std::optional<ErroreFile> avviso;
};

// The data to use: `opzione` when given; else the per-user set `utente` when complete, sound
// and newer than the installed one; else `installata`.
SceltaDati ScegliCartellaDati(const std::optional<std::string> &opzione,
                              const std::string &installata,
                              const std::string &utente = CartellaDatiUtente());

// "installati", "utente" or "opzione".
const char *NomeOrigine(OrigineDatiInUso origine);

// What `dati stato` tells of a data folder.
struct StatoDati
{
    std::string aggiornatiAl; // "AAAA-MM-GG", empty when the manifest does not tell
    int comuni = 0;           // municipality rows
    int comuniAttivi = -1;    // -1: not known
    int stati = 0;            // foreign-state rows
    bool integri = false;     // a manifest vouches for the files and they match it
    // A file that cannot be read or differs from the manifest (none for a folder without one).
    std::optional<ErroreFile> errore;
};

StatoDati LeggiStatoDati(const std::string &cartella);

// One change an update brings: place code, name (Windows-1252), province and the day it took
// effect ("AAAA-MM-GG"; for a ceased place, its last day as the register gives it).
struct CambioLuogo
{
    std::string codice;
    std::string luogo;
    std::string provincia;
    std::string dal;
};

struct CambiDati
{
    std::vector<CambioLuogo> nuovi;
    std::vector<CambioLuogo> cessati;
    std::vector<CambioLuogo> rinominati;
    std::vector<CambioLuogo> cambiProvincia;
};

// The changes of the new register (its periods) over a data set in use (`cartella`, with the
// date of its source): places that began, ended, took another name or moved to another
// province after that date. Without a date, only rows the set in use lacks are new, renamed or
// moved, and only rows whose change flag appeared have ceased.
CambiDati ConfrontaDati(const std::vector<PeriodoLuogo> &periodi, const std::string &cartella);

struct RichiestaAggiornamento
{
    std::string fileComuni;
    std::optional<std::string> fileStati; // without it the states in use are kept
    std::string cartellaInUso;            // the set the new one is judged against
    std::string cartellaInstallata;
    std::string cartellaUtente = CartellaDatiUtente();
    // Told how far the work has come, from 0 to 100.
    std::function<void(int percentuale)> avanzamento;
    // Called before each step of putting the new set in place (1 to 5): a test stops the
    // process there.
    std::function<void(int passo)> passo;
};

struct EsitoAggiornamento
{
    // A file refused as not being the register or as implausible (`sorgente`), or a file
    // that could not be read or written; either way nothing in use changed.
    std::optional<ErroreCostruzione> errore;
    std::string cartella;     // the per-user folder, as the user knows it
    std::string aggiornatiAl; // the newest date of the new source, "AAAA-MM-GG"
    FigureDati figure;
    CambiDati cambi;
    // False when the installed data are as recent as the new set, which then is not used.
    bool inUso = true;
};

// Reads the register's files, builds the complete data set with its manifest in a new folder,
// checks it, and only then puts it in place of the per-user data in one step (the previous set
// kept as "dati.precedenti"). The states' supplement shipped with the program is added.
EsitoAggiornamento AggiornaDati(const RichiestaAggiornamento &richiesta);

// Goes back to the installed data: the per-user set, if any, becomes "dati.precedenti".
EsitoFile RipristinaDati(const std::string &cartellaUtente = CartellaDatiUtente(),
                         const std::function<void(int passo)> &passo = {});

// "GG/MM/AAAA" of "AAAA-MM-GG" (empty stays empty).
std::string DataItaliana(const std::string &iso);
