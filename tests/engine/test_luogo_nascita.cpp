// The place at the date of birth, on the shipped data built from the register: the eras of
// a place code under both readings of a code's two-digit year, whether the code can belong to
// the person at all, the lines of the details window and the warning of a computation.

#include "Analisi.h"
#include "LuogoAllaNascita.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the shipped tables once for the suite and keeps the load result. SetUp checks that result,
// so every test fails with the loader's message instead of running on empty tables.
class RegistroReale : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_tabelle = new TabelleLocalita;
        s_esito = s_tabelle->Carica(std::string(VELMORA_SOURCE_DIR) + "/data");
    }
    static void TearDownTestSuite()
    {
        delete s_tabelle;
        s_tabelle = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_esito) << s_esito->Messaggio();
        // The period history must be loaded as well as the municipality table.
        ASSERT_FALSE(s_tabelle->periodi.Vuota());
    }
    static const TabelleLocalita &Tabelle() { return *s_tabelle; }

    // Defined out of line below, since these static members are not inline.
    static TabelleLocalita *s_tabelle;
    static EsitoFile s_esito;
};

TabelleLocalita *RegistroReale::s_tabelle = nullptr;
EsitoFile RegistroReale::s_esito;

// Renders each era as "year place (province) from-to; " for the failure message when the count of
// eras differs.
std::string Descrivi(const LuogoAllaNascita &n)
{
    std::string t;
    for (const EpocaAllaNascita &e : n.epoche)
        t += std::to_string(e.anno) + " " + e.luogo + " (" + e.provincia + ") " +
             std::to_string(e.dal) + "-" + std::to_string(e.al) + "; ";
    return t;
}

} // namespace

// LettureAnno lists the years a two-digit year can stand for, later year first: the current
// century and the one before, dropping any reading after the current year. So 27 in 2026 gives
// only 1927, 25 in 2024 only 1925, and 00 in 2100 gives 2100 and 2000. Unlike LeggiData, which
// reads 85 in 2026 as 2085, no reading here lies in the future.
TEST(LettureAnno, ACenturyInTheFutureIsNoReading)
{
    struct Caso
    {
        int anno2;
        int annoCorrente;
        std::vector<int> anni;
    };
    const Caso casi[] = {
        {25, 2026, {2025, 1925}}, {26, 2026, {2026, 1926}}, {27, 2026, {1927}},
        {80, 2026, {1980}},       {0, 2026, {2000, 1900}},  {25, 2024, {1925}},
        {99, 2100, {2099}},       {0, 2100, {2100, 2000}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.anno2) + " in " + std::to_string(c.annoCorrente));
        EXPECT_EQ(LettureAnno(c.anno2, c.annoCorrente), c.anni);
    }
}

// For each reading of the year, LuogoAllaNascitaCF gives the era of the place code in force on
// that date: its name, its province, and its first and last day as yyyymmdd numbers, with 99991231
// while still in force. Readings with no era are left out. In these rows attribuibile is false
// only where the code had ceased before the birth; a code created later or unused for a while
// still counts.
TEST_F(RegistroReale, TheEraAtTheDateOfBirthUnderEachReading)
{
    struct Epoca
    {
        int anno;
        const char *luogo;
        const char *provincia;
        int dal;
        int al;
    };
    struct Caso
    {
        const char *traccia;
        const char *sigla;
        int anno2, mese, giorno;
        int annoCorrente;
        std::vector<Epoca> epoche;
        bool attribuibile;
    };
    // 26/07/1927 is the last day of GIRGENTI, and 2027 lies in the future, so one era remains. For
    // 00 in February, 1900 has no 29th, leaving 2000. For 20 under M376, 1920 comes before the
    // founding, leaving 2020.
    const Caso casi[] = {
        {"renamed: both readings",
         "A089",
         25,
         5,
         17,
         2026,
         {{2025, "AGRIGENTO", "AG", 19270727, 99991231},
          {1925, "GIRGENTI", "AG", 18610317, 19270726}},
         true},
        {"renamed: 1980 only",
         "A089",
         80,
         3,
         1,
         2026,
         {{1980, "AGRIGENTO", "AG", 19270727, 99991231}},
         true},
        {"the day of the change",
         "A089",
         27,
         7,
         26,
         2026,
         {{1927, "GIRGENTI", "AG", 18610317, 19270726}},
         true},
        {"a clock two years back reads only the 1900s",
         "A089",
         25,
         5,
         17,
         2024,
         {{1925, "GIRGENTI", "AG", 18610317, 19270726}},
         true},
        {"29 February exists only in 2000",
         "A089",
         0,
         2,
         29,
         2026,
         {{2000, "AGRIGENTO", "AG", 19270727, 99991231}},
         true},
        {"a code issued later may carry the later municipality", "I603", 51, 6, 10, 2026, {}, true},
        {"ceased before the birth", "A003", 50, 1, 1, 2026, {}, false},
        {"before it ceased",
         "A003",
         20,
         1,
         1,
         2026,
         {{1920, "ABBADIA ALPINA", "TO", 18640401, 19281205}},
         true},
        {"in the gap of a code", "G086", 35, 4, 2, 2026, {}, true},
        {"after the gap",
         "G086",
         50,
         4,
         2,
         2026,
         {{1950, "ORATINO", "CB", 19470522, 99991231}},
         true},
        {"province TN, then BZ: TN",
         "H837",
         47,
         6,
         1,
         2026,
         {{1947, "SAN FELICE", "TN", 19470312, 19480313}},
         true},
        {"province TN, then BZ: BZ",
         "H837",
         60,
         6,
         1,
         2026,
         {{1960, "SAN FELICE", "BZ", 19480314, 19740917}},
         true},
        {"ceased, then renamed under a new code", "H837", 80, 6, 1, 2026, {}, false},
        {"founded 2017: 1980", "M376", 80, 1, 1, 2026, {}, true},
        {"founded 2017: 2020 not 1920",
         "M376",
         20,
         1,
         1,
         2026,
         {{2020, "ABETONE CUTIGLIANO", "PT", 20170101, 99991231}},
         true},
        {"a ceased state",
         "Z135",
         80,
         1,
         1,
         2026,
         {{1980, "UNIONE SOVIETICA", "EE", 18610101, 19920101}},
         true},
        {"after the state ceased", "Z135", 95, 1, 1, 2026, {}, false},
        {"a state of the register: both readings",
         "Z154",
         10,
         1,
         1,
         2026,
         {{2010, "FEDERAZIONE RUSSA", "EE", 19000101, 99991231},
          {1910, "FEDERAZIONE RUSSA", "EE", 19000101, 99991231}},
         true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const LuogoAllaNascita n = LuogoAllaNascitaCF(Tabelle().periodi, c.sigla, c.anno2, c.mese,
                                                      c.giorno, c.annoCorrente);
        // Every code in these rows is known to the history.
        EXPECT_TRUE(n.storiaNota);
        EXPECT_EQ(n.attribuibile, c.attribuibile);
        // ASSERT on the size keeps the index loop inside both vectors.
        ASSERT_EQ(n.epoche.size(), c.epoche.size()) << Descrivi(n);
        for (std::size_t i = 0; i < n.epoche.size(); ++i) {
            EXPECT_EQ(n.epoche[i].anno, c.epoche[i].anno);
            EXPECT_EQ(n.epoche[i].luogo, c.epoche[i].luogo);
            EXPECT_EQ(n.epoche[i].provincia, c.epoche[i].provincia);
            EXPECT_EQ(n.epoche[i].dal, c.epoche[i].dal);
            EXPECT_EQ(n.epoche[i].al, c.epoche[i].al);
        }
    }
}

// A code unknown to the history gives no eras, no lines and no objection to attributing it.
TEST_F(RegistroReale, ACodeTheHistoryDoesNotKnowSaysNothingAgainstIt)
{
    const LuogoAllaNascita n = LuogoAllaNascitaCF(Tabelle().periodi, "Q999", 50, 1, 1, 2026);
    EXPECT_FALSE(n.storiaNota);
    EXPECT_TRUE(n.attribuibile);
    EXPECT_FALSE(n.Inesistente());
    EXPECT_TRUE(RigheAllaNascita(n, "", "").empty());
}

// The analysis of a code feeds the same function: its decoded date and chosen row.
TEST_F(RegistroReale, FromTheAnalysisOfACode)
{
    struct Caso
    {
        const char *codice;
        bool conosciuto; // a date and a place were decoded
        bool attribuibile;
        std::size_t epoche;
    };
    // nascite holds the decoded births. It stays empty when the month letter is invalid (Z is
    // none) or the place code is unknown, and then attribuibile stays true with no eras.
    const Caso casi[] = {
        {"RSSMRA25E17A089X", true, true, 2},  // AGRIGENTO: both readings
        {"RSSMRA50A01A003X", true, false, 0}, // ABBADIA ALPINA ceased in 1928
        {"RSSMRA50H01A003X", true, false, 0},
        {"RSSMRA50Z01A003X", false, true, 0}, // no month: no date, nothing to say
        {"RSSMRA50A01Q999X", false, true, 0}, // no such place
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        // The analysis needs only the municipality table; its result then feeds
        // LuogoAllaNascitaAnalisi together with the full tables.
        const RisultatoAnalisi r = AnalizzaCF(c.codice, c.codice, false, Tabelle().comuni, 2026);
        const LuogoAllaNascita n = LuogoAllaNascitaAnalisi(Tabelle(), r, 2026);
        EXPECT_EQ(!n.nascite.empty(), c.conosciuto);
        EXPECT_EQ(n.attribuibile, c.attribuibile);
        EXPECT_EQ(n.epoche.size(), c.epoche);
    }
}

// RigheAllaNascita returns no lines when the single reading shows the same name and province as
// the analysis. Otherwise it gives a heading, a blank line and one entry per reading with its date
// and era. An era still in force shows only its start; an ended era shows both ends. A code not in
// use gets a closing note: for a ceased code the note says it cannot belong to the person, for one
// created later it explains the later code.
TEST_F(RegistroReale, DetailsLinesOnlyWhenThereIsSomethingToSay)
{
    struct Caso
    {
        const char *traccia;
        const char *sigla;
        int anno2, mese, giorno;
        const char *luogo; // as the analysis shows it
        const char *provincia;
        std::vector<std::string> righe;
    };
    const Caso casi[] = {
        {"the same name under the one reading", "A089", 80, 3, 1, "AGRIGENTO", "AG", {}},
        {"another name under one reading",
         "A089",
         25,
         5,
         17,
         "AGRIGENTO",
         "AG",
         {"LUOGO ALLA DATA DI NASCITA:", "", " - nascita del 17/05/2025: AGRIGENTO (AG)",
          "   (dal 27/07/1927)", " - nascita del 17/05/1925: GIRGENTI (AG)",
          "   (dal 17/03/1861 al 26/07/1927)", ""}},
        {"not attributable",
         "A003",
         50,
         1,
         1,
         "ABBADIA ALPINA",
         "TO",
         {"LUOGO ALLA DATA DI NASCITA:", "", " - nascita del 01/01/1950: la sigla",
          "   A003 non era in uso in quella data", "",
          " La sigla A003 non pu\xF2 appartenere a questa",
          " persona: il luogo aveva cessato di esistere", " prima della data di nascita."}},
        {"issued later",
         "I603",
         51,
         6,
         10,
         "SENALE-SAN FELICE",
         "BZ",
         {"LUOGO ALLA DATA DI NASCITA:", "", " - nascita del 10/06/1951: la sigla",
          "   I603 non era in uso in quella data", "",
          " Un codice rilasciato dopo la nascita pu\xF2", " riportare il luogo esistente in quel",
          " momento."}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const LuogoAllaNascita n =
            LuogoAllaNascitaCF(Tabelle().periodi, c.sigla, c.anno2, c.mese, c.giorno, 2026);
        EXPECT_EQ(RigheAllaNascita(n, c.luogo, c.provincia), c.righe);
    }
}

// LuogoAllaData takes a full year rather than two digits, since the computation knows the whole
// date. AvvisoLuogoAllaNascita fills the warning for a place that did not exist on the birth date:
// its text, the places existing then as "NAME (PROV) - CODE" in allora, and the details lines. It
// returns an error only when a file cannot be read.
TEST_F(RegistroReale, TheComputationWarnsAndNamesThePlacesOfThatTime)
{
    struct Caso
    {
        const char *traccia;
        const char *sigla;
        const char *luogo;
        const char *provincia;
        int anno, mese, giorno;
        std::vector<std::string> allora; // empty with `avviso` false: no warning
        bool avviso;
        const char *inizio; // how the warning begins
    };
    // inizio is checked as a prefix with rfind at position 0, so the empty prefix of the first row
    // always matches. A gap or a ceased state gives a warning with no places in allora.
    const Caso casi[] = {
        {"existed", "A089", "AGRIGENTO", "AG", 1925, 5, 17, {}, false, ""},
        {"founded later",
         "M376",
         "ABETONE CUTIGLIANO",
         "PT",
         1980,
         1,
         1,
         {"ABETONE (PT) - A012", "CUTIGLIANO (PT) - D235"},
         true,
         "Attenzione: ABETONE CUTIGLIANO (PT) non esisteva alla data di nascita (01/01/1980): "
         "esiste dal 01/01/2017."},
        {"renamed under a new code",
         "I603",
         "SENALE-SAN FELICE",
         "BZ",
         1951,
         6,
         10,
         {"SAN FELICE (BZ) - H837"},
         true,
         "Attenzione: SENALE-SAN FELICE (BZ) non esisteva alla data di nascita (10/06/1951)"},
        {"ceased before",
         "A012",
         "ABETONE",
         "PT",
         2020,
         1,
         1,
         {"ABETONE CUTIGLIANO (PT) - M376"},
         true,
         "Attenzione: ABETONE (PT) non esisteva pi\xF9 alla data di nascita (01/01/2020): ha "
         "cessato di esistere il 31/12/2016."},
        {"in a gap: no place known",
         "G086",
         "ORATINO",
         "CB",
         1935,
         4,
         2,
         {},
         true,
         "Attenzione: ORATINO (CB) non esisteva alla data di nascita (02/04/1935). Il codice "
         "di chi vi \xE8 nato allora riporta il comune di quel periodo."},
        {"a ceased state",
         "Z135",
         "UNIONE SOVIETICA",
         "EE",
         1995,
         1,
         1,
         {},
         true,
         "Attenzione: UNIONE SOVIETICA (EE) non esisteva pi\xF9 alla data di nascita "
         "(01/01/1995): ha cessato di esistere il 01/01/1992. Il codice di chi vi \xE8 nato "
         "dopo riporta lo stato di allora."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const LuogoAllaNascita n =
            LuogoAllaData(Tabelle().periodi, c.sigla, c.anno, c.mese, c.giorno);
        AvvisoNascita avviso;
        ASSERT_FALSE(AvvisoLuogoAllaNascita(Tabelle(), n, c.luogo, c.provincia, avviso));
        EXPECT_EQ(!avviso.testo.empty(), c.avviso) << avviso.testo;
        EXPECT_EQ(avviso.allora, c.allora) << avviso.testo;
        EXPECT_EQ(avviso.testo.rfind(c.inizio, 0), 0u) << avviso.testo;
        // Each place of that time must also be named in the text.
        for (const std::string &luogo : c.allora)
            EXPECT_NE(avviso.testo.find(luogo), std::string::npos) << avviso.testo;
        // The details lines open with the same heading that RigheAllaNascita uses.
        if (c.avviso) {
            ASSERT_GE(avviso.righe.size(), 3u);
            EXPECT_EQ(avviso.righe[0], "LUOGO ALLA DATA DI NASCITA:");
        } else {
            EXPECT_TRUE(avviso.righe.empty());
        }
    }
}

// A history file that cannot be read is reported; the warning is still given.
TEST_F(RegistroReale, AHistoryFileThatCannotBeReadIsReported)
{
    // A copy of the loaded tables in which only the data folder changes.
    TabelleLocalita tabelle;
    tabelle.comuni = Tabelle().comuni;
    tabelle.periodi = Tabelle().periodi;
    tabelle.cartellaDati = "/nessuna/cartella";
    const LuogoAllaNascita n = LuogoAllaData(tabelle.periodi, "M376", 1980, 1, 1);
    AvvisoNascita avviso;
    // The error names the file, yet the warning text is still built and allora stays empty, so the
    // text does not depend on that file.
    const EsitoFile errore = AvvisoLuogoAllaNascita(tabelle, n, "ABETONE CUTIGLIANO", "PT", avviso);
    ASSERT_TRUE(errore.has_value());
    EXPECT_NE(errore->file.find("WxDllclt1.xde"), std::string::npos);
    EXPECT_FALSE(avviso.testo.empty());
    EXPECT_TRUE(avviso.allora.empty());
}
