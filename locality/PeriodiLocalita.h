#pragma once

#include "FileDati.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The periods of existence of every place code: for each code, the eras in which it named a
// place, each with the name and province the place had then. A fourth data file beside the
// three, of the same scrambled fixed records, built by the data builder and listed in the
// manifest. A data folder without it loads as before: the history then knows no era.

inline constexpr std::string_view FilePeriodi = "WxDllper.xde";

// Record: place code (4), first day (8, YYYYMMDD), last day (8, YYYYMMDD; 99991231 while it
// exists), province (2), name (34, padded with blanks); then the stored line end.
inline constexpr std::size_t DatiPeriodo = 56;
inline constexpr std::size_t RecordPeriodo = 58;

// A day as the number YYYYMMDD, so that days compare as numbers.
inline constexpr int GiornoSenzaFine = 99991231;

// One era of a place code.
struct EpocaSigla
{
    std::array<char, 4> sigla;
    int dal = 0; // first day, YYYYMMDD
    int al = 0;  // last day, YYYYMMDD; GiornoSenzaFine while it exists
    std::array<char, 2> provincia;
    std::array<char, 34> nome; // padded with blanks

    std::string_view Sigla() const { return {sigla.data(), sigla.size()}; }
    std::string_view Provincia() const { return {provincia.data(), provincia.size()}; }
    std::string_view Nome() const { return {nome.data(), nome.size()}; } // with padding
    bool Contiene(int giorno) const { return dal <= giorno && giorno <= al; }
};

class TabellaPeriodi
{
public:
    // Loads the periods file; rows read before a failure stay in the table. A record whose
    // dates are not two days of the calendar in order is damage, naming the file and the row.
    EsitoFile Carica(const std::string &percorso);

    // Adds one record of 56 data characters; false (nothing added) when its dates are not
    // two days of the calendar, the first not after the last.
    bool Aggiungi(std::string_view dati);
    // Orders the eras by place code and first day; call once after the last Aggiungi.
    void Completa();
    void Svuota() { m_epoche.clear(); }

    int Righe() const { return static_cast<int>(m_epoche.size()); }
    bool Vuota() const { return m_epoche.empty(); }

    // Every era, by place code and first day.
    std::span<const EpocaSigla> Tutte() const { return m_epoche; }
    // The eras of place code `sigla`, by first day; none when the code has none.
    std::span<const EpocaSigla> Epoche(std::string_view sigla) const;

private:
    std::vector<EpocaSigla> m_epoche;
};

// --- Building the file ---

// One period of a place as the sources give it: its name as the municipality file holds it
// (Windows-1252, at most 34 characters), and its first and last day as YYYYMMDD.
struct PeriodoSorgente
{
    std::string sigla;
    std::string provincia;
    std::string nome;
    int dal = 0;
    int al = GiornoSenzaFine;
};

// The plain text of the periods file (records followed by CR LF): periods of one code with
// the same name and province that touch or overlap are one era; eras in order of place code,
// then first day, then last day, then province and name.
std::string TestoPeriodi(std::vector<PeriodoSorgente> periodi);
// The same for the periods of a build (days "AAAA-MM-GG"; a period whose source tells no first
// day starts on 1 January of year 1, one without a last day lasts).
struct PeriodoLuogo;
std::string TestoPeriodi(const std::vector<PeriodoLuogo> &periodi);

// The day after `giorno` (YYYYMMDD) in the Gregorian calendar; GiornoSenzaFine stays itself.
int GiornoDopo(int giorno);
// Whether `giorno` (YYYYMMDD) is a day of the Gregorian calendar, years 1 to 9999.
bool GiornoValido(int giorno);
// "GG/MM/AAAA" of a day YYYYMMDD.
std::string GiornoTesto(int giorno);
