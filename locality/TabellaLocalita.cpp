#include "TabellaLocalita.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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
    Svuota();
    m_righe.reserve(20000);
    m_indice.reserve(20000);
    auto esito = LeggiFileTabella(percorso, DatiComune,
                                  [this](int, std::string_view dati) { Aggiungi(dati); });
    Completa();
    return esito;
}

void TabellaComuni::Aggiungi(std::string_view dati)
{
    const int riga = Righe();
    RigaComune r;
    Riempi(r.dati, dati);
    const char precedente = riga > 0 ? m_righe.back().dati[0] : '\0';
    AggiornaIniziali(m_iniziali, riga, precedente, r.dati[0]);
    m_righe.push_back(r);
    VoceIndiceSigla voce;
    std::memcpy(voce.sigla.data(), r.dati.data() + 36, 4);
    voce.riga = riga;
    m_indice.push_back(voce);
}

void TabellaComuni::Completa()
{
    std::sort(m_indice.begin(), m_indice.end(), PrimaNellIndice);
}

void TabellaComuni::Svuota()
{
    m_righe.clear();
    m_indice.clear();
    m_iniziali.fill(0);
}

int TabellaComuni::InizioLettera(char lettera) const
{
    return Iniziale(m_iniziali, lettera);
}

std::span<const VoceIndiceSigla> TabellaComuni::CercaPerSigla(std::string_view sigla) const
{
    if (sigla.size() != 4)
        return {};
    // The first entry not less than the code's first three characters; entries of one
    // code are contiguous, since every code has four characters.
    const auto prefisso = sigla.substr(0, 3);
    auto it = std::partition_point(m_indice.begin(), m_indice.end(), [&](const VoceIndiceSigla &v) {
        return ConfrontaSigla(v.sigla, prefisso) < 0;
    });
    while (it != m_indice.end() && it->sigla[0] == sigla[0] &&
           std::string_view(it->sigla.data(), 4) != sigla) {
        if (ConfrontaSigla(it->sigla, sigla) > 0)
            return {};
        ++it;
    }
    auto fine = it;
    while (fine != m_indice.end() && std::string_view(fine->sigla.data(), 4) == sigla)
        ++fine;
    return {it, fine};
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

EsitoFile TabelleLocalita::CaricaComuni(const std::string &cartella)
{
    cartellaDati = cartella;
    // A file that differs from the manifest is reported first, yet what can be read is
    // still loaded: the program goes on with it.
    verificati = !FileAssente(TrovaFile(cartella, FileManifesto));
    const EsitoFile verifica = VerificaManifesto(cartella);
    const std::string fileComuni = TrovaFile(cartella, FileComuni);
    if (auto errore = comuni.Carica(fileComuni))
        return verifica ? verifica : errore;
    if (verifica)
        return verifica;
    // Vouched for by a manifest, size, count and checksum decide; a folder from elsewhere is
    // taken row by row, and only what cannot be a record at all is damage.
    if (verificati)
        return std::nullopt;
    if (auto errore = ControllaIntegrita(comuni, fileComuni))
        return errore;
    return ControllaLunghezza(TrovaFile(cartella, FileStorico), RecordStorico, DatiStorico);
}

EsitoFile TabelleLocalita::Carica(const std::string &cartella)
{
    if (auto errore = CaricaComuni(cartella))
        return errore;
    const std::string fileAggregazioni = TrovaFile(cartella, FileAggregazioni);
    if (auto errore = aggregazioni.Carica(fileAggregazioni))
        return errore;
    if (!verificati) {
        if (auto errore = ControllaIntegrita(aggregazioni, fileAggregazioni))
            return errore;
    }
    return CaricaPeriodi();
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
