#pragma once

#include "Calcolo.h"
#include "TabellaLocalita.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Check and analysis of a typed fiscal code. Three layers:
// - the form checks of the Controlla command (present, no blanks, 16 characters, letters
//   and digits), with their messages;
// - the examination of a code into a compact verdict (no allocation), for batch work;
// - the full analysis, which renders the verdict into the report lines and the field texts
//   that the window shows.
// All text is Windows-1252.

// --- Form checks of the Controlla command ---

enum class ErroreForma {
    Nessuno,
    Vuoto,     // nothing typed: empty the field, focus to it
    Spazio,    // a blank inside: focus to the field
    Lunghezza, // not 16 characters: focus to the field
    Caratteri, // a character outside "A".."Z" and "0".."9": focus stays
};

struct EsitoForma
{
    ErroreForma errore = ErroreForma::Nessuno;
    int posizione = 0; // of the first blank, from 1 (Spazio only)

    bool Corretto() const { return errore == ErroreForma::Nessuno; }
    bool SvuotaCampo() const { return errore == ErroreForma::Vuoto; }
    bool SpostaFuoco() const
    {
        return errore != ErroreForma::Nessuno && errore != ErroreForma::Caratteri;
    }
    // The message shown for the failure; empty when the form is correct. The text stays
    // valid for the whole run of the program.
    std::string_view Messaggio() const;
};

// The checks on the code field's text, in order: trimmed empty; longer than 16 characters
// (a field never holds more; other front ends get the length message rather than a cut);
// a blank; shorter than 16 characters once trimmed; a character other than a capital letter
// or a digit.
EsitoForma ControllaFormaCF(std::string_view testo);

// --- Place resolution ---

// The locality row chosen for a place code. For a row flagged "O" or "V" the row's own name
// and province are shown, as for any other row.
struct LocalitaScelta
{
    int riga = -1;         // row of the municipality table; -1 when none was chosen
    char variazione = ' '; // its change flag
    std::string luogo;     // trimmed name, for edtLuogoDiNascita
    std::string provincia; // trimmed province, for edtProvincia
    bool dettagli = false; // archive variant: details-available (true for "P", "A", "V")

    bool Trovata() const { return riga >= 0; }
};

// The row to choose among the rows of one place code, in code-index order: the first whose
// change flag is blank, else the first "O", then "P", then "A", then "V"; -1 when none has
// one of these flags.
int ScegliRigaSigla(const TabellaComuni &tabella, std::span<const VoceIndiceSigla> candidati);

// Looks a four-character place code up and chooses its row. Not found: riga -1, empty texts.
LocalitaScelta CercaSiglaLocalita(const TabellaComuni &tabella, std::string_view sigla);
// The archive window's variant: also sets `dettagli` (false for a row flagged blank or "O",
// true for "P", "A" or "V"; false when nothing was found).
LocalitaScelta CercaSiglaLocalitaArchivio(const TabellaComuni &tabella, std::string_view sigla);

// --- Verdict of the examination ---

// The error blocks of the report, as bits of VerdettoCF::errori, in report order.
enum ErroreCF : std::uint16_t {
    ErroreLettere = 1 << 0,     // positions 1-6 not all letters
    ErroreAnno = 1 << 1,        // positions 7-8
    ErroreMese = 1 << 2,        // position 9
    ErroreGiorno = 1 << 3,      // positions 10-11 (with the sex lines)
    ErroreData = 1 << 4,        // the date cannot be built
    ErroreNumeroLuogo = 1 << 5, // positions 13-15
    ErroreLuogo = 1 << 6,       // place code with no row
    ErroreControllo = 1 << 7,   // check character
};

// What the analysis learns from one code, without any text built.
struct VerdettoCF
{
    std::array<char, 16> originale{}; // the code as passed in (ORIG), blank-padded
    std::array<char, 16> lavoro{};    // after back-substitution of the digit positions (IN)
    std::uint16_t errori = 0;         // ErroreCF bits
    std::uint8_t sostituzioni = 0;    // digit positions holding a substitution letter
    char sesso = 0;                   // 'M', 'F'; ' ' the field is emptied; 0 left as it was
    char controllo = 'A';             // the expected check character
    std::uint8_t giorno = 0;          // decoded date, when ErroreData is clear
    std::uint8_t mese = 0;
    int riga = -1; // chosen municipality row; -1 not found

    bool Valido() const { return errori == 0; }
    // edmDataNascita after the analysis: "DD/MM/YY", or empty.
    std::string Data() const;
};

// --- Full analysis ---

// Everything the analysis leaves behind; the window applies it.
struct RisultatoAnalisi
{
    bool valido = false;               // formally correct
    std::vector<std::string> rapporto; // the lines of lsbDettagli, in order
    bool dettagliDisponibili = false;  // details-available flag
    bool luogoNoto = true;             // place-known flag
    bool infoLuogoInSospeso = true;    // place-info-pending flag
    int sostituzioni = 0;              // substitution count

    std::string etichetta;              // lblCodFisc (display form of the typed code)
    std::optional<std::string> cognome; // edtCognome; empty optional: left alone (recalled)
    std::optional<std::string> nome;    // edtNome; as the surname
    std::optional<std::string> sesso;   // edtSesso; empty optional: left as it was
    std::string data;                   // edmDataNascita: "DD/MM/YY" or empty
    std::string luogo;                  // edtLuogoDiNascita
    std::string provincia;              // edtProvincia

    // The locality list: current and top row = max(riga, 0). When no row was found the
    // place-chosen flag becomes false.
    int riga = -1;
    char variazione = ' '; // change flag of the chosen row (blank when none)
};

// Analyses `codice` (16 characters; a shorter text counts as blank-padded). `testoCampo` is
// the text of edmCodiceFiscale, quoted by the report and used for the code label. With
// `richiamato` set (recalled from the archive) surname and name are left alone. The analysis
// never fails: every defect is a report block, and valido false.
RisultatoAnalisi AnalizzaCF(std::string_view codice, std::string_view testoCampo, bool richiamato,
                            const TabellaComuni &tabella, int annoCorrente = AnnoCorrente());

// Examination only: the verdict the full analysis renders.
VerdettoCF EsaminaCF(std::string_view codice, const TabellaComuni &tabella, int annoCorrente);

// Renders a verdict into the full result.
RisultatoAnalisi CompilaRisultato(const VerdettoCF &verdetto, std::string_view testoCampo,
                                  bool richiamato, const TabellaComuni &tabella);

// The first line of the first error block of a verdict's report, trimmed; empty when valid.
std::string_view PrimoProblema(const VerdettoCF &verdetto);

// --- Batch ---

// Answer of a fresh Controlla on one code, as the batch prints it. The views point into
// the municipality table or into constant texts; nothing is allocated.
struct EsitoRapido
{
    bool valido = false;
    char sesso = 0;             // 'M', 'F', or 0 for an empty field
    std::array<char, 8> data{}; // "DD/MM/YY" when lunghezzaData is 8
    std::uint8_t lunghezzaData = 0;
    int riga = -1;              // the chosen municipality row, -1 when none
    std::string_view luogo;     // trimmed name of the chosen row, or empty
    std::string_view provincia; // trimmed province, or empty
    std::string_view problema;  // form message, or first line of the first error block

    std::string_view Data() const { return {data.data(), lunghezzaData}; }
};

// Prepared once for many codes: an index from every place code of the form letter + three
// digits straight to its chosen row, and the current year. Once made, it and its table are
// only read, so many threads may check codes with it at once.
class AnalizzatoreCF
{
public:
    explicit AnalizzatoreCF(const TabellaComuni &tabella, int annoCorrente = AnnoCorrente());

    // The row chosen for a place code (as CercaSiglaLocalita); -1 when none.
    int RigaSigla(std::string_view sigla) const;

    // The examination, as EsaminaCF.
    VerdettoCF Esamina(std::string_view codice) const;
    // The full analysis, as AnalizzaCF.
    RisultatoAnalisi Analizza(std::string_view codice, std::string_view testoCampo,
                              bool richiamato) const;
    // Form checks then examination of the code field's text `testo` (Windows-1252, upper
    // case already forced as the field forces it), as a fresh Controlla on empty fields.
    EsitoRapido Verifica(std::string_view testo) const;
    // The same into `esito`, which is overwritten whole.
    void Verifica(std::string_view testo, EsitoRapido &esito) const;

    const TabellaComuni &Tabella() const { return m_tabella; }
    int Anno() const { return m_anno; }

private:
    // The chosen row of a place code, with where its trimmed name and province lie in it,
    // packed in 32 bits so that the whole index stays small: bits 0-15 the row + 1 (0: no
    // row), 16-21 the name's start, 22-27 its length, 28 the province's start, 29-30 its length.
    using Voce = std::uint32_t;
    static std::size_t Posizione(std::string_view sigla); // slot of a direct code, or npos
    Voce VoceRiga(int riga) const;
    // The packed entry of a place code; none for a code outside it or a huge table.
    const Voce *VoceSigla(std::string_view sigla) const;

    // The answer for a code of sixteen capitals and digits whose year and place number are
    // digits or substitution letters (nearly every code of a batch), worked out from tables
    // without the verdict; false for any other code, which takes the examination.
    bool VerificaDiretta(const char *codice, EsitoRapido &esito) const;

    const TabellaComuni &m_tabella;
    int m_anno;
    std::vector<Voce> m_voci; // 26 * 1000 entries, letter then number; empty for a huge table
    // Days of each month (1..12) in each year of the current century by its last two digits;
    // 0 where the year itself is not valid.
    std::array<std::array<std::uint8_t, 13>, 100> m_giorni{};
};
