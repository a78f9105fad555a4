// The locality data files: the builder reproduces the committed files from the sources,
// applies its change-flag rules to a small archive of its own, refuses bad sources, and the
// committed files hold what the program needs (well-known places, their history, names that
// can all be typed into the place field).

#include "Completamento.h"
#include "FileDati.h"
#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Sorgenti = fs::path(VELMORA_SOURCE_DIR) / "data-src";
const fs::path DatiConsegnati = fs::path(VELMORA_SOURCE_DIR) / "data";
const fs::path Costruttore = fs::path(VELMORA_BIN_DIR) / "CostruisciLocalita";

std::string Leggi(const fs::path &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    EXPECT_TRUE(in) << percorso;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Scrivi(const fs::path &percorso, std::string_view testo)
{
    std::ofstream out(percorso, std::ios::binary);
    out.write(testo.data(), static_cast<std::streamsize>(testo.size()));
    ASSERT_TRUE(out) << percorso;
}

// A folder of its own under the system's temporary directory, removed at the end.
class CartellaTemporanea
{
public:
    CartellaTemporanea()
    {
        std::random_device rd;
        do {
            m_percorso = fs::temp_directory_path() / ("test_tools-" + std::to_string(rd()));
        } while (!fs::create_directory(m_percorso));
    }
    ~CartellaTemporanea()
    {
        std::error_code ec;
        fs::remove_all(m_percorso, ec);
    }
    const fs::path &Percorso() const { return m_percorso; }
    fs::path operator/(const std::string &nome) const { return m_percorso / nome; }

private:
    fs::path m_percorso;
};

struct Esecuzione
{
    int codice = -1;
    std::string uscita; // standard output and error together
};

// Runs the builder with the given arguments, capturing what it prints.
Esecuzione Esegui(const std::vector<fs::path> &argomenti)
{
    CartellaTemporanea log;
    std::string comando = "\"" + Costruttore.string() + "\"";
    for (const fs::path &a : argomenti)
        comando += " \"" + a.string() + "\"";
    comando += " > \"" + (log / "uscita.txt").string() + "\" 2>&1";
    const int stato = std::system(comando.c_str());
    Esecuzione e;
    e.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
    e.uscita = Leggi(log / "uscita.txt");
    return e;
}

// Name, province and place code of a row, trimmed.
struct Luogo
{
    std::string nome;
    std::string provincia;
    std::string sigla;
};

std::string Descrivi(const Luogo &l)
{
    return l.nome + " (" + l.provincia + ") - " + l.sigla;
}

// The only row with the given name, province and code; -1 when there is none, -2 when
// there are several.
int TrovaRiga(const TabellaComuni &t, const Luogo &l)
{
    int trovata = -1;
    for (int i = t.InizioLettera(l.nome[0]); i < t.Righe(); ++i) {
        const RigaComune &r = t.Riga(i);
        if (r.Nome()[0] != l.nome[0])
            break;
        if (Rifila(r.Nome()) == l.nome && r.Provincia() == l.provincia && r.Sigla() == l.sigla)
            trovata = trovata == -1 ? i : -2;
    }
    return trovata;
}

std::string DatiLuogo(const Luogo &l)
{
    std::string r = l.nome;
    r.resize(34, ' ');
    return r + l.provincia + l.sigla;
}

// What a row must carry: its change flag and, for a flagged row, the successor named by
// its history record.
struct AttesaRiga
{
    Luogo luogo;
    char flag;
    Luogo successore;
};

void ControllaRighe(const TabellaComuni &tabella, const std::string &storico,
                    const std::vector<AttesaRiga> &attese)
{
    for (const AttesaRiga &a : attese) {
        SCOPED_TRACE(Descrivi(a.luogo));
        const int riga = TrovaRiga(tabella, a.luogo);
        ASSERT_GE(riga, 0) << "row missing or repeated";
        EXPECT_EQ(tabella.Riga(riga).Variazione(), a.flag);
        std::string dati;
        ASSERT_FALSE(LeggiRecordStorico(storico, riga, dati));
        if (a.flag == ' ')
            EXPECT_EQ(dati, std::string(DatiStorico, ' '));
        else
            EXPECT_EQ(dati, DatiLuogo(a.successore));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The committed data files are exactly what the builder makes of the sources.

TEST(CostruisciLocalita, RiproduceIFileConsegnati)
{
    ASSERT_TRUE(fs::exists(Costruttore)) << "build the CostruisciLocalita target first";
    CartellaTemporanea dati, testi;
    const Esecuzione e = Esegui({Sorgenti, dati.Percorso(), testi.Percorso()});
    ASSERT_EQ(e.codice, 0) << e.uscita;
    EXPECT_NE(e.uscita.find("Righe: "), std::string::npos) << e.uscita;

    for (const char *nome :
         {"WxDllclt0.xde", "WxDllclt1.xde", "WxDllslap.xde", "WxDllper.xde", "Manifesto.txt"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(Leggi(dati / nome) == Leggi(DatiConsegnati / nome))
            << "data/" << nome << " differs from what data-src/ gives: rebuild it";
    }
    for (const char *nome : {"WxDllclt0.txt", "WxDllclt1.txt", "WxDllSlap.txt", "WxDllper.txt"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(Leggi(testi / nome) == Leggi(Sorgenti / nome))
            << "data-src/" << nome << " differs from what the sources give: rebuild it";
    }
    // The verification copies are checked and removed again.
    EXPECT_FALSE(fs::exists(testi / "VerificaWxDllclt0.txt"));
}

TEST(CostruisciLocalita, SenzaCartellaDeiTestiNonLasciaNulla)
{
    ASSERT_TRUE(fs::exists(Costruttore));
    CartellaTemporanea dati;
    const Esecuzione e = Esegui({Sorgenti, dati.Percorso()});
    ASSERT_EQ(e.codice, 0) << e.uscita;
    std::set<std::string> file;
    for (const auto &voce : fs::directory_iterator(dati.Percorso()))
        file.insert(voce.path().filename().string());
    EXPECT_EQ(file, (std::set<std::string>{"WxDllclt0.xde", "WxDllclt1.xde", "WxDllslap.xde",
                                           "WxDllper.xde", "Manifesto.txt"}));
    EXPECT_TRUE(Leggi(dati / "WxDllclt0.xde") == Leggi(DatiConsegnati / "WxDllclt0.xde"));
}

// ---------------------------------------------------------------------------------------
// The rules on a small archive: every case in a province of its own.

namespace {

const char *const ArchivioProva =
    "\xEF\xBB\xBF\"ID\",\"DATAISTITUZIONE\",\"DATACESSAZIONE\",\"CODISTAT\",\"CODCATASTALE\","
    "\"DENOMINAZIONE_IT\",\"DENOMTRASLITTERATA\",\"SIGLAPROVINCIA\",\"STATO\"\r\n"
    // A new name, same place code.
    "1,\"1861-03-17\",\"1920-05-31\",\"001001\",\"A101\",\"VECCHIO\",\"VECCHIO\",\"AA\",\"C\"\r\n"
    "2,\"1920-06-01\",\"9999-12-31\",\"001001\",\"A101\",\"NUOVO\",\"NUOVO\",\"AA\",\"A\"\r\n"
    // A move to another province.
    "3,\"1861-03-17\",\"1992-04-15\",\"002001\",\"A102\",\"SPOSTATO\",\"SPOSTATO\",\"AB\",\"C\"\r\n"
    "4,\"1992-04-16\",\"9999-12-31\",\"003001\",\"A102\",\"SPOSTATO\",\"SPOSTATO\",\"AC\",\"A\"\r\n"
    // A chain of names: the first successor changed again.
    "5,\"1861-03-17\",\"1900-12-31\",\"004001\",\"A103\",\"PRIMO\",\"PRIMO\",\"AD\",\"C\"\r\n"
    "6,\"1901-01-01\",\"1950-12-31\",\"004001\",\"A103\",\"SECONDO\",\"SECONDO\",\"AD\",\"C\"\r\n"
    "7,\"1951-01-01\",\"9999-12-31\",\"004001\",\"A103\",\"TERZO\",\"TERZO\",\"AD\",\"A\"\r\n"
    // The successor changes only its ISTAT code, then ends: it changed later.
    "8,\"1861-03-17\",\"1910-12-31\",\"005001\",\"A104\",\"QUARTO\",\"QUARTO\",\"AE\",\"C\"\r\n"
    "9,\"1911-01-01\",\"1930-12-31\",\"005001\",\"A104\",\"QUINTO\",\"QUINTO\",\"AE\",\"C\"\r\n"
    "10,\"1931-01-01\",\"1960-12-31\",\"005099\",\"A104\",\"QUINTO\",\"QUINTO\",\"AE\",\"C\"\r\n"
    // The successor changes only its ISTAT code and is still valid: no later change.
    "11,\"1850-01-01\",\"1861-03-16\",\"006001\",\"A105\",\"PRESESTO\",\"PRESESTO\",\"AF\","
    "\"C\"\r\n"
    "12,\"1861-03-17\",\"1927-12-31\",\"006001\",\"A105\",\"SESTO\",\"SESTO\",\"AF\",\"C\"\r\n"
    "13,\"1928-01-01\",\"9999-12-31\",\"006095\",\"A105\",\"SESTO\",\"SESTO\",\"AF\",\"A\"\r\n"
    // Two municipalities merged into a new one; the ISTAT code alone is no continuation
    // while two of them ended that day.
    "14,\"1861-03-17\",\"2000-12-31\",\"007001\",\"A201\",\"FUSO UNO\",\"FUSO "
    "UNO\",\"AG\",\"C\"\r\n"
    "15,\"1861-03-17\",\"2000-12-31\",\"007002\",\"A202\",\"FUSO DUE\",\"FUSO "
    "DUE\",\"AG\",\"C\"\r\n"
    "16,\"2001-01-01\",\"9999-12-31\",\"007001\",\"A299\",\"UNITI\",\"UNITI\",\"AG\",\"A\"\r\n"
    // Two new municipalities the same day: only a whole-word match of the name decides.
    "17,\"1861-03-17\",\"1990-12-31\",\"008001\",\"C301\",\"MONTE\",\"MONTE\",\"CC\",\"C\"\r\n"
    "18,\"1861-03-17\",\"1990-12-31\",\"008002\",\"C302\",\"PIANO\",\"PIANO\",\"CC\",\"C\"\r\n"
    "19,\"1861-03-17\",\"1990-12-31\",\"008003\",\"C303\",\"NUOV\",\"NUOV\",\"CC\",\"C\"\r\n"
    "20,\"1991-01-01\",\"9999-12-31\",\"008098\",\"C398\",\"VALLE NUOVA\",\"VALLE "
    "NUOVA\",\"CC\",\"A\"\r\n"
    "21,\"1991-01-01\",\"9999-12-31\",\"008099\",\"C399\",\"PIANO GRANDE\",\"PIANO "
    "GRANDE\",\"CC\",\"A\"\r\n"
    // A new municipality in another province says nothing.
    "22,\"1861-03-17\",\"1970-12-31\",\"009001\",\"D401\",\"ALTROVE\",\"ALTROVE\",\"DD\",\"C\"\r\n"
    "23,\"1971-01-01\",\"9999-12-31\",\"010001\",\"D499\",\"LONTANO\",\"LONTANO\",\"FF\",\"A\"\r\n"
    // Merged, split again under the old codes: the last period decides, and old codes
    // brought back are no new municipality.
    "24,\"1861-03-17\",\"1928-12-31\",\"011001\",\"G501\",\"RIUNITO\",\"RIUNITO\",\"GG\",\"C\"\r\n"
    "25,\"1861-03-17\",\"1928-12-31\",\"011002\",\"G502\",\"SOPPRESSO\",\"SOPPRESSO\",\"GG\","
    "\"C\"\r\n"
    "26,\"1929-01-01\",\"1946-12-31\",\"011001\",\"G503\",\"DIVISO\",\"DIVISO\",\"GG\",\"C\"\r\n"
    "27,\"1947-01-01\",\"9999-12-31\",\"011001\",\"G501\",\"RIUNITO\",\"RIUNITO\",\"GG\",\"A\"\r\n"
    "28,\"1947-01-01\",\"9999-12-31\",\"011002\",\"G502\",\"SOPPRESSO\",\"SOPPRESSO\",\"GG\","
    "\"A\"\r\n"
    // A new place code under the same ISTAT code, one municipality ending, one beginning.
    "29,\"1861-03-17\",\"2007-10-31\",\"012001\",\"H601\",\"CAMBIASIGLA\",\"CAMBIASIGLA\",\"HH\","
    "\"C\"\r\n"
    "30,\"2007-11-01\",\"9999-12-31\",\"012001\",\"H699\",\"CAMBIASIGLA DEL LAGO\",\"CAMBIASIGLA "
    "DEL LAGO\",\"HH\",\"A\"\r\n"
    // Spellings: a character Windows-1252 lacks, an accented first letter, a long name, an
    // accent kept, a quoted comma, a name in lower case.
    "31,\"1861-03-17\",\"9999-12-31\",\"013001\",\"I701\",\"SO\xC4\x8C"
    "A\",\"SOCA\",\"II\",\"A\"\r\n"
    "32,\"1861-03-17\",\"9999-12-31\",\"013002\",\"I702\",\"\xC3\x88TROUBLES\",\"ETROUBLES\","
    "\"II\",\"A\"\r\n"
    "33,\"1861-03-17\",\"9999-12-31\",\"013003\",\"I703\",\"LUNGHISSIMO NOME DI UN COMUNE CON "
    "TANTE PAROLE\","
    "\"LUNGHISSIMO NOME DI UN COMUNE CON TANTE PAROLE\",\"II\",\"A\"\r\n"
    "34,\"1861-03-17\",\"9999-12-31\",\"013004\",\"I704\",\"CITT\xC3\x80\",\"CITTA'\",\"II\","
    "\"A\"\r\n"
    "35,\"1861-03-17\",\"9999-12-31\",\"013005\",\"I705\",\"BORGO, ALTO\",\"BORGO "
    "\"\"ALTO\"\"\",\"II\",\"A\"\r\n"
    "36,\"1861-03-17\",\"9999-12-31\",\"013006\",\"I706\",\"Piccolo  Borgo\",\"Piccolo "
    "Borgo\",\"II\",\"A\"\r\n"
    // No place code: no row.
    "37,\"1861-03-17\",\"1928-05-31\",\"013007\",\"ND\",\"SENZA CODICE\",\"SENZA "
    "CODICE\",\"II\",\"C\"\r\n"
    // Brought up to date by the supplement.
    "38,\"1861-03-17\",\"9999-12-31\",\"014001\",\"J801\",\"AGGIORNATO\",\"AGGIORNATO\",\"JJ\","
    "\"A\"\r\n"
    "39,\"1861-03-17\",\"9999-12-31\",\"015001\",\"K901\",\"AGG UNO\",\"AGG UNO\",\"KK\",\"A\"\r\n"
    // Split again: one part under its old place code, whose name is a word of the ended
    // one's name, the other under a new code. No merger into the new one.
    "40,\"1861-03-17\",\"1928-12-31\",\"016001\",\"L001\",\"RINATO\",\"RINATO\",\"LL\",\"C\"\r\n"
    "41,\"1861-03-17\",\"1928-12-31\",\"016002\",\"L002\",\"ALTRA\",\"ALTRA\",\"LL\",\"C\"\r\n"
    "42,\"1929-01-01\",\"1955-12-31\",\"016050\",\"L050\",\"VAL RINATO\",\"VAL "
    "RINATO\",\"LL\",\"C\"\r\n"
    "43,\"1956-01-01\",\"9999-12-31\",\"016001\",\"L001\",\"RINATO\",\"RINATO\",\"LL\",\"A\"\r\n"
    "44,\"1956-01-01\",\"9999-12-31\",\"016050\",\"L099\",\"ALTRA NUOVA\",\"ALTRA "
    "NUOVA\",\"LL\",\"A\"\r\n"
    // An unrelated municipality brought back the same day does not stop a merger.
    "45,\"1861-03-17\",\"1928-12-31\",\"017001\",\"M001\",\"ISOLOTTO\",\"ISOLOTTO\",\"MM\","
    "\"C\"\r\n"
    "46,\"1929-01-01\",\"9999-12-31\",\"017099\",\"M099\",\"LAGO E ISOLOTTO\",\"LAGO E "
    "ISOLOTTO\",\"MM\",\"A\"\r\n"
    "47,\"1861-03-17\",\"1900-12-31\",\"017002\",\"M002\",\"RISORTO\",\"RISORTO\",\"MM\","
    "\"C\"\r\n"
    "48,\"1929-01-01\",\"9999-12-31\",\"017002\",\"M002\",\"RISORTO\",\"RISORTO\",\"MM\","
    "\"A\"\r\n";

const char *const AggiornamentiProva =
    "\"DATAISTITUZIONE\",\"DATACESSAZIONE\",\"CODCATASTALE\",\"DENOMINAZIONE_IT\","
    "\"SIGLAPROVINCIA\",\"STATO\"\n"
    "\"1861-03-17\",\"2024-01-31\",\"J801\",\"AGGIORNATO\",\"JJ\",\"C\"\n"
    "\"2024-02-01\",\"9999-12-31\",\"J801\",\"SUCCESSORE\",\"JJ\",\"A\"\n"
    "\"1861-03-17\",\"2024-01-31\",\"K901\",\"AGG UNO\",\"KK\",\"C\"\n"
    "\"2024-02-01\",\"9999-12-31\",\"K999\",\"FUSIONE\",\"KK\",\"A\"\n";

const char *const StatiProva =
    "ID,DENOMINAZIONE,DENOMINAZIONEISTAT,DATAINIZIOVALIDITA,DATAFINEVALIDITA,CODAT,TIPO\n"
    "1,ALBANIA,Albania,01/01/1900,31/12/9999,Z100,STATO\n"
    "2,BOLIVIA,\"Bolivia, Stato Plurinazionale\",01/01/1900,31/12/9999,Z601,STATO\n"
    "3,APOLIDE,Apolide,01/01/1900,31/12/9999,,\n";

const char *const IntegrazioniProva =
    "CODAT,DENOMINAZIONE,DATAINIZIOVALIDITA,DATAFINEVALIDITA,FONTE\n"
    "Z135,UNIONE SOVIETICA,1861-01-01,1992-01-01,ISTAT\n";

void ScriviSorgenti(const fs::path &cartella, const char *archivio = ArchivioProva,
                    const char *aggiornamenti = AggiornamentiProva, const char *stati = StatiProva,
                    const char *integrazioni = IntegrazioniProva)
{
    Scrivi(cartella / "anpr_comuni.csv", archivio);
    Scrivi(cartella / "anpr_comuni_aggiornamenti.csv", aggiornamenti);
    Scrivi(cartella / "anpr_stati_esteri.csv", stati);
    Scrivi(cartella / "stati_esteri_integrazioni.csv", integrazioni);
}

} // namespace

TEST(CostruisciLocalita, RegoleSuUnArchivioDiProva)
{
    ASSERT_TRUE(fs::exists(Costruttore));
    CartellaTemporanea sorgenti, dati;
    ScriviSorgenti(sorgenti.Percorso());
    const Esecuzione e = Esegui({sorgenti.Percorso(), dati.Percorso()});
    ASSERT_EQ(e.codice, 0) << e.uscita;

    TabellaComuni tabella;
    ASSERT_FALSE(tabella.Carica((dati / "WxDllclt0.xde").string()));
    const std::string storico = (dati / "WxDllclt1.xde").string();

    const std::vector<AttesaRiga> attese = {
        {{"VECCHIO", "AA", "A101"}, 'O', {"NUOVO", "AA", "A101"}},
        {{"NUOVO", "AA", "A101"}, ' ', {}},
        {{"SPOSTATO", "AB", "A102"}, 'O', {"SPOSTATO", "AC", "A102"}},
        {{"SPOSTATO", "AC", "A102"}, ' ', {}},
        {{"PRIMO", "AD", "A103"}, 'V', {"SECONDO", "AD", "A103"}},
        {{"SECONDO", "AD", "A103"}, 'O', {"TERZO", "AD", "A103"}},
        {{"TERZO", "AD", "A103"}, ' ', {}},
        {{"QUARTO", "AE", "A104"}, 'V', {"QUINTO", "AE", "A104"}},
        {{"QUINTO", "AE", "A104"}, ' ', {}},
        {{"PRESESTO", "AF", "A105"}, 'O', {"SESTO", "AF", "A105"}},
        {{"SESTO", "AF", "A105"}, ' ', {}},
        {{"FUSO UNO", "AG", "A201"}, 'A', {"UNITI", "AG", "A299"}},
        {{"FUSO DUE", "AG", "A202"}, 'A', {"UNITI", "AG", "A299"}},
        {{"UNITI", "AG", "A299"}, ' ', {}},
        {{"MONTE", "CC", "C301"}, ' ', {}},
        {{"PIANO", "CC", "C302"}, 'A', {"PIANO GRANDE", "CC", "C399"}},
        {{"NUOV", "CC", "C303"}, ' ', {}},
        {{"VALLE NUOVA", "CC", "C398"}, ' ', {}},
        {{"PIANO GRANDE", "CC", "C399"}, ' ', {}},
        {{"ALTROVE", "DD", "D401"}, ' ', {}},
        {{"LONTANO", "FF", "D499"}, ' ', {}},
        {{"RIUNITO", "GG", "G501"}, ' ', {}},
        {{"SOPPRESSO", "GG", "G502"}, ' ', {}},
        {{"DIVISO", "GG", "G503"}, ' ', {}},
        {{"CAMBIASIGLA", "HH", "H601"}, 'O', {"CAMBIASIGLA DEL LAGO", "HH", "H699"}},
        {{"CAMBIASIGLA DEL LAGO", "HH", "H699"}, ' ', {}},
        {{"SOCA", "II", "I701"}, ' ', {}},
        {{"ETROUBLES", "II", "I702"}, ' ', {}},
        {{"LUNGHISSIMO NOME DI UN COMUNE CON", "II", "I703"}, ' ', {}},
        {{"CITT\xC0", "II", "I704"}, ' ', {}},
        {{"BORGO, ALTO", "II", "I705"}, ' ', {}},
        {{"PICCOLO BORGO", "II", "I706"}, ' ', {}},
        {{"AGGIORNATO", "JJ", "J801"}, 'O', {"SUCCESSORE", "JJ", "J801"}},
        {{"SUCCESSORE", "JJ", "J801"}, ' ', {}},
        {{"AGG UNO", "KK", "K901"}, 'A', {"FUSIONE", "KK", "K999"}},
        {{"FUSIONE", "KK", "K999"}, ' ', {}},
        {{"RINATO", "LL", "L001"}, ' ', {}},
        {{"ALTRA", "LL", "L002"}, 'A', {"VAL RINATO", "LL", "L050"}},
        {{"VAL RINATO", "LL", "L050"}, ' ', {}},
        {{"ALTRA NUOVA", "LL", "L099"}, ' ', {}},
        {{"ISOLOTTO", "MM", "M001"}, 'A', {"LAGO E ISOLOTTO", "MM", "M099"}},
        {{"LAGO E ISOLOTTO", "MM", "M099"}, ' ', {}},
        {{"RISORTO", "MM", "M002"}, ' ', {}},
        {{"ALBANIA", "EE", "Z100"}, ' ', {}},
        {{"BOLIVIA", "EE", "Z601"}, ' ', {}},
        {{"UNIONE SOVIETICA", "EE", "Z135"}, ' ', {}},
    };
    ControllaRighe(tabella, storico, attese);
    // Nothing else: no row without a place code, no state without one, one row for the
    // periods of QUINTO, SESTO, RIUNITO and SOPPRESSO.
    std::set<std::string> righe, attesi;
    for (int i = 0; i < tabella.Righe(); ++i)
        righe.insert(std::string(tabella.Riga(i).Record().substr(0, 40)));
    for (const AttesaRiga &a : attese)
        attesi.insert(DatiLuogo(a.luogo));
    EXPECT_EQ(righe, attesi);
    EXPECT_EQ(tabella.Righe(), static_cast<int>(righe.size()));

    // File order: by name bytes, then province.
    for (int i = 1; i < tabella.Righe(); ++i)
        EXPECT_LT(tabella.Riga(i - 1).Record().substr(0, 36),
                  tabella.Riga(i).Record().substr(0, 36))
            << i;

    EXPECT_EQ(fs::file_size(dati / "WxDllslap.xde"), 0u);
    EXPECT_EQ(fs::file_size(dati / "WxDllclt1.xde"),
              static_cast<std::uintmax_t>(tabella.Righe()) * RecordStorico);
    EXPECT_NE(e.uscita.find("Righe: 46\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("Variazione A: 6\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("Nomi accorciati: 1\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("Nomi traslitterati: 2\n"), std::string::npos) << e.uscita;
}

// The periods file: every era of every place code, periods that only change the ISTAT code
// joined, gaps kept, foreign states with the dates of their tables.
TEST(CostruisciLocalita, PeriodiSuUnArchivioDiProva)
{
    ASSERT_TRUE(fs::exists(Costruttore));
    CartellaTemporanea sorgenti, dati;
    ScriviSorgenti(sorgenti.Percorso());
    const Esecuzione e = Esegui({sorgenti.Percorso(), dati.Percorso()});
    ASSERT_EQ(e.codice, 0) << e.uscita;
    TabellaPeriodi periodi;
    ASSERT_FALSE(periodi.Carica((dati / "WxDllper.xde").string()));

    struct Epoca
    {
        const char *nome;
        const char *provincia;
        int dal;
        int al;
    };
    struct Caso
    {
        const char *sigla;
        std::vector<Epoca> epoche;
    };
    const Caso casi[] = {
        {"A101", {{"VECCHIO", "AA", 18610317, 19200531}, {"NUOVO", "AA", 19200601, 99991231}}},
        {"A102", {{"SPOSTATO", "AB", 18610317, 19920415}, {"SPOSTATO", "AC", 19920416, 99991231}}},
        // Two periods of QUINTO under two ISTAT codes are one era.
        {"A104", {{"QUARTO", "AE", 18610317, 19101231}, {"QUINTO", "AE", 19110101, 19601231}}},
        {"A105", {{"PRESESTO", "AF", 18500101, 18610316}, {"SESTO", "AF", 18610317, 99991231}}},
        // A code that rests and comes back keeps its gap.
        {"M002", {{"RISORTO", "MM", 18610317, 19001231}, {"RISORTO", "MM", 19290101, 99991231}}},
        // Brought up to date by the supplement.
        {"J801",
         {{"AGGIORNATO", "JJ", 18610317, 20240131}, {"SUCCESSORE", "JJ", 20240201, 99991231}}},
        {"G503", {{"DIVISO", "GG", 19290101, 19461231}}},
        {"I702", {{"ETROUBLES", "II", 18610317, 99991231}}},
        {"Z100", {{"ALBANIA", "EE", 19000101, 99991231}}},
        {"Z135", {{"UNIONE SOVIETICA", "EE", 18610101, 19920101}}},
        // No place code, no periods.
        {"ND  ", {}},
    };
    int tutte = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sigla);
        const auto epoche = periodi.Epoche(c.sigla);
        ASSERT_EQ(epoche.size(), c.epoche.size());
        for (std::size_t i = 0; i < epoche.size(); ++i) {
            EXPECT_EQ(Rifila(epoche[i].Nome()), c.epoche[i].nome);
            EXPECT_EQ(epoche[i].Provincia(), c.epoche[i].provincia);
            EXPECT_EQ(epoche[i].dal, c.epoche[i].dal);
            EXPECT_EQ(epoche[i].al, c.epoche[i].al);
        }
        tutte += static_cast<int>(epoche.size());
    }
    EXPECT_GT(periodi.Righe(), tutte); // the other codes have theirs too
    EXPECT_EQ(fs::file_size(dati / "WxDllper.xde") % RecordPeriodo, 0u);
}

// Bad sources end the build with a message and leave the target folder untouched.
TEST(CostruisciLocalita, SorgentiErrateFermanoLaCostruzione)
{
    ASSERT_TRUE(fs::exists(Costruttore));
    const std::string archivioSenzaColonna =
        "\"ID\",\"DATAISTITUZIONE\",\"DATACESSAZIONE\",\"CODISTAT\",\"DENOMINAZIONE_IT\","
        "\"DENOMTRASLITTERATA\",\"SIGLAPROVINCIA\"\n"
        "1,\"1861-03-17\",\"9999-12-31\",\"001001\",\"UNO\",\"UNO\",\"AA\"\n";
    const std::string archivioVirgolette =
        std::string(ArchivioProva) +
        "40,\"1861-03-17\",\"9999-12-31\",\"016001\",\"L001\",\"APERTO\n";
    const std::string archivioData =
        std::string(ArchivioProva) +
        "40,\"1861-13-17\",\"9999-12-31\",\"016001\",\"L001\",\"X\",\"X\",\"LL\",\"A\"\n";
    const std::string archivioSigla =
        std::string(ArchivioProva) +
        "40,\"1861-03-17\",\"9999-12-31\",\"016001\",\"L01\",\"X\",\"X\",\"LL\",\"A\"\n";
    const std::string archivioTagliato =
        std::string(ArchivioProva) + "40,\"1861-03-17\",\"9999-12-31\",\"016001\",\"L001\"\n";
    const std::string statoSenzaZ =
        std::string(StatiProva) + "4,ITALIA,Italia,01/01/1900,31/12/9999,H501,STATO\n";

    struct Caso
    {
        const char *nome;
        std::string archivio;
        std::string stati;
        const char *togli; // a source file to delete, or nullptr
        const char *messaggio;
    };
    const std::vector<Caso> casi = {
        {"file mancante", ArchivioProva, StatiProva, "stati_esteri_integrazioni.csv",
         "Impossibile leggere il file"},
        {"colonna mancante", archivioSenzaColonna, StatiProva, nullptr,
         "anpr_comuni.csv, riga 1: manca la colonna CODCATASTALE"},
        {"virgolette non chiuse", archivioVirgolette, StatiProva, nullptr,
         "anpr_comuni.csv, riga 50: virgolette non chiuse"},
        {"data non valida", archivioData, StatiProva, nullptr,
         "anpr_comuni.csv, riga 50: data non valida \"1861-13-17\""},
        {"codice di forma errata", archivioSigla, StatiProva, nullptr,
         "anpr_comuni.csv, riga 50: codice catastale non valido \"L01\""},
        {"riga tagliata", archivioTagliato, StatiProva, nullptr,
         "anpr_comuni.csv, riga 50: 5 campi invece di 9"},
        {"stato senza codice Z", ArchivioProva, statoSenzaZ, nullptr,
         "anpr_stati_esteri.csv, riga 5: codice non valido \"H501\""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTemporanea sorgenti, dati;
        ScriviSorgenti(sorgenti.Percorso(), c.archivio.c_str(), AggiornamentiProva,
                       c.stati.c_str());
        if (c.togli)
            fs::remove(sorgenti / c.togli);
        const Esecuzione e = Esegui({sorgenti.Percorso(), dati.Percorso()});
        EXPECT_EQ(e.codice, 1) << e.uscita;
        EXPECT_NE(e.uscita.find(c.messaggio), std::string::npos) << e.uscita;
        EXPECT_TRUE(fs::is_empty(dati.Percorso()));
    }

    CartellaTemporanea dati;
    const Esecuzione senzaSorgenti = Esegui({dati / "nessuna", dati.Percorso()});
    EXPECT_EQ(senzaSorgenti.codice, 1);
    EXPECT_NE(senzaSorgenti.uscita.find("Cartella dei sorgenti inesistente"), std::string::npos);
    const Esecuzione senzaArgomenti = Esegui({});
    EXPECT_EQ(senzaArgomenti.codice, 2);
    EXPECT_NE(senzaArgomenti.uscita.find("Uso: CostruisciLocalita"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The committed data files, loaded as the program loads them.

class DatiLocalita : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_tabelle = new TabelleLocalita;
        s_esito = s_tabelle->Carica(DatiConsegnati.string());
    }
    static void TearDownTestSuite()
    {
        delete s_tabelle;
        s_tabelle = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_esito) << s_esito->Messaggio();
        ASSERT_GT(Comuni().Righe(), 10000);
    }
    static const TabellaComuni &Comuni() { return s_tabelle->comuni; }
    static std::string Storico() { return s_tabelle->PercorsoStorico(); }

    static TabelleLocalita *s_tabelle;
    static EsitoFile s_esito;
};

TabelleLocalita *DatiLocalita::s_tabelle = nullptr;
EsitoFile DatiLocalita::s_esito;

TEST_F(DatiLocalita, LuoghiNotiConLaLoroStoria)
{
    ControllaRighe(
        Comuni(), Storico(),
        {
            {{"ROMA", "RM", "H501"}, ' ', {}},
            {{"MILANO", "MI", "F205"}, ' ', {}},
            {{"ABANO TERME", "PD", "A001"}, ' ', {}},
            {{"ABANO", "PD", "A001"}, 'O', {"ABANO TERME", "PD", "A001"}},
            {{"ABETONE", "PT", "A012"}, 'A', {"ABETONE CUTIGLIANO", "PT", "M376"}},
            {{"ABETONE CUTIGLIANO", "PT", "M376"}, ' ', {}},
            {{"ABBADIA CERRETO", "MI", "A004"}, 'O', {"ABBADIA CERRETO", "LO", "A004"}},
            {{"ABBADIA CERRETO", "LO", "A004"}, ' ', {}},
            {{"UNIONE SOVIETICA", "EE", "Z135"}, ' ', {}},
            {{"GROENLANDIA", "EE", "Z402"}, ' ', {}},
            {{"UGGIATE CON RONAGO", "CO", "M435"}, ' ', {}},
            {{"RONAGO", "CO", "H521"}, 'A', {"UGGIATE CON RONAGO", "CO", "M435"}},
            {{"UGGIATE-TREVANO", "CO", "L487"}, 'A', {"UGGIATE CON RONAGO", "CO", "M435"}},
            {{"CAMPOSPINOSO", "PV", "B567"}, 'O', {"CAMPOSPINOSO ALBAREDO", "PV", "B567"}},
            {{"CAMPOSPINOSO ALBAREDO", "PV", "B567"}, ' ', {}},
            {{"SETTEVILLE", "BL", "M437"}, ' ', {}},
            {{"ALANO DI PIAVE", "BL", "A121"}, 'A', {"SETTEVILLE", "BL", "M437"}},
            {{"SOVIZZO", "VI", "I879"}, 'A', {"SOVIZZO", "VI", "M436"}},
            {{"ETROUBLES", "AO", "D444"}, ' ', {}},
            {{"ETROUBLES", "TO", "D444"}, 'V', {"ETROUBLES", "AO", "D444"}},
            {{"SAVOGNA D'ISONZO-SOVODNJE OB SOCI", "GO", "I479"}, ' ', {}},
            {{"CHALLANT SAINT ANSELME ET CHALLANT", "AO", "C592"}, ' ', {}},
            {{"LONATO", "BS", "E667"}, 'O', {"LONATO DEL GARDA", "BS", "M312"}},
            // Moves to the provinces created from 1992 on, Sardinia's reorganisations.
            {{"LECCO", "CO", "E507"}, 'O', {"LECCO", "LC", "E507"}},
            {{"MONZA", "MI", "F704"}, 'O', {"MONZA", "MB", "F704"}},
            {{"FERMO", "AP", "D542"}, 'O', {"FERMO", "FM", "D542"}},
            {{"CARBONIA", "CA", "B745"}, 'V', {"CARBONIA", "CI", "B745"}},
            {{"CARBONIA", "CI", "B745"}, 'O', {"CARBONIA", "SU", "B745"}},
            {{"OLBIA", "OT", "G015"}, 'O', {"OLBIA", "SS", "G015"}},
            {{"BAZZANO", "BO", "A726"}, 'A', {"VALSAMOGGIA", "BO", "M320"}},
            {{"PORTO MAURIZIO", "IM", "G918"}, 'A', {"IMPERIA", "IM", "E290"}},
            // Split, not merged: one part came back under its old place code.
            {{"VAL MARCHIROLO", "VA", "L637"}, ' ', {}},
            {{"SIAMANNA-SIAPICCIA", "OR", "I719"}, ' ', {}},
            {{"SIAMANNA-SIAPICCIA", "CA", "I719"}, 'V', {"SIAMANNA-SIAPICCIA", "OR", "I719"}},
            {{"REPUBBLICA DEMOCRATICA TEDESCA", "EE", "Z111"}, ' ', {}},
            {{"GERMANIA", "EE", "Z112"}, ' ', {}},
        });
}

TEST_F(DatiLocalita, SiglaA001DaEntrambeLeRighe)
{
    std::set<std::string> righe;
    for (const VoceIndiceSigla &v : Comuni().CercaPerSigla("A001"))
        righe.insert(std::string(Comuni().Riga(v.riga).Record()));
    const std::string abano = DatiLuogo({"ABANO", "PD", "A001"}) + "O";
    const std::string terme = DatiLuogo({"ABANO TERME", "PD", "A001"}) + " ";
    EXPECT_EQ(righe, (std::set<std::string>{abano, terme}));
}

TEST_F(DatiLocalita, OrdineNomiECampi)
{
    const TabellaComuni &t = Comuni();
    std::set<char> iniziali;
    for (int i = 0; i < t.Righe(); ++i) {
        const RigaComune &r = t.Riga(i);
        SCOPED_TRACE(std::string(r.Record()));
        const char f = r.Nome()[0];
        ASSERT_TRUE(f >= 'A' && f <= 'Z');
        // Each first letter is one run, which the first-letter index points at.
        if (i == 0 || t.Riga(i - 1).Nome()[0] != f) {
            EXPECT_TRUE(iniziali.insert(f).second) << "second run of " << f;
            EXPECT_EQ(t.InizioLettera(f), i);
        }
        if (i > 0) {
            EXPECT_LT(t.Riga(i - 1).Record().substr(0, 40), r.Record().substr(0, 40));
        }
        EXPECT_EQ(Rifila(r.Nome()).size(), r.Nome().find_last_not_of(' ') + 1) << "leading blank";
        EXPECT_TRUE(r.Provincia()[0] >= 'A' && r.Provincia()[0] <= 'Z' && r.Provincia()[1] >= 'A' &&
                    r.Provincia()[1] <= 'Z');
        const std::string_view sigla = r.Sigla();
        EXPECT_TRUE(sigla[0] >= 'A' && sigla[0] <= 'Z' &&
                    sigla.substr(1).find_first_not_of("0123456789") == std::string_view::npos);
        EXPECT_NE(std::string_view(" OVA").find(r.Variazione()), std::string_view::npos);
        if (r.Provincia() == "EE") {
            EXPECT_EQ(sigla[0], 'Z');
        }
    }
}

// Every flagged row names a successor that is itself a row of the table; every other row
// has a blank history record; the history file has one record per row.
TEST_F(DatiLocalita, StoricoCoerente)
{
    const TabellaComuni &t = Comuni();
    std::vector<std::string> storico;
    ASSERT_FALSE(LeggiFileTabella(Storico(), DatiStorico,
                                  [&](int, std::string_view d) { storico.emplace_back(d); }));
    ASSERT_EQ(static_cast<int>(storico.size()), t.Righe());
    EXPECT_EQ(fs::file_size(Storico()), storico.size() * RecordStorico);
    std::set<std::string> righe;
    for (int i = 0; i < t.Righe(); ++i)
        righe.insert(std::string(t.Riga(i).Record().substr(0, 40)));
    for (int i = 0; i < t.Righe(); ++i) {
        const RigaComune &r = t.Riga(i);
        SCOPED_TRACE(std::string(r.Record()));
        if (r.Variazione() == ' ') {
            EXPECT_EQ(storico[static_cast<std::size_t>(i)], std::string(DatiStorico, ' '));
        } else {
            EXPECT_TRUE(righe.count(storico[static_cast<std::size_t>(i)])) << "unknown successor";
            EXPECT_NE(storico[static_cast<std::size_t>(i)], std::string(r.Record().substr(0, 40)));
        }
    }
}

TEST_F(DatiLocalita, AggregazioniVuote)
{
    EXPECT_EQ(fs::file_size(DatiConsegnati / "WxDllslap.xde"), 0u);
    EXPECT_EQ(s_tabelle->aggregazioni.Righe(), 0);
}

// Every name can be typed letter by letter into the place field and ends chosen on a row
// with that name.
TEST_F(DatiLocalita, OgniNomeSiPuoDigitare)
{
    const TabellaComuni &t = Comuni();
    std::set<std::string> nomi;
    for (int i = 0; i < t.Righe(); ++i)
        nomi.insert(std::string(Rifila(t.Riga(i).Nome())));
    int irraggiungibili = 0;
    for (const std::string &nome : nomi) {
        const StatoLuogo s = DigitaLuogo(t, nome);
        const bool ok = s.luogoScelto && s.testo == nome && Rifila(t.Riga(s.riga).Nome()) == nome;
        if (!ok && ++irraggiungibili <= 10)
            ADD_FAILURE() << "not reachable by typing: " << nome << " (field \"" << s.testo
                          << "\")";
    }
    EXPECT_EQ(irraggiungibili, 0);

    const StatoLuogo etroubles = DigitaLuogo(t, "ETROUBLES");
    EXPECT_TRUE(etroubles.luogoScelto);
    EXPECT_EQ(Rifila(t.Riga(etroubles.riga).Nome()), "ETROUBLES");
}
