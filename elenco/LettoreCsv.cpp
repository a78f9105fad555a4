#include "LettoreCsv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Blanks around a field are part of it: a list is echoed as it was.
int MaiSpazio(unsigned char)
{
    return 0;
}

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// The delimiter of a first row: the most frequent of ";", tab and "," outside quotes; on a
// tie, or when there is none, ";" first, then tab.
char Separatore(std::string_view riga)
{
    constexpr std::array<char, 3> candidati = {';', '\t', ','};
    std::array<std::size_t, 3> conti{};
    bool virgolette = false;
    for (const char c : riga) {
        if (c == '"')
            virgolette = !virgolette;
        else if (!virgolette) {
            for (std::size_t i = 0; i < candidati.size(); ++i)
                conti[i] += c == candidati[i];
        }
    }
    std::size_t scelto = 0;
    for (std::size_t i = 1; i < candidati.size(); ++i) {
        if (conti[i] > conti[scelto])
            scelto = i;
    }
    return candidati[scelto];
}

// The length of the first row (up to its line end, outside quotes), or npos when the text
// holds no whole first row yet.
std::size_t FinePrimaRiga(std::string_view testo)
{
    bool virgolette = false;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c == '"')
            virgolette = !virgolette;
        else if (!virgolette && (c == '\n' || c == '\r'))
            return i;
    }
    return std::string_view::npos;
}

// How many line feeds `testo` holds, sixteen bytes at a time: each byte of a vector counts
// the line feeds seen in its place, summed before any of them can overflow.
long long ContaRighe(std::string_view testo)
{
    using Vettore = char __attribute__((vector_size(16)));
    long long righe = 0;
    std::size_t i = 0;
    while (i + sizeof(Vettore) <= testo.size()) {
        Vettore conti{};
        const std::size_t passi = std::min<std::size_t>((testo.size() - i) / sizeof(Vettore), 255);
        for (std::size_t k = 0; k < passi; ++k, i += sizeof(Vettore)) {
            Vettore v;
            std::memcpy(&v, testo.data() + i, sizeof v);
            conti -= v == '\n'; // -1 where equal
        }
        for (std::size_t k = 0; k < sizeof(Vettore); ++k)
            righe += static_cast<unsigned char>(conti[k]);
    }
    for (; i < testo.size(); ++i)
        righe += testo[i] == '\n';
    return righe;
}

} // namespace

LettoreCsv::LettoreCsv(std::function<void(RecordCsv &)> consegna, std::size_t massimoRiga)
    : m_massimo(massimoRiga), m_consegna(std::move(consegna))
{
    csv_init(&m_parser, CSV_REPALL_NL);
    csv_set_space_func(&m_parser, MaiSpazio);
}

LettoreCsv::~LettoreCsv()
{
    csv_free(&m_parser);
}

void LettoreCsv::Campo(void *testo, std::size_t n, void *dati)
{
    auto *l = static_cast<LettoreCsv *>(dati);
    if (l->m_troppoLunga)
        return;
    l->m_byteRecord += n + 1;
    if (l->m_byteRecord > l->m_massimo) {
        l->m_troppoLunga = true;
        return;
    }
    RecordCsv &r = l->m_record;
    if (r.numero == r.campi.size())
        r.campi.emplace_back();
    r.campi[r.numero++].assign(static_cast<const char *>(testo), n);
}

void LettoreCsv::FineRecord(int carattere, void *dati)
{
    auto *l = static_cast<LettoreCsv *>(dati);
    RecordCsv &r = l->m_record;
    const bool crPrima = l->m_crPrima;
    l->m_crPrima = carattere == '\r';
    if (l->m_troppoLunga)
        return;
    if (r.numero == 0) {
        // The LF of a CR LF line end is no line of its own.
        if (carattere == '\n' && crPrima)
            return;
        ++r.riga;
        ++l->m_vuote;
        l->m_finito = true;
        return;
    }
    ++r.riga;
    l->m_consegna(r);
    r.numero = 0;
    r.semplice = false;
    l->m_byteRecord = 0;
    l->m_finito = true;
}

bool LettoreCsv::TroppoLunga()
{
    m_troppoLunga = true;
    m_errore = "riga " + std::to_string(m_record.riga + 1) + " troppo lunga (oltre " +
               std::to_string(m_massimo >> 10) + " KiB): virgolette non chiuse?";
    return false;
}

bool LettoreCsv::DaLibcsv(std::string_view testo)
{
    if (csv_parse(&m_parser, testo.data(), testo.size(), Campo, FineRecord, this) != testo.size()) {
        m_errore = "testo CSV non leggibile: " + std::string(csv_strerror(csv_error(&m_parser)));
        return false;
    }
    if (m_troppoLunga || csv_get_buffer_size(&m_parser) > m_massimo + testo.size())
        return TroppoLunga();
    return true;
}

void LettoreCsv::Semplice(std::string_view riga)
{
    // A line without quotes and without a carriage return inside has nothing to unquote:
    // its fields lie between the delimiters.
    if (riga.ends_with('\r'))
        riga.remove_suffix(1);
    m_crPrima = false;
    if (riga.empty()) {
        ++m_record.riga;
        ++m_vuote;
        return;
    }
    if (m_linea) {
        ++m_record.riga;
        m_linea(riga, m_record.riga);
        return;
    }
    const std::size_t prima = m_record.numero;
    DividiLinea(riga, m_formato.separatore, m_record);
    m_byteRecord += riga.size() + (m_record.numero - prima);
    if (m_byteRecord > m_massimo)
        m_troppoLunga = true;
    FineRecord('\n', this);
}

void LettoreCsv::DividiLinea(std::string_view linea, char separatore, RecordCsv &record)
{
    record.semplice = true;
    for (;;) {
        const std::size_t fine = linea.find(separatore);
        if (record.numero == record.campi.size())
            record.campi.emplace_back();
        record.campi[record.numero++].assign(linea.substr(0, fine));
        if (fine == std::string_view::npos)
            break;
        linea.remove_prefix(fine + 1);
    }
}

bool LettoreCsv::Riga(std::string_view riga, bool virgolette, bool ritorni)
{
    // Within a quoted field, or a line with a quote or a lone carriage return, libcsv reads
    // it; every other line is split right here, which is most of any list. A piece of the
    // input without quotes or carriage returns at all spares the look at each line.
    const std::string_view corpo = riga.substr(0, riga.size() - 1);
    const bool semplice = m_inCsv == false &&
                          (!virgolette || riga.find('"') == std::string_view::npos) &&
                          (!ritorni || corpo.empty() ||
                           corpo.substr(0, corpo.size() - 1).find('\r') == std::string_view::npos);
    if (semplice) {
        if (riga.size() > m_massimo)
            return TroppoLunga();
        Semplice(corpo);
        return !m_troppoLunga || TroppoLunga();
    }
    m_finito = false;
    if (!DaLibcsv(riga))
        return false;
    // After a whole record libcsv is back at the start of a row.
    m_inCsv = !m_finito;
    return true;
}

std::size_t LettoreCsv::Linee(std::string_view testo, bool virgolette, bool ritorni)
{
    if (!m_linea || m_inCsv || !m_resto.empty() || testo.size() > m_massimo)
        return 0;
    // The run ends before the first quote, and before a carriage return that is not part of a
    // line end: the line that holds either is read by libcsv.
    std::size_t limite = virgolette ? std::min(testo.find('"'), testo.size()) : testo.size();
    for (std::size_t cr = ritorni ? testo.find('\r') : testo.npos; cr < limite;
         cr = testo.find('\r', cr + 1)) {
        if (cr + 1 < testo.size() && testo[cr + 1] != '\n') {
            limite = cr;
            break;
        }
    }
    const void *ultimo = limite > 0 ? ::memrchr(testo.data(), '\n', limite) : nullptr;
    if (!ultimo)
        return 0;
    const std::string_view linee = testo.substr(
        0, static_cast<std::size_t>(static_cast<const char *>(ultimo) - testo.data()) + 1);
    const long long prima = m_record.riga + 1;
    m_record.riga += ContaRighe(linee);
    m_crPrima = false;
    m_linea(linee, prima);
    return linee.size();
}

bool LettoreCsv::Analizza(std::string_view testo)
{
    const bool virgolette = testo.find('"') != std::string_view::npos;
    const bool ritorni = testo.find('\r') != std::string_view::npos;
    while (!testo.empty()) {
        const std::size_t acapo = testo.find('\n');
        if (acapo == std::string_view::npos) {
            // The rest of a line comes with the next piece.
            if (m_resto.size() + testo.size() > m_massimo) {
                if (m_inCsv || testo.find('"') != std::string_view::npos ||
                    m_resto.find('"') != std::string::npos) {
                    // Within a quoted field: libcsv holds it, bounded by the same check.
                    m_resto.append(testo);
                    const bool ok = DaLibcsv(m_resto);
                    m_resto.clear();
                    m_inCsv = true;
                    return ok;
                }
                return TroppoLunga();
            }
            m_resto.append(testo);
            return true;
        }
        if (const std::size_t n = Linee(testo, virgolette, ritorni); n > 0) {
            testo.remove_prefix(n);
            continue;
        }
        std::string_view riga = testo.substr(0, acapo + 1);
        testo.remove_prefix(acapo + 1);
        if (!m_resto.empty()) {
            m_resto.append(riga);
            const std::string intera = std::move(m_resto);
            m_resto.clear();
            if (!Riga(intera, true, true))
                return false;
            continue;
        }
        if (!Riga(riga, virgolette, ritorni))
            return false;
    }
    return true;
}

bool LettoreCsv::Avvia(bool fine)
{
    std::string_view testo = m_inizio;
    const std::size_t riga = FinePrimaRiga(testo);
    if (riga == std::string_view::npos && !fine && testo.size() <= m_massimo)
        return true; // the first row is not whole yet
    m_avviato = true;
    if (testo.starts_with(Bom)) {
        m_formato.bom = true;
        testo.remove_prefix(Bom.size());
    }
    const std::string_view prima = testo.substr(0, FinePrimaRiga(testo));
    m_formato.separatore = Separatore(prima);
    m_formato.virgolette = prima.starts_with('"');
    m_formato.crlf = prima.size() >= testo.size() || testo.substr(prima.size()).starts_with("\r\n");
    csv_set_delim(&m_parser, static_cast<unsigned char>(m_formato.separatore));
    const bool riuscito = Analizza(testo);
    std::string().swap(m_inizio);
    return riuscito;
}

bool LettoreCsv::Leggi(std::string_view pezzo)
{
    if (!m_errore.empty())
        return false;
    if (m_avviato)
        return Analizza(pezzo);
    m_inizio.append(pezzo);
    return Avvia(false);
}

bool LettoreCsv::Fine()
{
    if (!m_errore.empty())
        return false;
    if (!m_avviato && !Avvia(true))
        return false;
    // A last line without its line end.
    if (!m_resto.empty()) {
        const std::string ultima = std::move(m_resto);
        m_resto.clear();
        if (!m_inCsv && ultima.find('"') == std::string::npos &&
            ultima.find('\r') == std::string::npos) {
            if (ultima.size() > m_massimo)
                return TroppoLunga();
            Semplice(ultima);
        } else if (!DaLibcsv(ultima)) {
            return false;
        }
    }
    csv_fini(&m_parser, Campo, FineRecord, this);
    if (m_troppoLunga) {
        m_errore = "riga " + std::to_string(m_record.riga + 1) + " troppo lunga";
        return false;
    }
    return true;
}

bool Utf8Valido(std::string_view testo)
{
    const auto *p = reinterpret_cast<const unsigned char *>(testo.data());
    const auto *fine = p + testo.size();
    while (p < fine) {
        // Plain ASCII thirty-two, then eight bytes at a time.
        if (fine - p >= 32) {
            std::uint64_t parole[4];
            __builtin_memcpy(parole, p, sizeof parole);
            if (((parole[0] | parole[1] | parole[2] | parole[3]) & 0x8080808080808080u) == 0) {
                p += 32;
                continue;
            }
        }
        if (fine - p >= 8) {
            std::uint64_t parola;
            __builtin_memcpy(&parola, p, 8);
            if ((parola & 0x8080808080808080u) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int seguito;
        std::uint32_t minimo;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            seguito = 1;
            minimo = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            seguito = 2;
            minimo = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            seguito = 3;
            minimo = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (fine - p <= seguito)
            return false;
        for (int i = 1; i <= seguito; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += seguito + 1;
    }
    return true;
}
