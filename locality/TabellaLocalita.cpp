#include "TabellaLocalita.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "Cifrario.h"
#include "VerificaDati.h"

namespace {

unsigned char Maiuscola(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// The code index is ordered as its text entries (code, then row number in decimal) sort
// case-insensitively, so rows of one code follow the text order of their numbers.
bool PrimaNellIndice(const VoceIndiceSigla &a, const VoceIndiceSigla &b)
{
    for (std::size_t i = 0; i < 4; ++i) {
        const auto x = Maiuscola(static_cast<unsigned char>(a.sigla[i]));
        const auto y = Maiuscola(static_cast<unsigned char>(b.sigla[i]));
        if (x != y)
            return x < y;
    }
    char na[16], nb[16];
    const auto fa = std::to_chars(na, na + sizeof na, a.riga).ptr;
    const auto fb = std::to_chars(nb, nb + sizeof nb, b.riga).ptr;
    return std::lexicographical_compare(na, fa, nb, fb);
}

// Case-insensitive comparison of an index entry's code with a code prefix.
int ConfrontaSigla(const std::array<char, 4> &sigla, std::string_view prefisso)
{
    for (std::size_t i = 0; i < prefisso.size() && i < 4; ++i) {
        const auto x = Maiuscola(static_cast<unsigned char>(sigla[i]));
        const auto y = Maiuscola(static_cast<unsigned char>(prefisso[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return prefisso.size() > 4 ? -1 : 0;
}

void AggiornaIniziali(std::array<int, 26> &iniziali, int riga, char precedente, char attuale)
{
    if (riga == 0 || attuale != precedente) {
        if (attuale >= 'A' && attuale <= 'Z')
            iniziali[static_cast<std::size_t>(attuale - 'A')] = riga;
    }
}

int Iniziale(const std::array<int, 26> &iniziali, char lettera)
{
    if (lettera < 'A' || lettera > 'Z')
        return 0;
    return iniziali[static_cast<std::size_t>(lettera - 'A')];
}

template <std::size_t N> void Riempi(std::array<char, N> &dati, std::string_view testo)
{
    dati.fill(' ');
    std::memcpy(dati.data(), testo.data(), std::min(N, testo.size()));
}

} // namespace

EsitoFile TabellaComuni::Carica(const std::string &percorso)
{
    ContenutoFile contenuto;
    auto esito = LeggiFileIntero(percorso, contenuto);
    if (esito)
        contenuto.clear();
    Decodifica(std::move(contenuto));
    return esito;
}

void TabellaComuni::Decodifica(ContenutoFile contenuto)
{
    Svuota();
    m_dati = std::move(contenuto);
    m_numero = m_dati.size() < DatiComune ? 0 : (m_dati.size() - DatiComune) / RecordComune + 1;
    DecriptaRecordInPosto(m_dati.data(), m_dati.size(), RecordComune);
    char precedente = '\0';
    for (std::size_t i = 0; i < m_numero; ++i) {
        const char iniziale = m_dati[i * RecordComune];
        AggiornaIniziali(m_iniziali, static_cast<int>(i), precedente, iniziale);
        precedente = iniziale;
    }
}

void TabellaComuni::Aggiungi(std::string_view dati)
{
    const int riga = Righe();
    // Each row keeps a record's room, its line end after the data characters.
    m_dati.resize(m_numero * RecordComune + RecordComune);
    char *record = m_dati.data() + m_numero * RecordComune;
    std::memset(record, ' ', DatiComune);
    std::memcpy(record, dati.data(), std::min(DatiComune, dati.size()));
    record[DatiComune] = '\r';
    record[DatiComune + 1] = '\n';
    ++m_numero;
    const char precedente = riga > 0 ? Riga(riga - 1).dati[0] : '\0';
    AggiornaIniziali(m_iniziali, riga, precedente, record[0]);
    m_indiceFatto = false;
}

namespace {

// The text order of decimal row numbers as a number: each digit plus one in four bits, from
// the top, so that a number that begins another comes first ("5" before "57" before "6").
std::uint32_t OrdineTesto(int riga)
{
    char cifre[16];
    const char *fine = std::to_chars(cifre, cifre + sizeof cifre, riga).ptr;
    std::uint32_t chiave = 0;
    int quante = 0;
    for (const char *p = cifre; p < fine && quante < 8; ++p, ++quante)
        chiave = chiave << 4 | static_cast<std::uint32_t>(*p - '0' + 1);
    return chiave << (4 * (8 - quante));
}

int Cifre(int riga)
{
    int cifre = 1;
    for (int limite = 10; riga >= limite && cifre < 9; limite *= 10)
        ++cifre;
    return cifre;
}

} // namespace

void TabellaComuni::Completa()
{
    CostruisciIndice();
}

const std::vector<VoceIndiceSigla> &TabellaComuni::IndiceSigle() const
{
    if (!m_indiceFatto)
        CostruisciIndice();
    return m_indice;
}

void TabellaComuni::CostruisciIndice() const
{
    m_indice.resize(m_numero);
    for (std::size_t i = 0; i < m_numero; ++i) {
        std::memcpy(m_indice[i].sigla.data(), m_dati.data() + i * RecordComune + 36, 4);
        m_indice[i].riga = static_cast<int>(i);
    }
    m_indiceFatto = true;
    // Every sound code is a letter and three digits, one of 26 000 slots: the entries are put
    // in slot order by two stable passes over the slot's two bytes, so that the rows of one
    // code stay in the order they come (rows in order, as they are added) and only need the
    // text order of their numbers. Any other code, or a table too large for eight digits,
    // takes the general sort.
    const std::size_t n = m_indice.size();
    std::vector<std::uint16_t> posti(n);
    for (std::size_t i = 0; i < n; ++i) {
        const VoceIndiceSigla &v = m_indice[i];
        const auto lettera = Maiuscola(static_cast<unsigned char>(v.sigla[0]));
        const auto c1 = static_cast<unsigned char>(v.sigla[1] - '0');
        const auto c2 = static_cast<unsigned char>(v.sigla[2] - '0');
        const auto c3 = static_cast<unsigned char>(v.sigla[3] - '0');
        if (lettera < 'A' || lettera > 'Z' || c1 > 9 || c2 > 9 || c3 > 9 || v.riga < 0 ||
            v.riga >= 100000000) {
            std::sort(m_indice.begin(), m_indice.end(), PrimaNellIndice);
            return;
        }
        posti[i] = static_cast<std::uint16_t>((lettera - 'A') * 1000 + c1 * 100 + c2 * 10 + c3);
    }
    std::vector<std::uint32_t> ordine(n), appoggio(n);
    for (std::size_t i = 0; i < n; ++i)
        appoggio[i] = static_cast<std::uint32_t>(i);
    for (const int spostamento : {0, 8}) {
        std::array<std::uint32_t, 257> inizio{};
        for (std::size_t i = 0; i < n; ++i)
            ++inizio[(posti[i] >> spostamento & 0xFFu) + 1];
        for (std::size_t b = 0; b < 256; ++b)
            inizio[b + 1] += inizio[b];
        for (const std::uint32_t i : appoggio)
            ordine[inizio[posti[i] >> spostamento & 0xFFu]++] = i;
        std::swap(ordine, appoggio);
    }
    std::vector<VoceIndiceSigla> ordinato(n);
    for (std::size_t k = 0; k < n; ++k)
        ordinato[k] = m_indice[appoggio[k]];
    // Rows in ascending order with as many digits each are in text order already.
    for (std::size_t da = 0; da < n;) {
        std::size_t a = da + 1;
        while (a < n && posti[appoggio[a]] == posti[appoggio[da]])
            ++a;
        if (a - da > 1 && Cifre(ordinato[da].riga) != Cifre(ordinato[a - 1].riga)) {
            std::sort(ordinato.begin() + static_cast<std::ptrdiff_t>(da),
                      ordinato.begin() + static_cast<std::ptrdiff_t>(a),
                      [](const VoceIndiceSigla &x, const VoceIndiceSigla &y) {
                          const std::uint32_t tx = OrdineTesto(x.riga);
                          const std::uint32_t ty = OrdineTesto(y.riga);
                          if (tx != ty)
                              return tx < ty;
                          return PrimaNellIndice(x, y);
                      });
        }
        da = a;
    }
    m_indice = std::move(ordinato);
}

void TabellaComuni::Svuota()
{
    m_dati.clear();
    m_numero = 0;
    m_indiceFatto = false;
    m_scansioni = 0;
    m_indice.clear();
    m_iniziali.fill(0);
}

int TabellaComuni::InizioLettera(char lettera) const
{
    return Iniziale(m_iniziali, lettera);
}

std::span<const VoceIndiceSigla> TabellaComuni::CercaPerSigla(std::string_view sigla) const
{
    return Trova(IndiceSigle(), sigla);
}

std::span<const VoceIndiceSigla> TabellaComuni::Trova(std::span<const VoceIndiceSigla> indice,
                                                      std::string_view sigla)
{
    if (sigla.size() != 4)
        return {};
    // The first entry not less than the code's first three characters; entries of one
    // code are contiguous, since every code has four characters.
    const auto prefisso = sigla.substr(0, 3);
    auto it = std::partition_point(indice.begin(), indice.end(), [&](const VoceIndiceSigla &v) {
        return ConfrontaSigla(v.sigla, prefisso) < 0;
    });
    while (it != indice.end() && it->sigla[0] == sigla[0] &&
           std::string_view(it->sigla.data(), 4) != sigla) {
        if (ConfrontaSigla(it->sigla, sigla) > 0)
            return {};
        ++it;
    }
    auto fine = it;
    while (fine != indice.end() && std::string_view(fine->sigla.data(), 4) == sigla)
        ++fine;
    return {it, fine};
}

std::vector<VoceIndiceSigla> TabellaComuni::VociVicine(std::string_view sigla) const
{
    std::vector<VoceIndiceSigla> voci;
    if (sigla.size() != 4)
        return voci;
    const auto prefisso = sigla.substr(0, 3);
    for (std::size_t i = 0; i < m_numero; ++i) {
        VoceIndiceSigla v;
        std::memcpy(v.sigla.data(), m_dati.data() + i * RecordComune + 36, 4);
        if (ConfrontaSigla(v.sigla, prefisso) == 0) {
            v.riga = static_cast<int>(i);
            voci.push_back(v);
        }
    }
    std::sort(voci.begin(), voci.end(), PrimaNellIndice);
    return voci;
}

int TabellaComuni::SelezionaLocalita(std::string_view nome, std::string_view provincia) const
{
    nome = Rifila(nome);
    provincia = Rifila(provincia);
    if (nome.empty() || nome[0] < 'A' || nome[0] > 'Z')
        return -1;
    for (int riga = InizioLettera(nome[0]); riga < Righe(); ++riga) {
        const RigaComune &r = Riga(riga);
        if (r.dati[0] != nome[0])
            break;
        if (Rifila(r.Nome()) == nome && Rifila(r.Provincia()) == provincia)
            return riga;
    }
    return -1;
}

EsitoFile TabellaAggregazioni::Carica(const std::string &percorso)
{
    Svuota();
    return LeggiFileTabella(percorso, DatiAggregazione,
                            [this](int, std::string_view dati) { Aggiungi(dati); });
}

void TabellaAggregazioni::Aggiungi(std::string_view dati)
{
    const int riga = Righe();
    RigaAggregazione r;
    Riempi(r.dati, dati);
    r.riga = riga;
    const char precedente = riga > 0 ? m_righe.back().dati[0] : '\0';
    AggiornaIniziali(m_iniziali, riga, precedente, r.dati[0]);
    m_righe.push_back(r);
}

void TabellaAggregazioni::Svuota()
{
    m_righe.clear();
    m_iniziali.fill(0);
}

int TabellaAggregazioni::InizioLettera(char lettera) const
{
    return Iniziale(m_iniziali, lettera);
}

namespace {

// The municipality file of `cartella` read whole, and the folder checked against its
// manifest with those bytes (an unreadable file leaves the check to read it, so that the
// manifest's own faults still come first). The two outcomes in order.
struct LetturaComuni
{
    std::string percorso;
    ContenutoFile contenuto;
    EsitoFile lettura;
    EsitoFile verifica;
};

LetturaComuni LeggiComuni(const std::string &cartella)
{
    LetturaComuni l;
    l.percorso = TrovaFile(cartella, FileComuni);
    l.lettura = LeggiFileIntero(l.percorso, l.contenuto);
    if (l.lettura) {
        l.contenuto.clear();
        l.verifica = VerificaManifesto(cartella);
    } else {
        const ContenutoLetto letto{FileComuni, {l.contenuto.data(), l.contenuto.size()}};
        l.verifica = VerificaManifesto(cartella, {&letto, 1});
    }
    return l;
}

bool Verificati(const std::string &cartella)
{
    return !FileAssente(TrovaFile(cartella, FileManifesto));
}

// A folder from elsewhere (no manifest) is taken row by row: only a municipality or history
// file that cannot be made of records is damage.
EsitoFile FormaComuni(const TabellaComuni &comuni, const std::string &fileComuni,
                      const std::string &cartella)
{
    if (auto errore = ControllaIntegrita(comuni, fileComuni))
        return errore;
    return ControllaLunghezza(TrovaFile(cartella, FileStorico), RecordStorico, DatiStorico);
}

} // namespace

EsitoFile TabelleLocalita::Carica(const std::string &cartella, bool periodi)
{
    cartellaDati = cartella;
    verificati = Verificati(cartella);
    // A file that differs from the manifest is reported first, yet what can be read is
    // still loaded: the program goes on with it.
    LetturaComuni letti = LeggiComuni(cartella);
    const EsitoFile &verifica = letti.verifica;
    const std::string &fileComuni = letti.percorso;
    comuni.Decodifica(std::move(letti.contenuto));
    if (letti.lettura)
        return verifica ? verifica : letti.lettura;
    const std::string fileAggregazioni = TrovaFile(cartella, FileAggregazioni);
    if (auto errore = aggregazioni.Carica(fileAggregazioni))
        return verifica ? verifica : errore;
    const EsitoFile errorePeriodi = periodi ? CaricaPeriodi() : std::nullopt;
    if (verifica)
        return verifica;
    // Vouched for by a manifest, size, count and checksum decide; a folder from elsewhere is
    // taken row by row, and only what cannot be a record at all is damage.
    if (!verificati) {
        if (auto errore = FormaComuni(comuni, fileComuni, cartella))
            return errore;
        if (auto errore = ControllaIntegrita(aggregazioni, fileAggregazioni))
            return errore;
    }
    return errorePeriodi;
}

EsitoFile TabelleLocalita::CaricaComuni(const std::string &cartella)
{
    cartellaDati = cartella;
    verificati = Verificati(cartella);
    LetturaComuni letti = LeggiComuni(cartella);
    comuni.Decodifica(std::move(letti.contenuto));
    if (letti.verifica)
        return letti.verifica;
    if (letti.lettura)
        return letti.lettura;
    return verificati ? std::nullopt : FormaComuni(comuni, letti.percorso, cartella);
}

EsitoFile TabelleLocalita::CaricaAggregazioni(const std::string &cartella)
{
    cartellaDati = cartella;
    verificati = Verificati(cartella);
    const std::string file = TrovaFile(cartella, FileAggregazioni);
    if (auto errore = aggregazioni.Carica(file))
        return errore;
    return verificati ? std::nullopt : ControllaIntegrita(aggregazioni, file);
}

EsitoFile TabelleLocalita::CaricaPeriodi()
{
    const std::string file = TrovaFile(cartellaDati, FilePeriodi);
    // A folder from elsewhere may predate the periods: then the history knows no era.
    if (!verificati && FileAssente(file)) {
        periodi.Svuota();
        return std::nullopt;
    }
    if (auto errore = periodi.Carica(file))
        return errore;
    if (!verificati)
        return ControllaLunghezza(file, RecordPeriodo, DatiPeriodo);
    return std::nullopt;
}

std::string TabelleLocalita::PercorsoStorico() const
{
    return TrovaFile(cartellaDati, FileStorico);
}

bool DettagliDisponibili(char flag, bool rapportoDisponibile)
{
    switch (flag) {
    case 'A':
    case 'O':
    case 'P':
    case 'V':
        return true;
    default:
        return rapportoDisponibile;
    }
}
