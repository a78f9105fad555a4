// velmora-cli and the place at the date of birth: the keys `controlla --json` and
// `calcola --json` add, on the fixture data and on the shipped data built from the register;
// and a data folder from elsewhere, loaded row by row without a manifest.

#include "Esecuzione.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Cifrario.h"
#include "VerificaDati.h"

namespace {

// Folder of the shipped data inside the source tree. The tests of the shipped data read it in
// place; they do not use the fixture's temporary folder.
const std::string DatiConsegnati = std::string(VELMORA_SOURCE_DIR) + "/data";

// All tests in the suite share one folder of fixture data. Each test runs the command-line program
// as a separate process, with a data folder chosen through `--data`.
class NascitaCli : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. It creates the shared folder and fills it
    // through PreparaDati, so every test that reads `s_dati` depends on it having run.
    static void SetUpTestSuite()
    {
        s_dati = new Cartella;
        PreparaDati(s_dati->Percorso());
    }
    // Deletes the shared folder after the last test and resets the pointer, so no later use can
    // reach the freed object.
    static void TearDownTestSuite()
    {
        delete s_dati;
        s_dati = nullptr;
    }
    // A fatal assertion here skips the test body, so a missing executable gives one clear failure
    // per test instead of a failed run for every case.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(PercorsoCli())); }

    // Puts `--data <dati>` in front of the subcommand. `argomenti` is taken by value, so the
    // caller's vector stays unchanged.
    static Risultato Cli_(const std::string &dati, std::vector<std::string> argomenti)
    {
        argomenti.insert(argomenti.begin(), {"--data", dati});
        return Esegui(PercorsoCli(), argomenti);
    }
    // The person is always Rossi Mario, male. Two codes built with it can differ only in the date
    // and place parts.
    static std::vector<std::string> Calcola(const std::string &luogo, const std::string &nascita)
    {
        return {"calcola", "--cognome", "Rossi", "--nome",  "Mario", "--sesso",
                "M",       "--nascita", nascita, "--luogo", luogo};
    }
    // The code `calcola` gives for a person born in `luogo` on `nascita`.
    static std::string Codice(const std::string &dati, const std::string &luogo,
                              const std::string &nascita)
    {
        const Risultato r = Cli_(dati, Calcola(luogo, nascita));
        EXPECT_EQ(r.uscita, 0) << r.err;
        // Keeps the first 16 characters of stdout, which drops the trailing newline. If the run
        // failed, the expectation above records it, and the text returned may be shorter.
        return r.out.substr(0, 16);
    }

    // Owned by the suite: set in SetUpTestSuite and deleted in TearDownTestSuite.
    static Cartella *s_dati;
};

Cartella *NascitaCli::s_dati = nullptr;

// Appends `--json` after the subcommand's own options and returns the extended copy.
std::vector<std::string> ConJson(std::vector<std::string> a)
{
    a.push_back("--json");
    return a;
}

} // namespace

TEST_F(NascitaCli, CalcolaWarnsWhenThePlaceDidNotExistAndNamesThePlacesOfThen)
{
    // `alla` and `avviso` hold the exact JSON text expected. An empty `avviso` means the warning
    // string must be empty.
    struct Caso
    {
        const char *traccia;
        const char *luogo;
        const char *nascita;
        std::string alla; // the "alla_nascita" array
        std::string avviso;
    };
    const Caso casi[] = {
        {"existed", "BORGO NUOVO", "01/01/1950",
         "[{\"anno\": 1950, \"luogo\": \"BORGO NUOVO\", \"provincia\": \"TO\", \"dal\": "
         "\"01/01/1929\", \"al\": \"\"}]",
         ""},
        {"renamed later", "BORGO NUOVO", "01/01/1920", "[]",
         "Attenzione: BORGO NUOVO (TO) non esisteva alla data di nascita (01/01/1920): esiste "
         "dal 01/01/1929. Il codice di chi vi \xC3\xA8 nato prima riporta il comune di allora: "
         "BORGO VECCHIO (TO) - B100."},
        {"merged into it later", "CASTELLO", "01/01/1950", "[]",
         "Attenzione: CASTELLO (PV) non esisteva alla data di nascita (01/01/1950): esiste dal "
         "01/01/1957. Il codice di chi vi \xC3\xA8 nato prima riporta il comune di allora: "
         "CASALE (PV) - C200."},
        {"ceased before", "CASALE", "01/01/1960", "[]",
         "Attenzione: CASALE (PV) non esisteva pi\xC3\xB9 alla data di nascita (01/01/1960): ha "
         "cessato di esistere il 31/12/1956. Il codice di chi vi \xC3\xA8 nato dopo riporta il "
         "comune di allora: CASTELLO (PV) - C201."},
        {"a place without periods says nothing", "VALLE", "01/01/1900", "[]", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const Risultato r = Cli_(s_dati->Percorso(), ConJson(Calcola(c.luogo, c.nascita)));
        EXPECT_EQ(r.uscita, 0) << r.err;
        // The searched text includes the closing brace and newline. So `alla_nascita` and `avviso`
        // must be the last two keys of the object, in that order.
        EXPECT_NE(
            r.out.find(", \"alla_nascita\": " + c.alla + ", \"avviso\": \"" + c.avviso + "\"}\n"),
            std::string::npos)
            << r.out;
        // The code and the exit status do not change; the text output is the code alone.
        const Risultato testo = Cli_(s_dati->Percorso(), Calcola(c.luogo, c.nascita));
        EXPECT_EQ(testo.uscita, 0);
        // 17 is the 16-character code plus its newline, so no warning reaches the plain text
        // output.
        EXPECT_EQ(testo.out.size(), 17u) << testo.out;
        // 31 characters are the 12 of `{"codice": "`, the 16 of the code and the 3 of `", `. So
        // the JSON must open with exactly the code the text run printed.
        EXPECT_EQ(r.out.substr(0, 31), "{\"codice\": \"" + testo.out.substr(0, 16) + "\", ")
            << r.out;
    }
}

TEST_F(NascitaCli, ControllaSaysWhetherThePlaceCodeCanBelongToThePerson)
{
    // The code is computed from the same fixture data, so it is formally correct. Only its place
    // code, checked against the date, can rule out the person.
    const std::string codice = Codice(s_dati->Percorso(), "BORGO VECCHIO", "01/01/1950");
    const Risultato r = Cli_(s_dati->Percorso(), {"controlla", codice, "--json"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_NE(r.out.find("\"rapporto\": [], \"alla_nascita\": [], \"luogo_attribuibile\": false, "
                         "\"storia_alla_nascita\": [\"LUOGO ALLA DATA DI NASCITA:\", \"\", \" - "
                         "nascita del 01/01/1950: la sigla\", \"   B100 non era in uso in quella "
                         "data\", \"\", \" La sigla B100 non pu\xC3\xB2 appartenere a questa\", "
                         "\" persona: il luogo aveva cessato di esistere\", \" prima della data "
                         "di nascita.\"]}\n"),
              std::string::npos)
        << r.out;
    // The verdict and the report stay as they were.
    const Risultato testo = Cli_(s_dati->Percorso(), {"controlla", codice});
    EXPECT_EQ(testo.uscita, 0);
    // The place finding changes neither the text verdict nor `valido`.
    EXPECT_EQ(testo.out, "Formalmente Corretto\n");
    EXPECT_NE(r.out.find("\"valido\": true"), std::string::npos);
}

TEST_F(NascitaCli, ShippedDataGivesTheNameOfEachReading)
{
    struct Caso
    {
        const char *codice;
        std::string alla;
        bool attribuibile;
        // When true, `storia_alla_nascita` must be a non-empty array.
        bool storia; // lines for the details window
    };
    // The first code yields two entries, for the years 2020 and 1920, each naming the place as it
    // was called then. The second code yields one entry and no history lines.
    const Caso casi[] = {
        {"RSSMRA20E17A089Q",
         "[{\"anno\": 2020, \"luogo\": \"AGRIGENTO\", \"provincia\": \"AG\", \"dal\": "
         "\"27/07/1927\", \"al\": \"\"}, {\"anno\": 1920, \"luogo\": \"GIRGENTI\", \"provincia\": "
         "\"AG\", \"dal\": \"17/03/1861\", \"al\": \"26/07/1927\"}]",
         true, true},
        {"RSSMRA80E17A089E",
         "[{\"anno\": 1980, \"luogo\": \"AGRIGENTO\", \"provincia\": \"AG\", \"dal\": "
         "\"27/07/1927\", \"al\": \"\"}]",
         true, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        const Risultato r = Cli_(DatiConsegnati, {"controlla", c.codice, "--json"});
        EXPECT_EQ(r.uscita, 0) << r.err;
        EXPECT_NE(r.out.find("\"alla_nascita\": " + c.alla +
                             ", \"luogo_attribuibile\": " + (c.attribuibile ? "true" : "false")),
                  std::string::npos)
            << r.out;
        // `find` returning npos means the array is not empty, and that truth value must equal
        // `storia`.
        EXPECT_EQ(r.out.find("\"storia_alla_nascita\": []") == std::string::npos, c.storia)
            << r.out;
    }

    // For a place that did not yet exist, the warning names every place of then. The check at the
    // end expects two, joined by "o".
    const Risultato r = Cli_(DatiConsegnati, ConJson(Calcola("ABETONE CUTIGLIANO", "01/01/1980")));
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_NE(r.out.find("\"alla_nascita\": [], \"avviso\": \"Attenzione: ABETONE CUTIGLIANO (PT) "
                         "non esisteva alla data di nascita (01/01/1980)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ABETONE (PT) - A012 o CUTIGLIANO (PT) - D235.\"}"), std::string::npos)
        << r.out;
}

// ---------------------------------------------------------------------------------------
// A data folder from elsewhere: rows that the computation and the lookup handle one by one
// load as they are; only what cannot be a record is damage.

namespace {

// Builds a 41-character row: the name padded or cut to 34 characters, then province, place code
// and flag. With a 2-character province and a 4-character code that makes 34+2+4+1 = 41, and the
// last resize only guards other lengths.
std::string Record(std::string nome, const std::string &provincia, const std::string &sigla,
                   char flag)
{
    nome.resize(34, ' ');
    std::string r = nome + provincia + sigla + flag;
    r.resize(41, ' ');
    return r;
}

// A folder of five municipalities, its history blank, no aggregation, and no periods file.
void CartellaAltrui(const Cartella &c, const std::string &extra = {})
{
    std::string comuni;
    // ALFA is complete. BETA has a blank place code and GAMMA a blank province. DELTA and DELTINO
    // carry the flag X. EPSILON shares D002 with DELTINO but has a blank flag. Each row is
    // encrypted together with its CR LF.
    for (const std::string &r :
         {Record("ALFA", "AA", "A001", ' '), Record("BETA", "BB", "    ", ' '),
          Record("GAMMA", "  ", "G001", ' '), Record("DELTA", "DD", "D001", 'X'),
          Record("DELTINO", "DD", "D002", 'X'), Record("EPSILON", "EE", "D002", ' ')})
        comuni += CriptaRecord(r + "\r\n");
    // `extra` is written as given, after the encrypted rows, so callers can add raw bytes.
    ScriviTutto(c.File("WxDllclt0.xde"), comuni + extra);
    std::string storico;
    // The history rows are blank, 40 characters each, and match the municipality rows in number.
    for (int i = 0; i < 6; ++i)
        storico += CriptaRecord(std::string(40, ' ') + "\r\n");
    ScriviTutto(c.File("WxDllclt1.xde"), storico);
    ScriviTutto(c.File("WxDllslap.xde"), "");
}

} // namespace

TEST_F(NascitaCli, AFolderFromElsewhereLoadsRowByRow)
{
    for (const bool manifesto : {false, true}) {
        SCOPED_TRACE(manifesto ? "vouched for by a manifest" : "without a manifest");
        Cartella dati;
        CartellaAltrui(dati);
        // In the manifest case an empty periods file is also written, so the manifest can list it.
        if (manifesto) {
            // A manifest needs every file it lists; the periods may be none at all.
            ScriviTutto(dati.File("WxDllper.xde"), "");
            // ScriviManifesto returns a false value when it succeeds.
            ASSERT_FALSE(ScriviManifesto(dati.Percorso()));
        }
        struct Caso
        {
            const char *traccia;
            std::vector<std::string> argomenti;
            int uscita;
            const char *uscitaTesto; // stdout, or stderr on a refusal
        };
        // Case four shows that a row whose flag is outside the accepted set is not found by its
        // code. Case five shows that a row with a blank flag and the same code is found.
        const Caso casi[] = {
            {"a sound row", Calcola("ALFA", "01/01/1990"), 0, "RSSMRA90A01A001D\n"},
            {"blank place code", Calcola("BETA", "01/01/1990"), 1,
             "Luogo di nascita inesistente\n"},
            {"blank province", Calcola("GAMMA", "01/01/1990"), 1, "Provincia inesistente\n"},
            {"a flag outside the five is not chosen",
             {"luogo", "D001"},
             1,
             "Nessuna localit\xC3\xA0 con la sigla D001\n"},
            {"a row of the code with a blank flag is", {"luogo", "D002"}, 0, "5\tEPSILON\tEE\t \n"},
        };
        for (const Caso &c : casi) {
            SCOPED_TRACE(c.traccia);
            const Risultato r = Cli_(dati.Percorso(), c.argomenti);
            EXPECT_EQ(r.uscita, c.uscita) << r.err;
            // On success the output must be stdout exactly; on a refusal it must be stderr
            // exactly.
            EXPECT_EQ(c.uscita == 0 ? r.out : r.err, c.uscitaTesto);
        }
        // The state of the data judges the folder as the loader does: no damage; sound only
        // where a manifest vouches for it.
        const Risultato stato = Cli_(dati.Percorso(), {"dati", "stato", "--json"});
        EXPECT_EQ(stato.uscita, 0) << stato.err;
        // With no damage the command still exits 0. `integri` turns true only when a manifest is
        // present.
        EXPECT_NE(stato.out.find(manifesto ? "\"integri\": true" : "\"integri\": false"),
                  std::string::npos)
            << stato.out;
    }
}

TEST_F(NascitaCli, WhatCannotBeARecordIsDamageWithoutAManifest)
{
    struct Caso
    {
        const char *traccia;
        std::string extra; // appended to the municipality file
        const char *motivo;
    };
    // Six rows come before the added one, so the damaged row is reported as row 7. The three bytes
    // "abc" leave a remainder that cannot form a record.
    const Caso casi[] = {
        {"a length that is no whole number of records", "abc",
         "file danneggiato: la lunghezza non \xC3\xA8 un numero intero di record"},
        {"control bytes in the name",
         CriptaRecord(Record(std::string("ZE\x01TA", 5), "ZZ", "Z001", ' ') + "\r\n"),
         "file danneggiato: la riga 7 ha caratteri di controllo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        Cartella dati;
        CartellaAltrui(dati, c.extra);
        const Risultato r = Cli_(dati.Percorso(), Calcola("ALFA", "01/01/1990"));
        // Damage is refused with exit status 2 and a message that quotes the full path of the
        // municipality file.
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" +
                             dati.File("WxDllclt0.xde") + "\": " + c.motivo + "\n");
    }
}
