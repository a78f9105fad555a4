#pragma once

// The builder of the locality data files from the public register: the municipality archive
// (one row per period of validity of every municipality since 1861), optionally its
// supplement of later changes, the table of foreign states and its supplement of states the
// table lacks. The shipped data and every later update from the register come out of this
// one builder.
//
// Rows of the municipality file: one per distinct name, province and place code of every
// municipality, current or ceased (periods that differ only in the ISTAT code are one
// row), and one per foreign state or territory with a Z code (province "EE"). Names are
// upper case Windows-1252; a name that Windows-1252 cannot hold, or whose first character
// is not a letter A-Z, takes its transliterated spelling, so that every name can be typed
// into the place field; names are cut to 34 characters. Rows are ordered by the bytes of
// the name, then province, then place code. Periods without a place code (the register's
// "ND") are left out: they cannot give a fiscal code.
//
// Change flags assert only what the archive shows, judged on the last period of a row:
//   "O"  the same municipality goes on the next day under another name, province or place
//        code: the same place code starts again the next day, or, when exactly one
//        municipality of the province ends and exactly one begins that day, under the
//        same ISTAT code with another place code;
//   "V"  as "O", but that successor period itself ended later;
//   "A"  no continuation, and the next day exactly one municipality with a place code never
//        used before begins in the same province (or, among several, exactly one whose
//        name holds this row's name as a whole word): the row was merged into it; not
//        when a municipality whose name is a word of this row's name came back that day
//        under its old place code (the row was split).
// The archive never says that a municipality went to several localities, so no row is
// flagged "P" and the aggregation file is empty.

#include <map>
#include <optional>
#include <string>
#include <vector>

// Names of the source files in a folder of sources.
inline constexpr const char *SorgenteComuni = "anpr_comuni.csv";
inline constexpr const char *SorgenteAggiornamenti = "anpr_comuni_aggiornamenti.csv";
inline constexpr const char *SorgenteStati = "anpr_stati_esteri.csv";
inline constexpr const char *SorgenteIntegrazioniStati = "stati_esteri_integrazioni.csv";

// A source text (UTF-8 CSV, with or without byte order mark) and the name its faults are
// reported under.
struct FonteDati
{
    std::string nome;
    std::string testo;
};

// A foreign state as a row of the data in use holds it (Windows-1252 name, Z place code).
struct StatoInUso
{
    std::string nome;
    std::string sigla;
};

struct SorgentiDati
{
    FonteDati comuni;
    std::optional<FonteDati> aggiornamenti;
    // The table of foreign states; without it the states in `statiInUso` are kept.
    std::optional<FonteDati> stati;
    std::vector<StatoInUso> statiInUso;
    // States the table lacks; a state of the table with the same place code wins.
    std::optional<FonteDati> integrazioniStati;
};

// The figures of a build.
struct FigureDati
{
    int periodi = 0;    // periods in the archive
    int aggiornati = 0; // periods the supplement replaced
    int nuovi = 0;      // periods the supplement added
    int senzaSigla = 0; // periods without a place code, left out
    int righe = 0;
    int comuni = 0; // municipality rows
    int comuniAttuali = 0;
    int stati = 0;
    int accorciati = 0;
    int traslitterati = 0;
    std::map<char, int> perVariazione;
};

// One data file to write: the name of the plain text, of the encrypted file and the length
// of its records with their line end.
struct FileCostruito
{
    std::string nomeTesto;
    std::string nomeDati;
    std::size_t record = 0;
    std::string testo; // Windows-1252 records, each followed by CR LF
};

// A period of validity of a row: its place code, name (Windows-1252, as the row holds it) and
// province, with its first and last day ("AAAA-MM-GG"; `inizio` empty when the source does
// not tell, `fine` empty while it lasts). Municipalities and the states of a table.
struct PeriodoLuogo
{
    std::string sigla;
    std::string nome;
    std::string provincia;
    std::string inizio;
    std::string fine;
};

struct DatiCostruiti
{
    std::vector<FileCostruito> file;
    FigureDati figure;
    std::vector<PeriodoLuogo> periodi;
    std::string aggiornatiAl; // the newest date of the sources, "AAAA-MM-GG"
};

// A failure of the build: `sorgente` when a source is not such a register (its name and the
// first bad line are in the message), else a file that could not be read or written.
struct ErroreCostruzione
{
    std::string messaggio;
    bool sorgente = true;
};

using EsitoCostruzione = std::optional<ErroreCostruzione>; // empty: done

// Reads the four sources of a source folder (the supplements must be there too).
EsitoCostruzione LeggiSorgenti(const std::string &cartella, SorgentiDati &sorgenti);

// Builds the plain texts of the data files from the sources.
EsitoCostruzione CostruisciDati(const SorgentiDati &sorgenti, DatiCostruiti &dati);

// Writes the plain texts into `cartellaTesti` (a temporary folder, removed at the end, when
// empty), encrypts them into `cartellaDati`, decrypts them again and compares them byte for
// byte with the texts, then writes the manifest (with the newest date of the sources and the
// number of active municipalities).
EsitoCostruzione ScriviDati(const DatiCostruiti &dati, const std::string &cartellaDati,
                            const std::string &cartellaTesti = {});

// The figures as lines "Name: value", for the builder's output.
std::string TestoFigure(const FigureDati &figure);

// Days since 1970-01-01 of a date "AAAA-MM-GG" (-1 when it is none), and back.
int GiorniDaIso(const std::string &iso);
std::string IsoDaGiorni(int giorni);

// The states' supplement shipped with the program (a copy of the source the shipped data were
// built from), added to every update.
FonteDati IntegrazioniStatiConsegnate();
