/*
 * Tests Corrispondenza, which compares a given code with the code computed for a Persona and
 * judges each of five fields on its own: surname, name, date and sex, place and check character.
 * The fixture loads the shipped place tables once per suite and builds StoriaSigle from them. With
 * that history, a place code that was replaced or merged counts as a historic match; passing no
 * history turns this off. Bad personal data is refused with the computation's own messages, while
 * a malformed code gets messages of its own. StoriaSigle and IndiceNomi are also tested directly.
 */
#include "Corrispondenza.h"

#include "Calcolo.h"
#include "DatiPersona.h"
#include "Omocodia.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A code from its 15-character body and the check character of that body.
std::string Codice(const std::string &corpo)
{
    // Appending the matching check character keeps a hand-written body consistent, so a row
    // differs from the expected code only in the field it changes.
    return corpo + CarattereDiControllo(corpo);
}

// The shipped data: the municipality table, its history and the aggregation rows.
class Corrispondenze : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The history is built from the loaded tables, so the tables
    // must load first.
    static void SetUpTestSuite()
    {
        s_tabelle = new TabelleLocalita;
        // Carica returns an error value that is empty on success; its Messaggio explains a
        // failure.
        const EsitoFile errore = s_tabelle->Carica(VELMORA_SOURCE_DIR "/data");
        ASSERT_FALSE(errore) << errore->Messaggio();
        s_storia = new StoriaSigle;
        const EsitoFile erroreStoria = s_storia->Carica(*s_tabelle);
        ASSERT_FALSE(erroreStoria) << erroreStoria->Messaggio();
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation: the history goes before the tables it was built
        // from.
        delete s_storia;
        delete s_tabelle;
    }

    static EsitoCorrispondenza Confronta(const std::string &codice, const Persona &persona)
    {
        // Turns the person into computation input against the municipality table, with 2026 as the
        // current year. The history pointer may be null.
        return Corrispondenza(codice, DatiDaPersona(s_tabelle->comuni, persona, 2026), s_storia);
    }

    static inline TabelleLocalita *s_tabelle = nullptr;
    static inline StoriaSigle *s_storia = nullptr;
};

const Persona Rossi{"Rossi", "Mario", "M", "01/01/1980", "Roma", std::nullopt};
// Written in small letters yet expected to match a code in capitals, so the case of the person's
// data does not matter.
const Persona Bianchi{"bianchi", "lucia", "f", "02/05/1990", "Albese con Cassano", "co"};
// Born in the old municipality; a code of the municipality it merged into matches only through the
// history.
const Persona BianchiAlbese{"Bianchi", "Lucia", "F", "02/05/1990", "Albese", std::nullopt};
const Persona Verdi{"Verdi", "Anna", "F", "09/12/1975", "Villa d'Alm\xE8", "BG"};
// A foreign state given as the place, with no province.
const Persona VerdiFrancia{"Verdi", "Anna", "F", "09/12/1975", "Francia", std::nullopt};

} // namespace

// Each row gives the expected overall verdict, the verdict of each field, whether the place
// matched only through the history and whether the code is a differentiated variant.
TEST_F(Corrispondenze, EachFieldJudgedOnItsOwn)
{
    struct Caso
    {
        const char *nome;
        Persona persona;
        std::string codice;
        bool corrisponde;
        // Expected verdict of each field: surname, name, date and sex, place, check character.
        std::array<bool, NumeroCampiCodice> ok;
        bool storico;
        bool differenziato;
    };
    // The reference code, carrying its correct check character U.
    const std::string rossi = "RSSMRA80A01H501U";
    // VarianteOmocodia(code, n) takes n as a set of seven positions to replace by letters: 1
    // changes only the last digit of the place code, and 127 changes all seven. A variant still
    // matches and is flagged as differentiated. A day above 40 belongs to a woman, so a man's code
    // with day 41 fails on date and sex alone.
    const Caso casi[] = {
        {"base code", Rossi, rossi, true, {true, true, true, true, true}, false, false},
        {"variant of the last place digit",
         Rossi,
         VarianteOmocodia(rossi, 1),
         true,
         {true, true, true, true, true},
         false,
         true},
        {"variant with all seven letters",
         Rossi,
         VarianteOmocodia(rossi, 127),
         true,
         {true, true, true, true, true},
         false,
         true},
        {"surname of another person",
         Rossi,
         Codice("BNCMRA80A01H501"),
         false,
         {false, true, true, true, true},
         false,
         false},
        {"name of another person",
         Rossi,
         Codice("RSSLCU80A01H501"),
         false,
         {true, false, true, true, true},
         false,
         false},
        {"another year",
         Rossi,
         Codice("RSSMRA81A01H501"),
         false,
         {true, true, false, true, true},
         false,
         false},
        {"another month",
         Rossi,
         Codice("RSSMRA80B01H501"),
         false,
         {true, true, false, true, true},
         false,
         false},
        {"a man's code with a woman's day",
         Rossi,
         Codice("RSSMRA80A41H501"),
         false,
         {true, true, false, true, true},
         false,
         false},
        {"a woman's day 42 kept",
         Bianchi,
         "BNCLCU90E42A153B",
         true,
         {true, true, true, true, true},
         false,
         false},
        {"a woman's code with a man's day",
         Bianchi,
         Codice("BNCLCU90E02A153"),
         false,
         {true, true, false, true, true},
         false,
         false},
        {"another municipality",
         Rossi,
         Codice("RSSMRA80A01F205"),
         false,
         {true, true, true, false, true},
         false,
         false},
        {"wrong check character only",
         Rossi,
         "RSSMRA80A01H501X",
         false,
         {true, true, true, true, false},
         false,
         false},
        {"variant with a wrong check character",
         Rossi,
         VarianteOmocodia(rossi, 5).substr(0, 15) + 'A',
         false,
         {true, true, true, true, false},
         false,
         true},
        {"merged municipality's old code",
         Bianchi,
         "BNCLCU90E42A152Z",
         true,
         {true, true, true, true, true},
         true,
         false},
        {"born in the old municipality, code of the one it merged into",
         BianchiAlbese,
         "BNCLCU90E42A153B",
         true,
         {true, true, true, true, true},
         true,
         false},
        {"former code of the same municipality",
         Verdi,
         Codice("VRDNNA75T49M305"),
         true,
         {true, true, true, true, true},
         true,
         false},
        {"former code in a differentiated code",
         Verdi,
         VarianteOmocodia(Codice("VRDNNA75T49M305"), 3),
         true,
         {true, true, true, true, true},
         true,
         true},
        {"a foreign state",
         VerdiFrancia,
         "VRDNNA75T49Z110Z",
         true,
         {true, true, true, true, true},
         false,
         false},
        {"another foreign state",
         VerdiFrancia,
         Codice("VRDNNA75T49Z404"),
         false,
         {true, true, true, false, true},
         false,
         false},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const EsitoCorrispondenza esito = Confronta(caso.codice, caso.persona);
        // ASSERT ends the loop at the first row that gets refused, printing the refusal text.
        ASSERT_TRUE(esito.Confrontato()) << esito.rifiuto;
        EXPECT_EQ(esito.corrisponde, caso.corrisponde);
        EXPECT_EQ(esito.differenziato, caso.differenziato);
        // The index is cast to CampoCodice so that a failure names the field.
        for (std::size_t i = 0; i < NumeroCampiCodice; ++i)
            EXPECT_EQ(esito.campi[i].ok, caso.ok[i]) << NomeCampoCodice(CampoCodice(i));
        EXPECT_EQ(esito.Campo(CampoCodice::Luogo).storico, caso.storico);
    }
}

// atteso is the code computed for the person, check character included. TestoConfronto gives "ok"
// or "atteso X, trovato Y" for one field. Differenze joins the differing fields as "name: text",
// separated by "; ".
TEST_F(Corrispondenze, DifferencesNameWhatWasExpectedAndWhatWasFound)
{
    const EsitoCorrispondenza sesso = Confronta(Codice("RSSMRA80A41H501"), Rossi);
    EXPECT_EQ(sesso.atteso, "RSSMRA80A01H501U");
    EXPECT_EQ(TestoConfronto(sesso.Campo(CampoCodice::DataSesso)), "atteso 80A01, trovato 80A41");
    EXPECT_EQ(TestoConfronto(sesso.Campo(CampoCodice::Cognome)), "ok");
    EXPECT_EQ(Differenze(sesso), "data e sesso: atteso 80A01, trovato 80A41");

    // A differentiated code shows its letters as written, the expectation in digits.
    const EsitoCorrispondenza variante =
        Confronta(VarianteOmocodia(Codice("RSSMRA80A01F205"), 1), Rossi);
    // With n = 1 the place is found as F20R: the letter R that replaced the 5 is shown as written,
    // not turned back into a digit.
    EXPECT_EQ(Differenze(variante), "luogo: atteso H501, trovato F20R");

    const EsitoCorrispondenza controllo = Confronta("RSSMRA80A01H501X", Rossi);
    EXPECT_EQ(Differenze(controllo), "carattere di controllo: atteso U, trovato X");

    const EsitoCorrispondenza due = Confronta(Codice("RSSLCU80A01F205"), Rossi);
    EXPECT_EQ(Differenze(due), "nome: atteso MRA, trovato LCU; luogo: atteso H501, trovato F205");

    // A historic match counts as ok in TestoConfronto, but Differenze still names the former code
    // it accepted.
    const EsitoCorrispondenza storico = Confronta("BNCLCU90E42A152Z", Bianchi);
    EXPECT_EQ(Differenze(storico),
              "luogo: sigla storica dello stesso comune, attesa A153, trovata A152");
    EXPECT_EQ(TestoConfronto(storico.Campo(CampoCodice::Luogo)), "ok");
}

// With a null history, the former code A152 is an ordinary place difference, so the whole code
// does not match.
TEST_F(Corrispondenze, WithoutTheHistoryAnOldCodeIsADifference)
{
    const EsitoCorrispondenza esito = Corrispondenza(
        "BNCLCU90E42A152Z", DatiDaPersona(s_tabelle->comuni, Bianchi, 2026), nullptr);
    EXPECT_FALSE(esito.corrisponde);
    EXPECT_FALSE(esito.Campo(CampoCodice::Luogo).storico);
}

// Every refusal leaves both Confrontato and corrisponde false and puts the message in rifiuto.
// Through a Persona the sex X is refused, while CalcolaCF given X directly computes a male code. A
// place found only in another province is reported as not existing.
TEST_F(Corrispondenze, RefusalsOfTheDataAndOfTheCodeComeWithTheirMessages)
{
    struct Caso
    {
        const char *nome;
        Persona persona;
        std::string codice;
        std::string messaggio;
    };
    // The code checks want exactly 16 characters, no blank (its position counted from 1), and only
    // 0 to 9 and A to Z.
    const Caso casi[] = {
        {"surname of one letter",
         {"R", "Mario", "M", "01/01/1980", "Roma", {}},
         "RSSMRA80A01H501U",
         "Il Cognome non \xE8 valido.\nDeve contenere almeno 2 caratteri."},
        {"no sex",
         {"Rossi", "Mario", "X", "01/01/1980", "Roma", {}},
         "RSSMRA80A01H501U",
         "Indicare il sesso"},
        {"unknown place",
         {"Rossi", "Mario", "M", "01/01/1980", "Atlantide", {}},
         "RSSMRA80A01H501U",
         "Luogo di nascita inesistente"},
        {"place in another province",
         {"Rossi", "Mario", "M", "01/01/1980", "Roma", "MI"},
         "RSSMRA80A01H501U",
         "Luogo di nascita inesistente"},
        {"impossible date",
         {"Rossi", "Mario", "M", "31/02/1980", "Roma", {}},
         "RSSMRA80A01H501U",
         "Data non valida"},
        {"short code", Rossi, "RSSMRA80A01H501",
         "Il codice fiscale deve essere di 16\ncaratteri e non deve contenere spazi."},
        {"code with a blank", Rossi, "RSSMRA80 01H501U",
         "In posizione 9 vi \xE8 un carattere\nspazio o vuoto non consentito."},
        {"code with a sign", Rossi, "RSSMRA80A01H501-",
         "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const EsitoCorrispondenza esito = Confronta(caso.codice, caso.persona);
        EXPECT_FALSE(esito.Confrontato());
        EXPECT_EQ(esito.rifiuto, caso.messaggio);
        EXPECT_FALSE(esito.corrisponde);
    }
}

// Collega records a change from its first code to its second. Collegate follows chains of changes
// across several steps, either all forwards or all backwards.
TEST(StoriaSigle, LinksAreFollowedBothWaysAndThroughSeveralChanges)
{
    StoriaSigle storia;
    storia.Collega("A001", "B002"); // renamed with a new code
    storia.Collega("B002", "C003"); // then merged
    storia.Collega("D004", "C003"); // another one merged into the same
    storia.Collega("E005", "F006");
    // The loop must not keep Collegate running for ever; E005 and F006 stay linked, and nothing
    // else joins them.
    storia.Collega("F006", "E005"); // a loop in damaged data

    EXPECT_TRUE(storia.Collegate("A001", "B002"));
    // Linked backwards from C003, through B002, to A001.
    EXPECT_TRUE(storia.Collegate("C003", "A001"));
    EXPECT_TRUE(storia.Collegate("D004", "C003"));
    // Two municipalities merged into the same one are not each other's former codes.
    EXPECT_FALSE(storia.Collegate("A001", "D004"));
    // A code is not linked to itself.
    EXPECT_FALSE(storia.Collegate("A001", "A001"));
    EXPECT_FALSE(storia.Collegate("A001", "Z999"));
    EXPECT_TRUE(storia.Collegate("E005", "F006"));
    EXPECT_FALSE(storia.Collegate("E005", "G007"));
}

// For each name and optional province, found or not, IndiceNomi must give the same row as the
// RigaPerNome walk over the table. Blanks around a name are ignored, and a name shared by two
// provinces is told apart by the province.
TEST_F(Corrispondenze, TheIndexOfNamesFindsTheRowsTheWalkFinds)
{
    const IndiceNomi indice(s_tabelle->comuni);
    struct Caso
    {
        const char *nome;
        std::optional<std::string> provincia;
    };
    const Caso casi[] = {
        {"ROMA", std::nullopt},
        {" ROMA ", "RM"},
        {"ABBADIA CERRETO", std::nullopt},
        {"ABBADIA CERRETO", "MI"},
        {"ABBADIA CERRETO", "LO"},
        {"ALM\xC8", "BG"},
        {"ATLANTIDE", std::nullopt},
        {"ROMA", "MI"},
        {"", std::nullopt},
        {"FRANCIA", std::nullopt},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const int riga = RigaPerNome(s_tabelle->comuni, caso.nome, caso.provincia);
        EXPECT_EQ(indice.Riga(caso.nome, caso.provincia), riga);
    }
    // The equality checks alone would pass if both lookups returned the not-found value. These two
    // lines show the shared name is found and that its two provinces give different rows.
    EXPECT_GE(indice.Riga("ABBADIA CERRETO", "MI"), 0);
    EXPECT_NE(indice.Riga("ABBADIA CERRETO", "MI"), indice.Riga("ABBADIA CERRETO", "LO"));
}
