#include "CostruzioneDati.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "Codifica.h"
#include "FileDati.h"
#include "PeriodiLocalita.h"
#include "VerificaDati.h"

namespace fs = std::filesystem;

// The text of the states' supplement, compiled in from the source folder.
extern const char *const TestoIntegrazioniStati;

namespace {

constexpr std::size_t LunghezzaNome = 34;
constexpr std::string_view ProvinciaEstero = "EE";

// A failure that ends the build, with the message to print.
struct Fallimento
{
    std::string messaggio;
    bool sorgente = true; // else a file that could not be read or written
};

[[noreturn]] void Fallisci(std::string messaggio)
{
    throw Fallimento{std::move(messaggio)};
}

[[noreturn]] void FallisciFile(std::string messaggio)
{
    throw Fallimento{std::move(messaggio), false};
}

// ---------------------------------------------------------------------------------------
// CSV

using RigaCsv = std::vector<std::string>;

// "<file>, riga <n>: <what>", the way every fault of a source names its place.
std::string Contesto(const std::string &file, int linea)
{
    return file + ", riga " + std::to_string(linea);
}

// Splits CSV text into rows of fields: fields separated by commas, a field in double
// quotes may hold commas, line ends and doubled quotes. A leading UTF-8 byte order mark
// is dropped; CR LF and LF both end a row; blank lines are skipped. `linee` receives the
// line each row starts on (from 1).
std::vector<RigaCsv> LeggiCsv(std::string_view testo, const std::string &file,
                              std::vector<int> &linee)
{
    if (testo.substr(0, 3) == "\xEF\xBB\xBF")
        testo.remove_prefix(3);
    std::vector<RigaCsv> righe;
    RigaCsv riga;
    std::string campo;
    bool tra_virgolette = false;
    bool campo_iniziato = false;
    int linea = 1;      // the line being read
    int inizioRiga = 1; // the line the current row started on
    auto chiudi_campo = [&] {
        riga.push_back(std::move(campo));
        campo.clear();
        campo_iniziato = false;
    };
    auto chiudi_riga = [&] {
        if (riga.empty() && !campo_iniziato && campo.empty()) {
            inizioRiga = linea + 1;
            return; // blank line
        }
        chiudi_campo();
        righe.push_back(std::move(riga));
        linee.push_back(inizioRiga);
        riga.clear();
        inizioRiga = linea + 1;
    };
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (tra_virgolette) {
            if (c == '\n')
                ++linea;
            if (c == '"') {
                if (i + 1 < testo.size() && testo[i + 1] == '"') {
                    campo += '"';
                    ++i;
                } else {
                    tra_virgolette = false;
                }
            } else {
                campo += c;
            }
            continue;
        }
        switch (c) {
        case '"':
            tra_virgolette = true;
            campo_iniziato = true;
            break;
        case ',':
            chiudi_campo();
            campo_iniziato = true; // a field follows, even an empty one
            break;
        case '\r':
            if (i + 1 < testo.size() && testo[i + 1] == '\n')
                ++i;
            chiudi_riga();
            ++linea;
            break;
        case '\n':
            chiudi_riga();
            ++linea;
            break;
        default:
            campo += c;
            campo_iniziato = true;
        }
    }
    if (tra_virgolette)
        Fallisci(Contesto(file, inizioRiga) + ": virgolette non chiuse");
    chiudi_riga();
    return righe;
}

std::string LeggiTesto(const fs::path &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    if (!in)
        FallisciFile("Impossibile leggere il file \"" + percorso.string() + "\"");
    std::string testo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        FallisciFile("Impossibile leggere il file \"" + percorso.string() + "\"");
    return testo;
}

// A CSV file with a header row; fields are taken by column name.
class TabellaCsv
{
public:
    explicit TabellaCsv(const FonteDati &fonte) : m_file(fonte.nome)
    {
        m_righe = LeggiCsv(fonte.testo, m_file, m_linee);
        if (m_righe.empty())
            Fallisci(m_file + ": file vuoto");
        for (std::size_t i = 0; i < m_righe[0].size(); ++i)
            m_colonne[m_righe[0][i]] = i;
        // Every row has the fields the header names: a row with fewer or more is a file cut
        // short or of another kind.
        for (std::size_t i = 1; i < m_righe.size(); ++i) {
            if (m_righe[i].size() != m_righe[0].size())
                Fallisci(Contesto(m_file, m_linee[i]) + ": " + std::to_string(m_righe[i].size()) +
                         " campi invece di " + std::to_string(m_righe[0].size()));
        }
    }

    const std::string &File() const { return m_file; }
    std::size_t Righe() const { return m_righe.size() - 1; }
    // The line of the file that data row `riga` starts on.
    int Linea(std::size_t riga) const { return m_linee[riga + 1]; }
    std::string ContestoRiga(std::size_t riga) const { return Contesto(m_file, Linea(riga)); }

    std::size_t Colonna(const std::string &nome) const
    {
        const auto it = m_colonne.find(nome);
        if (it == m_colonne.end())
            Fallisci(Contesto(m_file, m_linee[0]) + ": manca la colonna " + nome);
        return it->second;
    }
    bool HaColonna(const std::string &nome) const { return m_colonne.count(nome) != 0; }

    // Field `colonna` of data row `riga` (from 0, after the header).
    const std::string &Campo(std::size_t riga, std::size_t colonna) const
    {
        return m_righe[riga + 1][colonna];
    }

private:
    std::string m_file;
    std::vector<RigaCsv> m_righe;
    std::vector<int> m_linee;
    std::map<std::string, std::size_t> m_colonne;
};

// ---------------------------------------------------------------------------------------
// Dates: days since 1970-01-01 of the proleptic Gregorian calendar.

int GiorniDaCivile(int anno, int mese, int giorno)
{
    anno -= mese <= 2;
    const int era = (anno >= 0 ? anno : anno - 399) / 400;
    const int ae = anno - era * 400;
    const int ga = (153 * (mese + (mese > 2 ? -3 : 9)) + 2) / 5 + giorno - 1;
    const int ge = ae * 365 + ae / 4 - ae / 100 + ga;
    return era * 146097 + ge - 719468;
}

bool Cifre(std::string_view t)
{
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyy-mm-dd" (archive) or "dd/mm/yyyy" (state table).
int LeggiData(std::string_view t, const std::string &contesto)
{
    int a = 0, m = 0, g = 0;
    if (t.size() == 10 && t[4] == '-' && t[7] == '-' && Cifre(t.substr(0, 4)) &&
        Cifre(t.substr(5, 2)) && Cifre(t.substr(8, 2))) {
        a = std::stoi(std::string(t.substr(0, 4)));
        m = std::stoi(std::string(t.substr(5, 2)));
        g = std::stoi(std::string(t.substr(8, 2)));
    } else if (t.size() == 10 && t[2] == '/' && t[5] == '/' && Cifre(t.substr(0, 2)) &&
               Cifre(t.substr(3, 2)) && Cifre(t.substr(6, 4))) {
        g = std::stoi(std::string(t.substr(0, 2)));
        m = std::stoi(std::string(t.substr(3, 2)));
        a = std::stoi(std::string(t.substr(6, 4)));
    } else {
        Fallisci(contesto + ": data non valida \"" + std::string(t) + "\"");
    }
    if (m < 1 || m > 12 || g < 1 || g > 31)
        Fallisci(contesto + ": data non valida \"" + std::string(t) + "\"");
    return GiorniDaCivile(a, m, g);
}

const int SenzaFine = GiorniDaCivile(9999, 12, 31); // still valid

// "AAAA-MM-GG" of a day since 1970-01-01.
std::string DataIso(int giorni)
{
    giorni += 719468;
    const int era = (giorni >= 0 ? giorni : giorni - 146096) / 146097;
    const int ge = giorni - era * 146097;
    const int ae = (ge - ge / 1460 + ge / 36524 - ge / 146096) / 365;
    const int ga = ge - (365 * ae + ae / 4 - ae / 100);
    const int mp = (5 * ga + 2) / 153;
    const int giorno = ga - (153 * mp + 2) / 5 + 1;
    const int mese = mp < 10 ? mp + 3 : mp - 9;
    const int anno = ae + era * 400 + (mese <= 2);
    char testo[40];
    std::snprintf(testo, sizeof testo, "%04d-%02d-%02d", anno, mese, giorno);
    return testo;
}

// ---------------------------------------------------------------------------------------
// Names

bool LetteraAZ(char c)
{
    return c >= 'A' && c <= 'Z';
}

// A letter of a Windows-1252 upper-case name, for the whole-word test.
bool LetteraNome(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E ||
           c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// Plain spelling of the accented Windows-1252 letters, for names that have no
// transliterated spelling in the sources.
std::string SenzaAccenti(std::string_view testo)
{
    static const std::map<unsigned char, std::string_view> Pieghe = {
        {0xC0, "A"},  {0xC1, "A"}, {0xC2, "A"},  {0xC3, "A"}, {0xC4, "A"}, {0xC5, "A"},
        {0xC6, "AE"}, {0xC7, "C"}, {0xC8, "E"},  {0xC9, "E"}, {0xCA, "E"}, {0xCB, "E"},
        {0xCC, "I"},  {0xCD, "I"}, {0xCE, "I"},  {0xCF, "I"}, {0xD0, "D"}, {0xD1, "N"},
        {0xD2, "O"},  {0xD3, "O"}, {0xD4, "O"},  {0xD5, "O"}, {0xD6, "O"}, {0xD8, "O"},
        {0xD9, "U"},  {0xDA, "U"}, {0xDB, "U"},  {0xDC, "U"}, {0xDD, "Y"}, {0xDE, "TH"},
        {0xDF, "SS"}, {0x8A, "S"}, {0x8C, "OE"}, {0x8E, "Z"}, {0x9F, "Y"},
    };
    std::string out;
    for (char c : testo) {
        const auto it = Pieghe.find(static_cast<unsigned char>(c));
        if (it != Pieghe.end())
            out += it->second;
        else
            out += c;
    }
    return out;
}

// Upper case, blanks at the ends dropped and runs of blanks inside reduced to one.
std::string Normalizza(std::string_view win1252)
{
    const std::string maiuscolo = MaiuscoloWin1252(win1252);
    std::string out;
    bool spazio = false;
    for (char c : maiuscolo) {
        const bool bianco = c == ' ' || c == '\t';
        if (bianco) {
            spazio = !out.empty();
            continue;
        }
        if (spazio)
            out += ' ';
        spazio = false;
        out += c;
    }
    return out;
}

struct NomeFile
{
    std::string nome; // Windows-1252, at most 34 characters
    bool traslitterato = false;
    bool accorciato = false;
};

// The name as the file holds it. `traslitterato` is the source's plain spelling (UTF-8),
// empty when it has none.
NomeFile NomeDiFile(const std::string &utf8, const std::string &traslitterato,
                    const std::string &contesto)
{
    NomeFile esito;
    bool perso = false;
    std::string nome = Normalizza(Win1252DaUtf8(utf8, &perso));
    if (perso || nome.empty() || !LetteraAZ(nome[0])) {
        esito.traslitterato = true;
        bool persoT = false;
        std::string alternativo = Normalizza(Win1252DaUtf8(traslitterato, &persoT));
        if (persoT || alternativo.empty() || !LetteraAZ(alternativo[0]))
            alternativo = Normalizza(SenzaAccenti(perso ? Win1252DaUtf8(utf8) : nome));
        nome = alternativo;
        if (nome.find('?') != std::string::npos || nome.empty() || !LetteraAZ(nome[0]))
            Fallisci(contesto + ": nome senza grafia utilizzabile \"" + utf8 + "\"");
    }
    if (nome.size() > LunghezzaNome) {
        esito.accorciato = true;
        nome.resize(LunghezzaNome);
        while (!nome.empty() && nome.back() == ' ')
            nome.pop_back();
    }
    esito.nome = std::move(nome);
    return esito;
}

// Whether `parola` occurs in `testo` with no letter or digit on either side.
bool ContieneParola(std::string_view testo, std::string_view parola)
{
    if (parola.empty())
        return false;
    for (std::size_t pos = testo.find(parola); pos != std::string_view::npos;
         pos = testo.find(parola, pos + 1)) {
        const bool prima = pos == 0 || !LetteraNome(static_cast<unsigned char>(testo[pos - 1]));
        const std::size_t dopo = pos + parola.size();
        const bool poi =
            dopo == testo.size() || !LetteraNome(static_cast<unsigned char>(testo[dopo]));
        if (prima && poi)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Municipalities

// One period of validity of a municipality in the archive.
struct Periodo
{
    std::string istat;
    std::string sigla; // place code
    std::string provincia;
    std::string nomeIt;            // UTF-8
    std::string nomeTraslitterato; // UTF-8, may be empty
    int inizio = 0;
    int fine = SenzaFine;
    int chiave = -1;      // the file row it belongs to
    std::string contesto; // the file and line it came from
};

// The key of a file row: name padded to 34, province, place code (the record without its
// change flag). Byte order of keys is the file order.
std::string Chiave(const std::string &nome, std::string_view provincia, std::string_view sigla)
{
    std::string k = nome;
    k.resize(LunghezzaNome, ' ');
    k += provincia;
    k += sigla;
    return k;
}

bool SiglaValida(std::string_view s)
{
    return s.size() == 4 && LetteraAZ(s[0]) && Cifre(s.substr(1));
}

bool ProvinciaValida(std::string_view p)
{
    return p.size() == 2 && LetteraAZ(p[0]) && LetteraAZ(p[1]);
}

// A place code the register leaves undefined: such a period has no row.
bool SiglaNonDefinita(std::string_view s)
{
    return s.empty() || s == "ND";
}

// The fields common to the archive and its supplement, checked for their shape.
struct ColonnePeriodo
{
    std::size_t inizio, fine, sigla, nome, provincia;
    std::optional<std::size_t> istat, traslitterato, ultimoAggiornamento;

    explicit ColonnePeriodo(const TabellaCsv &t, bool supplemento)
        : inizio(t.Colonna("DATAISTITUZIONE")), fine(t.Colonna("DATACESSAZIONE")),
          sigla(t.Colonna("CODCATASTALE")), nome(t.Colonna("DENOMINAZIONE_IT")),
          provincia(t.Colonna("SIGLAPROVINCIA"))
    {
        if (!supplemento || t.HaColonna("CODISTAT"))
            istat = t.Colonna("CODISTAT");
        if (!supplemento || t.HaColonna("DENOMTRASLITTERATA"))
            traslitterato = t.Colonna("DENOMTRASLITTERATA");
        if (t.HaColonna("DATAULTIMOAGG"))
            ultimoAggiornamento = t.Colonna("DATAULTIMOAGG");
    }

    // The period of data row `i`; `piuRecente` follows the newest date the row holds.
    Periodo Leggi(const TabellaCsv &t, std::size_t i, int &piuRecente) const
    {
        const std::string contesto = t.ContestoRiga(i);
        Periodo p;
        p.sigla = t.Campo(i, sigla);
        p.provincia = t.Campo(i, provincia);
        p.nomeIt = t.Campo(i, nome);
        if (istat)
            p.istat = t.Campo(i, *istat);
        if (traslitterato)
            p.nomeTraslitterato = t.Campo(i, *traslitterato);
        p.inizio = LeggiData(t.Campo(i, inizio), contesto);
        p.fine = LeggiData(t.Campo(i, fine), contesto);
        p.contesto = contesto;
        piuRecente = std::max(piuRecente, p.inizio);
        if (p.fine != SenzaFine)
            piuRecente = std::max(piuRecente, p.fine);
        if (ultimoAggiornamento && !t.Campo(i, *ultimoAggiornamento).empty())
            piuRecente =
                std::max(piuRecente, LeggiData(t.Campo(i, *ultimoAggiornamento), contesto));
        if (!SiglaNonDefinita(p.sigla) && !SiglaValida(p.sigla))
            Fallisci(contesto + ": codice catastale non valido \"" + p.sigla + "\"");
        if (!SiglaNonDefinita(p.sigla) && !ProvinciaValida(p.provincia))
            Fallisci(contesto + ": sigla di provincia non valida \"" + p.provincia + "\"");
        return p;
    }
};

void Aggiorna(std::vector<Periodo> &periodi, const FonteDati &fonte, FigureDati &figure,
              int &piuRecente);

std::vector<Periodo> LeggiComuni(const SorgentiDati &sorgenti, FigureDati &figure, int &piuRecente)
{
    std::vector<Periodo> periodi;
    {
        const TabellaCsv t(sorgenti.comuni);
        const ColonnePeriodo colonne(t, false);
        periodi.reserve(t.Righe());
        for (std::size_t i = 0; i < t.Righe(); ++i)
            periodi.push_back(colonne.Leggi(t, i, piuRecente));
        figure.periodi = static_cast<int>(periodi.size());
    }
    if (sorgenti.aggiornamenti)
        Aggiorna(periodi, *sorgenti.aggiornamenti, figure, piuRecente);

    // A period without a place code cannot give a fiscal code: it has no row.
    std::vector<Periodo> validi;
    validi.reserve(periodi.size());
    for (Periodo &p : periodi) {
        if (SiglaNonDefinita(p.sigla)) {
            ++figure.senzaSigla;
            continue;
        }
        if (p.fine < p.inizio)
            Fallisci(p.contesto + ": " + p.nomeIt + " cessa prima di essere istituito");
        validi.push_back(std::move(p));
    }
    return validi;
}

// The supplement: a row matching an archive row on place code, name, province and start
// date replaces it; any other row is new.
void Aggiorna(std::vector<Periodo> &periodi, const FonteDati &fonte, FigureDati &figure,
              int &piuRecente)
{
    const TabellaCsv t(fonte);
    const ColonnePeriodo colonne(t, true);
    std::map<std::string, std::vector<std::size_t>> perSigla;
    for (std::size_t i = 0; i < periodi.size(); ++i)
        perSigla[periodi[i].sigla].push_back(i);
    for (std::size_t i = 0; i < t.Righe(); ++i) {
        Periodo nuovo = colonne.Leggi(t, i, piuRecente);
        bool sostituito = false;
        for (std::size_t j : perSigla[nuovo.sigla]) {
            Periodo &p = periodi[j];
            if (p.nomeIt == nuovo.nomeIt && p.provincia == nuovo.provincia &&
                p.inizio == nuovo.inizio) {
                p.fine = nuovo.fine;
                p.contesto = nuovo.contesto;
                if (!nuovo.istat.empty())
                    p.istat = nuovo.istat;
                if (!nuovo.nomeTraslitterato.empty())
                    p.nomeTraslitterato = nuovo.nomeTraslitterato;
                sostituito = true;
            }
        }
        if (sostituito) {
            ++figure.aggiornati;
        } else {
            perSigla[nuovo.sigla].push_back(periodi.size());
            periodi.push_back(std::move(nuovo));
            ++figure.nuovi;
        }
    }
}

// One row of the municipality file.
struct RigaFile
{
    std::string chiave; // 40 characters: name, province, place code
    char variazione = ' ';
    std::string storico = std::string(DatiStorico, ' ');
    bool accorciato = false;
    bool traslitterato = false;
    bool comune = false;
    bool attuale = false;
    int ultimo = -1; // index of the last period of a municipality row
};

// Works out the change flags of the municipality rows from their last periods.
class Variazioni
{
public:
    Variazioni(const std::vector<Periodo> &periodi, std::vector<RigaFile> &righe)
        : m_periodi(periodi), m_righe(righe)
    {
        for (std::size_t i = 0; i < periodi.size(); ++i) {
            const Periodo &p = periodi[i];
            m_perSigla[p.sigla].push_back(i);
            m_perInizio[p.inizio].push_back(i);
            auto [it, nuovo] = m_primoInizio.emplace(p.sigla, p.inizio);
            if (!nuovo)
                it->second = std::min(it->second, p.inizio);
        }
        for (std::size_t i = 0; i < periodi.size(); ++i) {
            if (SenzaSeguito(i))
                ++m_cessatiSenzaSeguito[{periodi[i].fine, periodi[i].provincia}];
        }
    }

    void Assegna()
    {
        for (RigaFile &r : m_righe) {
            if (r.comune && !r.attuale)
                Assegna(r);
        }
    }

private:
    // Periods with the same place code that start the day after period `i` ended.
    std::vector<std::size_t> Seguiti(std::size_t i) const
    {
        std::vector<std::size_t> esito;
        const Periodo &p = m_periodi[i];
        if (p.fine == SenzaFine)
            return esito;
        for (std::size_t j : m_perSigla.at(p.sigla)) {
            if (m_periodi[j].inizio == p.fine + 1)
                esito.push_back(j);
        }
        return esito;
    }

    bool SenzaSeguito(std::size_t i) const
    {
        return m_periodi[i].fine != SenzaFine && Seguiti(i).empty();
    }

    // Whether period `i` continues one that ended the day before under the same place code.
    bool Continua(std::size_t i) const
    {
        const Periodo &p = m_periodi[i];
        for (std::size_t j : m_perSigla.at(p.sigla)) {
            if (m_periodi[j].fine + 1 == p.inizio)
                return true;
        }
        return false;
    }

    const std::vector<std::size_t> &IniziatiIl(int giorno) const
    {
        static const std::vector<std::size_t> Nessuno;
        const auto it = m_perInizio.find(giorno);
        return it == m_perInizio.end() ? Nessuno : it->second;
    }

    // Whether the municipality of period `i` changed later: following it through the
    // periods that only change the ISTAT code, its last one ended.
    bool CambiatoPoi(std::size_t i) const
    {
        for (std::size_t passi = 0; passi < m_periodi.size(); ++passi) {
            if (m_periodi[i].fine == SenzaFine)
                return false;
            std::optional<std::size_t> stessa;
            int quanti = 0;
            for (std::size_t j : Seguiti(i)) {
                if (m_periodi[j].chiave == m_periodi[i].chiave) {
                    stessa = j;
                    ++quanti;
                }
            }
            if (quanti != 1)
                return true;
            i = *stessa;
        }
        return true;
    }

    void Successore(RigaFile &r, char flag, int chiave)
    {
        r.variazione = flag;
        r.storico = m_righe[static_cast<std::size_t>(chiave)].chiave;
    }

    void Assegna(RigaFile &r)
    {
        const std::size_t ultimo = static_cast<std::size_t>(r.ultimo);
        const Periodo &p = m_periodi[ultimo];
        const int giorno = p.fine + 1;

        // The same place code goes on the next day under another name or province.
        std::set<int> chiavi;
        std::optional<std::size_t> seguito;
        for (std::size_t j : Seguiti(ultimo)) {
            if (m_periodi[j].chiave != p.chiave) {
                chiavi.insert(m_periodi[j].chiave);
                seguito = j;
            }
        }
        if (chiavi.size() > 1)
            return;
        if (chiavi.size() == 1) {
            Successore(r, CambiatoPoi(*seguito) ? 'V' : 'O', *chiavi.begin());
            return;
        }

        // Another place code under the same ISTAT code, where this is the only municipality
        // of the province that ended and the successor the only one that began.
        std::vector<std::size_t> iniziati;
        for (std::size_t j : IniziatiIl(giorno)) {
            if (m_periodi[j].provincia == p.provincia && !Continua(j))
                iniziati.push_back(j);
        }
        const auto cessati = m_cessatiSenzaSeguito.find({p.fine, p.provincia});
        if (!p.istat.empty() && iniziati.size() == 1 && m_periodi[iniziati[0]].istat == p.istat &&
            cessati != m_cessatiSenzaSeguito.end() && cessati->second == 1) {
            Successore(r, CambiatoPoi(iniziati[0]) ? 'V' : 'O', m_periodi[iniziati[0]].chiave);
            return;
        }

        // Merged into the one municipality with a new place code instituted the next day,
        // unless a municipality whose name is a word of this row's name came back that day
        // under its old place code: then the row was split, not merged into one place.
        const std::string_view nome = NomeRiga(r);
        std::set<int> nuovi;
        for (std::size_t j : iniziati) {
            const Periodo &q = m_periodi[j];
            if (m_primoInizio.at(q.sigla) == giorno)
                nuovi.insert(q.chiave);
            else if (ContieneParola(nome, NomeRiga(m_righe[static_cast<std::size_t>(q.chiave)])))
                return;
        }
        if (nuovi.size() > 1) {
            std::set<int> conNome;
            for (int k : nuovi) {
                if (ContieneParola(NomeRiga(m_righe[static_cast<std::size_t>(k)]), nome))
                    conNome.insert(k);
            }
            nuovi = conNome;
        }
        if (nuovi.size() == 1)
            Successore(r, 'A', *nuovi.begin());
    }

    static std::string_view Rifila(std::string_view t)
    {
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        return t;
    }

    // The name of a file row, without its padding.
    static std::string_view NomeRiga(const RigaFile &r)
    {
        return Rifila(std::string_view(r.chiave).substr(0, LunghezzaNome));
    }

    const std::vector<Periodo> &m_periodi;
    std::vector<RigaFile> &m_righe;
    std::unordered_map<std::string, std::vector<std::size_t>> m_perSigla;
    std::unordered_map<int, std::vector<std::size_t>> m_perInizio;
    std::unordered_map<std::string, int> m_primoInizio;
    std::map<std::pair<int, std::string>, int> m_cessatiSenzaSeguito;
};

// ---------------------------------------------------------------------------------------
// Building the rows

class Costruzione
{
public:
    explicit Costruzione(const SorgentiDati &sorgenti) : m_sorgenti(sorgenti) {}

    std::vector<RigaFile> Righe()
    {
        std::vector<Periodo> periodi = LeggiComuni(m_sorgenti, m_figure, m_piuRecente);
        m_periodi.reserve(periodi.size());
        for (std::size_t i = 0; i < periodi.size(); ++i) {
            Periodo &p = periodi[i];
            const NomeFile n = NomeDiFile(p.nomeIt, p.nomeTraslitterato, p.contesto);
            m_periodi.push_back(
                PeriodoLuogo{p.sigla, n.nome, p.provincia, DataIso(p.inizio),
                             p.fine == SenzaFine ? std::string() : DataIso(p.fine)});
            RigaFile &r = Aggiungi(Chiave(n.nome, p.provincia, p.sigla), n);
            r.comune = true;
            p.chiave = m_indice.at(r.chiave);
            const Periodo *prima =
                r.ultimo < 0 ? nullptr : &periodi[static_cast<std::size_t>(r.ultimo)];
            if (!prima || p.inizio > prima->inizio ||
                (p.inizio == prima->inizio && p.fine > prima->fine))
                r.ultimo = static_cast<int>(i);
        }
        for (RigaFile &r : m_righe) {
            if (r.comune)
                r.attuale = periodi[static_cast<std::size_t>(r.ultimo)].fine == SenzaFine;
        }
        Variazioni(periodi, m_righe).Assegna();

        if (m_sorgenti.stati) {
            LeggiStati(*m_sorgenti.stati, false);
        } else {
            for (const StatoInUso &s : m_sorgenti.statiInUso)
                AggiungiStato(NomeFile{s.nome}, s.sigla, "");
        }
        for (const RigaFile &r : m_righe) {
            if (!r.comune)
                m_sigleStati.insert(r.chiave.substr(LunghezzaNome + 2));
        }
        if (m_sorgenti.integrazioniStati)
            LeggiStati(*m_sorgenti.integrazioniStati, true);

        std::vector<RigaFile> righe = std::move(m_righe);
        std::sort(righe.begin(), righe.end(),
                  [](const RigaFile &a, const RigaFile &b) { return a.chiave < b.chiave; });
        for (const RigaFile &r : righe) {
            if (r.comune) {
                ++m_figure.comuni;
                m_figure.comuniAttuali += r.attuale;
            } else {
                ++m_figure.stati;
            }
            m_figure.accorciati += r.accorciato;
            m_figure.traslitterati += r.traslitterato;
            ++m_figure.perVariazione[r.variazione];
        }
        return righe;
    }

    const FigureDati &Conteggi() const { return m_figure; }
    std::vector<PeriodoLuogo> &Periodi() { return m_periodi; }
    // The newest date of the sources, "AAAA-MM-GG"; empty when they hold none.
    std::string PiuRecente() const
    {
        return m_piuRecente < 0 ? std::string() : DataIso(m_piuRecente);
    }

private:
    RigaFile &Aggiungi(const std::string &chiave, const NomeFile &n)
    {
        auto [it, nuova] = m_indice.emplace(chiave, static_cast<int>(m_righe.size()));
        if (nuova) {
            RigaFile r;
            r.chiave = chiave;
            m_righe.push_back(std::move(r));
        }
        RigaFile &r = m_righe[static_cast<std::size_t>(it->second)];
        r.accorciato = r.accorciato || n.accorciato;
        r.traslitterato = r.traslitterato || n.traslitterato;
        return r;
    }

    // Foreign states and territories: every row with a Z place code, current or ceased. A
    // supplement adds only place codes the table itself lacks.
    void LeggiStati(const FonteDati &fonte, bool integrazione)
    {
        const TabellaCsv t(fonte);
        const auto cSigla = t.Colonna("CODAT"), cNome = t.Colonna("DENOMINAZIONE");
        auto facoltativa = [&](const char *nome) {
            return t.HaColonna(nome) ? std::optional<std::size_t>(t.Colonna(nome)) : std::nullopt;
        };
        const auto cInizio = facoltativa("DATAINIZIOVALIDITA"),
                   cFine = facoltativa("DATAFINEVALIDITA"), cAgg = facoltativa("DATAULTIMOAGG");
        for (std::size_t i = 0; i < t.Righe(); ++i) {
            const std::string contesto = t.ContestoRiga(i);
            // A date of the row, or `assente` for an empty field.
            auto data = [&](std::optional<std::size_t> colonna, int assente) {
                if (!colonna || t.Campo(i, *colonna).empty())
                    return assente;
                return LeggiData(t.Campo(i, *colonna), contesto);
            };
            // No first day is told apart from any real day, those before 1970 included.
            constexpr int SenzaInizio = std::numeric_limits<int>::min();
            const int inizio = data(cInizio, SenzaInizio), fine = data(cFine, SenzaFine);
            m_piuRecente = std::max({m_piuRecente, inizio, data(cAgg, -1)});
            if (fine != SenzaFine)
                m_piuRecente = std::max(m_piuRecente, fine);
            const std::string &sigla = t.Campo(i, cSigla);
            if (sigla.empty())
                continue; // an entry without a place code (stateless, not attributable, ...)
            if (!SiglaValida(sigla) || sigla[0] != 'Z')
                Fallisci(contesto + ": codice non valido \"" + sigla + "\"");
            if (integrazione && m_sigleStati.count(sigla) != 0)
                continue;
            const NomeFile n = NomeDiFile(t.Campo(i, cNome), "", contesto);
            AggiungiStato(n, sigla, fonte.nome);
            m_periodi.push_back(
                PeriodoLuogo{sigla, n.nome, std::string(ProvinciaEstero),
                             inizio == SenzaInizio ? std::string() : DataIso(inizio),
                             fine == SenzaFine ? std::string() : DataIso(fine)});
        }
    }

    void AggiungiStato(const NomeFile &n, const std::string &sigla, const std::string &file)
    {
        const std::string chiave = Chiave(n.nome, ProvinciaEstero, sigla);
        const auto it = m_indice.find(chiave);
        if (it != m_indice.end() && m_righe[static_cast<std::size_t>(it->second)].comune)
            Fallisci(file + ": " + n.nome + " coincide con un comune");
        Aggiungi(chiave, n);
    }

    const SorgentiDati &m_sorgenti;
    FigureDati m_figure;
    std::vector<PeriodoLuogo> m_periodi;
    int m_piuRecente = -1;
    std::set<std::string> m_sigleStati; // place codes of the table of states
    std::vector<RigaFile> m_righe;
    std::unordered_map<std::string, int> m_indice;
};

// ---------------------------------------------------------------------------------------
// Files

void ScriviTesto(const fs::path &percorso, const std::string &testo)
{
    std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
    out.write(testo.data(), static_cast<std::streamsize>(testo.size()));
    out.close();
    if (!out)
        FallisciFile("Impossibile scrivere il file \"" + percorso.string() + "\"");
}

void Controlla(const EsitoFile &esito)
{
    if (esito)
        FallisciFile(esito->Messaggio());
}

// Encrypts a plain text into its data file, decrypts that into a verification copy and
// requires the copy to equal the text byte for byte.
void CriptaEVerifica(const fs::path &testo, const fs::path &dati, std::size_t blocco,
                     const fs::path &verifica)
{
    Controlla(ConvertiFile(testo.string(), dati.string(), blocco, Direzione::Cripta));
    Controlla(ConvertiFile(dati.string(), verifica.string(), blocco, Direzione::Decripta));
    const bool uguali = LeggiTesto(testo) == LeggiTesto(verifica);
    std::error_code ec;
    fs::remove(verifica, ec);
    if (!uguali)
        FallisciFile("La copia decriptata di \"" + dati.string() + "\" differisce da \"" +
                     testo.string() + "\"");
}

// A record's data characters followed by CR LF, after checking its length.
void AggiungiRecord(std::string &testo, std::string_view dati, std::size_t lunghezza)
{
    if (dati.size() != lunghezza)
        Fallisci("Record di lunghezza errata: \"" + std::string(dati) + "\"");
    testo += dati;
    testo += "\r\n";
}

void ControllaRighe(const std::vector<RigaFile> &righe)
{
    char iniziale = 0;
    std::set<char> viste;
    for (const RigaFile &r : righe) {
        const char c = r.chiave[0];
        if (!LetteraAZ(c))
            Fallisci("Nome che non inizia con una lettera: " + r.chiave);
        if (c != iniziale) {
            if (!viste.insert(c).second)
                Fallisci(std::string("Le righe della lettera ") + c + " non sono contigue");
            iniziale = c;
        }
        for (char b : r.chiave + r.storico) {
            const auto u = static_cast<unsigned char>(b);
            if (u < 0x20 || u == 0x7F)
                Fallisci("Carattere di controllo nel record: " + r.chiave);
        }
    }
}

fs::path CartellaTemporanea()
{
    std::random_device rd;
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        fs::path p = fs::temp_directory_path() / ("CostruisciLocalita-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec))
            return p;
    }
    FallisciFile("Impossibile creare una cartella temporanea");
}

// Runs a step of the build, turning its failure into the error it reports.
template <typename Passo> EsitoCostruzione Esegui(Passo passo)
{
    try {
        passo();
    } catch (const Fallimento &f) {
        return ErroreCostruzione{f.messaggio, f.sorgente};
    }
    return std::nullopt;
}

} // namespace

EsitoCostruzione LeggiSorgenti(const std::string &cartella, SorgentiDati &sorgenti)
{
    return Esegui([&] {
        const fs::path c(cartella);
        auto fonte = [&](const char *nome) { return FonteDati{nome, LeggiTesto(c / nome)}; };
        sorgenti.comuni = fonte(SorgenteComuni);
        sorgenti.aggiornamenti = fonte(SorgenteAggiornamenti);
        sorgenti.stati = fonte(SorgenteStati);
        sorgenti.integrazioniStati = fonte(SorgenteIntegrazioniStati);
    });
}

EsitoCostruzione CostruisciDati(const SorgentiDati &sorgenti, DatiCostruiti &dati)
{
    return Esegui([&] {
        Costruzione costruzione(sorgenti);
        const std::vector<RigaFile> righe = costruzione.Righe();
        ControllaRighe(righe);

        std::string comuni, storico;
        comuni.reserve(righe.size() * RecordComune);
        storico.reserve(righe.size() * RecordStorico);
        for (const RigaFile &r : righe) {
            AggiungiRecord(comuni, r.chiave + r.variazione, DatiComune);
            AggiungiRecord(storico, r.storico, DatiStorico);
        }
        dati.file = {
            {"WxDllclt0.txt", std::string(FileComuni), RecordComune, std::move(comuni)},
            {"WxDllclt1.txt", std::string(FileStorico), RecordStorico, std::move(storico)},
            // no municipality is known to have gone to several places
            {"WxDllSlap.txt", std::string(FileAggregazioni), RecordAggregazione, {}},
        };
        dati.figure = costruzione.Conteggi();
        dati.figure.righe = static_cast<int>(righe.size());
        dati.periodi = std::move(costruzione.Periodi());
        dati.aggiornatiAl = costruzione.PiuRecente();
        dati.file.push_back(
            {"WxDllper.txt", std::string(FilePeriodi), RecordPeriodo, TestoPeriodi(dati.periodi)});
    });
}

EsitoCostruzione ScriviDati(const DatiCostruiti &dati, const std::string &cartellaDati,
                            const std::string &cartellaTesti)
{
    return Esegui([&] {
        std::optional<fs::path> temporanea;
        fs::path testi = cartellaTesti;
        if (cartellaTesti.empty()) {
            temporanea = CartellaTemporanea();
            testi = *temporanea;
        }
        struct Pulizia
        {
            std::optional<fs::path> cartella;
            ~Pulizia()
            {
                std::error_code e;
                if (cartella)
                    fs::remove_all(*cartella, e);
            }
        } pulizia{temporanea};

        const fs::path destinazione(cartellaDati);
        for (const FileCostruito &f : dati.file)
            ScriviTesto(testi / f.nomeTesto, f.testo);
        for (const FileCostruito &f : dati.file)
            CriptaEVerifica(testi / f.nomeTesto, destinazione / f.nomeDati, f.record,
                            testi / ("Verifica" + f.nomeTesto));
        // Beside the files, what they must be, so that the loaders see any damage.
        Controlla(ScriviManifesto(destinazione.string(),
                                  OrigineDati{dati.aggiornatiAl, dati.figure.comuniAttuali}));
    });
}

std::string TestoFigure(const FigureDati &f)
{
    auto flag = [&](char c) {
        const auto it = f.perVariazione.find(c);
        return std::to_string(it == f.perVariazione.end() ? 0 : it->second);
    };
    auto n = [](int valore) { return std::to_string(valore); };
    return "Periodi nell'archivio dei comuni: " + n(f.periodi) + "\n" +
           "Periodi sostituiti dagli aggiornamenti: " + n(f.aggiornati) + "\n" +
           "Periodi aggiunti dagli aggiornamenti: " + n(f.nuovi) + "\n" +
           "Periodi senza codice catastale (esclusi): " + n(f.senzaSigla) + "\n" +
           "Righe: " + n(f.righe) + "\n" + "Comuni (righe): " + n(f.comuni) + "\n" +
           "Comuni attuali: " + n(f.comuniAttuali) + "\n" +
           "Stati e territori esteri: " + n(f.stati) + "\n" + "Variazione O: " + flag('O') + "\n" +
           "Variazione V: " + flag('V') + "\n" + "Variazione A: " + flag('A') + "\n" +
           "Variazione P: " + flag('P') + "\n" + "Senza variazione: " + flag(' ') + "\n" +
           "Nomi accorciati: " + n(f.accorciati) + "\n" +
           "Nomi traslitterati: " + n(f.traslitterati) + "\n";
}

int GiorniDaIso(const std::string &iso)
{
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' || !Cifre(iso.substr(0, 4)) ||
        !Cifre(iso.substr(5, 2)) || !Cifre(iso.substr(8, 2)))
        return -1;
    return GiorniDaCivile(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                          std::stoi(iso.substr(8, 2)));
}

std::string IsoDaGiorni(int giorni)
{
    return DataIso(giorni);
}

FonteDati IntegrazioniStatiConsegnate()
{
    return FonteDati{SorgenteIntegrazioniStati, TestoIntegrazioniStati};
}
