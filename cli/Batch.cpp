// The batch check: one code per line of standard input, one answer line per code. Built
// for throughput: input is read in large blocks and split by hand, answers are gathered in
// one output buffer written in large chunks, and a line needs no allocation of its own
// unless it holds characters outside ASCII. A large input is cut into blocks of whole lines
// that the machine's cores answer side by side, the answers written in input order; a
// fixed number of blocks is in flight, so memory does not grow with the input.

#include "Batch.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Analisi.h"
#include "Codifica.h"
#include "Comandi.h"
#include "Dati.h"
#include "TabellaLocalita.h"
#include "Testo.h"
#include "Uscita.h"

namespace {

constexpr std::size_t CapacitaIngresso = std::size_t{1} << 17;
// One answer line beyond its echoed code stays well under this margin.
constexpr std::size_t MargineRiga = 1024;
constexpr std::size_t CapacitaUscita = std::size_t{1} << 17;
constexpr std::size_t CopiaFissa = 32;

// The answers of a block of lines, written where they stay until they are sent.
using Risposte = ContenutoFile;

// The echo of a line that holds a control character or a byte above 0x7F: a tab would split
// the echo into columns of its own, so it becomes a blank; a byte that is no UTF-8 becomes
// "?", so that every answer line is UTF-8. On a terminal every other control character
// (C0, DEL and C1) shows as "?" too, so that what was read cannot drive the terminal.
std::string Eco(std::string_view testo, bool terminale)
{
    std::string eco = Utf8Pulito(testo);
    for (std::size_t i = 0; i < eco.size(); ++i) {
        const auto c = static_cast<unsigned char>(eco[i]);
        if (c == '\t') {
            eco[i] = ' ';
        } else if (terminale && (c < 0x20 || c == 0x7F)) {
            eco[i] = '?';
        } else if (terminale && c == 0xC2 && i + 1 < eco.size() &&
                   static_cast<unsigned char>(eco[i + 1]) < 0xA0) {
            // U+0080..U+009F, two bytes: a well-formed sequence, so a continuation follows.
            eco.replace(i, 2, "?");
        }
    }
    return eco;
}

// The first line feed from `testo` on; there must be one. Eight bytes are examined at a
// time, so up to seven bytes past the line feed are read (the input buffer has room).
char *TrovaACapo(char *testo)
{
    constexpr std::uint64_t Bassi = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t ACapo = 0x0A0A0A0A0A0A0A0Au;
    for (;;) {
        std::uint64_t parola;
        std::memcpy(&parola, testo, sizeof parola);
        const std::uint64_t x = parola ^ ACapo;
        // The high bit of a byte is set exactly where x has a zero byte: a line feed.
        const std::uint64_t zeri = ~(((x & Bassi) + Bassi) | x | Bassi);
        if (zeri != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return testo + std::countr_zero(zeri) / 8;
            else
                return testo + std::countl_zero(zeri) / 8;
        }
        testo += sizeof parola;
    }
}

// Room a block of lines needs past its data: the line feed put after it, and the fixed-size
// reads of the line search and of the copy of a short line.
constexpr std::size_t CodaBlocco = CopiaFissa + 16;

class Batch
{
public:
    // Answers go to standard output, or into `destinazione` when given. With `terminale`
    // the answers are read on a terminal: control characters are echoed as "?".
    Batch(const AnalizzatoreCF &analizzatore, bool terminale, Risposte *destinazione = nullptr)
        : m_analizzatore(analizzatore), m_ingresso(new char[CapacitaIngresso + CopiaFissa]()),
          m_uscita(new char[CapacitaUscita]), m_maiuscolo(new char[CapacitaIngresso]),
          m_buffer(m_uscita.get()), m_capacita(CapacitaUscita), m_terminale(terminale),
          m_righe(analizzatore.Tabella().Righe()), m_colonne(Colonne(m_righe))
    {
        ImpostaDestinazione(destinazione);
    }

    // Reads standard input to its end and writes the answers; the exit status.
    int Esegui(const Argomenti &argomenti);

    // Answers the `n` bytes at `testo`: whole lines, the last one possibly without its line
    // feed (the end of the input). The buffer has CodaBlocco writable bytes past the data.
    void Blocco(char *testo, std::size_t n);
    // The answers from now on are written straight into `destinazione`, from its start and
    // growing it as needed, until Scritti() tells how many bytes they took; null: to
    // standard output.
    void ImpostaDestinazione(Risposte *destinazione)
    {
        m_destinazione = destinazione;
        m_pieno = 0;
        if (destinazione) {
            if (destinazione->size() < CapacitaUscita)
                destinazione->resize(CapacitaUscita);
            m_buffer = destinazione->data();
            m_capacita = destinazione->size();
        } else {
            m_buffer = m_uscita.get();
            m_capacita = CapacitaUscita;
        }
    }
    std::size_t Scritti() const { return m_pieno; }

    // A line longer than the input buffer, streamed by: its start, the pieces as they come
    // (the last one `finale` when the line feed was seen), its end. The answer is written
    // at once.
    void IniziaLunga();
    void ContinuaLunga(const char *testo, std::size_t n, bool finale);
    void ChiudiLunga();
    // Writes out whatever answers are held; the errno of a failed write, 0 if none.
    int Svuota();

private:
    void Riga(const char *testo, std::size_t n);
    void RigaQualsiasi(const char *testo, std::size_t n);
    // Answers every line of `testo` that ends before `fineDati` (where a line feed is put);
    // the start of the unfinished line after them.
    char *RigheIntere(char *testo, char *fineDati);
    void RispostaSospesa();
    void Classifica(const char *testo, std::size_t n);
    void Risposta(const EsitoRapido &esito);

    void Aggiungi(const char *testo, std::size_t n);
    char *ScriviTesto(char *p, std::string_view win1252);
    char *ScriviProblema(char *p, std::string_view win1252);

    const AnalizzatoreCF &m_analizzatore;
    std::unique_ptr<char[]> m_ingresso;
    std::unique_ptr<char[]> m_uscita;
    std::unique_ptr<char[]> m_maiuscolo; // the line as the upper-case field holds it
    // The answers of the line last echoed and of the line being examined, written in place
    // by the check (copying a freshly written answer whole would wait on its stores).
    EsitoRapido m_esiti[2];
    int m_sospesa = 0; // which of the two is the pending answer
    bool m_haSospesa = false;
    std::size_t m_pieno = 0;
    int m_erroreScrittura = 0;
    char *m_buffer;         // where the answers are written: m_uscita or the destination
    std::size_t m_capacita; // of m_buffer
    Risposte *m_destinazione = nullptr;
    bool m_terminale;
    // Room for another line: standard output takes what is held, a destination grows.
    void FaiSpazio();

    // UTF-8 forms of engine texts that are not plain ASCII, by the address of the text:
    // the problems are a few constant texts, looked for one after the other.
    struct Traduzione
    {
        const char *testo;
        std::size_t lunghezza; // of the engine text
        std::string utf8;
    };
    std::vector<Traduzione> m_tradotti;
    const std::string &Tradotto(std::string_view win1252);

    // The place columns of the answers of each municipality row, "\tNAME\tPR\t" in UTF-8,
    // made the first time the row answers, in a slot of its own: a length byte (0 not made
    // yet, 255 too long for the slot) and the text. The slot of an answer is fetched while
    // the next line is examined; a slot is half a cache line and never straddles one.
    static constexpr std::size_t Posto = 32;
    char *ScriviColonneLuogo(char *p, const EsitoRapido &esito);
    const char *PostoRiga(int riga) const
    {
        return riga >= 0 && riga < m_righe
                   ? m_colonne.get() + static_cast<std::size_t>(riga) * Posto
                   : nullptr;
    }
    struct Libera
    {
        std::size_t dimensione;
        void operator()(char *p) const { ::munmap(p, dimensione); }
    };
    int m_righe;
    std::unique_ptr<char, Libera> m_colonne; // pages cleared by the system when first touched
    static std::unique_ptr<char, Libera> Colonne(int righe);

    // A line longer than the input buffer: echoed as it streams by; only whether it held
    // anything but blanks, and anything but control characters, decides its answer.
    bool m_soloSpazi = true;
    char m_soloControllo = 0; // a control character seen, while nothing above blank is
    bool m_oltreControllo = false;
    bool m_crSospeso = false;
};

std::unique_ptr<char, Batch::Libera> Batch::Colonne(int righe)
{
    const std::size_t dimensione =
        std::max<std::size_t>(static_cast<std::size_t>(righe), 1) * Posto;
    void *p =
        ::mmap(nullptr, dimensione, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return {static_cast<char *>(p), Libera{dimensione}};
}

// Writes all of `n` bytes to standard output; the errno of a failure, 0 if none.
int ScriviTutto(const char *testo, std::size_t n)
{
    std::size_t scritti = 0;
    while (scritti < n) {
        const ssize_t fatti = ::write(STDOUT_FILENO, testo + scritti, n - scritti);
        if (fatti < 0) {
            if (errno != EINTR)
                return errno;
            continue;
        }
        scritti += static_cast<std::size_t>(fatti);
    }
    return 0;
}

int Batch::Svuota()
{
    // A destination keeps its answers where they were written.
    if (m_destinazione)
        return 0;
    if (m_erroreScrittura == 0)
        m_erroreScrittura = ScriviTutto(m_buffer, m_pieno);
    m_pieno = 0;
    return m_erroreScrittura;
}

void Batch::FaiSpazio()
{
    if (!m_destinazione) {
        Svuota();
        return;
    }
    m_destinazione->resize(m_destinazione->size() * 2);
    m_buffer = m_destinazione->data();
    m_capacita = m_destinazione->size();
}

void Batch::Aggiungi(const char *testo, std::size_t n)
{
    if (m_destinazione) {
        while (m_pieno + n + MargineRiga > m_capacita)
            FaiSpazio();
    } else {
        if (m_pieno + n + MargineRiga > m_capacita)
            Svuota();
        while (n + MargineRiga > m_capacita) {
            const std::size_t parte = m_capacita - MargineRiga;
            std::memcpy(m_buffer, testo, parte);
            m_pieno = parte;
            Svuota();
            testo += parte;
            n -= parte;
        }
    }
    std::memcpy(m_buffer + m_pieno, testo, n);
    m_pieno += n;
}

char *Batch::ScriviTesto(char *p, std::string_view win1252)
{
    // Names are short: copy byte by byte and look for a byte above 0x7F on the way.
    unsigned char alto = 0;
    for (std::size_t i = 0; i < win1252.size(); ++i) {
        p[i] = win1252[i];
        alto |= static_cast<unsigned char>(win1252[i]);
    }
    if (alto < 0x80)
        return p + win1252.size();
    const std::string &utf8 = Tradotto(win1252);
    std::memcpy(p, utf8.data(), utf8.size());
    return p + utf8.size();
}

// The UTF-8 form of an engine text, a line feed made a blank (one answer per line).
const std::string &Batch::Tradotto(std::string_view win1252)
{
    for (const Traduzione &t : m_tradotti) {
        if (t.testo == win1252.data() && t.lunghezza == win1252.size())
            return t.utf8;
    }
    std::string utf8 = Utf8(win1252);
    for (char &c : utf8) {
        if (c == '\n')
            c = ' ';
    }
    m_tradotti.push_back({win1252.data(), win1252.size(), std::move(utf8)});
    return m_tradotti.back().utf8;
}

char *Batch::ScriviColonneLuogo(char *p, const EsitoRapido &esito)
{
    auto *posto = const_cast<char *>(PostoRiga(esito.riga));
    auto lunghezza = posto ? static_cast<unsigned char>(posto[0]) : std::uint8_t{255};
    if (lunghezza == 0) {
        char *fine = posto + 1;
        char testo[MargineRiga / 2];
        char *scritto = testo;
        *scritto++ = '\t';
        scritto = ScriviTesto(scritto, esito.luogo);
        *scritto++ = '\t';
        scritto = ScriviTesto(scritto, esito.provincia);
        *scritto++ = '\t';
        const auto n = static_cast<std::size_t>(scritto - testo);
        lunghezza = n < Posto ? static_cast<std::uint8_t>(n) : std::uint8_t{255};
        if (n < Posto)
            std::memcpy(fine, testo, n);
        posto[0] = static_cast<char>(lunghezza);
    }
    if (lunghezza == 255) {
        *p++ = '\t';
        p = ScriviTesto(p, esito.luogo);
        *p++ = '\t';
        p = ScriviTesto(p, esito.provincia);
        *p++ = '\t';
        return p;
    }
    // The whole slot's text at once, whatever its length: a fixed copy that stays inside the
    // slot (the output has a margin past every line).
    std::memcpy(p, posto + 1, Posto - 1);
    return p + lunghezza;
}

char *Batch::ScriviProblema(char *p, std::string_view win1252)
{
    const std::string &utf8 = Tradotto(win1252);
    std::memcpy(p, utf8.data(), utf8.size());
    return p + utf8.size();
}

void Batch::Risposta(const EsitoRapido &esito)
{
    if (m_pieno + MargineRiga > m_capacita)
        FaiSpazio();
    char *p = m_buffer + m_pieno;
    *p++ = '\t';
    *p++ = esito.valido ? '1' : '0';
    *p++ = '\t';
    if (esito.sesso != 0)
        *p++ = esito.sesso;
    *p++ = '\t';
    // All eight characters are copied whatever the length: a fixed copy is cheaper.
    std::memcpy(p, esito.data.data(), esito.data.size());
    p += esito.lunghezzaData;
    p = ScriviColonneLuogo(p, esito);
    if (!esito.problema.empty())
        p = ScriviProblema(p, esito.problema);
    *p++ = '\n';
    m_pieno = static_cast<std::size_t>(p - m_buffer);
}

void Batch::Riga(const char *testo, std::size_t n)
{
    if (n > 0 && testo[n - 1] == '\r')
        --n;
    // The code field forces upper case; plain ASCII is converted here, anything else goes
    // through the conversion of the other commands.
    char *const maiuscolo = m_maiuscolo.get();
    bool controllo = false;
    // A control character (a tab among them) is noted for the echo.
    auto diControllo = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    const unsigned char alto =
        n == 16 ? MaiuscoloAscii<16>(testo, maiuscolo, 16, diControllo, controllo)
                : MaiuscoloAscii<0>(testo, maiuscolo, n, diControllo, controllo);
    const int nuova = 1 - m_sospesa;
    EsitoRapido &esito = m_esiti[nuova];
    if (alto < 0x80)
        m_analizzatore.Verifica({maiuscolo, n}, esito);
    else
        m_analizzatore.Verifica(CampoMaiuscolo({testo, n}), esito);
    // The answer is written one line late, so that the place columns it copies are on their
    // way to the cache while the next code is examined.
    if (const char *posto = PostoRiga(esito.riga))
        __builtin_prefetch(posto);
    RispostaSospesa();
    // The code as read. A line of a code's length is copied in one fixed step: the input
    // buffer has room past its data and the output buffer a margin for every line.
    if (alto >= 0x80 || controllo) {
        const std::string eco = Eco({testo, n}, m_terminale);
        Aggiungi(eco.data(), eco.size());
    } else if (n <= CopiaFissa && m_pieno + MargineRiga <= m_capacita) {
        std::memcpy(m_buffer + m_pieno, testo, CopiaFissa);
        m_pieno += n;
    } else {
        Aggiungi(testo, n);
    }
    m_sospesa = nuova;
    m_haSospesa = true;
}

void Batch::RispostaSospesa()
{
    if (m_haSospesa) {
        Risposta(m_esiti[m_sospesa]);
        m_haSospesa = false;
    }
}

void Batch::RigaQualsiasi(const char *testo, std::size_t n)
{
    if (n < CapacitaIngresso) {
        Riga(testo, n);
        return;
    }
    // A line that would not fit the input buffer of the streaming reader is answered as
    // that reader answers it: echoed in pieces of the buffer's length.
    RispostaSospesa();
    IniziaLunga();
    for (std::size_t inizio = 0; inizio < n; inizio += CapacitaIngresso) {
        const std::size_t parte = std::min(CapacitaIngresso, n - inizio);
        ContinuaLunga(testo + inizio, parte, inizio + parte == n);
    }
    ChiudiLunga();
}

char *Batch::RigheIntere(char *testo, char *fineDati)
{
    // A line feed just past the data stops the scan without a bound check per byte.
    *fineDati = '\n';
    char *riga = testo;
    for (;;) {
        // The seventeen bytes are there: the input buffer has room past its data, and a line
        // feed is put after it.
        char *a_capo = RigaDiSedici(riga) ? riga + 16 : TrovaACapo(riga);
        if (a_capo == fineDati)
            return riga;
        RigaQualsiasi(riga, static_cast<std::size_t>(a_capo - riga));
        riga = a_capo + 1;
    }
}

void Batch::Blocco(char *testo, std::size_t n)
{
    char *const fineDati = testo + n;
    char *riga = RigheIntere(testo, fineDati);
    if (riga < fineDati)
        RigaQualsiasi(riga, static_cast<std::size_t>(fineDati - riga));
    RispostaSospesa();
    Svuota();
}

void Batch::IniziaLunga()
{
    m_soloSpazi = true;
    m_soloControllo = 0;
    m_oltreControllo = false;
    m_crSospeso = false;
}

void Batch::ContinuaLunga(const char *testo, std::size_t n, bool finale)
{
    if (n > 0 && m_crSospeso) {
        // The carriage return held back was not the line's last character after all.
        m_crSospeso = false;
        Aggiungi("\r", 1);
        Classifica("\r", 1);
    }
    if (n > 0 && testo[n - 1] == '\r') {
        --n;
        m_crSospeso = !finale;
    } else if (finale) {
        m_crSospeso = false;
    }
    const std::string eco = Eco({testo, n}, m_terminale);
    Aggiungi(eco.data(), eco.size());
    Classifica(testo, n);
}

void Batch::Classifica(const char *testo, std::size_t n)
{
    for (std::size_t i = 0; i < n && !m_oltreControllo; ++i) {
        const auto c = static_cast<unsigned char>(testo[i]);
        if (c != ' ')
            m_soloSpazi = false;
        if (c > ' ')
            m_oltreControllo = true;
        else if (c != ' ' && m_soloControllo == 0)
            m_soloControllo = static_cast<char>(c);
    }
}

void Batch::ChiudiLunga()
{
    // Far more than 16 characters: the text checked stands for the line in the only two
    // ways the form checks can tell such a line apart, blank-like or not.
    char carattere = 'X';
    if (m_soloSpazi)
        carattere = ' ';
    else if (!m_oltreControllo)
        carattere = m_soloControllo;
    const std::string rappresentante(64, carattere);
    Risposta(m_analizzatore.Verifica(rappresentante));
}

int Batch::Esegui(const Argomenti &argomenti)
{
    char *const ingresso = m_ingresso.get();
    std::size_t pieno = 0;
    bool lunga = false;
    for (;;) {
        const ssize_t letti = ::read(STDIN_FILENO, ingresso + pieno, CapacitaIngresso - pieno);
        if (letti < 0) {
            if (errno == EINTR)
                continue;
            Svuota();
            return ErroreDati(argomenti, ErroreFile{"<stdin>", MotivoErrore(errno)});
        }
        if (letti == 0)
            break;
        pieno += static_cast<std::size_t>(letti);

        std::size_t inizio = 0;
        if (lunga) {
            const auto *a_capo = static_cast<const char *>(std::memchr(ingresso, '\n', pieno));
            const std::size_t fine = a_capo ? static_cast<std::size_t>(a_capo - ingresso) : pieno;
            ContinuaLunga(ingresso, fine, a_capo != nullptr);
            if (!a_capo) {
                pieno = 0;
                continue;
            }
            ChiudiLunga();
            lunga = false;
            inizio = fine + 1;
        }
        char *const fineDati = ingresso + pieno;
        char *riga = RigheIntere(ingresso + inizio, fineDati);
        inizio = static_cast<std::size_t>(riga - ingresso);
        if (inizio == 0 && pieno == CapacitaIngresso) {
            // One line fills the whole buffer.
            lunga = true;
            RispostaSospesa();
            IniziaLunga();
            ContinuaLunga(ingresso, pieno, false);
            pieno = 0;
        } else if (inizio > 0) {
            std::memmove(ingresso, ingresso + inizio, pieno - inizio);
            pieno -= inizio;
        }
        if (m_erroreScrittura != 0)
            break;
    }
    if (lunga)
        ChiudiLunga();
    else if (pieno > 0)
        Riga(ingresso, pieno);
    RispostaSospesa();
    Svuota();
    if (m_erroreScrittura != 0)
        return ErroreDati(argomenti, ErroreFile{"<stdout>", MotivoErrore(m_erroreScrittura), true});
    return UscitaRiuscita;
}

// The parallel reader: blocks of whole lines go to the workers, whose answers are written
// in input order as soon as the oldest block is done. A block is as large as the streaming
// reader's buffer (a long line goes in whole pieces of it): its lines and their answers
// stay in the worker's cache.
constexpr std::size_t CapacitaBlocco = CapacitaIngresso;

class BatchParallelo
{
public:
    // The workers start with the second block: a small input is answered without them.
    BatchParallelo(const AnalizzatoreCF &analizzatore, unsigned lavoratori, bool terminale)
        : m_analizzatore(analizzatore), m_lavoratori(lavoratori), m_terminale(terminale),
          m_lotti(lavoratori + 2), m_riporto(new char[CapacitaBlocco])
    {
        // Room for the answers of a block of codes from the start: growing it would copy them.
        for (Lotto &l : m_lotti) {
            l.testo.reset(new char[CapacitaBlocco + CodaBlocco]);
            l.risposte.resize(4 * CapacitaBlocco);
        }
    }

    ~BatchParallelo()
    {
        {
            std::lock_guard<std::mutex> blocco(m_mutex);
            m_fine = true;
        }
        m_lavoro.notify_all();
        for (std::thread &t : m_thread)
            t.join();
    }

    int Esegui(const Argomenti &argomenti);

private:
    struct Lotto
    {
        std::unique_ptr<char[]> testo;
        std::size_t lunghezza = 0;
        Risposte risposte; // the answers are its first `scritte` bytes
        std::size_t scritte = 0;
        bool pronto = false;
    };

    void Lavora();
    // Reads into `testo` from `pieno` on until the block is full or the input ends.
    bool Riempi(char *testo, std::size_t &pieno);
    // Writes the answers of the oldest block, waiting for it when `attendi`; false when it
    // was not done yet.
    bool ScriviPrimo(bool attendi);
    void ScriviTutti();
    // A line longer than a block, whose first `pieno` bytes are in `testo`: streamed to the
    // output; what follows its line feed is left in the carry.
    void LineaLunga(char *testo, std::size_t pieno);

    const AnalizzatoreCF &m_analizzatore;
    unsigned m_lavoratori;
    bool m_terminale;
    std::vector<Lotto> m_lotti; // a ring of the blocks in flight
    std::size_t m_primo = 0;    // the oldest of them
    std::size_t m_inVolo = 0;
    std::unique_ptr<char[]> m_riporto; // a line cut at the end of the last block
    std::size_t m_lunghezzaRiporto = 0;
    std::optional<Batch> m_lunghe; // answers lines longer than a block
    bool m_finito = false;         // the input has ended
    int m_erroreLettura = 0;
    int m_erroreScrittura = 0;

    std::mutex m_mutex;
    std::condition_variable m_lavoro, m_fatto;
    std::deque<std::size_t> m_coda; // blocks waiting for a worker
    bool m_fine = false;
    std::vector<std::thread> m_thread;
};

void BatchParallelo::Lavora()
{
    Batch batch(m_analizzatore, m_terminale);
    for (;;) {
        std::size_t indice;
        {
            std::unique_lock<std::mutex> blocco(m_mutex);
            m_lavoro.wait(blocco, [this] { return m_fine || !m_coda.empty(); });
            if (m_coda.empty())
                return;
            indice = m_coda.front();
            m_coda.pop_front();
        }
        Lotto &lotto = m_lotti[indice];
        batch.ImpostaDestinazione(&lotto.risposte);
        batch.Blocco(lotto.testo.get(), lotto.lunghezza);
        lotto.scritte = batch.Scritti();
        {
            std::lock_guard<std::mutex> blocco(m_mutex);
            lotto.pronto = true;
        }
        m_fatto.notify_all();
    }
}

bool BatchParallelo::Riempi(char *testo, std::size_t &pieno)
{
    while (pieno < CapacitaBlocco && !m_finito) {
        const ssize_t letti = ::read(STDIN_FILENO, testo + pieno, CapacitaBlocco - pieno);
        if (letti < 0) {
            if (errno == EINTR)
                continue;
            m_erroreLettura = errno;
            return false;
        }
        if (letti == 0)
            m_finito = true;
        pieno += static_cast<std::size_t>(letti);
    }
    return true;
}

bool BatchParallelo::ScriviPrimo(bool attendi)
{
    Lotto &lotto = m_lotti[m_primo];
    {
        std::unique_lock<std::mutex> blocco(m_mutex);
        if (attendi)
            m_fatto.wait(blocco, [&] { return lotto.pronto; });
        else if (!lotto.pronto)
            return false;
        lotto.pronto = false;
    }
    if (m_erroreScrittura == 0)
        m_erroreScrittura = ScriviTutto(lotto.risposte.data(), lotto.scritte);
    m_primo = (m_primo + 1) % m_lotti.size();
    --m_inVolo;
    return true;
}

void BatchParallelo::ScriviTutti()
{
    while (m_inVolo > 0)
        ScriviPrimo(true);
}

void BatchParallelo::LineaLunga(char *testo, std::size_t pieno)
{
    // Everything before it is written first: the line's echo goes straight out.
    ScriviTutti();
    if (!m_lunghe)
        m_lunghe.emplace(m_analizzatore, m_terminale);
    m_lunghe->IniziaLunga();
    for (;;) {
        const auto *a_capo = static_cast<const char *>(std::memchr(testo, '\n', pieno));
        const std::size_t fine = a_capo ? static_cast<std::size_t>(a_capo - testo) : pieno;
        std::size_t inizio = 0;
        do {
            const std::size_t parte = std::min(CapacitaIngresso, fine - inizio);
            m_lunghe->ContinuaLunga(testo + inizio, parte, a_capo && inizio + parte == fine);
            inizio += parte;
        } while (inizio < fine);
        if (a_capo) {
            m_lunghezzaRiporto = pieno - fine - 1;
            std::memcpy(m_riporto.get(), a_capo + 1, m_lunghezzaRiporto);
            break;
        }
        pieno = 0;
        if (!Riempi(testo, pieno) || pieno == 0)
            break;
    }
    m_lunghe->ChiudiLunga();
    if (m_erroreScrittura == 0)
        m_erroreScrittura = m_lunghe->Svuota();
}

int BatchParallelo::Esegui(const Argomenti &argomenti)
{
    bool primo = true;
    // A line longer than a block may end the input and still leave whole lines after it.
    while ((!m_finito || m_lunghezzaRiporto > 0) && m_erroreScrittura == 0) {
        if (m_inVolo == m_lotti.size())
            ScriviPrimo(true);
        Lotto &lotto = m_lotti[(m_primo + m_inVolo) % m_lotti.size()];
        char *const testo = lotto.testo.get();
        std::size_t pieno = m_lunghezzaRiporto;
        std::memcpy(testo, m_riporto.get(), pieno);
        m_lunghezzaRiporto = 0;
        if (!Riempi(testo, pieno))
            break;
        if (pieno == 0)
            break;
        if (primo && m_finito) {
            // The whole input in one block: answered here, with no worker to wait for.
            Batch batch(m_analizzatore, m_terminale);
            batch.Blocco(testo, pieno);
            m_erroreScrittura = batch.Svuota();
            break;
        }
        if (primo) {
            for (unsigned i = 0; i < m_lavoratori; ++i)
                m_thread.emplace_back([this] { Lavora(); });
            primo = false;
        }
        std::size_t taglio = pieno;
        if (!m_finito) {
            const char *ultimo = testo + pieno;
            while (ultimo > testo && ultimo[-1] != '\n')
                --ultimo;
            if (ultimo == testo) {
                LineaLunga(testo, pieno);
                continue;
            }
            taglio = static_cast<std::size_t>(ultimo - testo);
        }
        m_lunghezzaRiporto = pieno - taglio;
        std::memcpy(m_riporto.get(), testo + taglio, m_lunghezzaRiporto);
        lotto.lunghezza = taglio;
        {
            std::lock_guard<std::mutex> blocco(m_mutex);
            m_coda.push_back((m_primo + m_inVolo) % m_lotti.size());
        }
        ++m_inVolo;
        m_lavoro.notify_one();
        while (m_inVolo > 0 && ScriviPrimo(false)) {
        }
    }
    ScriviTutti();
    if (m_erroreLettura != 0 && m_erroreScrittura == 0)
        return ErroreDati(argomenti, ErroreFile{"<stdin>", MotivoErrore(m_erroreLettura)});
    if (m_erroreScrittura != 0)
        return ErroreDati(argomenti, ErroreFile{"<stdout>", MotivoErrore(m_erroreScrittura), true});
    return UscitaRiuscita;
}

// How many cores the batch may use: those this process may run on, or the number given in
// VELMORA_BATCH_LAVORATORI (1: the single-threaded streaming reader).
unsigned Lavoratori()
{
    if (const char *testo = std::getenv("VELMORA_BATCH_LAVORATORI")) {
        const long n = std::strtol(testo, nullptr, 10);
        if (n >= 1 && n <= 64)
            return static_cast<unsigned>(n);
    }
    cpu_set_t insieme;
    CPU_ZERO(&insieme);
    if (sched_getaffinity(0, sizeof insieme, &insieme) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&insieme)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

int EseguiBatch(const AnalizzatoreCF &analizzatore, const Argomenti &argomenti, unsigned lavoratori)
{
    const bool terminale = ::isatty(STDOUT_FILENO) == 1;
    if (lavoratori > 1) {
        BatchParallelo batch(analizzatore, lavoratori, terminale);
        return batch.Esegui(argomenti);
    }
    Batch batch(analizzatore, terminale);
    return batch.Esegui(argomenti);
}

int ComandoBatch(const Argomenti &a)
{
    if (a.json)
        return ErroreUso(a, "--json non previsto per batch");
    if (!a.posizionali.empty() || !a.opzioni.empty())
        return ErroreUso(a, "batch non prende argomenti: i codici si leggono da stdin");

    DatiLocalita localita(a);
    if (auto errore = localita.Comuni())
        return ErroreDati(a, *errore);

    const AnalizzatoreCF analizzatore(localita.Caricate().comuni);
    return EseguiBatch(analizzatore, a, Lavoratori());
}
