// The batch check: one code per line of standard input, one answer line per code. Built
// for throughput: input is read in large blocks and split by hand, answers are gathered in
// one output buffer written in large chunks, and a line needs no allocation of its own
// unless it holds characters outside ASCII.

#include "Comandi.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "Analisi.h"
#include "Codifica.h"
#include "Dati.h"
#include "TabellaLocalita.h"
#include "Uscita.h"

namespace {

constexpr std::size_t CapacitaIngresso = std::size_t{1} << 17;
// One answer line beyond its echoed code stays well under this margin.
constexpr std::size_t MargineRiga = 1024;
constexpr std::size_t CapacitaUscita = std::size_t{1} << 17;
constexpr std::size_t CopiaFissa = 32;

// Upper case of plain ASCII letters into `verso`; the bits of all bytes or-ed together, so
// that a byte above 0x7F shows, and whether a tab was seen. With `Fisso` the length is known
// when compiling: the common sixteen-character line then takes a single vector step.
template <std::size_t Fisso>
unsigned char Maiuscolo(const char *testo, char *verso, std::size_t n, bool &tab)
{
    if constexpr (Fisso != 0)
        n = Fisso;
    unsigned char alto = 0;
    unsigned char tabulazioni = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(testo[i]);
        alto |= c;
        tabulazioni |= static_cast<unsigned char>(c == '\t');
        verso[i] = static_cast<char>(static_cast<unsigned char>(c - 'a') < 26 ? c - 32 : c);
    }
    tab = tabulazioni != 0;
    return alto;
}

// The echo of a line that holds a tab or a byte above 0x7F: a tab would split the echo into
// columns of its own, so it becomes a blank; a byte that is no UTF-8 becomes "?", so that
// every answer line is UTF-8.
std::string Eco(std::string_view testo)
{
    std::string eco = Utf8Pulito(testo);
    for (char &c : eco) {
        if (c == '\t')
            c = ' ';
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

class Batch
{
public:
    explicit Batch(const AnalizzatoreCF &analizzatore)
        : m_analizzatore(analizzatore), m_ingresso(new char[CapacitaIngresso + CopiaFissa]()),
          m_uscita(new char[CapacitaUscita]), m_maiuscolo(new char[CapacitaIngresso])
    {
    }

    // Reads standard input to its end and writes the answers; the exit status.
    int Esegui(const Argomenti &argomenti);

private:
    void Riga(const char *testo, std::size_t n);
    void RispostaSospesa();
    void IniziaLunga();
    void ContinuaLunga(const char *testo, std::size_t n, bool finale);
    void ChiudiLunga();
    void Classifica(const char *testo, std::size_t n);
    void Risposta(const EsitoRapido &esito);

    void Aggiungi(const char *testo, std::size_t n);
    char *ScriviTesto(char *p, std::string_view win1252);
    char *ScriviProblema(char *p, std::string_view win1252);
    void Svuota();

    const AnalizzatoreCF &m_analizzatore;
    std::unique_ptr<char[]> m_ingresso;
    std::unique_ptr<char[]> m_uscita;
    std::unique_ptr<char[]> m_maiuscolo; // the line as the upper-case field holds it
    EsitoRapido m_sospesa;               // the answer of the line last echoed
    bool m_haSospesa = false;
    std::size_t m_pieno = 0;
    int m_erroreScrittura = 0;

    // UTF-8 forms of engine texts that are not plain ASCII, by the address of the text:
    // the answers' texts are constants or cells of the municipality table.
    struct Traduzione
    {
        std::size_t lunghezza = 0; // of the engine text
        std::string utf8;
    };
    std::unordered_map<const char *, Traduzione> m_tradotti;
    const std::string &Tradotto(std::string_view win1252);

    // A line longer than the input buffer: echoed as it streams by; only whether it held
    // anything but blanks, and anything but control characters, decides its answer.
    bool m_soloSpazi = true;
    char m_soloControllo = 0; // a control character seen, while nothing above blank is
    bool m_oltreControllo = false;
    bool m_crSospeso = false;
};

void Batch::Svuota()
{
    std::size_t scritti = 0;
    while (scritti < m_pieno && m_erroreScrittura == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, m_uscita.get() + scritti, m_pieno - scritti);
        if (n < 0) {
            if (errno != EINTR)
                m_erroreScrittura = errno;
            continue;
        }
        scritti += static_cast<std::size_t>(n);
    }
    m_pieno = 0;
}

void Batch::Aggiungi(const char *testo, std::size_t n)
{
    if (m_pieno + n + MargineRiga > CapacitaUscita)
        Svuota();
    while (n + MargineRiga > CapacitaUscita) {
        const std::size_t parte = CapacitaUscita - MargineRiga;
        std::memcpy(m_uscita.get(), testo, parte);
        m_pieno = parte;
        Svuota();
        testo += parte;
        n -= parte;
    }
    std::memcpy(m_uscita.get() + m_pieno, testo, n);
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
    auto [voce, nuova] = m_tradotti.try_emplace(win1252.data());
    Traduzione &t = voce->second;
    if (nuova || t.lunghezza != win1252.size()) {
        t.lunghezza = win1252.size();
        t.utf8 = Utf8(win1252);
        for (char &c : t.utf8) {
            if (c == '\n')
                c = ' ';
        }
    }
    return t.utf8;
}

char *Batch::ScriviProblema(char *p, std::string_view win1252)
{
    const std::string &utf8 = Tradotto(win1252);
    std::memcpy(p, utf8.data(), utf8.size());
    return p + utf8.size();
}

void Batch::Risposta(const EsitoRapido &esito)
{
    if (m_pieno + MargineRiga > CapacitaUscita)
        Svuota();
    char *p = m_uscita.get() + m_pieno;
    *p++ = '\t';
    *p++ = esito.valido ? '1' : '0';
    *p++ = '\t';
    if (esito.sesso != 0)
        *p++ = esito.sesso;
    *p++ = '\t';
    // All eight characters are copied whatever the length: a fixed copy is cheaper.
    std::memcpy(p, esito.data.data(), esito.data.size());
    p += esito.lunghezzaData;
    *p++ = '\t';
    p = ScriviTesto(p, esito.luogo);
    *p++ = '\t';
    p = ScriviTesto(p, esito.provincia);
    *p++ = '\t';
    if (!esito.problema.empty())
        p = ScriviProblema(p, esito.problema);
    *p++ = '\n';
    m_pieno = static_cast<std::size_t>(p - m_uscita.get());
}

void Batch::Riga(const char *testo, std::size_t n)
{
    if (n > 0 && testo[n - 1] == '\r')
        --n;
    // The code field forces upper case; plain ASCII is converted here, anything else goes
    // through the conversion of the other commands.
    char *const maiuscolo = m_maiuscolo.get();
    bool tab = false;
    const unsigned char alto =
        n == 16 ? Maiuscolo<16>(testo, maiuscolo, 16, tab) : Maiuscolo<0>(testo, maiuscolo, n, tab);
    const EsitoRapido esito = alto < 0x80 ? m_analizzatore.Verifica({maiuscolo, n})
                                          : m_analizzatore.Verifica(CampoMaiuscolo({testo, n}));
    // The answer is written one line late, so that the place name it copies from the
    // municipality table is on its way to the cache while the next code is examined.
    __builtin_prefetch(esito.luogo.data());
    RispostaSospesa();
    // The code as read. A line of a code's length is copied in one fixed step: the input
    // buffer has room past its data and the output buffer a margin for every line.
    if (alto >= 0x80 || tab) {
        const std::string eco = Eco({testo, n});
        Aggiungi(eco.data(), eco.size());
    } else if (n <= CopiaFissa && m_pieno + MargineRiga <= CapacitaUscita) {
        std::memcpy(m_uscita.get() + m_pieno, testo, CopiaFissa);
        m_pieno += n;
    } else {
        Aggiungi(testo, n);
    }
    m_sospesa = esito;
    m_haSospesa = true;
}

void Batch::RispostaSospesa()
{
    if (m_haSospesa) {
        Risposta(m_sospesa);
        m_haSospesa = false;
    }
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
    const std::string eco = Eco({testo, n});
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
            return ErroreDati(argomenti, ErroreFile{"<stdin>", std::strerror(errno)});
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
        // A line feed just past the data stops the scan without a bound check per byte.
        char *const fineDati = ingresso + pieno;
        *fineDati = '\n';
        char *riga = ingresso + inizio;
        for (;;) {
            char *a_capo = TrovaACapo(riga);
            if (a_capo == fineDati)
                break;
            Riga(riga, static_cast<std::size_t>(a_capo - riga));
            riga = a_capo + 1;
        }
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
        return ErroreDati(argomenti,
                          ErroreFile{"<stdout>", std::strerror(m_erroreScrittura), true});
    return UscitaRiuscita;
}

} // namespace

int ComandoBatch(const Argomenti &a)
{
    if (a.json)
        return ErroreUso(a, "--json non previsto per batch");
    if (!a.posizionali.empty() || !a.opzioni.empty())
        return ErroreUso(a, "batch non prende argomenti: i codici si leggono da stdin");

    TabelleLocalita tabelle;
    if (auto errore = CaricaComuni(CartellaDati(a), tabelle))
        return ErroreDati(a, *errore);

    const AnalizzatoreCF analizzatore(tabelle.comuni);
    Batch batch(analizzatore);
    return batch.Esegui(a);
}
