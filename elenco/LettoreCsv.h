#pragma once

#include <csv.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reading a spreadsheet's CSV text record by record, in pieces of any size, in bounded
// memory. Quoting follows RFC 4180: a line with a quote (or a lone carriage return) is read
// by libcsv, with the lines after it while a quoted field goes on; a line without quotes is
// split at its delimiters directly, which is most of any list. The delimiter is taken from the
// first row (";" as Italian spreadsheets write it, "," or a tab); a UTF-8 byte order mark is noted
// and dropped. Fields are handed on as their bytes, unquoted, blanks kept.

// How the file is written, so that an answer can be written the same way.
struct FormatoCsv
{
    char separatore = ';';
    bool bom = false;        // UTF-8 with a byte order mark
    bool win1252 = false;    // Windows-1252 rather than UTF-8 (decided by the caller)
    bool virgolette = false; // the first row quotes its first field: quote every field
    bool crlf = true;        // the first row ends with CR LF
};

// One record: its row number in the file (the first row is 1; an empty line counts as a
// row, a line break inside a quoted field does not) and its fields.
struct RecordCsv
{
    long long riga = 0;
    std::vector<std::string> campi; // only the first `numero` are this record's
    std::size_t numero = 0;
    bool semplice = false; // a line without quotes: no field holds a delimiter, quote or line break
};

class LettoreCsv
{
public:
    // `consegna` may take the record's fields away (swap them with its own). `massimoRiga`:
    // the most bytes one record may hold (an unclosed quote would otherwise
    // take in the rest of the file).
    explicit LettoreCsv(std::function<void(RecordCsv &)> consegna,
                        std::size_t massimoRiga = std::size_t{1} << 20);
    ~LettoreCsv();
    LettoreCsv(const LettoreCsv &) = delete;
    LettoreCsv &operator=(const LettoreCsv &) = delete;

    // The next piece of the input; false once a record is too long (see Errore()).
    bool Leggi(std::string_view pezzo);
    // The end of the input: the last record, even without its line end.
    bool Fine();

    // From now on lines without quotes are handed on whole to `consegna`, not split into
    // records: a run of one or more lines, each ending in a line feed (a run of one line may
    // come without it), empty lines among them, the first at row `riga`; each line feed ends
    // a row. The reader of a list that echoes such lines as they are saves the work, and
    // takes a whole piece of the input at one call.
    void ConsegnaLinee(std::function<void(std::string_view linee, long long riga)> consegna)
    {
        m_linea = std::move(consegna);
    }

    // Splits a line without quotes into `record`'s fields at `separatore`.
    static void DividiLinea(std::string_view linea, char separatore, RecordCsv &record);

    // The format seen so far (complete once the first record has been handed on).
    const FormatoCsv &Formato() const { return m_formato; }
    void ImpostaWin1252(bool win1252) { m_formato.win1252 = win1252; }
    // What went wrong, in Italian; empty while all is well.
    const std::string &Errore() const { return m_errore; }
    // Empty lines seen so far that were not handed on within a run of lines.
    long long RigheVuote() const { return m_vuote; }

private:
    static void Campo(void *testo, std::size_t n, void *lettore);
    static void FineRecord(int carattere, void *lettore);
    bool Avvia(bool fine);
    bool Analizza(std::string_view testo);
    // One line with its line feed; `virgolette` and `ritorni`: whether the piece it comes from
    // holds quotes and carriage returns at all.
    bool Riga(std::string_view riga, bool virgolette, bool ritorni);
    // The whole lines at the start of `testo` that need no unquoting, handed on at once as a
    // run of lines; how many bytes they took (0 when none).
    std::size_t Linee(std::string_view testo, bool virgolette, bool ritorni);
    void Semplice(std::string_view riga);
    bool DaLibcsv(std::string_view testo);
    bool TroppoLunga();

    csv_parser m_parser{};
    bool m_avviato = false;
    std::string m_inizio;  // the input held back until the first row's end is seen
    std::string m_resto;   // a line begun in the last piece
    bool m_inCsv = false;  // libcsv is within a record
    bool m_finito = false; // libcsv has just ended a record
    FormatoCsv m_formato;
    RecordCsv m_record;
    std::size_t m_byteRecord = 0;
    std::size_t m_massimo;
    bool m_crPrima = false; // the last record ended with a CR: a LF right after is its line end
    bool m_troppoLunga = false;
    long long m_vuote = 0;
    std::string m_errore;
    std::function<void(RecordCsv &)> m_consegna;
    std::function<void(std::string_view, long long)> m_linea;
};

// True when `testo` is well-formed UTF-8.
bool Utf8Valido(std::string_view testo);
