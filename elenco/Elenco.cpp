#include "Elenco.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codifica.h"
#include "Testo.h"

namespace {

constexpr std::string_view Si = "s\xEC"; // "sì"
constexpr std::string_view No = "no";
constexpr std::string_view SiUtf8 = "s\xC3\xAC";

bool Ascii(std::string_view testo)
{
    for (const char c : testo) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A message of the system on one line of a cell: each line feed becomes one blank.
std::string SuUnaRiga(std::string_view testo)
{
    std::string riga(testo);
    for (char &c : riga) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return riga;
}

struct NomeColonna
{
    const char *normale;
    int ColonneElenco::*colonna;
};
constexpr NomeColonna NomiColonne[] = {
    {"COGNOME", &ColonneElenco::cognome},
    {"NOME", &ColonneElenco::nome},
    {"SESSO", &ColonneElenco::sesso},
    {"DATANASCITA", &ColonneElenco::data},
    {"NASCITA", &ColonneElenco::data},
    {"DATADINASCITA", &ColonneElenco::data},
    {"LUOGONASCITA", &ColonneElenco::luogo},
    {"LUOGODINASCITA", &ColonneElenco::luogo},
    {"LUOGO", &ColonneElenco::luogo},
    {"COMUNE", &ColonneElenco::luogo},
    {"COMUNEDINASCITA", &ColonneElenco::luogo},
    {"PROVINCIA", &ColonneElenco::provincia},
    {"CODICEFISCALE", &ColonneElenco::codice},
    {"CODICE", &ColonneElenco::codice},
    {"CF", &ColonneElenco::codice},
};

// The needed columns of a work with the names the message gives them.
struct Necessaria
{
    int ColonneElenco::*colonna;
    const char *nome;
};
constexpr Necessaria Persone[] = {
    {&ColonneElenco::cognome, "cognome"},     {&ColonneElenco::nome, "nome"},
    {&ColonneElenco::sesso, "sesso"},         {&ColonneElenco::data, "data_nascita"},
    {&ColonneElenco::luogo, "luogo_nascita"},
};

std::vector<Necessaria> Necessarie(LavoroElenco lavoro)
{
    std::vector<Necessaria> n;
    if (lavoro != LavoroElenco::Controlla)
        n.assign(std::begin(Persone), std::end(Persone));
    if (lavoro != LavoroElenco::Calcola)
        n.push_back({&ColonneElenco::codice, "codice_fiscale"});
    return n;
}

// The classes of the last delimiter asked for on this thread.
const ClassiByte &ClassiInCache(char separatore)
{
    thread_local ClassiByte classi;
    if (classi.separatore != separatore || classi.classe['"'] == 0)
        classi = Classi(separatore);
    return classi;
}

// Whether a field must be quoted: it holds the delimiter, a quote or a line break.
bool DaQuotare(std::string_view campo, char separatore)
{
    for (const char c : campo) {
        if (c == separatore || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void AggiungiCampo(std::string &out, const FormatoCsv &formato, std::string_view campo)
{
    if (!formato.virgolette && !DaQuotare(campo, formato.separatore)) {
        out += campo;
        return;
    }
    out += '"';
    for (const char c : campo) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// An engine text written in the list's encoding.
void AggiungiTesto(std::string &out, const FormatoCsv &formato, std::string_view win1252)
{
    if (formato.win1252 || Ascii(win1252)) {
        AggiungiCampo(out, formato, win1252);
    } else if (!formato.virgolette && !DaQuotare(win1252, formato.separatore)) {
        AggiungiUtf8DaWin1252(out, win1252);
    } else {
        AggiungiCampo(out, formato, Utf8DaWin1252(win1252));
    }
}

void FineRiga(std::string &out, const FormatoCsv &formato)
{
    out += formato.crlf ? std::string_view("\r\n") : std::string_view("\n");
}

} // namespace

std::optional<LavoroElenco> LavoroDaNome(std::string_view nome)
{
    if (nome == "calcola")
        return LavoroElenco::Calcola;
    if (nome == "controlla")
        return LavoroElenco::Controlla;
    if (nome == "corrisponde")
        return LavoroElenco::Corrisponde;
    return std::nullopt;
}

std::string NomeColonnaNormale(std::string_view win1252)
{
    std::string normale;
    for (char c : MaiuscoloWin1252(win1252)) {
        for (const auto &voce : TabellaAccenti) {
            if (c == voce.accentata) {
                c = voce.base;
                break;
            }
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            normale += c;
    }
    return normale;
}

LetturaColonne TrovaColonne(const std::vector<std::string> &intestazione, LavoroElenco lavoro,
                            const std::optional<std::string> &colonnaCodice)
{
    LetturaColonne lettura;
    ColonneElenco &c = lettura.colonne;
    const std::string codiceNormale = colonnaCodice ? NomeColonnaNormale(*colonnaCodice) : "";
    for (std::size_t i = 0; i < intestazione.size(); ++i) {
        const std::string nome = NomeColonnaNormale(intestazione[i]);
        const int indice = static_cast<int>(i);
        if (colonnaCodice && nome == codiceNormale) {
            if (c.codice < 0 || NomeColonnaNormale(intestazione[c.codice]) != codiceNormale)
                c.codice = indice;
            continue;
        }
        for (const auto &voce : NomiColonne) {
            // The first column of each kind counts; an explicit code column wins.
            if (nome == voce.normale && c.*voce.colonna < 0) {
                if (voce.colonna == &ColonneElenco::codice && colonnaCodice)
                    break;
                c.*voce.colonna = indice;
                break;
            }
        }
    }
    if (colonnaCodice && c.codice < 0 && lavoro != LavoroElenco::Calcola) {
        lettura.errore = "colonna del codice non trovata: " + Utf8DaWin1252(*colonnaCodice);
        return lettura;
    }
    std::string mancanti;
    for (const auto &n : Necessarie(lavoro)) {
        if (c.*n.colonna < 0)
            mancanti += (mancanti.empty() ? "" : ", ") + std::string(n.nome);
    }
    if (!mancanti.empty())
        lettura.errore = "colonne mancanti nell'intestazione: " + mancanti;
    return lettura;
}

const std::vector<std::string> &ColonneAggiunte(LavoroElenco lavoro)
{
    static const std::vector<std::string> calcola = {"codice_fiscale_calcolato", "esito"};
    static const std::vector<std::string> controlla = {"valido",        "sesso",     "data_nascita",
                                                       "luogo_nascita", "provincia", "problema"};
    static const std::vector<std::string> corrisponde = {"corrisponde", "differenze"};
    switch (lavoro) {
    case LavoroElenco::Calcola:
        return calcola;
    case LavoroElenco::Controlla:
        return controlla;
    case LavoroElenco::Corrisponde:
        break;
    }
    return corrisponde;
}

void ConteggiElenco::Conta(EsitoRiga esito)
{
    ++righe;
    switch (esito) {
    case EsitoRiga::Valida:
        ++valide;
        break;
    case EsitoRiga::NonValida:
        ++nonValide;
        break;
    case EsitoRiga::Rifiutata:
        ++rifiutate;
        break;
    }
}

std::string TestoConteggi(const ConteggiElenco &c)
{
    return "righe " + std::to_string(c.righe) + ", valide " + std::to_string(c.valide) +
           ", non valide " + std::to_string(c.nonValide) + ", rifiutate " +
           std::to_string(c.rifiutate);
}

std::string DataGiornoMeseAnno(std::string_view data)
{
    data = Rifila(data);
    // AAAA-MM-GG: four digits, a dash, the month, a dash, the day.
    if (data.size() >= 8 && data[4] == '-') {
        const std::size_t secondo = data.find('-', 5);
        if (secondo != data.npos) {
            std::string testo(data.substr(secondo + 1));
            testo += '/';
            testo += data.substr(5, secondo - 5);
            testo += '/';
            testo += data.substr(0, 4);
            return testo;
        }
    }
    return std::string(data);
}

ElaboratoreElenco::ElaboratoreElenco(const TabelleLocalita &tabelle, const StoriaSigle *storia,
                                     LavoroElenco lavoro, const ColonneElenco &colonne,
                                     const FormatoCsv &formato, std::size_t campiIntestazione,
                                     bool completo, int annoCorrente)
    : m_tabelle(tabelle), m_storia(storia), m_lavoro(lavoro), m_colonne(colonne),
      m_formato(formato), m_campiIntestazione(campiIntestazione), m_completo(completo),
      m_anno(annoCorrente > 0 ? annoCorrente : AnnoCorrente()),
      m_analizzatore(tabelle.comuni, m_anno), m_classi(Classi(formato.separatore))
{
    for (const auto &n : Necessarie(lavoro))
        m_ultimaNecessaria = std::max(m_ultimaNecessaria, m_colonne.*n.colonna);
    if (lavoro != LavoroElenco::Controlla)
        m_nomi.emplace(tabelle.comuni);
    // A check writes the place and province of a row many times over: their text in the
    // list's encoding, delimiter first, unless they would need quoting.
    if (lavoro == LavoroElenco::Controlla) {
        m_colonneLuogo.resize(static_cast<std::size_t>(tabelle.comuni.Righe()) * PostoLuogo);
        std::string colonne;
        for (int riga = 0; riga < tabelle.comuni.Righe(); ++riga) {
            const RigaComune &r = tabelle.comuni.Riga(riga);
            const std::string_view luogo = Rifila(r.Nome());
            const std::string_view provincia = Rifila(r.Provincia());
            char *posto = m_colonneLuogo.data() + static_cast<std::size_t>(riga) * PostoLuogo;
            // Plain ASCII that needs no quoting, nearly every row, is written as it is.
            if (luogo.size() + provincia.size() + 2 < PostoLuogo) {
                unsigned char classi = 0;
                for (const char c : luogo)
                    classi |= m_classi.classe[static_cast<unsigned char>(c)];
                for (const char c : provincia)
                    classi |= m_classi.classe[static_cast<unsigned char>(c)];
                if (classi == 0) {
                    char *p = posto + 1;
                    *p++ = formato.separatore;
                    p = std::copy(luogo.begin(), luogo.end(), p);
                    *p++ = formato.separatore;
                    p = std::copy(provincia.begin(), provincia.end(), p);
                    posto[0] = static_cast<char>(p - posto - 1);
                    continue;
                }
            }
            if (DaQuotare(luogo, formato.separatore) || DaQuotare(provincia, formato.separatore))
                continue;
            colonne.clear();
            colonne += formato.separatore;
            AggiungiTesto(colonne, formato, luogo);
            colonne += formato.separatore;
            AggiungiTesto(colonne, formato, provincia);
            if (colonne.size() >= PostoLuogo)
                continue;
            posto[0] = static_cast<char>(colonne.size());
            std::memcpy(posto + 1, colonne.data(), colonne.size());
        }
    }
}

std::string TestoCampo(std::string_view campo, const FormatoCsv &formato)
{
    if (formato.win1252 || Ascii(campo))
        return std::string(campo);
    // A field that is no UTF-8 in a UTF-8 list is taken as Windows-1252, as the list would
    // have been if it had been all like that field.
    if (!Utf8Valido(campo))
        return std::string(campo);
    return Win1252DaUtf8(campo);
}

Persona PersonaDaCampi(const std::vector<std::string> &campi, const ColonneElenco &colonne,
                       const FormatoCsv &formato)
{
    auto campo = [&](int colonna) {
        if (colonna < 0 || static_cast<std::size_t>(colonna) >= campi.size())
            return std::string();
        return TestoCampo(campi[static_cast<std::size_t>(colonna)], formato);
    };
    Persona p;
    p.cognome = campo(colonne.cognome);
    p.nome = campo(colonne.nome);
    p.sesso = campo(colonne.sesso);
    p.data = DataGiornoMeseAnno(campo(colonne.data));
    p.luogo = campo(colonne.luogo);
    // An empty province cell is no province: the first place of that name counts.
    if (colonne.provincia >= 0) {
        std::string provincia = campo(colonne.provincia);
        if (!Rifila(provincia).empty())
            p.provincia = std::move(provincia);
    }
    return p;
}

void ElaboratoreElenco::Elabora(RecordCsv &record, RigaElenco &riga) const
{
    riga.riga = record.riga;
    riga.semplice = record.semplice;
    const std::size_t numero = record.numero;
    // The fields change hands rather than being copied; the record gets the row's old ones.
    std::swap(riga.campi, record.campi);
    riga.campi.resize(std::max(numero, m_campiIntestazione));
    for (std::size_t i = numero; i < riga.campi.size(); ++i)
        riga.campi[i].clear();
    // Empty fields past the header's columns are no data (a spreadsheet's trailing
    // delimiters); anything else there means the columns have shifted.
    while (riga.campi.size() > m_campiIntestazione && riga.campi.back().empty())
        riga.campi.pop_back();

    riga.rifiuto.clear();
    riga.analisi.reset();
    riga.codice.clear();
    riga.aggiunte.resize(ColonneAggiunte(m_lavoro).size());
    for (auto &a : riga.aggiunte)
        a.clear();

    std::string motivo;
    if (static_cast<int>(numero) <= m_ultimaNecessaria)
        motivo = "riga incompleta: " + std::to_string(numero) + " campi invece di " +
                 std::to_string(m_campiIntestazione);
    else if (riga.campi.size() > m_campiIntestazione)
        motivo = "riga con " + std::to_string(riga.campi.size()) + " campi invece di " +
                 std::to_string(m_campiIntestazione);
    if (!motivo.empty()) {
        riga.esito = EsitoRiga::Rifiutata;
        riga.rifiuto = motivo;
        if (m_lavoro != LavoroElenco::Calcola)
            riga.aggiunte.front() = No;
        riga.aggiunte.back() = motivo;
        return;
    }

    switch (m_lavoro) {
    case LavoroElenco::Calcola:
        Calcola(riga);
        break;
    case LavoroElenco::Controlla:
        Controlla(riga);
        break;
    case LavoroElenco::Corrisponde:
        Corrisponde(riga);
        break;
    }
}

void ElaboratoreElenco::Calcola(RigaElenco &riga) const
{
    riga.calcolo = CalcolaCF(DatiDaPersona(
        m_tabelle.comuni, PersonaDaCampi(riga.campi, m_colonne, m_formato), m_anno, &*m_nomi));
    if (riga.calcolo.Riuscito()) {
        riga.esito = EsitoRiga::Valida;
        riga.aggiunte[0] = riga.calcolo.codice;
        riga.codice = riga.calcolo.codice;
    } else {
        riga.esito = EsitoRiga::Rifiutata;
        riga.rifiuto = SuUnaRiga(riga.calcolo.messaggio);
        riga.aggiunte[1] = riga.rifiuto;
    }
}

void ElaboratoreElenco::CodiceDellaRiga(RigaElenco &riga) const
{
    const std::string_view campo = Rifila(riga.campi[static_cast<std::size_t>(m_colonne.codice)]);
    // Plain ASCII, the common case, upper-cased as it is copied.
    riga.codice.resize(campo.size());
    unsigned char alto = 0;
    for (std::size_t i = 0; i < campo.size(); ++i) {
        const auto c = static_cast<unsigned char>(campo[i]);
        alto |= c;
        riga.codice[i] = static_cast<char>(static_cast<unsigned char>(c - 'a') < 26 ? c - 32 : c);
    }
    if (alto >= 0x80)
        riga.codice = MaiuscoloWin1252(Rifila(TestoCampo(campo, m_formato)));
}

namespace {

// The verdict of a checked code: a code the form checks refuse is a refused row.
EsitoRiga EsitoControllo(const EsitoRapido &esito, std::string_view codice)
{
    if (esito.valido)
        return EsitoRiga::Valida;
    return ControllaFormaCF(codice).errore != ErroreForma::Nessuno ? EsitoRiga::Rifiutata
                                                                   : EsitoRiga::NonValida;
}

// The answer's columns of a checked code, in order (the problem still with its line feeds);
// `sesso` holds the sex character the second column shows.
std::array<std::string_view, 6> RisposteControllo(const EsitoRapido &esito, const char &sesso)
{
    return {esito.valido ? Si : No, std::string_view(&sesso, esito.sesso != 0 ? 1 : 0),
            esito.Data(),           esito.luogo,
            esito.provincia,        esito.problema};
}

} // namespace

void ElaboratoreElenco::Controlla(RigaElenco &riga) const
{
    CodiceDellaRiga(riga);
    const EsitoRapido esito = m_analizzatore.Verifica(riga.codice);
    riga.esito = EsitoControllo(esito, riga.codice);
    const auto valori = RisposteControllo(esito, esito.sesso);
    for (std::size_t i = 0; i + 1 < valori.size(); ++i)
        riga.aggiunte[i] = valori[i];
    riga.aggiunte[5] = SuUnaRiga(valori[5]);
    if (riga.esito == EsitoRiga::Rifiutata)
        riga.rifiuto = riga.aggiunte[5];
    else if (m_completo)
        riga.analisi = m_analizzatore.Analizza(riga.codice, riga.codice, false);
}

char *ElaboratoreElenco::ScriviValore(char *p, std::string_view valore) const
{
    const auto &classe = m_classi.classe;
    *p++ = m_formato.separatore;
    for (const char c : valore) {
        const auto b = static_cast<unsigned char>(c);
        if (classe[b] == 0) {
            *p++ = c;
            continue;
        }
        if (c == m_formato.separatore || c == '"')
            return nullptr;
        if (c == '\n' || c == '\r') {
            *p++ = ' ';
        } else if (b < 0x80 || m_formato.win1252) {
            *p++ = c;
        } else if (b >= 0xA0) {
            *p++ = static_cast<char>(0xC0 | (b >> 6));
            *p++ = static_cast<char>(0x80 | (b & 0x3F));
        } else {
            return nullptr;
        }
    }
    return p;
}

const char *ElaboratoreElenco::PostoDellaRiga(int riga) const
{
    const std::size_t inizio = static_cast<std::size_t>(riga) * PostoLuogo;
    return riga >= 0 && inizio < m_colonneLuogo.size() ? m_colonneLuogo.data() + inizio : nullptr;
}

bool ElaboratoreElenco::EsaminaLinea(std::string_view linea, LineaControllata &c) const
{
    if (m_lavoro != LavoroElenco::Controlla || m_completo || m_formato.virgolette ||
        linea.size() > SpazioRisposta / 2)
        return false;
    // The code's field, and whether the line has exactly the header's fields, not all empty.
    const char separatore = m_formato.separatore;
    std::string_view codice;
    if (m_campiIntestazione == 1) {
        // A list of codes alone: the line is the field (a delimiter in it is seen below, as
        // the blanks around a code are never one).
        if (linea.empty())
            return false;
        codice = linea;
    } else {
        std::size_t campi = 0;
        bool vuota = true;
        for (std::size_t i = 0;;) {
            const std::size_t fine = linea.find(separatore, i);
            const std::string_view campo =
                linea.substr(i, fine == linea.npos ? linea.npos : fine - i);
            if (static_cast<int>(campi) == m_colonne.codice)
                codice = campo;
            vuota = vuota && campo.empty();
            ++campi;
            if (fine == linea.npos)
                break;
            i = fine + 1;
        }
        if (campi != m_campiIntestazione || vuota)
            return false;
    }
    codice = Rifila(codice);
    if (codice.size() > c.maiuscolo.size())
        return false;
    // The code as the code field holds it; anything beyond ASCII takes the general way.
    bool diviso = false;
    auto delimitatore = [separatore](unsigned char b) {
        return b == static_cast<unsigned char>(separatore);
    };
    const unsigned char alto =
        codice.size() == 16
            ? MaiuscoloAscii<16>(codice.data(), c.maiuscolo.data(), 16, delimitatore, diviso)
            : MaiuscoloAscii<0>(codice.data(), c.maiuscolo.data(), codice.size(), delimitatore,
                                diviso);
    if (alto >= 0x80 || diviso)
        return false;
    c.linea = linea;
    c.lunghezza = codice.size();
    m_analizzatore.Verifica({c.maiuscolo.data(), c.lunghezza}, c.verdetto);
    if (const char *posto = PostoDellaRiga(c.verdetto.riga))
        __builtin_prefetch(posto);
    return true;
}

char *ElaboratoreElenco::ScriviLinea(const LineaControllata &c, char *verso, EsitoRiga &esito) const
{
    // The line as it was, then the answer's columns; a value that would need quoting or the
    // general conversion to UTF-8 leaves the line to the general way.
    const EsitoRapido &verdetto = c.verdetto;
    const char separatore = m_formato.separatore;
    char *p = verso;
    std::memcpy(p, c.linea.data(), c.linea.size());
    p += c.linea.size();
    *p++ = separatore;
    // The verdict of nearly every row, its form in the list's encoding known.
    const std::string_view si = m_formato.win1252 ? Si : SiUtf8;
    const std::string_view verdettoTesto = verdetto.valido ? si : No;
    std::memcpy(p, verdettoTesto.data(), verdettoTesto.size());
    p += verdettoTesto.size();
    *p++ = separatore;
    if (verdetto.sesso != 0)
        *p++ = verdetto.sesso;
    *p++ = separatore;
    // All eight characters of the date are copied whatever its length, digits and slashes.
    std::memcpy(p, verdetto.data.data(), verdetto.data.size());
    p += verdetto.lunghezzaData;
    // The place and province of a row as a line writes them, made once for the list: the
    // whole slot is copied at once, whatever the text's length (the output has room).
    const char *posto = PostoDellaRiga(verdetto.riga);
    if (posto && posto[0] != 0) {
        std::memcpy(p, posto + 1, PostoLuogo - 1);
        p += static_cast<unsigned char>(posto[0]);
    } else {
        p = ScriviValore(p, verdetto.luogo);
        if (p)
            p = ScriviValore(p, verdetto.provincia);
        if (!p)
            return nullptr;
    }
    if (verdetto.problema.empty()) {
        *p++ = separatore;
    } else {
        if (verdetto.problema.size() > SpazioRisposta / 8)
            return nullptr;
        p = ScriviValore(p, verdetto.problema);
        if (!p)
            return nullptr;
    }
    if (m_formato.crlf)
        *p++ = '\r';
    *p++ = '\n';
    esito = EsitoControllo(verdetto, {c.maiuscolo.data(), c.lunghezza});
    return p;
}

void ElaboratoreElenco::Corrisponde(RigaElenco &riga) const
{
    CodiceDellaRiga(riga);
    riga.corrispondenza = Corrispondenza(
        riga.codice,
        DatiDaPersona(m_tabelle.comuni, PersonaDaCampi(riga.campi, m_colonne, m_formato), m_anno,
                      &*m_nomi),
        m_storia);
    riga.calcolo = riga.corrispondenza.calcolo;
    const EsitoCorrispondenza &e = riga.corrispondenza;
    if (!e.Confrontato()) {
        riga.esito = EsitoRiga::Rifiutata;
        riga.rifiuto = SuUnaRiga(e.rifiuto);
        riga.aggiunte[0] = No;
        riga.aggiunte[1] = riga.rifiuto;
        return;
    }
    riga.esito = e.corrisponde ? EsitoRiga::Valida : EsitoRiga::NonValida;
    riga.aggiunte[0] = e.corrisponde ? Si : No;
    riga.aggiunte[1] = Differenze(e);
}

void ScriviIntestazioneCsv(std::string &out, const FormatoCsv &formato,
                           const std::vector<std::string> &intestazione, LavoroElenco lavoro)
{
    if (formato.bom)
        out += "\xEF\xBB\xBF";
    bool primo = true;
    for (const auto &campo : intestazione) {
        if (!primo)
            out += formato.separatore;
        primo = false;
        AggiungiCampo(out, formato, campo);
    }
    for (const auto &nome : ColonneAggiunte(lavoro)) {
        if (!primo)
            out += formato.separatore;
        primo = false;
        AggiungiCampo(out, formato, nome);
    }
    FineRiga(out, formato);
}

namespace {

// A row none of whose fields needs quoting, put together in a buffer of its own and
// appended at once (the common row of a list); false, with nothing written, otherwise.
bool RigaSemplice(std::string &out, const FormatoCsv &formato,
                  const std::vector<std::string> &campi, const std::vector<std::string> &aggiunte,
                  bool campiSemplici)
{
    if (formato.virgolette)
        return false;
    const auto &classe = ClassiInCache(formato.separatore).classe;
    char buffer[512];
    std::size_t n = 0;
    const char separatore = formato.separatore;
    auto aggiungi = [&](std::string_view campo, bool testo) {
        if (n + 2 * campo.size() + 1 > sizeof buffer)
            return false;
        if (!testo && campiSemplici) {
            std::memcpy(buffer + n, campo.data(), campo.size());
            n += campo.size();
            buffer[n++] = separatore;
            return true;
        }
        for (const char c : campo) {
            const auto b = static_cast<unsigned char>(c);
            const unsigned char k = classe[b];
            if (k == 1)
                return false;
            if (k == 2 && testo && !formato.win1252) {
                // Engine text in a UTF-8 list: the Latin-1 half is two bytes; the few
                // characters of 0x80-0x9F take the general way.
                if (b < 0xA0)
                    return false;
                buffer[n++] = static_cast<char>(0xC0 | (b >> 6));
                buffer[n++] = static_cast<char>(0x80 | (b & 0x3F));
                continue;
            }
            buffer[n++] = c;
        }
        buffer[n++] = separatore;
        return true;
    };
    for (const auto &campo : campi) {
        if (!aggiungi(campo, false))
            return false;
    }
    for (const auto &valore : aggiunte) {
        if (!aggiungi(valore, true))
            return false;
    }
    if (n > 0)
        --n; // no delimiter after the last field
    out.append(buffer, n);
    FineRiga(out, formato);
    return true;
}

} // namespace

void ScriviRigaCsv(std::string &out, const FormatoCsv &formato, const RigaElenco &riga)
{
    // The fields of a line without quotes hold no delimiter, quote or line break.
    if (!RigaSemplice(out, formato, riga.campi, riga.aggiunte, riga.semplice))
        ScriviRigaCsv(out, formato, riga.campi, riga.aggiunte);
}

void ScriviRigaCsv(std::string &out, const FormatoCsv &formato,
                   const std::vector<std::string> &campi, const std::vector<std::string> &aggiunte)
{
    if (RigaSemplice(out, formato, campi, aggiunte, false))
        return;
    bool primo = true;
    for (const auto &campo : campi) {
        if (!primo)
            out += formato.separatore;
        primo = false;
        AggiungiCampo(out, formato, campo);
    }
    for (const auto &valore : aggiunte) {
        if (!primo)
            out += formato.separatore;
        primo = false;
        AggiungiTesto(out, formato, valore);
    }
    FineRiga(out, formato);
}

namespace {

constexpr std::size_t Blocco = std::size_t{1} << 16;
constexpr std::size_t EsameDaFlusso = std::size_t{1} << 20;

// Reads up to `n` bytes; the count, or -1 with errno.
ssize_t LeggiDa(int fd, char *buffer, std::size_t n)
{
    for (;;) {
        const ssize_t letti = ::read(fd, buffer, n);
        if (letti >= 0 || errno != EINTR)
            return letti;
    }
}

// Whether a whole regular file is UTF-8, read in blocks; the file is left at its start.
// A sequence cut by the end of a block is carried over into the next.
EsitoFile FileUtf8(int fd, const std::string &nome, bool &utf8)
{
    utf8 = true;
    // Large reads: the whole file goes by before the first row is answered.
    constexpr std::size_t Esame = std::size_t{1} << 20;
    std::string buffer(Esame + 4, '\0');
    std::size_t riporto = 0;
    for (;;) {
        const ssize_t letti = LeggiDa(fd, buffer.data() + riporto, Esame);
        if (letti < 0)
            return ErroreSistema(nome, errno);
        std::size_t pieno = riporto + static_cast<std::size_t>(letti);
        std::size_t taglio = pieno;
        if (letti > 0) {
            // Keep back an unfinished sequence at the end (at most three bytes).
            std::size_t i = pieno;
            while (i > 0 && pieno - i < 3 &&
                   (static_cast<unsigned char>(buffer[i - 1]) & 0xC0) == 0x80)
                --i;
            if (i > 0 && static_cast<unsigned char>(buffer[i - 1]) >= 0xC0)
                taglio = i - 1;
        }
        if (!Utf8Valido(std::string_view(buffer.data(), taglio))) {
            utf8 = false;
            break;
        }
        if (letti == 0)
            break;
        riporto = pieno - taglio;
        std::memmove(buffer.data(), buffer.data() + taglio, riporto);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return ErroreSistema(nome, errno);
    return std::nullopt;
}

// The line feed that ends the line at `testo`; there is one before `fine`. A line of a code
// alone is told at one look.
const char *FineLinea(const char *testo, const char *fine)
{
    if (fine - testo > 16 && RigaDiSedici(testo))
        return testo + 16;
    return static_cast<const char *>(
        std::memchr(testo, '\n', static_cast<std::size_t>(fine - testo)));
}

// A row of empty fields only (";;;") is an empty line of a spreadsheet.
bool RecordVuoto(const RecordCsv &record)
{
    for (std::size_t i = 0; i < record.numero; ++i) {
        if (!record.campi[i].empty())
            return false;
    }
    return true;
}

// The rows of a list answered on every core: the reading thread gathers records into blocks,
// workers answer and write each block into its own text, and the reading thread hands the
// texts on in the order of the file. A fixed number of blocks is in flight, so memory does not
// grow with the list.
class Parallelo
{
public:
    Parallelo(const ElaboratoreElenco &elaboratore, const DestinazioneElenco &destinazione)
        : m_elaboratore(elaboratore), m_destinazione(destinazione)
    {
        cpu_set_t insieme;
        int core = 1;
        if (sched_getaffinity(0, sizeof insieme, &insieme) == 0)
            core = CPU_COUNT(&insieme);
        const int lavoratori = std::clamp(core, 1, 16);
        m_massimoInVolo = static_cast<std::size_t>(lavoratori) + 2;
        for (int i = 0; i < lavoratori; ++i)
            m_lavoratori.emplace_back([this] { Lavora(); });
    }
    ~Parallelo() { Ferma(); }

    // Takes the record's fields into the current block.
    void Aggiungi(RecordCsv &record)
    {
        Lotto &l = Corrente();
        if (l.numero == l.record.size())
            l.record.emplace_back();
        RecordCsv &r = l.record[l.numero];
        std::swap(r.campi, record.campi);
        r.numero = record.numero;
        r.riga = record.riga;
        r.semplice = record.semplice;
        l.voci.push_back({record.riga, 0, 0, l.numero++});
        if (l.voci.size() == RigheLotto)
            Spedisci();
    }

    // Takes a run of lines without quotes, the first at row `riga`, into the current block;
    // each line of the block's text ends in a line feed.
    void AggiungiLinee(std::string_view linee, long long riga)
    {
        Lotto &l = Corrente();
        l.voci.push_back({riga, l.testo.size(), linee.size(), std::string::npos});
        l.testo += linee;
        if (!linee.ends_with('\n')) {
            l.testo += '\n';
            ++l.voci.back().lunghezza;
        }
        if (l.voci.size() == RigheLotto || l.testo.size() >= TestoLotto)
            Spedisci();
    }

    // Sends the last block and waits for every answer; the first failure to write.
    EsitoFile Chiudi()
    {
        if (m_corrente && !m_corrente->voci.empty())
            Spedisci();
        while (!m_errore) {
            std::unique_lock blocco(m_mutex);
            if (m_inVolo.empty())
                break;
            ScriviPrimo(blocco);
        }
        Ferma();
        return m_errore;
    }

    const ConteggiElenco &Conteggi() const { return m_conteggi; }
    bool Fallito() const { return m_errore.has_value(); }

private:
    static constexpr std::size_t RigheLotto = 4096;
    static constexpr std::size_t TestoLotto = std::size_t{1} << 17;
    // Room for the answers of a block of codes from the start: growing it would copy them.
    static constexpr std::size_t UscitaLotto = 4 * (TestoLotto + Blocco);

    // One piece of a block: a record read by the general way, or a run of lines without
    // quotes kept whole in the block's text.
    struct Voce
    {
        long long riga;     // of the record, or of the run's first line
        std::size_t inizio; // of the run in `testo`
        std::size_t lunghezza;
        std::size_t record; // the record's index, or npos for a run of lines
    };

    struct Lotto
    {
        std::vector<RecordCsv> record;
        std::size_t numero = 0;
        std::vector<Voce> voci;
        std::string testo;
        std::string uscita; // the answers are its first `scritte` bytes; it only grows
        std::size_t scritte = 0;
        ConteggiElenco conteggi;
        bool pronto = false;
    };

    // The block being filled; a block already written is used again, fields and all, so
    // that its strings keep their room.
    Lotto &Corrente()
    {
        if (!m_corrente) {
            std::lock_guard blocco(m_mutex);
            if (!m_liberi.empty()) {
                m_corrente = std::move(m_liberi.back());
                m_liberi.pop_back();
                m_corrente->numero = 0;
                m_corrente->voci.clear();
                m_corrente->testo.clear();
                m_corrente->pronto = false;
            } else {
                m_corrente = std::make_shared<Lotto>();
            }
        }
        return *m_corrente;
    }

    void Spedisci()
    {
        std::unique_lock blocco(m_mutex);
        // Too many blocks in flight: the oldest is written first.
        while (m_inVolo.size() >= m_massimoInVolo && !m_errore)
            ScriviPrimo(blocco);
        m_inVolo.push_back(m_corrente);
        m_daFare.push_back(m_corrente);
        m_corrente.reset();
        m_lavoro.notify_one();
    }

    // Waits for the oldest block, then writes it with the lock released.
    void ScriviPrimo(std::unique_lock<std::mutex> &blocco)
    {
        m_fatto.wait(blocco, [&] { return m_inVolo.front()->pronto; });
        std::shared_ptr<Lotto> primo = m_inVolo.front();
        m_inVolo.pop_front();
        blocco.unlock();
        m_conteggi.righe += primo->conteggi.righe;
        m_conteggi.valide += primo->conteggi.valide;
        m_conteggi.nonValide += primo->conteggi.nonValide;
        m_conteggi.rifiutate += primo->conteggi.rifiutate;
        if (auto errore =
                m_destinazione.scrivi(std::string_view(primo->uscita).substr(0, primo->scritte)))
            m_errore = errore;
        blocco.lock();
        m_liberi.push_back(std::move(primo));
    }

    void Lavora()
    {
        RigaElenco riga;
        RecordCsv sciolto;   // a line split for the general way
        std::string scritta; // a row written by the general way
        for (;;) {
            std::shared_ptr<Lotto> lotto;
            {
                std::unique_lock blocco(m_mutex);
                m_lavoro.wait(blocco, [&] { return m_fine || !m_daFare.empty(); });
                if (m_daFare.empty())
                    return;
                lotto = m_daFare.front();
                m_daFare.pop_front();
            }
            // The answers are written straight into the block's text of answers, grown when
            // a row might not fit.
            std::string &uscita = lotto->uscita;
            if (uscita.size() < UscitaLotto)
                uscita.resize(UscitaLotto);
            std::size_t pieno = 0;
            auto spazio = [&](std::size_t n) {
                if (pieno + n > uscita.size())
                    uscita.resize(std::max(uscita.size() * 2, pieno + n));
                return uscita.data() + pieno;
            };
            auto rispondi = [&](RecordCsv &record) {
                if (RecordVuoto(record))
                    return;
                m_elaboratore.Elabora(record, riga);
                lotto->conteggi.Conta(riga.esito);
                scritta.clear();
                m_destinazione.formatta(riga, scritta);
                std::memcpy(spazio(scritta.size()), scritta.data(), scritta.size());
                pieno += scritta.size();
            };
            // A line whose answer is still to be written, examined by the fast way.
            ElaboratoreElenco::LineaControllata esaminate[2];
            int sospesa = 0;
            bool haSospesa = false;
            auto generale = [&](std::string_view linea, long long numero) {
                sciolto.numero = 0;
                sciolto.riga = numero;
                LettoreCsv::DividiLinea(linea, m_elaboratore.Formato().separatore, sciolto);
                rispondi(sciolto);
            };
            auto scriviSospesa = [&] {
                if (!haSospesa)
                    return;
                haSospesa = false;
                const ElaboratoreElenco::LineaControllata &c = esaminate[sospesa];
                char *verso = spazio(c.linea.size() + ElaboratoreElenco::SpazioRisposta);
                EsitoRiga esito;
                if (char *scritto = m_elaboratore.ScriviLinea(c, verso, esito)) {
                    pieno += static_cast<std::size_t>(scritto - verso);
                    lotto->conteggi.Conta(esito);
                } else {
                    generale(c.linea, c.riga);
                }
            };
            lotto->conteggi = {};
            for (const Voce &voce : lotto->voci) {
                if (voce.record != std::string::npos) {
                    rispondi(lotto->record[voce.record]);
                    continue;
                }
                const char *p = lotto->testo.data() + voce.inizio;
                const char *const fine = p + voce.lunghezza;
                for (long long numero = voce.riga; p < fine; ++numero) {
                    const char *a_capo = FineLinea(p, fine);
                    std::string_view linea(p, static_cast<std::size_t>(a_capo - p));
                    p = a_capo + 1;
                    if (linea.ends_with('\r'))
                        linea.remove_suffix(1);
                    if (linea.empty())
                        continue;
                    // The line is examined, then the answer of the one before it written.
                    if (m_destinazione.formattaCsv) {
                        ElaboratoreElenco::LineaControllata &nuova = esaminate[1 - sospesa];
                        if (m_elaboratore.EsaminaLinea(linea, nuova)) {
                            nuova.riga = numero;
                            scriviSospesa();
                            sospesa = 1 - sospesa;
                            haSospesa = true;
                            continue;
                        }
                    }
                    scriviSospesa();
                    generale(linea, numero);
                }
                scriviSospesa();
            }
            lotto->scritte = pieno;
            {
                std::lock_guard blocco(m_mutex);
                lotto->pronto = true;
            }
            m_fatto.notify_all();
        }
    }

    void Ferma()
    {
        {
            std::lock_guard blocco(m_mutex);
            m_fine = true;
        }
        m_lavoro.notify_all();
        for (auto &t : m_lavoratori) {
            if (t.joinable())
                t.join();
        }
    }

    const ElaboratoreElenco &m_elaboratore;
    const DestinazioneElenco &m_destinazione;
    std::vector<std::thread> m_lavoratori;
    std::size_t m_massimoInVolo = 4;
    std::mutex m_mutex;
    std::condition_variable m_lavoro;
    std::condition_variable m_fatto;
    std::deque<std::shared_ptr<Lotto>> m_inVolo; // in the order of the file
    std::deque<std::shared_ptr<Lotto>> m_daFare;
    std::vector<std::shared_ptr<Lotto>> m_liberi; // written, ready to be filled again
    std::shared_ptr<Lotto> m_corrente;
    bool m_fine = false;
    ConteggiElenco m_conteggi;
    EsitoFile m_errore;
};

} // namespace

EsitoElenco EseguiElenco(const std::string &percorso, const OpzioniElenco &opzioni,
                         const TabelleLocalita &tabelle, const StoriaSigle *storia,
                         const DestinazioneElenco &destinazione)
{
    EsitoElenco esito;
    const bool daIngresso = percorso == "-";
    const std::string nome = daIngresso ? std::string("stdin") : percorso;
    int fd = STDIN_FILENO;
    if (!daIngresso) {
        fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            esito.erroreFile = ErroreSistema(nome, errno);
            return esito;
        }
    }
    struct Chiudi
    {
        int fd;
        bool chiudi;
        ~Chiudi()
        {
            if (chiudi)
                ::close(fd);
        }
    } chiudi{fd, !daIngresso};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        esito.erroreFile = ErroreSistema(nome, errno);
        return esito;
    }
    if (S_ISDIR(st.st_mode)) {
        esito.erroreFile = ErroreSistema(nome, EISDIR);
        return esito;
    }
    const bool ordinario = S_ISREG(st.st_mode);
    const std::uint64_t totale = ordinario ? static_cast<std::uint64_t>(st.st_size) : 0;

    // The encoding: a whole regular file is examined; from a pipe, what the first megabyte
    // says.
    std::string inizio;
    bool utf8 = true;
    if (ordinario) {
        if (auto errore = FileUtf8(fd, nome, utf8)) {
            esito.erroreFile = errore;
            return esito;
        }
    } else {
        inizio.resize(EsameDaFlusso);
        std::size_t pieno = 0;
        while (pieno < inizio.size()) {
            const ssize_t letti = LeggiDa(fd, inizio.data() + pieno, inizio.size() - pieno);
            if (letti < 0) {
                esito.erroreFile = ErroreSistema(nome, errno);
                return esito;
            }
            if (letti == 0)
                break;
            pieno += static_cast<std::size_t>(letti);
        }
        inizio.resize(pieno);
        std::string_view esame = inizio;
        // A sequence cut at the end of what was read is no fault.
        std::size_t i = esame.size();
        while (i > 0 && esame.size() - i < 3 &&
               (static_cast<unsigned char>(esame[i - 1]) & 0xC0) == 0x80)
            --i;
        if (i > 0 && static_cast<unsigned char>(esame[i - 1]) >= 0xC0)
            esame = esame.substr(0, i - 1);
        utf8 = Utf8Valido(esame);
    }

    std::optional<ElaboratoreElenco> elaboratore;
    std::unique_ptr<Parallelo> parallelo;
    std::vector<std::string> intestazione;
    RigaElenco riga;
    bool fermato = false;
    LettoreCsv lettore([&](RecordCsv &record) {
        if (fermato)
            return;
        if (!elaboratore) {
            FormatoCsv formato = lettore.Formato();
            formato.win1252 = !utf8 && !formato.bom;
            intestazione.assign(record.campi.begin(),
                                record.campi.begin() + static_cast<long>(record.numero));
            // The names compared are engine text, whatever the file's encoding.
            std::vector<std::string> nomi;
            for (const auto &campo : intestazione)
                nomi.push_back(formato.win1252 || !Utf8Valido(campo) ? campo
                                                                     : Win1252DaUtf8(campo));
            const std::optional<std::string> colonna = opzioni.colonnaCodice;
            const LetturaColonne colonne = TrovaColonne(nomi, opzioni.lavoro, colonna);
            if (!colonne.errore.empty()) {
                esito.errore = colonne.errore;
                fermato = true;
                return;
            }
            elaboratore.emplace(tabelle, storia, opzioni.lavoro, colonne.colonne, formato,
                                intestazione.size(), opzioni.completo, opzioni.annoCorrente);
            if (destinazione.intestazione)
                destinazione.intestazione(formato, intestazione, *elaboratore);
            if (destinazione.formatta) {
                parallelo = std::make_unique<Parallelo>(*elaboratore, destinazione);
                lettore.ConsegnaLinee([&](std::string_view linee, long long numero) {
                    if (fermato)
                        return;
                    parallelo->AggiungiLinee(linee, numero);
                    fermato = parallelo->Fallito();
                });
            }
            return;
        }
        if (opzioni.ferma && opzioni.ferma->load(std::memory_order_relaxed)) {
            esito.interrotto = true;
            fermato = true;
            return;
        }
        if (parallelo) {
            // Empty rows are told apart by the workers, as those of the lines are.
            parallelo->Aggiungi(record);
            fermato = parallelo->Fallito();
            return;
        }
        if (RecordVuoto(record))
            return;
        elaboratore->Elabora(record, riga);
        esito.conteggi.Conta(riga.esito);
        if (destinazione.riga) {
            if (auto errore = destinazione.riga(riga)) {
                esito.erroreFile = errore;
                fermato = true;
            }
        }
    });

    std::uint64_t letti = 0;
    auto avanza = [&](std::string_view pezzo) {
        letti += pezzo.size();
        if (!lettore.Leggi(pezzo))
            return false;
        if (destinazione.avanzamento)
            destinazione.avanzamento(letti, totale);
        return !fermato;
    };
    bool continua = inizio.empty() || avanza(inizio);
    std::string().swap(inizio);
    std::string buffer(Blocco, '\0');
    while (continua) {
        const ssize_t n = LeggiDa(fd, buffer.data(), buffer.size());
        if (n < 0) {
            esito.erroreFile = ErroreSistema(nome, errno);
            return esito;
        }
        if (n == 0) {
            if (!lettore.Fine() && esito.errore.empty() && !esito.erroreFile)
                esito.errore = lettore.Errore();
            break;
        }
        continua = avanza(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (!continua && !lettore.Errore().empty() && esito.errore.empty())
        esito.errore = lettore.Errore();
    if (parallelo) {
        if (auto errore = parallelo->Chiudi(); errore && !esito.erroreFile)
            esito.erroreFile = errore;
        esito.conteggi = parallelo->Conteggi();
    }
    if (!elaboratore && esito.errore.empty() && !esito.erroreFile && !esito.interrotto)
        esito.errore = "il file non ha la riga di intestazione";
    return esito;
}

ClassiByte Classi(char separatore)
{
    ClassiByte classi;
    for (int b = 0x80; b < 0x100; ++b)
        classi.classe[static_cast<std::size_t>(b)] = 2;
    for (const char c : {separatore, '"', '\n', '\r'})
        classi.classe[static_cast<unsigned char>(c)] = 1;
    classi.separatore = separatore;
    return classi;
}
