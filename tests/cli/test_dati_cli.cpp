// `velmora-cli dati`: the choice of the data in use, the update from the register's files with
// its summary, refusals that change nothing, a crash at every step of putting a set in place,
// and the way back to the installed data. Each test has a per-user folder of its own.

#include "Esecuzione.h"
#include "RegistroProva.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Sorgenti = std::string(VELMORA_SOURCE_DIR) + "/data-src";

// Sets an environment variable for the life of the object, then puts the old value back.
class Ambiente
{
public:
    Ambiente(const char *nome, const std::string &valore) : m_nome(nome)
    {
        if (const char *prima = std::getenv(nome))
            m_prima = prima;
        setenv(nome, valore.c_str(), 1);
    }
    ~Ambiente()
    {
        if (m_prima)
            setenv(m_nome, m_prima->c_str(), 1);
        else
            unsetenv(m_nome);
    }

private:
    const char *m_nome;
    std::optional<std::string> m_prima;
};

class DatiCli : public ::testing::Test
{
protected:
    DatiCli() : m_xdg("XDG_DATA_HOME", m_cartella.Percorso()) {}

    static void SetUpTestSuite()
    {
        s_sorgenti = std::make_unique<Cartella>();
        ScriviTutto(s_sorgenti->File("luglio.csv"),
                    registro_prova::Registro(Sorgenti).ConCambiDiLuglio().Testo());
        registro_prova::Registro dicembre(Sorgenti);
        dicembre.ConCambiDiLuglio();
        dicembre.Aggiungi("2024-12-01", "9999-12-31", "M501", "BORGO DICEMBRE", "BL");
        ScriviTutto(s_sorgenti->File("dicembre.csv"), dicembre.Testo());
    }
    static void TearDownTestSuite() { s_sorgenti.reset(); }

    static std::string Registro(const std::string &nome) { return s_sorgenti->File(nome); }

    static Risultato Cli(const std::vector<std::string> &argomenti)
    {
        return Esegui(PercorsoCli(), argomenti);
    }

    std::string Utente(const std::string &nome = "dati") const
    {
        return m_cartella.File("Velmora/" + nome);
    }

    // What the per-user folder holds: names, link targets, sizes and a digest of the contents.
    std::string Istantanea() const
    {
        std::string t;
        std::error_code ec;
        if (!fs::exists(m_cartella.File("Velmora"), ec))
            return t;
        for (const auto &voce : fs::recursive_directory_iterator(m_cartella.File("Velmora"))) {
            t += voce.path().string() + "\n";
            if (voce.is_symlink())
                t += " -> " + fs::read_symlink(voce.path()).string() + "\n";
            else if (voce.is_regular_file())
                t += " " + std::to_string(voce.file_size()) + " " +
                     std::to_string(std::hash<std::string>()(LeggiTutto(voce.path().string()))) +
                     "\n";
        }
        return t;
    }

    static std::unique_ptr<Cartella> s_sorgenti;
    Cartella m_cartella;
    Ambiente m_xdg;
};

std::unique_ptr<Cartella> DatiCli::s_sorgenti;

std::string Chiave(const std::string &testo, const std::string &chiave)
{
    const std::string inizio = chiave + ": ";
    const std::size_t pos = testo.find(inizio);
    if (pos == std::string::npos)
        return "(assente)";
    const std::size_t fine = testo.find('\n', pos);
    return testo.substr(pos + inizio.size(), fine - pos - inizio.size());
}

TEST_F(DatiCli, SenzaAggiornamentiSiUsanoIDatiInstallati)
{
    const Risultato r = Cli({"dati", "stato"});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(Chiave(r.out, "origine"), "installati");
    EXPECT_EQ(Chiave(r.out, "aggiornati_al"), "22/01/2024");
    EXPECT_EQ(Chiave(r.out, "comuni"), "13844");
    EXPECT_EQ(Chiave(r.out, "comuni_attivi"), "7896");
    EXPECT_EQ(Chiave(r.out, "stati"), "224");
    EXPECT_EQ(Chiave(r.out, "integri"), "s\xC3\xAC");
    EXPECT_EQ(r.err, "");

    // A folder named with --data, here one without a manifest: nothing vouches for it.
    Cartella altrove;
    PreparaDati(altrove.Percorso());
    const Risultato opzione = Cli({"--data", altrove.Percorso(), "dati", "stato", "--json"});
    EXPECT_EQ(opzione.out,
              "{\"cartella\": \"" + altrove.Percorso() +
                  "\", \"origine\": \"opzione\", \"aggiornati_al\": \"\", "
                  "\"comuni\": " +
                  Chiave(Cli({"--data", altrove.Percorso(), "dati", "stato"}).out, "comuni") +
                  ", \"comuni_attivi\": null, \"stati\": 0, \"integri\": false}\n");
    EXPECT_EQ(opzione.uscita, 0);
    EXPECT_EQ(opzione.err, "");

    // A damaged folder: the report, then the damage named, exit 2.
    ScriviTutto(altrove.File("Manifesto.txt"), "WxDllclt0.xde 1 1 00000000\n");
    const Risultato danno = Cli({"--data", altrove.Percorso(), "dati", "stato"});
    EXPECT_EQ(danno.uscita, 2);
    EXPECT_EQ(Chiave(danno.out, "integri"), "no");
    EXPECT_NE(danno.err.find("file danneggiato"), std::string::npos) << danno.err;
}

TEST_F(DatiCli, AggiornamentoRiassuntoEVistoDaOgniComando)
{
    const Risultato r = Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "cartella: " + Utente() +
                         "\n"
                         "aggiornati_al: 01/07/2024\n"
                         "comuni: 13846\n"
                         "comuni_attivi: 7896\n"
                         "stati: 224\n"
                         "nuovi: 1\n"
                         "cessati: 1\n"
                         "rinominati: 1\n"
                         "cambi_provincia: 1\n"
                         "nuovo\tM500\tNUOVA ABBADIA\tLO\t01/07/2024\n"
                         "cessato\tA004\tABBADIA CERRETO\tLO\t30/06/2024\n"
                         "rinominato\tA001\tABANO TERME EUGANEA\tPD\t01/07/2024\n"
                         "cambio provincia\tA005\tABBADIA LARIANA\tCO\t01/07/2024\n");

    const Risultato stato = Cli({"dati", "stato", "--json"});
    EXPECT_EQ(stato.out, "{\"cartella\": \"" + Utente() +
                             "\", \"origine\": \"utente\", \"aggiornati_al\": \"01/07/2024\", "
                             "\"comuni\": 13846, \"comuni_attivi\": 7896, \"stati\": 224, "
                             "\"integri\": true}\n");

    // The new municipality, the new name, the new province and the merger, as every command
    // sees them.
    const Risultato nuovo = Cli({"luogo", "M500"});
    EXPECT_EQ(nuovo.uscita, 0);
    EXPECT_NE(nuovo.out.find("NUOVA ABBADIA\tLO"), std::string::npos) << nuovo.out;
    EXPECT_NE(Cli({"luogo", "A001"}).out.find("ABANO TERME EUGANEA\tPD"), std::string::npos);
    EXPECT_NE(Cli({"luogo", "A005"}).out.find("ABBADIA LARIANA\tCO"), std::string::npos);
    const Risultato cessato = Cli({"luogo", "A004", "--json"});
    EXPECT_NE(cessato.out.find("\"variazione\": \"A\""), std::string::npos) << cessato.out;
    EXPECT_NE(cessato.out.find("NUOVA ABBADIA"), std::string::npos) << cessato.out;

    const Risultato cerca = Cli({"cerca", "nuova abbadia"});
    EXPECT_EQ(cerca.out.substr(0, 17), "NUOVA ABBADIA\tLO\t") << cerca.out;
    const Risultato calcola = Cli({"calcola", "--cognome", "Rossi", "--nome", "Mario", "--sesso",
                                   "M", "--nascita", "01/01/1980", "--luogo", "Nuova Abbadia"});
    ASSERT_EQ(calcola.uscita, 0) << calcola.err;
    EXPECT_EQ(calcola.out.substr(11, 4), "M500");
    const Risultato controlla = Cli({"controlla", calcola.out.substr(0, 16), "--json"});
    EXPECT_EQ(controlla.uscita, 0);
    EXPECT_NE(controlla.out.find("\"luogo\": \"NUOVA ABBADIA\""), std::string::npos)
        << controlla.out;
    EXPECT_NE(controlla.out.find("\"luogo_noto\": true"), std::string::npos);

    // With --data the folder named is used whatever the per-user set says.
    const Risultato opzione =
        Cli({"--data", std::string(VELMORA_SOURCE_DIR) + "/data", "luogo", "M500"});
    EXPECT_EQ(opzione.uscita, 1);
}

TEST_F(DatiCli, RiassuntoJsonDiUnSecondoAggiornamento)
{
    ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
    // Against the July set only December's municipality is new.
    const Risultato r = Cli({"dati", "aggiorna", "--comuni", Registro("dicembre.csv"), "--json"});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out, "{\"cartella\": \"" + Utente() +
                         "\", \"aggiornati_al\": \"01/12/2024\", \"nuovi\": [{\"codice\": "
                         "\"M501\", \"luogo\": \"BORGO DICEMBRE\", \"provincia\": \"BL\", "
                         "\"dal\": \"01/12/2024\"}], \"cessati\": [], \"rinominati\": [], "
                         "\"cambi_provincia\": []}\n");
    // The July set is kept as the previous one.
    EXPECT_NE(LeggiTutto(Utente("dati.precedenti") + "/Manifesto.txt").find("2024-07-01"),
              std::string::npos);
    EXPECT_NE(LeggiTutto(Utente() + "/Manifesto.txt").find("2024-12-01"), std::string::npos);
}

// Files that are not the register, or would give an implausible table: exit 1 naming the file
// and the first bad line, and nothing in the per-user folder changes.
TEST_F(DatiCli, RegistriRifiutatiNonCambianoNulla)
{
    ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
    const std::string prima = Istantanea();
    const std::string luglio = LeggiTutto(Registro("luglio.csv"));

    registro_prova::Registro data(Sorgenti);
    std::size_t rigaData = 1;
    while (data.Righe()[rigaData].find("\"1861-03-17\"") == std::string::npos)
        ++rigaData;
    data.Righe()[rigaData].replace(data.Righe()[rigaData].find("\"1861-03-17\""), 12,
                                   "\"1861-3-17\"");
    const std::string tagliato = luglio.substr(0, luglio.size() / 2);
    const auto righeIntere = std::count(tagliato.begin(), tagliato.end(), '\n');
    registro_prova::Registro sigla(Sorgenti);
    sigla.Aggiungi("2024-07-01", "9999-12-31", "M5X0", "ERRATO", "LO");
    std::string senzaColonna = luglio;
    senzaColonna.replace(senzaColonna.find("\"CODCATASTALE\""), 14, "\"CODICE\"");
    std::string meta(luglio, 0, luglio.size() * 8 / 10);
    meta = meta.substr(0, meta.rfind('\n') + 1);

    struct Caso
    {
        const char *nome;
        std::string testo;
        std::string messaggio; // after "<file>, "
    };
    const std::vector<Caso> casi = {
        {"tagliato.csv", tagliato, "riga " + std::to_string(righeIntere + 1) + ": "},
        {"colonna.csv", senzaColonna, "riga 1: manca la colonna CODCATASTALE"},
        {"stati.csv", LeggiTutto(Sorgenti + "/anpr_stati_esteri.csv"),
         "riga 1: manca la colonna DATAISTITUZIONE"},
        {"data.csv", data.Testo(),
         "riga " + std::to_string(rigaData + 1) + ": data non valida \"1861-3-17\""},
        {"sigla.csv", sigla.Testo(), "codice catastale non valido \"M5X0\""},
        {"vuoto.csv", "", ": file vuoto"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string file = m_cartella.File(c.nome);
        ScriviTutto(file, c.testo);
        const Risultato r = Cli({"dati", "aggiorna", "--comuni", file});
        EXPECT_EQ(r.uscita, 1) << r.err;
        EXPECT_EQ(r.err.rfind("velmora-cli: " + file, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.messaggio), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Istantanea(), prima);
    }

    // Whole rows cut off at the end: a table with too few active municipalities.
    const std::string corto = m_cartella.File("corto.csv");
    ScriviTutto(corto, meta);
    const Risultato r = Cli({"dati", "aggiorna", "--comuni", corto, "--json"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_NE(r.out.find("comuni attivi, meno del 90 % dei 7896 dei dati in uso"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Istantanea(), prima);

    // A file that cannot be read is no refusal of the register: exit 2.
    const Risultato mancante =
        Cli({"dati", "aggiorna", "--comuni", m_cartella.File("nessuno.csv")});
    EXPECT_EQ(mancante.uscita, 2);
    EXPECT_EQ(Istantanea(), prima);
}

// A register the installed data are newer than is put in place but not used.
TEST_F(DatiCli, UnRegistroPiuVecchioNonPrendeIlPosto)
{
    const Risultato r =
        Cli({"dati", "aggiorna", "--comuni", Sorgenti + "/anpr_comuni.csv", "--json"});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_NE(r.err.find("restano in uso"), std::string::npos);
    EXPECT_NE(r.out.find("\"aggiornati_al\": \"16/05/2023\""), std::string::npos) << r.out;
    EXPECT_EQ(Chiave(Cli({"dati", "stato"}).out, "origine"), "installati");
}

// The table of states: its rows replace the states in use, and a row of the table wins over
// the supplement shipped with the program.
TEST_F(DatiCli, TabellaDegliStati)
{
    const std::string stati = m_cartella.File("stati.csv");
    ScriviTutto(stati, "ID,DENOMINAZIONE,DATAINIZIOVALIDITA,DATAFINEVALIDITA,CODAT\n"
                       "1,ALBANIA,01/01/1900,31/12/9999,Z100\n"
                       "2,URSS,01/01/1900,31/12/1991,Z135\n"
                       "3,NUOVO STATO,01/07/2024,31/12/9999,Z999\n");
    const Risultato r =
        Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv"), "--stati", stati});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(Chiave(r.out, "stati"), "18"); // 3 of the table, 15 of the supplement
    EXPECT_NE(r.out.find("nuovo\tZ999\tNUOVO STATO\tEE\t01/07/2024\n"), std::string::npos) << r.out;
    const Risultato urss = Cli({"luogo", "Z135"});
    EXPECT_NE(urss.out.find("URSS\tEE"), std::string::npos) << urss.out;
    EXPECT_EQ(urss.out.find("UNIONE SOVIETICA"), std::string::npos) << urss.out;
    EXPECT_NE(Cli({"luogo", "Z105"}).out.find("CECOSLOVACCHIA"), std::string::npos);
    EXPECT_EQ(Cli({"luogo", "Z200"}).uscita, 1); // AFGHANISTAN is not in this table

    // Without a table the states in use are kept.
    const Risultato dopo = Cli({"dati", "aggiorna", "--comuni", Registro("dicembre.csv")});
    EXPECT_EQ(Chiave(dopo.out, "stati"), "18");
}

// The process killed before each step of putting the new set in place: afterwards either the
// old set or the new one is in use, whole, and the next update runs.
TEST_F(DatiCli, ArrestoInOgniPassoLasciaIlVecchioOIlNuovo)
{
    for (const bool primo : {true, false}) {
        for (int passo = 1; passo <= 5; ++passo) {
            SCOPED_TRACE((primo ? "primo aggiornamento, passo " : "secondo, passo ") +
                         std::to_string(passo));
            fs::remove_all(m_cartella.File("Velmora"));
            std::string vecchio = "22/01/2024";
            if (!primo) {
                ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
                vecchio = "01/07/2024";
            }
            {
                Ambiente arresto("VELMORA_ARRESTO_PASSO", std::to_string(passo));
                const Risultato r = Cli({"dati", "aggiorna", "--comuni", Registro("dicembre.csv")});
                EXPECT_EQ(r.uscita, -1) << r.out << r.err;
            }
            const Risultato stato = Cli({"dati", "stato"});
            EXPECT_EQ(Chiave(stato.out, "integri"), "s\xC3\xAC") << stato.err;
            EXPECT_EQ(stato.err, "");
            EXPECT_EQ(Chiave(stato.out, "aggiornati_al"), passo <= 3 ? vecchio : "01/12/2024");
            EXPECT_EQ(Cli({"luogo", "M501"}).uscita, passo <= 3 ? 1 : 0);

            const Risultato ancora =
                Cli({"dati", "aggiorna", "--comuni", Registro("dicembre.csv")});
            EXPECT_EQ(ancora.uscita, 0) << ancora.err;
            // Only the set in use and the previous one (after a first update, none) are left.
            std::set<std::string> insiemi;
            for (const auto &voce : fs::directory_iterator(m_cartella.File("Velmora/.dati")))
                insiemi.insert(voce.path().filename().string());
            EXPECT_EQ(insiemi.size(), primo && passo <= 3 ? 1u : 2u);
        }
    }
}

TEST_F(DatiCli, RipristinaTornaAiDatiInstallati)
{
    // Nothing to restore: done all the same.
    EXPECT_EQ(Cli({"dati", "ripristina"}).uscita, 0);

    ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
    const Risultato r = Cli({"dati", "ripristina", "--json"});
    ASSERT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"cartella\": \"", 0), 0u);
    EXPECT_EQ(r.out.find(m_cartella.Percorso()), std::string::npos) << r.out;
    const Risultato stato = Cli({"dati", "stato"});
    EXPECT_EQ(Chiave(stato.out, "origine"), "installati");
    EXPECT_EQ(Cli({"luogo", "M500"}).uscita, 1);
    // The per-user set is kept as the previous one.
    EXPECT_FALSE(fs::exists(Utente()));
    EXPECT_NE(LeggiTutto(Utente("dati.precedenti") + "/Manifesto.txt").find("2024-07-01"),
              std::string::npos);

    // Killed half-way: the per-user set or the installed data, never neither.
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
        {
            Ambiente arresto("VELMORA_ARRESTO_PASSO", std::to_string(passo));
            EXPECT_EQ(Cli({"dati", "ripristina"}).uscita, -1);
        }
        const Risultato dopo = Cli({"dati", "stato"});
        EXPECT_EQ(Chiave(dopo.out, "integri"), "s\xC3\xAC");
        EXPECT_EQ(Chiave(dopo.out, "origine"), passo == 1 ? "utente" : "installati");
        EXPECT_EQ(Cli({"dati", "ripristina"}).uscita, 0);
        EXPECT_EQ(Chiave(Cli({"dati", "stato"}).out, "origine"), "installati");
    }
}

// A per-user set that fails its manifest is ignored with the damaged-file notice, and the
// installed data are used.
TEST_F(DatiCli, InsiemeDanneggiatoIgnoratoConAvviso)
{
    ASSERT_EQ(Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")}).uscita, 0);
    const std::string file = Utente() + "/WxDllclt0.xde";
    std::string dati = LeggiTutto(file);
    dati[100] ^= 1;
    ScriviTutto(file, dati);
    const Risultato stato = Cli({"dati", "stato"});
    EXPECT_EQ(stato.uscita, 0);
    EXPECT_EQ(Chiave(stato.out, "origine"), "installati");
    EXPECT_EQ(Chiave(stato.out, "integri"), "s\xC3\xAC");
    EXPECT_NE(stato.err.find("WxDllclt0.xde\": file danneggiato: il contenuto non corrisponde al "
                             "manifesto"),
              std::string::npos)
        << stato.err;
    const Risultato luogo = Cli({"luogo", "A001"});
    EXPECT_EQ(luogo.uscita, 0);
    EXPECT_NE(luogo.out.find("ABANO TERME\tPD"), std::string::npos);
    EXPECT_NE(luogo.err.find("file danneggiato"), std::string::npos);

    // A set without its manifest is incomplete: the same.
    fs::remove(Utente() + "/Manifesto.txt");
    const Risultato senza = Cli({"dati", "stato"});
    EXPECT_EQ(Chiave(senza.out, "origine"), "installati");
    EXPECT_NE(senza.err.find("Manifesto.txt"), std::string::npos) << senza.err;
}

// A link planted where the sets are kept leads nothing elsewhere: the update stops, and the
// files where it points stay as they were.
TEST_F(DatiCli, UnCollegamentoAlPostoDeiDatiNonPortaAltrove)
{
    Cartella altrove;
    ScriviTutto(altrove.File("insieme-caro"), "da tenere");
    fs::create_directories(m_cartella.File("Velmora"));
    fs::create_directory_symlink(altrove.Percorso(), m_cartella.File("Velmora/.dati"));
    const Risultato r = Cli({"dati", "aggiorna", "--comuni", Registro("luglio.csv")});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find("non \xC3\xA8 una cartella dell'utente"), std::string::npos) << r.err;
    EXPECT_EQ(LeggiTutto(altrove.File("insieme-caro")), "da tenere");
    EXPECT_EQ(std::distance(fs::directory_iterator(altrove.Percorso()), fs::directory_iterator()),
              1);
    EXPECT_EQ(Chiave(Cli({"dati", "stato"}).out, "origine"), "installati");
}

TEST_F(DatiCli, ErroriDUso)
{
    const std::vector<std::vector<std::string>> casi = {
        {"dati"},
        {"dati", "rinnova"},
        {"dati", "aggiorna"},
        {"dati", "aggiorna", "--comuni", "a.csv", "--regioni", "b.csv"},
        {"dati", "stato", "troppo"},
        {"dati", "ripristina", "--forte", "si"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.size() > 1 ? caso[1] : caso[0]);
        const Risultato r = Cli(caso);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_NE(r.err.find("uso: velmora-cli"), std::string::npos);
    }
    EXPECT_EQ(Istantanea(), "");
}

} // namespace
