// Builds the three locality data files from the public sources in a source directory:
//
//   CostruisciLocalita <source dir> <target dir> [<text dir>]
//
// The source directory holds the ANPR archive of municipalities (anpr_comuni.csv) with its
// supplement of later changes (anpr_comuni_aggiornamenti.csv), the ANPR table of foreign
// states (anpr_stati_esteri.csv) and its supplement of missing and ceased states
// (stati_esteri_integrazioni.csv). The plain texts WxDllclt0.txt, WxDllclt1.txt,
// WxDllSlap.txt and WxDllper.txt are written to the text directory (a temporary one, removed
// at the end, when none is given), encrypted into WxDllclt0.xde, WxDllclt1.xde,
// WxDllslap.xde and WxDllper.xde (the periods of existence of every place code) in the
// target directory, decrypted again and compared byte for byte with their sources. Any
// failure ends the run with a message and exit code 1; the figures of the data go to the
// standard output.
//
// Rows of the municipality file: one per distinct name, province and place code of every
// municipality, current or ceased (periods that differ only in the ISTAT code are one
// row), and one per foreign state or territory with a Z code (province "EE"). Names are
// upper case Windows-1252; a name that Windows-1252 cannot hold, or whose first character
// is not a letter A-Z, takes its transliterated spelling, so that every name can be typed
// into the place field; names are cut to 34 characters. Rows are ordered by the bytes of
// the name, then province, then place code.
//
// Change flags assert only what the archive shows, judged on the last period of a row:
//   "O"  the same municipality goes on the next day under another name, province or place
//        code: the same place code starts again the next day, or, when exactly one
//        municipality of the province ends and exactly one begins that day, under the
//        same ISTAT code with another place code;
//   "V"  as "O", but that successor period itself ended later;
//   "A"  no continuation, and the next day exactly one municipality with a place code never
//        used before begins in the same province (or, among several, exactly one whose
//        name holds this row's name as a whole word): the row was merged into it; not
//        when a municipality whose name is a word of this row's name came back that day
//        under its old place code (the row was split).
// The archive never says that a municipality went to several localities, so no row is
// flagged "P" and the aggregation file is empty.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "Codifica.h"
#include "FileDati.h"
#include "PeriodiLocalita.h"
#include "VerificaDati.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t LunghezzaNome = 34;
constexpr std::string_view ProvinciaEstero = "EE";

// A failure that ends the build, with the message to print.
struct Fallimento
{
    std::string messaggio;
};

[[noreturn]] void Fallisci(std::string messaggio)
{
    throw Fallimento{std::move(messaggio)};
}

// ---------------------------------------------------------------------------------------
// CSV

using RigaCsv = std::vector<std::string>;

// Splits CSV text into rows of fields: fields separated by commas, a field in double
// quotes may hold commas, line ends and doubled quotes. A leading UTF-8 byte order mark
// is dropped; CR LF and LF both end a row; blank lines are skipped.
std::vector<RigaCsv> LeggiCsv(std::string_view testo, const std::string &file)
{
    if (testo.substr(0, 3) == "\xEF\xBB\xBF")
        testo.remove_prefix(3);
    std::vector<RigaCsv> righe;
    RigaCsv riga;
    std::string campo;
    bool tra_virgolette = false;
    bool campo_iniziato = false;
    auto chiudi_campo = [&] {
        riga.push_back(std::move(campo));
        campo.clear();
        campo_iniziato = false;
    };
    auto chiudi_riga = [&] {
        if (riga.empty() && !campo_iniziato && campo.empty())
            return; // blank line
        chiudi_campo();
        righe.push_back(std::move(riga));
        riga.clear();
    };
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (tra_virgolette) {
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
            break;
        case '\n':
            chiudi_riga();
            break;
        default:
            campo += c;
            campo_iniziato = true;
        }
    }
    if (tra_virgolette)
        Fallisci(file + ": virgolette non chiuse");
    chiudi_riga();
    return righe;
}

std::string LeggiTesto(const fs::path &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    if (!in)
        Fallisci("Impossibile leggere il file \"" + percorso.string() + "\"");
    std::string testo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Fallisci("Impossibile leggere il file \"" + percorso.string() + "\"");
    return testo;
}

// A CSV file with a header row; fields are taken by column name.
class TabellaCsv
{
public:
    explicit TabellaCsv(const fs::path &percorso) : m_file(percorso.filename().string())
    {
        m_righe = LeggiCsv(LeggiTesto(percorso), m_file);
        if (m_righe.empty())
            Fallisci(m_file + ": file vuoto");
        for (std::size_t i = 0; i < m_righe[0].size(); ++i)
            m_colonne[m_righe[0][i]] = i;
    }

    std::size_t Righe() const { return m_righe.size() - 1; }

    std::size_t Colonna(const std::string &nome) const
    {
        const auto it = m_colonne.find(nome);
        if (it == m_colonne.end())
            Fallisci(m_file + ": manca la colonna " + nome);
        return it->second;
    }
    bool HaColonna(const std::string &nome) const { return m_colonne.count(nome) != 0; }

    // Field `colonna` of data row `riga` (from 0, after the header).
    const std::string &Campo(std::size_t riga, std::size_t colonna) const
    {
        const RigaCsv &r = m_righe[riga + 1];
        if (colonna >= r.size())
            Fallisci(m_file + ": la riga " + std::to_string(riga + 2) + " ha troppo pochi campi");
        return r[colonna];
    }

private:
    std::string m_file;
    std::vector<RigaCsv> m_righe;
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
    int chiave = -1; // the file row it belongs to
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

struct Figure
{
    int periodi = 0;
    int aggiornati = 0;
    int nuovi = 0;
    int senzaSigla = 0;
    int comuni = 0;
    int comuniAttuali = 0;
    int stati = 0;
    int accorciati = 0;
    int traslitterati = 0;
    std::map<char, int> perVariazione;
};

std::vector<Periodo> LeggiComuni(const fs::path &cartella, Figure &figure)
{
    std::vector<Periodo> periodi;
    {
        const TabellaCsv t(cartella / "anpr_comuni.csv");
        const auto cInizio = t.Colonna("DATAISTITUZIONE"), cFine = t.Colonna("DATACESSAZIONE"),
                   cIstat = t.Colonna("CODISTAT"), cSigla = t.Colonna("CODCATASTALE"),
                   cNome = t.Colonna("DENOMINAZIONE_IT"), cTrasl = t.Colonna("DENOMTRASLITTERATA"),
                   cProv = t.Colonna("SIGLAPROVINCIA");
        for (std::size_t i = 0; i < t.Righe(); ++i) {
            const std::string contesto = "anpr_comuni.csv, riga " + std::to_string(i + 2);
            Periodo p;
            p.istat = t.Campo(i, cIstat);
            p.sigla = t.Campo(i, cSigla);
            p.provincia = t.Campo(i, cProv);
            p.nomeIt = t.Campo(i, cNome);
            p.nomeTraslitterato = t.Campo(i, cTrasl);
            p.inizio = LeggiData(t.Campo(i, cInizio), contesto);
            p.fine = LeggiData(t.Campo(i, cFine), contesto);
            periodi.push_back(std::move(p));
        }
        figure.periodi = static_cast<int>(periodi.size());
    }

    // The supplement: a row matching an archive row on place code, name, province and start
    // date replaces it; any other row is new.
    const TabellaCsv t(cartella / "anpr_comuni_aggiornamenti.csv");
    const auto cInizio = t.Colonna("DATAISTITUZIONE"), cFine = t.Colonna("DATACESSAZIONE"),
               cSigla = t.Colonna("CODCATASTALE"), cNome = t.Colonna("DENOMINAZIONE_IT"),
               cProv = t.Colonna("SIGLAPROVINCIA");
    const bool conIstat = t.HaColonna("CODISTAT");
    const bool conTrasl = t.HaColonna("DENOMTRASLITTERATA");
    const std::size_t cIstat = conIstat ? t.Colonna("CODISTAT") : 0;
    const std::size_t cTrasl = conTrasl ? t.Colonna("DENOMTRASLITTERATA") : 0;
    std::map<std::string, std::vector<std::size_t>> perSigla;
    for (std::size_t i = 0; i < periodi.size(); ++i)
        perSigla[periodi[i].sigla].push_back(i);
    for (std::size_t i = 0; i < t.Righe(); ++i) {
        const std::string contesto = "anpr_comuni_aggiornamenti.csv, riga " + std::to_string(i + 2);
        Periodo nuovo;
        nuovo.sigla = t.Campo(i, cSigla);
        nuovo.provincia = t.Campo(i, cProv);
        nuovo.nomeIt = t.Campo(i, cNome);
        nuovo.inizio = LeggiData(t.Campo(i, cInizio), contesto);
        nuovo.fine = LeggiData(t.Campo(i, cFine), contesto);
        if (conIstat)
            nuovo.istat = t.Campo(i, cIstat);
        if (conTrasl)
            nuovo.nomeTraslitterato = t.Campo(i, cTrasl);
        bool sostituito = false;
        for (std::size_t j : perSigla[nuovo.sigla]) {
            Periodo &p = periodi[j];
            if (p.nomeIt == nuovo.nomeIt && p.provincia == nuovo.provincia &&
                p.inizio == nuovo.inizio) {
                p.fine = nuovo.fine;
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

    // A period without a place code cannot give a fiscal code: it has no row.
    std::vector<Periodo> validi;
    for (Periodo &p : periodi) {
        if (!SiglaValida(p.sigla)) {
            ++figure.senzaSigla;
            continue;
        }
        if (!ProvinciaValida(p.provincia))
            Fallisci("anpr_comuni.csv: sigla di provincia non valida \"" + p.provincia + "\"");
        if (p.fine < p.inizio)
            Fallisci("anpr_comuni.csv: " + p.nomeIt + " cessa prima di essere istituito");
        validi.push_back(std::move(p));
    }
    return validi;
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
    explicit Costruzione(const fs::path &sorgenti) : m_sorgenti(sorgenti) {}

    std::vector<RigaFile> Righe()
    {
        std::vector<Periodo> periodi = LeggiComuni(m_sorgenti, m_figure);
        for (std::size_t i = 0; i < periodi.size(); ++i) {
            Periodo &p = periodi[i];
            const NomeFile n = NomeDiFile(p.nomeIt, p.nomeTraslitterato, "anpr_comuni.csv");
            RigaFile &r = Aggiungi(Chiave(n.nome, p.provincia, p.sigla), n);
            r.comune = true;
            m_periodi.push_back(
                {p.sigla, p.provincia, n.nome, GiornoDaContati(p.inizio), GiornoDaContati(p.fine)});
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

        LeggiStati("anpr_stati_esteri.csv");
        LeggiStati("stati_esteri_integrazioni.csv");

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

    const Figure &Conteggi() const { return m_figure; }
    // Every period of every place, for the periods file.
    const std::vector<PeriodoSorgente> &Periodi() const { return m_periodi; }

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

    // Foreign states and territories: every row with a Z place code, current or ceased.
    void LeggiStati(const std::string &file)
    {
        const TabellaCsv t(m_sorgenti / file);
        const auto cSigla = t.Colonna("CODAT"), cNome = t.Colonna("DENOMINAZIONE"),
                   cInizio = t.Colonna("DATAINIZIOVALIDITA"), cFine = t.Colonna("DATAFINEVALIDITA");
        // A state of the register keeps the register's periods; the supplement only adds.
        const std::set<std::string> delRegistro = m_statiConPeriodi;
        for (std::size_t i = 0; i < t.Righe(); ++i) {
            const std::string &sigla = t.Campo(i, cSigla);
            if (sigla.empty())
                continue; // an entry without a place code (stateless, not attributable, ...)
            if (!SiglaValida(sigla) || sigla[0] != 'Z')
                Fallisci(file + ", riga " + std::to_string(i + 2) + ": codice non valido \"" +
                         sigla + "\"");
            const NomeFile n = NomeDiFile(t.Campo(i, cNome), "", file);
            const std::string chiave = Chiave(n.nome, ProvinciaEstero, sigla);
            const auto it = m_indice.find(chiave);
            if (it != m_indice.end() && m_righe[static_cast<std::size_t>(it->second)].comune)
                Fallisci(file + ": " + n.nome + " coincide con un comune");
            Aggiungi(chiave, n);
            if (!delRegistro.contains(sigla)) {
                const std::string contesto = file + ", riga " + std::to_string(i + 2);
                m_periodi.push_back({sigla, std::string(ProvinciaEstero), n.nome,
                                     GiornoDaContati(LeggiData(t.Campo(i, cInizio), contesto)),
                                     GiornoDaContati(LeggiData(t.Campo(i, cFine), contesto))});
                m_statiConPeriodi.insert(sigla);
            }
        }
    }

    fs::path m_sorgenti;
    Figure m_figure;
    std::vector<RigaFile> m_righe;
    std::unordered_map<std::string, int> m_indice;
    std::vector<PeriodoSorgente> m_periodi;
    std::set<std::string> m_statiConPeriodi;
};

// ---------------------------------------------------------------------------------------
// Files

void ScriviTesto(const fs::path &percorso, const std::string &testo)
{
    std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
    out.write(testo.data(), static_cast<std::streamsize>(testo.size()));
    out.close();
    if (!out)
        Fallisci("Impossibile scrivere il file \"" + percorso.string() + "\"");
}

void Controlla(const EsitoFile &esito)
{
    if (esito)
        Fallisci(esito->Messaggio());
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
        Fallisci("La copia decriptata di \"" + dati.string() + "\" differisce da \"" +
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

void Stampa(const Figure &f, std::size_t righe)
{
    auto flag = [&](char c) {
        const auto it = f.perVariazione.find(c);
        return it == f.perVariazione.end() ? 0 : it->second;
    };
    std::cout << "Periodi nell'archivio dei comuni: " << f.periodi << "\n"
              << "Periodi sostituiti dagli aggiornamenti: " << f.aggiornati << "\n"
              << "Periodi aggiunti dagli aggiornamenti: " << f.nuovi << "\n"
              << "Periodi senza codice catastale (esclusi): " << f.senzaSigla << "\n"
              << "Righe: " << righe << "\n"
              << "Comuni (righe): " << f.comuni << "\n"
              << "Comuni attuali: " << f.comuniAttuali << "\n"
              << "Stati e territori esteri: " << f.stati << "\n"
              << "Variazione O: " << flag('O') << "\n"
              << "Variazione V: " << flag('V') << "\n"
              << "Variazione A: " << flag('A') << "\n"
              << "Variazione P: " << flag('P') << "\n"
              << "Senza variazione: " << flag(' ') << "\n"
              << "Nomi accorciati: " << f.accorciati << "\n"
              << "Nomi traslitterati: " << f.traslitterati << "\n";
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
    Fallisci("Impossibile creare una cartella temporanea");
}

int Esegui(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr
            << "Uso: CostruisciLocalita <cartella sorgenti> <cartella dati> [<cartella testi>]\n";
        return 2;
    }
    const fs::path sorgenti = argv[1];
    const fs::path destinazione = argv[2];
    std::error_code ec;
    if (!fs::is_directory(sorgenti, ec))
        Fallisci("Cartella dei sorgenti inesistente: \"" + sorgenti.string() + "\"");
    if (!fs::is_directory(destinazione, ec))
        Fallisci("Cartella dei dati inesistente: \"" + destinazione.string() + "\"");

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
    const std::string aggregazioni; // no municipality is known to have gone to several places

    std::optional<fs::path> temporanea;
    fs::path testi;
    if (argc == 4) {
        testi = argv[3];
        if (!fs::is_directory(testi, ec))
            Fallisci("Cartella dei testi inesistente: \"" + testi.string() + "\"");
    } else {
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

    ScriviTesto(testi / "WxDllclt0.txt", comuni);
    ScriviTesto(testi / "WxDllclt1.txt", storico);
    ScriviTesto(testi / "WxDllSlap.txt", aggregazioni);
    ScriviTesto(testi / "WxDllper.txt", TestoPeriodi(costruzione.Periodi()));
    CriptaEVerifica(testi / "WxDllclt0.txt", destinazione / std::string(FileComuni), RecordComune,
                    testi / "VerificaWxDllclt0.txt");
    CriptaEVerifica(testi / "WxDllclt1.txt", destinazione / std::string(FileStorico), RecordStorico,
                    testi / "VerificaWxDllclt1.txt");
    CriptaEVerifica(testi / "WxDllSlap.txt", destinazione / std::string(FileAggregazioni),
                    RecordAggregazione, testi / "VerificaWxDllslap.txt");
    CriptaEVerifica(testi / "WxDllper.txt", destinazione / std::string(FilePeriodi), RecordPeriodo,
                    testi / "VerificaWxDllper.txt");
    // Beside the files, what they must be, so that the loaders see any damage.
    Controlla(ScriviManifesto(destinazione.string()));

    Stampa(costruzione.Conteggi(), righe.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return Esegui(argc, argv);
    } catch (const Fallimento &f) {
        std::cerr << "CostruisciLocalita: " << f.messaggio << "\n";
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "CostruisciLocalita: " << e.what() << "\n";
        return 1;
    }
}
