/*
 * Loads, queries and builds the periods file, with days as YYYYMMDD integers throughout. Carica
 * reads the file through LeggiFileTabella, and Aggiungi parses each fixed record into an
 * EpocaSigla. Completa then orders the eras by code, first day and last day, so that Epoche can
 * find the range of one code by binary search. TestoPeriodi goes the other way: it merges touching
 * periods of one place and writes fixed records ending in CR LF. The calendar helpers check days
 * and step from one day to the next.
 */
#include "PeriodiLocalita.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "CostruzioneDati.h"

namespace {

int GiorniNelMese(int mese, int anno)
{
    // Index 0 is unused so that the month indexes the table directly. By the leap rule below, 1900
    // is not a leap year and 2000 is.
    constexpr int giorni[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mese < 1 || mese > 12)
        return 0;
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    return giorni[mese] + (mese == 2 && bisestile ? 1 : 0);
}

// The number of eight digits at `testo`; -1 when a character is not a digit.
int Otto(std::string_view testo)
{
    // A text shorter than eight characters gives the number of the digits it has, and an empty
    // text gives 0.
    int n = 0;
    for (char c : testo.substr(0, 8)) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

template <std::size_t N> void Riempi(std::array<char, N> &dati, std::string_view testo)
{
    // A shorter text is padded with blanks and a longer one is cut: "AB" in four places becomes
    // "AB  ".
    dati.fill(' ');
    std::memcpy(dati.data(), testo.data(), std::min(N, testo.size()));
}

// By the bytes of the place code (as the lookup compares them), then by first and last day.
bool PrimaSigla(const EpocaSigla &a, const EpocaSigla &b)
{
    const std::string_view sa = a.Sigla(), sb = b.Sigla();
    // Tuples of string_views compare the code byte by byte. This matches the comparisons in
    // Epoche, so the binary search there agrees with this order.
    return std::tie(sa, a.dal, a.al) < std::tie(sb, b.dal, b.al);
}

} // namespace

bool GiornoValido(int giorno)
{
    // 20240229 splits into 2024, 2 and 29 and is valid. 20230229 is not, because February 2023 has
    // 28 days. Month 0 or 13 has 0 days, so no day passes.
    const int anno = giorno / 10000, mese = giorno / 100 % 100, g = giorno % 100;
    return anno >= 1 && anno <= 9999 && g >= 1 && g <= GiorniNelMese(mese, anno);
}

int GiornoDopo(int giorno)
{
    // The endless day has no successor, and any larger number is clamped to it.
    if (giorno >= GiornoSenzaFine)
        return GiornoSenzaFine;
    int anno = giorno / 10000, mese = giorno / 100 % 100, g = giorno % 100 + 1;
    // For 20231231, day 32 exceeds 31, so the month rolls over, then the year: the result is
    // 20240101.
    if (g > GiorniNelMese(mese, anno)) {
        g = 1;
        if (++mese > 12) {
            mese = 1;
            ++anno;
        }
    }
    return anno * 10000 + mese * 100 + g;
}

std::string GiornoTesto(int giorno)
{
    char testo[16];
    // For 20240305 the result is "05/03/2024"; the year is taken modulo 10000.
    std::snprintf(testo, sizeof testo, "%02d/%02d/%04d", giorno % 100, giorno / 100 % 100,
                  giorno / 10000 % 10000);
    return testo;
}

EsitoFile TabellaPeriodi::Carica(const std::string &percorso)
{
    Svuota();
    m_epoche.reserve(16384);
    int sbagliata = -1;
    auto esito = LeggiFileTabella(percorso, DatiPeriodo, [&](int riga, std::string_view dati) {
        // Only the first bad row is kept for the message; later bad rows are also skipped, and
        // loading goes on.
        if (!Aggiungi(dati) && sbagliata < 0)
            sbagliata = riga;
    });
    // Completa runs even after a read failure, so the rows already loaded stay ordered and
    // searchable.
    Completa();
    // A read error takes precedence over damage. Damage names its row counted from 1.
    if (!esito && sbagliata >= 0)
        return ErroreFile{percorso, "file danneggiato: la riga " + std::to_string(sbagliata + 1) +
                                        " ha date non valide"};
    return esito;
}

bool TabellaPeriodi::Aggiungi(std::string_view dati)
{
    if (dati.size() < DatiPeriodo)
        return false;
    EpocaSigla e;
    Riempi(e.sigla, dati.substr(0, 4));
    // Otto returns -1 for a non-digit; -1 gives year 0, which GiornoValido refuses.
    e.dal = Otto(dati.substr(4, 8));
    e.al = Otto(dati.substr(12, 8));
    if (!GiornoValido(e.dal) || !GiornoValido(e.al) || e.al < e.dal)
        return false;
    Riempi(e.provincia, dati.substr(20, 2));
    Riempi(e.nome, dati.substr(22, 34));
    m_epoche.push_back(e);
    return true;
}

void TabellaPeriodi::Completa()
{
    // The builder writes the eras in this order already.
    if (!std::is_sorted(m_epoche.begin(), m_epoche.end(), PrimaSigla))
        std::stable_sort(m_epoche.begin(), m_epoche.end(), PrimaSigla);
}

std::span<const EpocaSigla> TabellaPeriodi::Epoche(std::string_view sigla) const
{
    // Every stored code is four bytes, so a code of any other length finds nothing. A shorter code
    // is not padded.
    if (sigla.size() != 4)
        return {};
    // Both bounds compare the code only; within the range the eras keep Completa's order by day.
    const auto da =
        std::lower_bound(m_epoche.begin(), m_epoche.end(), sigla,
                         [](const EpocaSigla &e, std::string_view s) { return e.Sigla() < s; });
    const auto a =
        std::upper_bound(da, m_epoche.end(), sigla,
                         [](std::string_view s, const EpocaSigla &e) { return s < e.Sigla(); });
    return {da, a};
}

std::string TestoPeriodi(std::vector<PeriodoSorgente> periodi)
{
    // The sort puts periods of one place, province and name next to each other by first day, so
    // that one pass can merge them.
    std::sort(periodi.begin(), periodi.end(),
              [](const PeriodoSorgente &a, const PeriodoSorgente &b) {
                  return std::tie(a.sigla, a.provincia, a.nome, a.dal, a.al) <
                         std::tie(b.sigla, b.provincia, b.nome, b.dal, b.al);
              });
    // Periods of one place under one name and province that touch or overlap are one era
    // (the register splits them where only the statistical code changed).
    std::vector<PeriodoSorgente> epoche;
    for (PeriodoSorgente &p : periodi) {
        if (!epoche.empty()) {
            PeriodoSorgente &e = epoche.back();
            if (e.sigla == p.sigla && e.provincia == p.provincia && e.nome == p.nome &&
                p.dal <= GiornoDopo(e.al)) {
                e.al = std::max(e.al, p.al);
                continue;
            }
        }
        epoche.push_back(std::move(p));
    }
    // This re-sort gives the file the order Completa checks for, so loading does not need to sort.
    std::sort(epoche.begin(), epoche.end(), [](const PeriodoSorgente &a, const PeriodoSorgente &b) {
        return std::tie(a.sigla, a.dal, a.al, a.provincia, a.nome) <
               std::tie(b.sigla, b.dal, b.al, b.provincia, b.nome);
    });
    std::string testo;
    testo.reserve(epoche.size() * RecordPeriodo);
    char date[24];
    for (const PeriodoSorgente &e : epoche) {
        std::string sigla = e.sigla, provincia = e.provincia, nome = e.nome;
        // resize pads with blanks or cuts to the record widths; a name longer than 34 bytes is
        // cut.
        sigla.resize(4, ' ');
        provincia.resize(2, ' ');
        nome.resize(34, ' ');
        // Dates are zero-padded to eight digits: the start 10101 is written as "00010101".
        std::snprintf(date, sizeof date, "%08d%08d", e.dal, e.al);
        testo += sigla;
        testo += date;
        testo += provincia;
        testo += nome;
        testo += "\r\n";
    }
    return testo;
}

std::string TestoPeriodi(const std::vector<PeriodoLuogo> &periodi)
{
    // "AAAA-MM-GG" as the number AAAAMMGG; `assente` for an empty text.
    auto giorno = [](const std::string &iso, int assente) {
        if (iso.size() != 10)
            return assente;
        // "2021-03-15" becomes 20210315; any non-digit gives `assente`. A missing first day
        // becomes 10101, 1 January of year 1.
        const int n = Otto(iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2));
        return n < 0 ? assente : n;
    };
    std::vector<PeriodoSorgente> sorgenti;
    sorgenti.reserve(periodi.size());
    for (const PeriodoLuogo &p : periodi)
        sorgenti.push_back({p.sigla, p.provincia, p.nome, giorno(p.inizio, 10101),
                            giorno(p.fine, GiornoSenzaFine)});
    return TestoPeriodi(std::move(sorgenti));
}
