#pragma once

#include "Analisi.h"
#include "Calcolo.h"
#include "Corrispondenza.h"
#include "DatiPersona.h"
#include "FileDati.h"
#include "LettoreCsv.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A list of people or codes worked through row by row: compute the codes, check them, or
// tell whether each code belongs to the person beside it. The same work for the command
// line and the list window: reading the file, finding the columns, answering each row and
// writing the answer as a CSV file in the list's own delimiter, quoting and encoding.
// Engine text is Windows-1252; fields of the file stay in the file's bytes.

enum class LavoroElenco { Calcola, Controlla, Corrisponde };

// "calcola", "controlla", "corrisponde"; none for any other word.
std::optional<LavoroElenco> LavoroDaNome(std::string_view nome);

// The columns a list may have; -1 for one it does not have.
struct ColonneElenco
{
    int cognome = -1;
    int nome = -1;
    int sesso = -1;
    int data = -1;
    int luogo = -1;
    int provincia = -1;
    int codice = -1;
};

// A column name as it is compared: upper case, accents folded, anything but letters and
// digits left out ("Data di nascita" and "DATA_DI_NASCITA" read the same).
std::string NomeColonnaNormale(std::string_view win1252);

// Finds the columns the work needs in the first row (engine text). `colonnaCodice` names the
// code column instead of the usual names. On failure the message names the missing columns.
struct LetturaColonne
{
    ColonneElenco colonne;
    std::string errore; // UTF-8; empty when every needed column is there
};
LetturaColonne TrovaColonne(const std::vector<std::string> &intestazione, LavoroElenco lavoro,
                            const std::optional<std::string> &colonnaCodice);

// The columns the answer adds after the list's own, in order.
const std::vector<std::string> &ColonneAggiunte(LavoroElenco lavoro);

enum class EsitoRiga { Valida, NonValida, Rifiutata };

// One answered row.
struct RigaElenco
{
    long long riga = 0;                // row number in the file (the first row is 1)
    std::vector<std::string> campi;    // the row's fields as read, at least as many as the header
    std::vector<std::string> aggiunte; // the answer's columns (engine text)
    EsitoRiga esito = EsitoRiga::Rifiutata;
    std::string rifiuto; // why the row could not be processed (engine text), or empty

    // What the single command would answer, for the JSON lines and the window.
    EsitoCalcolo calcolo;                    // calcola, corrisponde
    std::optional<RisultatoAnalisi> analisi; // controlla, when asked for the whole analysis
    EsitoCorrispondenza corrispondenza;      // corrisponde
    std::string codice;                      // the code column as the code field holds it
    bool semplice = false; // read from a line without quotes: no field needs quoting
};

struct ConteggiElenco
{
    long long righe = 0;
    long long valide = 0;
    long long nonValide = 0;
    long long rifiutate = 0;

    void Conta(EsitoRiga esito);
};
// "righe N, valide N, non valide N, rifiutate N".
std::string TestoConteggi(const ConteggiElenco &conteggi);

// What a byte needs in a row written at once: 0 nothing, 1 quoting (the delimiter, a
// quote, a line break), 2 its UTF-8 form when engine text goes to a UTF-8 list.
struct ClassiByte
{
    std::array<unsigned char, 256> classe{};
    char separatore = 0;
};
// The classes for a list delimited by `separatore`.
ClassiByte Classi(char separatore);

// Answers the rows of one list.
class ElaboratoreElenco
{
public:
    // `storia` may be null (no former place codes); `completo` asks for the whole analysis of
    // each checked code as well.
    ElaboratoreElenco(const TabelleLocalita &tabelle, const StoriaSigle *storia,
                      LavoroElenco lavoro, const ColonneElenco &colonne, const FormatoCsv &formato,
                      std::size_t campiIntestazione, bool completo, int annoCorrente = 0);

    // The record's fields pass to the row (the record keeps the row's previous ones).
    void Elabora(RecordCsv &record, RigaElenco &riga) const;

    // A line of the list read without quotes (no line end), checked and written as
    // ScriviRigaCsv writes it straight from the line (the check of a list of codes, row by
    // row as fast as the batch). In two steps, so that the next line is examined while what
    // the last one's answer copies is on its way to the cache: EsaminaLinea checks the code
    // into `linea` (false when the line needs the general way); ScriviLinea writes the line
    // and its answer into `verso`, which has room for the line and SpazioRisposta bytes
    // more, and returns the end of what it wrote, or null, with nothing written that counts,
    // when the answer needs the general way.
    struct LineaControllata
    {
        std::string_view linea;
        long long riga = 0; // for the caller
        std::array<char, 32> maiuscolo{};
        std::size_t lunghezza = 0; // of the code in `maiuscolo`
        EsitoRapido verdetto;
    };
    static constexpr std::size_t SpazioRisposta = 1024;
    bool EsaminaLinea(std::string_view linea, LineaControllata &controllata) const;
    char *ScriviLinea(const LineaControllata &controllata, char *verso, EsitoRiga &esito) const;

    const ColonneElenco &Colonne() const { return m_colonne; }
    const FormatoCsv &Formato() const { return m_formato; }
    LavoroElenco Lavoro() const { return m_lavoro; }

private:
    void Calcola(RigaElenco &riga) const;
    void Controlla(RigaElenco &riga) const;
    void Corrisponde(RigaElenco &riga) const;
    // The code column as the code field holds it (upper case forced, blanks around it gone).
    void CodiceDellaRiga(RigaElenco &riga) const;

    const TabelleLocalita &m_tabelle;
    const StoriaSigle *m_storia;
    LavoroElenco m_lavoro;
    ColonneElenco m_colonne;
    FormatoCsv m_formato;
    std::size_t m_campiIntestazione;
    bool m_completo;
    int m_anno;
    AnalizzatoreCF m_analizzatore;
    // The places by name, for the people of the list (a check of codes alone needs none).
    std::optional<IndiceNomi> m_nomi;
    // A value of an answer written into `p` as a row written at once writes it, the delimiter
    // first; null when it needs quoting or the general conversion.
    char *ScriviValore(char *p, std::string_view valore) const;
    // The place slot of a municipality row; null for no row.
    const char *PostoDellaRiga(int riga) const;

    ClassiByte m_classi; // what each byte needs when a row is written at once
    // Per municipality row, a slot of PostoLuogo bytes: the length of ";NAME;PR" as a check
    // writes it, then that text; length 0 when it takes the general way.
    static constexpr std::size_t PostoLuogo = 32;
    std::vector<char> m_colonneLuogo;
    int m_ultimaNecessaria = -1; // the rightmost column the work reads
};

// A field of a list as engine text: in a UTF-8 list a field that is no UTF-8 is taken as
// Windows-1252.
std::string TestoCampo(std::string_view campo, const FormatoCsv &formato);

// The person of a row's fields (engine text), dates in either form made day/month/year; an
// empty province cell is no province.
Persona PersonaDaCampi(const std::vector<std::string> &campi, const ColonneElenco &colonne,
                       const FormatoCsv &formato);

// A date as a list may hold it, "GG/MM/AAAA" or "AAAA-MM-GG", as day/month/year text.
std::string DataGiornoMeseAnno(std::string_view data);

// The answer, CSV in the list's format: the first row's fields and the added names, then
// each row's fields and its answer. Appended to `out`.
void ScriviIntestazioneCsv(std::string &out, const FormatoCsv &formato,
                           const std::vector<std::string> &intestazione, LavoroElenco lavoro);
void ScriviRigaCsv(std::string &out, const FormatoCsv &formato, const RigaElenco &riga);
void ScriviRigaCsv(std::string &out, const FormatoCsv &formato,
                   const std::vector<std::string> &campi, const std::vector<std::string> &aggiunte);

// What the reading of a list came to.
struct EsitoElenco
{
    EsitoFile erroreFile;    // the list or the answer could not be read or written
    std::string errore;      // the list is no list for this work (UTF-8), e.g. missing columns
    bool interrotto = false; // stopped on request
    ConteggiElenco conteggi;

    bool Riuscito() const { return !erroreFile && errore.empty() && !interrotto; }
};

struct OpzioniElenco
{
    LavoroElenco lavoro = LavoroElenco::Controlla;
    std::optional<std::string> colonnaCodice; // engine text
    bool completo = false;
    int annoCorrente = 0;
    const std::atomic<bool> *ferma = nullptr; // set from elsewhere to stop between rows
};

// What the reading hands on: the first row once its columns are found, then every answered
// row, and how far the reading is (bytes read, bytes in all; 0 when not known).
struct DestinazioneElenco
{
    std::function<void(const FormatoCsv &, const std::vector<std::string> &intestazione,
                       const ElaboratoreElenco &)>
        intestazione;
    std::function<EsitoFile(const RigaElenco &)> riga;
    // Instead of `riga`, for the command line: each row written as text by `formatta` (called
    // from several threads at once, rows of a block in order) and the text of whole blocks
    // handed to `scrivi` in the order of the file. The rows are then answered on every core.
    std::function<void(const RigaElenco &, std::string &uscita)> formatta;
    std::function<EsitoFile(std::string_view testo)> scrivi;
    // `formatta` writes exactly ScriviRigaCsv's text: a line may then be answered straight.
    bool formattaCsv = false;
    std::function<void(std::uint64_t letti, std::uint64_t totale)> avanzamento;
};

// Reads the list at `percorso` ("-" for standard input) and answers it row by row. The
// encoding is UTF-8 unless the text is not valid UTF-8 (a whole regular file is examined
// first; from a pipe, its first megabyte), then Windows-1252.
EsitoElenco EseguiElenco(const std::string &percorso, const OpzioniElenco &opzioni,
                         const TabelleLocalita &tabelle, const StoriaSigle *storia,
                         const DestinazioneElenco &destinazione);
