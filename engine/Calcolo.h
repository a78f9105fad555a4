#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Testo.h"

// Computation of the fiscal code from a person's data: normalisation of surname and name,
// their three letters, the date and sex characters, the check character, the assembled code
// and its display form, and the checks of the Calcola command with their messages.
// All text is Windows-1252.

// Accented capital -> base letter, applied in this order. No other character is folded.
struct VoceAccento
{
    char accentata;
    char base;
};
inline constexpr std::array<VoceAccento, 26> TabellaAccenti = {{
    {'\xC0', 'A'}, {'\xC1', 'A'}, {'\xC2', 'A'}, {'\xC3', 'A'}, {'\xC4', 'A'}, {'\xC5', 'A'},
    {'\xC7', 'C'}, {'\xC8', 'E'}, {'\xC9', 'E'}, {'\xCA', 'E'}, {'\xCB', 'E'}, {'\xCC', 'I'},
    {'\xCD', 'I'}, {'\xCE', 'I'}, {'\xCF', 'I'}, {'\xD1', 'N'}, {'\xD2', 'O'}, {'\xD3', 'O'},
    {'\xD4', 'O'}, {'\xD5', 'O'}, {'\xD6', 'O'}, {'\xD9', 'U'}, {'\xDA', 'U'}, {'\xDB', 'U'},
    {'\xDC', 'U'}, {'\xDD', 'Y'},
}};

// Month 1..12 -> its letter (element 0 is January).
inline constexpr std::array<char, 12> TabellaMesi = {'A', 'B', 'C', 'D', 'E', 'H',
                                                     'L', 'M', 'P', 'R', 'S', 'T'};

// The check-character conversion tables: 36 rows keyed by "0".."9" and "A".."Z".
// TabellaDispari counts the characters in odd positions, TabellaPari those in even ones.
struct VoceControllo
{
    char chiave;
    int valore;
};
inline constexpr std::array<VoceControllo, 36> TabellaDispari = {{
    {'0', 1},  {'1', 0},  {'2', 5},  {'3', 7},  {'4', 9},  {'5', 13}, {'6', 15}, {'7', 17},
    {'8', 19}, {'9', 21}, {'A', 1},  {'B', 0},  {'C', 5},  {'D', 7},  {'E', 9},  {'F', 13},
    {'G', 15}, {'H', 17}, {'I', 19}, {'J', 21}, {'K', 2},  {'L', 4},  {'M', 18}, {'N', 20},
    {'O', 11}, {'P', 3},  {'Q', 6},  {'R', 8},  {'S', 12}, {'T', 14}, {'U', 16}, {'V', 10},
    {'W', 22}, {'X', 25}, {'Y', 24}, {'Z', 23},
}};
inline constexpr std::array<VoceControllo, 36> TabellaPari = {{
    {'0', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},  {'5', 5},  {'6', 6},  {'7', 7},
    {'8', 8},  {'9', 9},  {'A', 0},  {'B', 1},  {'C', 2},  {'D', 3},  {'E', 4},  {'F', 5},
    {'G', 6},  {'H', 7},  {'I', 8},  {'J', 9},  {'K', 10}, {'L', 11}, {'M', 12}, {'N', 13},
    {'O', 14}, {'P', 15}, {'Q', 16}, {'R', 17}, {'S', 18}, {'T', 19}, {'U', 20}, {'V', 21},
    {'W', 22}, {'X', 23}, {'Y', 24}, {'Z', 25},
}};

// Both tables spread over every byte value: the sum of the values of the rows whose key is
// the byte (0 for a byte that matches no row), so that one lookup per character suffices.
struct ValoriControllo
{
    std::array<int, 256> valore{};
};
constexpr ValoriControllo EspandiControllo(const std::array<VoceControllo, 36> &tabella)
{
    ValoriControllo r;
    for (const auto &voce : tabella)
        r.valore[static_cast<unsigned char>(voce.chiave)] += voce.valore;
    return r;
}
inline constexpr ValoriControllo ValoriDispari = EspandiControllo(TabellaDispari);
inline constexpr ValoriControllo ValoriPari = EspandiControllo(TabellaPari);

// The check character of the first 15 characters at `p` (all present).
inline char CarattereDiControllo15(const char *p)
{
    int somma = 0;
    for (int i = 0; i < 15; i += 2)
        somma += ValoriDispari.valore[static_cast<unsigned char>(p[i])];
    for (int i = 1; i < 15; i += 2)
        somma += ValoriPari.valore[static_cast<unsigned char>(p[i])];
    return static_cast<char>('A' + somma % 26);
}

// Month number (1..12) of a month letter; 0 for any other character.
int MeseDaLettera(char lettera);

// The check character of a code body: positions 1 to 15 of `testo` are read (a shorter text
// counts only the characters it has); a character outside "0".."9" and "A".."Z" adds nothing.
char CarattereDiControllo(std::string_view testo);

// The current year from the system clock. Everything that depends on it takes the year as
// a parameter, so that a caller (or a test) can fix it.
int AnnoCorrente();

struct Data
{
    int giorno = 0;
    int mese = 0;
    int anno = 0;
};

// Reads a day/month/year text: blanks allowed before each number and around each "/",
// trailing blanks allowed, nothing else. A year from 0 to 99 is taken in the century of
// `annoCorrente`. Month 1..12, year 1..9999, day within the Gregorian month. Empty when the
// text is no such date.
std::optional<Data> LeggiData(std::string_view testo, int annoCorrente);
bool DataValida(std::string_view testo, int annoCorrente = AnnoCorrente());

// Days in `mese` (1..12) of `anno`; 0 for any other month.
constexpr int GiorniDelMese(int mese, int anno)
{
    constexpr int giorni[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mese < 1 || mese > 12)
        return 0;
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    return giorni[mese] + (mese == 2 && bisestile ? 1 : 0);
}

// A surname or name as the entry field holds it: trimmed and cut to 255 characters.
std::string RifilaNominativo(std::string_view testo);

// Normalised surname or name: blanks and apostrophes removed, accented capitals folded.
// Empty when a character outside "A".."Z" remains, or fewer than two letters remain.
std::optional<std::string> NormalizzaNominativo(std::string_view testo);

// The three letters of a normalised surname and of a normalised name (at least two letters,
// all in "A".."Z"; a shorter text is padded with "X").
std::string ParteCognome(std::string_view normalizzato);
std::string ParteNome(std::string_view normalizzato);

// The 16-character code: surname part + name part + year (last two digits) + month letter
// + day (plus 40 for sex "F") + place code + check character.
std::string ComponiCodice(std::string_view parteCognome, std::string_view parteNome,
                          const Data &data, char sesso, std::string_view sigla);

// Display form of a code: groups of 3, 3, 5 and 5 separated by single blanks (19 characters).
std::string FormaVisualizzata(std::string_view codice);
// The code held in a display form: its characters 1-3, 5-7, 9-13 and 15-19.
std::string CodiceDaVisualizzato(std::string_view visualizzato);

// The date text in the normal form DD/MM/YYYY.
std::string DataNormale(const Data &data);

// --- The Calcola command over the main window's field values ---

struct DatiCalcolo
{
    std::string cognome;      // edtCognome
    std::string nome;         // edtNome
    std::string sesso;        // edtSesso
    std::string data;         // edmDataNascita text, "DD/MM/YYYY" with blanks where unfilled
    std::string luogo;        // edtLuogoDiNascita
    bool luogoScelto = false; // the place-chosen flag
    // The locality list's current row.
    std::string provincia;  // column 1
    std::string sigla;      // column 2, place code
    std::string variazione; // column 3, change flag
    int annoCorrente = 0;   // 0: the clock's year
};

enum class RifiutoCalcolo {
    Nessuno,
    CognomeCorto,
    CognomeCaratteri,
    NomeCorto,
    NomeCaratteri,
    SessoMancante,
    LuogoNonScelto,
    SiglaMancante,
    ProvinciaMancante,
    DataNonValida,
};

// The field that receives the focus (if it can take it) before a refusal is shown.
enum class CampoCalcolo { Nessuno, Cognome, Nome, Sesso, LuogoDiNascita, DataNascita };

struct EsitoCalcolo
{
    RifiutoCalcolo rifiuto = RifiutoCalcolo::Nessuno;
    std::string messaggio; // the refusal's message (raised as EMyException); empty on success

    // What the window does before showing the refusal.
    CampoCalcolo fuoco = CampoCalcolo::Nessuno;
    int altezzaRapporto = 0;      // exception report height in pixels; 0 leaves it as it is
    bool svuotaSesso = false;     // empty and repaint the sex field
    bool svuotaProvincia = false; // empty the province field
    bool riscriviLuogo = false;   // place text trimmed, written back, all of it selected
    bool mostraLuogo = false;     // place field shown and enabled
    bool mostraLista = false;     // Show list (sets the place-chosen flag)
    std::string luogo;            // the trimmed place text, when riscriviLuogo

    // On success.
    std::string codice;       // 16 characters
    std::string visualizzato; // display form for lblCodFisc
    std::string data;         // the date field rewritten as DD/MM/YYYY
    char variazione = ' ';    // first character of the row's change flag (details rule)

    bool Riuscito() const { return rifiuto == RifiutoCalcolo::Nessuno; }
};

// Runs the checks in their fixed order and stops at the first failure; otherwise computes.
EsitoCalcolo CalcolaCF(const DatiCalcolo &dati);

// The refusal messages, exactly as shown.
std::string_view MessaggioCalcolo(RifiutoCalcolo rifiuto);
