#pragma once

#include "FileDati.h"
#include "PeriodiLocalita.h"
#include "Testo.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The municipality and aggregation tables, filled once at start-up from the data files,
// with their first-letter indexes and the index by place code.

// One municipality row: the 41 data characters of its record.
struct RigaComune
{
    std::array<char, DatiComune> dati;

    std::string_view Nome() const { return {dati.data(), 34}; } // with padding
    std::string_view Provincia() const { return {dati.data() + 34, 2}; }
    std::string_view Sigla() const { return {dati.data() + 36, 4}; } // place code
    char Variazione() const { return dati[40]; }                     // change flag
    std::string_view Record() const { return {dati.data(), dati.size()}; }
};

// One entry of the code index: the place code and the row that holds it.
struct VoceIndiceSigla
{
    std::array<char, 4> sigla;
    int riga;
};

class TabellaComuni
{
public:
    // Loads the municipality file; rows read before a failure stay in the table.
    EsitoFile Carica(const std::string &percorso);

    // Adds one record of 41 data characters (short records are padded with blanks).
    void Aggiungi(std::string_view dati);
    // Sorts the code index; call once after the last Aggiungi.
    void Completa();
    void Svuota();

    int Righe() const { return static_cast<int>(m_righe.size()); }
    bool Vuota() const { return m_righe.empty(); }
    const RigaComune &Riga(int riga) const { return m_righe[static_cast<std::size_t>(riga)]; }

    // Row at which the run of names beginning with `lettera` starts; 0 for a letter that
    // begins no name and for anything outside "A".."Z".
    int InizioLettera(char lettera) const;

    // The rows holding place code `sigla` (4 characters), in code-index order; none when
    // no row holds it. The span stays valid as long as the table.
    std::span<const VoceIndiceSigla> CercaPerSigla(std::string_view sigla) const;

    // The first row of the run of the name's first letter whose trimmed name and trimmed
    // province equal the given ones (both trimmed first); -1 when there is none.
    int SelezionaLocalita(std::string_view nome, std::string_view provincia) const;

    const std::vector<VoceIndiceSigla> &IndiceSigle() const { return m_indice; }

private:
    std::vector<RigaComune> m_righe;
    std::vector<VoceIndiceSigla> m_indice;
    std::array<int, 26> m_iniziali{};
};

// One aggregation row: a municipality flagged "P" and one locality it went to.
struct RigaAggregazione
{
    std::array<char, DatiAggregazione> dati;
    int riga;

    std::string_view Nome() const { return {dati.data(), 34}; }
    std::string_view Provincia() const { return {dati.data() + 34, 2}; }
    std::string_view Sigla() const { return {dati.data() + 36, 4}; }
    char Variazione() const { return dati[40]; }
    std::string_view Chiave() const { return {dati.data(), 41}; } // columns 0-3
    std::string_view NomeRicevente() const { return {dati.data() + 41, 33}; }
    std::string_view ProvinciaRicevente() const { return {dati.data() + 75, 2}; }
    std::string_view SiglaRicevente() const { return {dati.data() + 77, 4}; }
};

class TabellaAggregazioni
{
public:
    EsitoFile Carica(const std::string &percorso);
    void Aggiungi(std::string_view dati);
    void Svuota();

    int Righe() const { return static_cast<int>(m_righe.size()); }
    const RigaAggregazione &Riga(int riga) const { return m_righe[static_cast<std::size_t>(riga)]; }
    int InizioLettera(char lettera) const;

private:
    std::vector<RigaAggregazione> m_righe;
    std::array<int, 26> m_iniziali{};
};

// Both tables, loaded in their fixed order: municipalities first, then aggregations, then
// the periods of the place codes.
struct TabelleLocalita
{
    TabellaComuni comuni;
    TabellaAggregazioni aggregazioni;
    TabellaPeriodi periodi;
    std::string cartellaDati; // where the history file is read from
    bool verificati = false;  // a manifest vouched for the files

    // Loads from the data directory `cartella`; stops at the first file that fails, with
    // the tables loaded so far. Damage is an error too, naming the file: with a manifest, a
    // file that differs from it (the tables still hold what could be read); without one,
    // a file that is not made of records (see ControllaIntegrita). A folder without the
    // periods file and without a manifest loads with no periods.
    EsitoFile Carica(const std::string &cartella);
    // The same for the municipality table alone (with the manifest check of every file).
    EsitoFile CaricaComuni(const std::string &cartella);
    // The periods file of the folder already loaded by CaricaComuni; none when it is absent.
    EsitoFile CaricaPeriodi();
    std::string PercorsoStorico() const;
};

// Whether the details command is available for a locality with change flag `flag`: always
// for "A", "O", "P" and "V", otherwise only while an analysis report is available.
bool DettagliDisponibili(char flag, bool rapportoDisponibile);
