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

static_assert(sizeof(RigaComune) == DatiComune && alignof(RigaComune) == 1,
              "a row is its record's data characters, wherever they lie");

// One entry of the code index: the place code and the row that holds it.
struct VoceIndiceSigla
{
    std::array<char, 4> sigla;
    int riga;
};

class TabellaComuni
{
public:
    // Loads the municipality file; a file that cannot be read whole leaves the table empty.
    EsitoFile Carica(const std::string &percorso);
    // Takes the stored bytes of a municipality file as the table, decrypted where they lie:
    // every record whose data characters are all there is a row (the last may lack its line
    // end; a shorter trailing fragment is no row).
    void Decodifica(ContenutoFile contenuto);

    // Adds one record of 41 data characters (short records are padded with blanks).
    void Aggiungi(std::string_view dati);
    // Builds the code index now. Otherwise the lookups build it when they need it: a table
    // that several threads will read gets it built before they start.
    void Completa();
    void Svuota();

    int Righe() const { return static_cast<int>(m_numero); }
    bool Vuota() const { return m_numero == 0; }
    const RigaComune &Riga(int riga) const
    {
        return *reinterpret_cast<const RigaComune *>(m_dati.data() +
                                                     static_cast<std::size_t>(riga) * RecordComune);
    }

    // Row at which the run of names beginning with `lettera` starts; 0 for a letter that
    // begins no name and for anything outside "A".."Z".
    int InizioLettera(char lettera) const;

    // The rows holding place code `sigla` (4 characters), in code-index order; none when
    // no row holds it. The span stays valid as long as the table.
    std::span<const VoceIndiceSigla> CercaPerSigla(std::string_view sigla) const;

    // The rows CercaPerSigla yields, in its order, each handed to `visita` (int row -> bool
    // go on). The first lookup of a table without its code index finds them by one pass over
    // the rows, which costs a single check less than building the index; the next one
    // builds it.
    template <typename Visita> void PerSigla(std::string_view sigla, Visita &&visita) const
    {
        std::vector<VoceIndiceSigla> vicine;
        std::span<const VoceIndiceSigla> voci;
        if (m_indiceFatto || m_scansioni++ > 0) {
            voci = CercaPerSigla(sigla);
        } else {
            vicine = VociVicine(sigla);
            voci = Trova(vicine, sigla);
        }
        for (const VoceIndiceSigla &v : voci) {
            if (!visita(v.riga))
                return;
        }
    }

    // The first row of the run of the name's first letter whose trimmed name and trimmed
    // province equal the given ones (both trimmed first); -1 when there is none.
    int SelezionaLocalita(std::string_view nome, std::string_view provincia) const;

    const std::vector<VoceIndiceSigla> &IndiceSigle() const;

private:
    // The entries of `indice` (in index order) that a lookup of `sigla` yields.
    static std::span<const VoceIndiceSigla> Trova(std::span<const VoceIndiceSigla> indice,
                                                  std::string_view sigla);
    // The index entries whose code shares its first three characters with `sigla` (without
    // regard to letter case), in index order: all a lookup of `sigla` looks at.
    std::vector<VoceIndiceSigla> VociVicine(std::string_view sigla) const;
    void CostruisciIndice() const;

    // The records as the file stores them, decrypted: row i at i * RecordComune.
    ContenutoFile m_dati;
    std::size_t m_numero = 0;
    // The code index, built once when first needed.
    mutable std::vector<VoceIndiceSigla> m_indice;
    mutable bool m_indiceFatto = false;
    mutable int m_scansioni = 0; // lookups made without the index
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
    // periods file and without a manifest loads with no periods. Without `periodi` the
    // periods are left for CaricaPeriodi (they are still checked against the manifest).
    EsitoFile Carica(const std::string &cartella, bool periodi = true);

    // The municipality file of `cartella` alone, read once: checked with the whole folder
    // against its manifest (the manifest's own faults first), decoded; without a manifest,
    // checked to be made of records. The first error, naming its file; the table holds what
    // could be read.
    EsitoFile CaricaComuni(const std::string &cartella);
    // The aggregation file of `cartella` (its manifest entry is checked with the municipality
    // file); without a manifest, checked to be made of records.
    EsitoFile CaricaAggregazioni(const std::string &cartella);
    // The periods file of the folder already loaded by CaricaComuni; none when it is absent.
    EsitoFile CaricaPeriodi();
    std::string PercorsoStorico() const;
};

// Whether the details command is available for a locality with change flag `flag`: always
// for "A", "O", "P" and "V", otherwise only while an analysis report is available.
bool DettagliDisponibili(char flag, bool rapportoDisponibile);
