/*
 * Drives the velmora-cli executable end to end: each test runs it as a child process with
 * arguments, standard input and sometimes a replaced standard output, then compares its exit
 * status, standard output and standard error with exact expected text. The Cli fixture prepares
 * one data folder shared by the whole suite, and Cli_ puts --data in front of every argument list,
 * so most tests see the same twelve-municipality fixture. Tests that damage, remove or move data
 * files build their own Cartella instead. Con and Json derive argument lists from the Persona
 * base, Righe splits output into lines, and ComeSulTerminale models how the batch echo must look
 * on a terminal. The exit codes checked are 0 for an answer (a batch included, whatever its lines
 * hold), 1 for a refused input and 2 for usage, data-file and output errors.
 */
#include "Esecuzione.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Analisi.h"
#include "Calcolo.h"
#include "Cifrario.h"
#include "Codifica.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

namespace {

// The fixture data (tests/data/cli): twelve municipalities, among them ABBADIA (AB, A000),
// AGLIÈ (TO, A074), BORGO VECCHIO (flag O), CASALE (flag A), MONTE (flag P, split among
// three), ROMA, two SAN MARCO of different provinces, VALLE (flag V) and, last, ÈLLERA (PG,
// E100), whose first letter has no first-letter run.
class Cli : public ::testing::Test
{
protected:
    // Runs once before the first test. The folder and the data written into it are shared by every
    // test through s_dati, so no test may change them; tests that need altered data make a
    // Cartella of their own.
    static void SetUpTestSuite()
    {
        s_dati = std::make_unique<Cartella>();
        PreparaDati(s_dati->Percorso());
    }
    // Releases the shared folder after the last test of the suite.
    static void TearDownTestSuite() { s_dati.reset(); }

    void SetUp() override
    {
        // Checked before every test, so a missing executable fails each test with the build hint
        // rather than as a puzzling exit status.
        ASSERT_TRUE(std::filesystem::exists(PercorsoCli()))
            << PercorsoCli() << " is missing: build the velmora-cli target";
    }

    // Takes the arguments by value, so the caller's list is left as it was. The data option goes
    // first, ahead of the command, which is why a test that adds its own --data passes it twice.
    // Example: {"controlla", "X"} runs as {"--data", <shared folder>, "controlla", "X"}.
    static Risultato Cli_(std::vector<std::string> argomenti, const std::string &ingresso = {})
    {
        argomenti.insert(argomenti.begin(), {"--data", s_dati->Percorso()});
        return Esegui(PercorsoCli(), argomenti, ingresso);
    }

    // Splits on line feeds with getline. A last line without a line feed still counts, a trailing
    // line feed adds no empty element, and a carriage return stays in its line. Example: "a\n\nb"
    // gives {"a", "", "b"}.
    static std::vector<std::string> Righe(const std::string &testo)
    {
        std::vector<std::string> righe;
        std::istringstream in(testo);
        for (std::string riga; std::getline(in, riga);)
            righe.push_back(riga);
        return righe;
    }

    // The shared data folder, created in SetUpTestSuite. Cli_ dereferences it, so it must exist
    // before any test runs.
    static std::unique_ptr<Cartella> s_dati;
};

std::unique_ptr<Cartella> Cli::s_dati;

// The base person for most calcola cases. These values give BNCLCU90E42A000R: BNC from the
// surname's consonants, LCU from the name's two consonants and first vowel, 90 for the year, E for
// May, 42 as day 2 plus 40 for a woman, A000 for ABBADIA and R as the control character.
const std::vector<std::string> Persona = {"calcola",    "--cognome", "Bianchi", "--nome",
                                          "Lucia",      "--sesso",   "f",       "--nascita",
                                          "02/05/1990", "--luogo",   "abbadia"};

// Returns a copy of base with the value after opzione replaced, or with the pair appended when
// opzione is absent. Example: Con(Persona, "--nascita", "2/5/1990") finds the option at index 7
// and rewrites index 8; Con(Persona, "--provincia", "pd") appends two elements, making 13.
std::vector<std::string> Con(std::vector<std::string> base, const std::string &opzione,
                             const std::string &valore)
{
    // Stopping at i + 1 < size keeps base[i + 1] in range. An option standing last, with no value
    // after it, is not matched, so a second copy with the value is appended.
    for (std::size_t i = 0; i + 1 < base.size(); ++i) {
        if (base[i] == opzione) {
            base[i + 1] = valore;
            return base;
        }
    }
    base.push_back(opzione);
    base.push_back(valore);
    return base;
}

// Appends --json at the end. Other tests put it first or in the middle, and the command accepts it
// in any position.
std::vector<std::string> Json(std::vector<std::string> base)
{
    base.push_back("--json");
    return base;
}

} // namespace

TEST_F(Cli, CalcolaPrintsTheCode)
{
    const Risultato r = Cli_(Persona);
    EXPECT_EQ(r.uscita, 0);
    // A successful calculation prints only the code and one line feed, and leaves standard error
    // empty.
    EXPECT_EQ(r.out, "BNCLCU90E42A000R\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, CalcolaJsonHasCodeDisplayFormAndRewrittenDate)
{
    // A date typed without leading zeros comes back rewritten as 02/05/1990, next to the display
    // form split into groups and the place the code stood for in the birth year.
    const Risultato r = Cli_(Json(Con(Persona, "--nascita", "2/5/1990")));
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "{\"codice\": \"BNCLCU90E42A000R\", \"visualizzato\": \"BNC LCU 90E42 "
                     "A000R\", \"data\": \"02/05/1990\", \"alla_nascita\": [{\"anno\": 1990, "
                     "\"luogo\": \"ABBADIA\", \"provincia\": \"AB\", \"dal\": \"17/03/1861\", "
                     "\"al\": \"\"}], \"avviso\": \"\"}\n");
}

TEST_F(Cli, CalcolaTakesAccentedUtf8AsTheSameLetters)
{
    // NICOLÒ folds to NICOLO; AGLIÈ typed in small letters is the municipality AGLIÈ.
    const Risultato r = Cli_(Con(Con(Persona, "--cognome", "Nicolò"), "--luogo", "agliè"));
    EXPECT_EQ(r.uscita, 0) << r.err;
    // The surname's consonants N, C, L give NCL and the place becomes A074, so the control
    // character changes to O.
    EXPECT_EQ(r.out, "NCLLCU90E42A074O\n");
}

TEST_F(Cli, CalcolaChoosesAmongSameNamedPlacesByProvince)
{
    struct Caso
    {
        std::vector<std::string> argomenti;
        const char *codice;
    };
    // Place names are matched after trimming and in any case. Without a province the first
    // matching row in file order wins, so "San Marco" alone gives S100, while the province pd
    // selects S101.
    const Caso casi[] = {
        {Con(Persona, "--luogo", "San Marco"), "BNCLCU90E42S100I\n"}, // first in file order
        {Con(Con(Persona, "--luogo", "SAN MARCO"), "--provincia", "pd"), "BNCLCU90E42S101H\n"},
        {Con(Con(Persona, "--luogo", " roma "), "--provincia", "RM"), "BNCLCU90E42H501J\n"},
        // A name beginning outside A-Z, with and without its province.
        {Con(Persona, "--luogo", "èllera"), "BNCLCU90E42E100U\n"},
        {Con(Con(Persona, "--luogo", "ÈLLERA"), "--provincia", "pg"), "BNCLCU90E42E100U\n"},
    };
    for (const auto &caso : casi) {
        const Risultato r = Cli_(caso.argomenti);
        EXPECT_EQ(r.uscita, 0) << r.err;
        EXPECT_EQ(r.out, caso.codice);
    }
}

TEST_F(Cli, CalcolaRefusesWithTheSystemMessages)
{
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string messaggio;
    };
    // The text after the field name, shared by both character refusals. The list of accented
    // letters and the blanks inside it are part of the exact message.
    const std::string caratteri =
        "contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
        "À Á Â Ã Ä Å Ç È É Ê Ë Ì Í Î Ï Ñ Ò Ó Ô Õ Ö\nÙ Ú Û Ü Ý  \n"
        "spazio    \napostrofo ";
    // Each refusal exits 1 with the message on standard error and nothing on standard output. A
    // place paired with a province it does not belong to (ROMA with MI) counts as a place that
    // does not exist, and 31/04 is refused because April has 30 days.
    const Caso casi[] = {
        {Con(Persona, "--cognome", "B"),
         "Il Cognome non è valido.\nDeve contenere almeno 2 caratteri."},
        {Con(Persona, "--cognome", "Ægir"), "Il Cognome " + caratteri},
        {Con(Persona, "--nome", "Jean-Luc"), "Il Nome " + caratteri},
        {Con(Persona, "--sesso", "X"), "Indicare il sesso"},
        {Con(Persona, "--sesso", ""), "Indicare il sesso"},
        {Con(Persona, "--luogo", "ATLANTIDE"), "Luogo di nascita inesistente"},
        {Con(Con(Persona, "--luogo", "ROMA"), "--provincia", "MI"), "Luogo di nascita inesistente"},
        {Con(Con(Persona, "--luogo", "ÈLLERA"), "--provincia", "RM"),
         "Luogo di nascita inesistente"},
        {Con(Persona, "--nascita", "31/04/1990"), "Data non valida"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        Risultato r = Cli_(caso.argomenti);
        EXPECT_EQ(r.uscita, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, caso.messaggio + "\n");
    }
    // With --json the same refusal goes to standard output as an object holding errore, and the
    // exit is still 1.
    const Risultato r = Cli_(Json(Con(Persona, "--sesso", "Q")));
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "{\"errore\": \"Indicare il sesso\"}\n");
}

TEST_F(Cli, ControllaValidCode)
{
    // Lower-case input is accepted as the same code.
    Risultato r = Cli_({"controlla", "bnclcu90e42a000r"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "Formalmente Corretto\n");

    // sostituzioni is 0 because no digit position holds a letter; the differentiated code below
    // gives 1.
    r = Cli_({"controlla", "BNCLCU90E42A000R", "--json"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "{\"valido\": true, \"visualizzato\": \"BNC LCU 90E42 A000R\", "
                     "\"cognome\": \"..B..N..C..\", \"nome\": \"..L..C..U..\", \"sesso\": "
                     "\"F\", \"data\": \"02/05/90\", \"luogo\": \"ABBADIA\", \"provincia\": "
                     "\"AB\", \"sostituzioni\": 0, \"dettagli\": false, \"luogo_noto\": true, "
                     "\"rapporto\": [], \"alla_nascita\": [{\"anno\": 1990, \"luogo\": "
                     "\"ABBADIA\", \"provincia\": \"AB\", \"dal\": \"17/03/1861\", \"al\": "
                     "\"\"}], \"luogo_attribuibile\": true, \"storia_alla_nascita\": []}\n");
}

TEST_F(Cli, ControllaInvalidCodePrintsTheReport)
{
    // Only the control character is wrong (X instead of R). The exit is 1, and the report goes to
    // standard output wrapped into short lines, naming the character expected.
    const Risultato r = Cli_({"controlla", "BNCLCU90E42A000X"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "Non Valido\n"
                     " ERRORI in: BNCLCU90E42A000X\n"
                     "\n"
                     " - Il carattere di controllo, 16°\n"
                     "   carattere (X), è errato.\n"
                     "   Sono ammessi solo caratteri\n"
                     "   alfabetici.\n"
                     "   Dovrebbe essere: R\n"
                     "\n");
}

TEST_F(Cli, ControllaDifferentiatedCodeInJson)
{
    // --json before the command works as well. A00LU writes the last digit as L with the control
    // character U recomputed; it stays valid, with one substitution and a report calling it
    // differentiated.
    const Risultato r = Cli_({"--json", "controlla", "BNCLCU90E42A00LU"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_NE(r.out.find("\"valido\": true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"sostituzioni\": 1, \"dettagli\": true"), std::string::npos);
    EXPECT_NE(r.out.find("\"rapporto\": [\" Informazioni: \", \"\", \" - Il Codice Fiscale "
                         "BNCLCU90E42A00LU\", \"   è differenziato.\""),
              std::string::npos);
}

TEST_F(Cli, ControllaFormChecks)
{
    struct Caso
    {
        std::string codice;
        std::string messaggio;
    };
    // A blank entry counts as empty. Any length but 16, or a space inside, gives the length
    // message, but a 16-character entry ending in a space gets the message naming position 16. A
    // character outside 0-9 and A-Z, such as a dash or an accented letter, gives the character
    // message.
    const Caso casi[] = {
        {"", "Nessun Codice Fiscale immesso !"},
        {"   ", "Nessun Codice Fiscale immesso !"},
        {"BNC LCU90E42A000R", "Il codice fiscale deve essere di 16\ncaratteri e non deve "
                              "contenere spazi."},
        {"BNCLCU90E42A000RR", "Il codice fiscale deve essere di 16\ncaratteri e non deve "
                              "contenere spazi."},
        {"BNCLCU90E42A000", "Il codice fiscale deve essere di 16\ncaratteri e non deve "
                            "contenere spazi."},
        {"BNCLCU90E42A000 ", "In posizione 16 vi è un carattere\nspazio o vuoto non consentito."},
        {"BNCLCU90E42A00-R", "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z"},
        {"BNCLCU90E42A00èR", "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE("\"" + caso.codice + "\"");
        const Risultato r = Cli_({"controlla", caso.codice});
        EXPECT_EQ(r.uscita, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, caso.messaggio + "\n");
    }
    // The empty-code message in its JSON form.
    const Risultato r = Cli_({"controlla", "", "--json"});
    EXPECT_EQ(r.out, "{\"errore\": \"Nessun Codice Fiscale immesso !\"}\n");
}

TEST_F(Cli, OmocodiaListsTheVariantsInCountingOrder)
{
    Risultato r = Cli_({"omocodia", "BNCLCU90E42A000R"});
    EXPECT_EQ(r.uscita, 0);
    const auto righe = Righe(r.out);
    // 128 is 2^7: each of the seven digit positions may also be written as a letter, and the list
    // holds every combination.
    ASSERT_EQ(righe.size(), 128u);
    EXPECT_EQ(righe[0], " BNC LCU 90E42 A000R ");
    // The base comes first and the last digit position changes fastest. The second entry writes
    // only the final 0 as L (control U); the last one writes every digit as a letter, so 90E42
    // becomes VLEQN and A000 becomes ALLL.
    EXPECT_EQ(righe[1], " BNC LCU 90E42 A00LU ");
    EXPECT_EQ(righe[127], " BNC LCU VLEQN ALLLJ ");

    // A variant lists the same codes as its base code.
    EXPECT_EQ(Cli_({"omocodia", "bnclcuvleqnallj"}).uscita, 1);
    EXPECT_EQ(Cli_({"omocodia", "bnclcuvleqnalllj"}).out, r.out);

    // The JSON form is one object whose varianti array keeps the same order and the same blanks
    // around each entry.
    r = Cli_({"omocodia", "BNCLCU90E42A000R", "--json"});
    EXPECT_EQ(
        r.out.rfind("{\"varianti\": [\" BNC LCU 90E42 A000R \", \" BNC LCU 90E42 A00LU \"", 0), 0u);
    EXPECT_NE(r.out.find("\" BNC LCU VLEQN ALLLJ \"]}\n"), std::string::npos);
}

TEST_F(Cli, PivaAnswersOnStandardOutput)
{
    struct Caso
    {
        std::string testo;
        const char *esito;
        int uscita;
    };
    // The same verdict text goes to standard output in the plain and the JSON form, with exit 0
    // only for a correct number. An 11-character entry with a leading space is judged incorrect
    // rather than non-numeric, while an entry of only blanks is called non-numeric.
    const Caso casi[] = {
        {"12345678903", "Partita IVA formalmente corretta", 0},
        {"123456789031", "Partita IVA formalmente corretta", 0}, // the field keeps 11
        {"12345678901", "Partita IVA non corretta", 1},
        {" 1234567890", "Partita IVA non corretta", 1},
        {"1234567890", "La Partita I.V.A. deve essere di 11 caratteri!", 1},
        {"   ", "La Partita I.V.A. deve essere numerica!", 1},
        {"1234567890a", "La Partita I.V.A. deve essere numerica!", 1},
        {"", "Nessuna Partita I.V.A. immessa!", 1},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE("\"" + caso.testo + "\"");
        Risultato r = Cli_({"piva", caso.testo});
        EXPECT_EQ(r.uscita, caso.uscita);
        // Even refusals are printed on standard output, and standard error is not checked here.
        EXPECT_EQ(r.out, std::string(caso.esito) + "\n");
        r = Cli_({"piva", caso.testo, "--json"});
        EXPECT_EQ(r.uscita, caso.uscita);
        EXPECT_EQ(r.out, std::string("{\"esito\": \"") + caso.esito +
                             "\", \"valida\": " + (caso.uscita == 0 ? "true" : "false") + "}\n");
    }
}

TEST_F(Cli, LuogoPrintsTheRowAndItsHistory)
{
    struct Caso
    {
        const char *sigla;
        std::string testo;
    };
    // Each answer starts with the row number (ABBADIA is row 0), the name, the province and the
    // change flag, separated by tabs; the flag is a blank for ABBADIA. Places with a change flag
    // then get the history text. The code is matched in any case, so a000 finds A000.
    const Caso casi[] = {
        {"a000", "0\tABBADIA\tAB\t \n"},
        {"B100", "2\tBORGO VECCHIO\tTO\tO\nINFORMAZIONI:\n\nBORGO VECCHIO (TO) - B100\n"
                 "ha cambiato denominazione in\nBORGO NUOVO (TO) - B101\n"
                 "ha inoltre cambiato Sigla Fiscale in B101\n"},
        {"C200", "4\tCASALE\tPV\tA\nINFORMAZIONI:\n\nCASALE (PV) - C200\n"
                 "è stata aggregata a: \nCASTELLO (PV) - C201\n"},
        {"M300", "6\tMONTE\tAQ\tP\nINFORMAZIONI:\n\nMONTE (AQ) - M300\nè stata aggregata a: \n"
                 "MONTALTO                         (AQ) - M310\n"
                 "PIANO                            (CH) - M311\n"
                 "SAN MARCO DEI MONTI              (AQ) - M312\n"},
        {"V100", "10\tVALLE\tBG\tV\nINFORMAZIONI:\n\nVALLE (BG) - V100\n"
                 "ha cambiato denominazione in\nVALLE ALTA (BG) - V101\n"
                 "che ha, a sua volta, subito modifiche.\n\n"
                 "Per ulteriori informazioni vedi: \nVALLE ALTA (BG) - V101\n"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.sigla);
        const Risultato r = Cli_({"luogo", caso.sigla});
        EXPECT_EQ(r.uscita, 0) << r.err;
        EXPECT_EQ(r.out, caso.testo);
    }
}

TEST_F(Cli, LuogoJsonAndUnknownCode)
{
    // The JSON form holds the same fields, with the history text as an array of its lines.
    Risultato r = Cli_({"luogo", "C200", "--json"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "{\"trovato\": true, \"riga\": 4, \"luogo\": \"CASALE\", \"provincia\": "
                     "\"PV\", \"variazione\": \"A\", \"informazioni\": [\"INFORMAZIONI:\", \"\", "
                     "\"CASALE (PV) - C200\", \"è stata aggregata a: \", \"CASTELLO (PV) - "
                     "C201\"]}\n");

    // An unknown code exits 1 with a message naming it on standard error; in JSON it reports
    // trovato false and row -1.
    r = Cli_({"luogo", "Z999"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Z999"), std::string::npos);
    r = Cli_({"luogo", "Z999", "--json"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "{\"trovato\": false, \"riga\": -1, \"luogo\": \"\", \"provincia\": \"\", "
                     "\"variazione\": \"\", \"informazioni\": []}\n");

    // A three-character code is a usage error, exit 2, not a failed lookup.
    EXPECT_EQ(Cli_({"luogo", "H50"}).uscita, 2);
}

TEST_F(Cli, CercaTypesLetterByLetter)
{
    struct Caso
    {
        const char *testo;
        const char *uscita;
    };
    // Each answer is the text as accepted, the province, 1 once a single place is chosen, and the
    // row reached. Example: "ro" stays unchosen at row 7, while "roma" chooses ROMA. The x in
    // "romax" continues no name and is dropped, and "7" is not accepted at all, leaving an empty
    // text at row 0.
    const Caso casi[] = {
        {"ro", "RO\t\t0\t7\n"},
        {"roma", "ROMA\tRM\t1\t7\n"},
        {"romax", "ROMA\tRM\t1\t7\n"},          // a letter no name continues with is refused
        {"san marco", "SAN MARCO\tCE\t1\t8\n"}, // first in file order
        {"agliè", "AGLIÈ\tTO\t1\t1\n"},
        {"7", "\t\t0\t0\n"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.testo);
        const Risultato r = Cli_({"cerca", caso.testo});
        EXPECT_EQ(r.uscita, 0);
        EXPECT_EQ(r.out, caso.uscita);
    }
    // The JSON form gives the text in capitals and, with BORGO N still unchosen, an empty
    // province.
    const Risultato r = Cli_({"cerca", "borgo n", "--json"});
    EXPECT_EQ(r.out,
              "{\"testo\": \"BORGO N\", \"provincia\": \"\", \"scelto\": false, \"riga\": 3}\n");
}

TEST_F(Cli, BatchAnswersEveryLineEvenMalformedOnes)
{
    // Covers a valid code, a CRLF line, an empty line, a wrong control character, a code twice too
    // long, a space inside, a non-ASCII character, an unknown place code and a last line without a
    // line feed.
    const std::string ingresso = "BNCLCU90E42A000R\n"
                                 "bnclcu90e42a00lu\r\n"
                                 "\n"
                                 "BNCLCU90E42A000X\n"
                                 "BNCLCU90E42A000RBNCLCU90E42A000R\n"
                                 "BNC LCU90E42A000R\n"
                                 "BNCLCU90E42A00èR\n"
                                 "BNCLCU90E42Z999Q\n"
                                 "BNCLCU90E42A000R"; // no line end at the end
    const Risultato r = Cli_({"batch"}, ingresso);
    EXPECT_EQ(r.uscita, 0) << r.err;
    const auto righe = Righe(r.out);
    // The columns are echo, verdict 1 or 0, sex, date, place, province and problem. Multi-line
    // messages are joined with spaces, so "i \ncaratteri" becomes "i  caratteri", and a report
    // gives only its first line. Form refusals leave sex through province empty, while the unknown
    // place Z999 leaves only place and province empty. The CR is dropped from the echo.
    const std::vector<std::string> attese = {
        "BNCLCU90E42A000R\t1\tF\t02/05/90\tABBADIA\tAB\t",
        "bnclcu90e42a00lu\t1\tF\t02/05/90\tABBADIA\tAB\t",
        "\t0\t\t\t\t\tNessun Codice Fiscale immesso !",
        "BNCLCU90E42A000X\t0\tF\t02/05/90\tABBADIA\tAB\t- Il carattere di controllo, 16°",
        "BNCLCU90E42A000RBNCLCU90E42A000R\t0\t\t\t\t\tIl codice fiscale deve essere di 16 "
        "caratteri e non deve contenere spazi.",
        "BNC LCU90E42A000R\t0\t\t\t\t\tIl codice fiscale deve essere di 16 caratteri e non "
        "deve contenere spazi.",
        "BNCLCU90E42A00èR\t0\t\t\t\t\tSono ammessi solo i  caratteri da 0 a 9 e  da A a Z",
        "BNCLCU90E42Z999Q\t0\tF\t02/05/90\t\t\t- La sigla della Località di",
        "BNCLCU90E42A000R\t1\tF\t02/05/90\tABBADIA\tAB\t",
    };
    EXPECT_EQ(righe, attese);
    // The last answer ends in a line feed even though its input line had none.
    EXPECT_EQ(r.out.back(), '\n');
}

TEST_F(Cli, BatchSurvivesLinesLongerThanItsBuffer)
{
    // 3 << 20 is 3,145,728 bytes, far beyond any read buffer.
    const std::string lunga(3 << 20, 'A');
    const std::string spazi(3 << 20, ' ');
    // A long CRLF line, a line of nothing but spaces, a valid code and a long last line without a
    // line feed: four answers are expected.
    const std::string ingresso = lunga + "\r\n" + spazi + "\nBNCLCU90E42A000R\n" + lunga;
    const Risultato r = Cli_({"batch"}, ingresso);
    EXPECT_EQ(r.uscita, 0);
    const auto righe = Righe(r.out);
    ASSERT_EQ(righe.size(), 4u);
    const std::string lunghezza = "\t0\t\t\t\t\tIl codice fiscale deve essere di 16 caratteri e "
                                  "non deve contenere spazi.";
    EXPECT_EQ(righe[0], lunga + lunghezza);
    // A line of spaces counts as empty, but it is still echoed whole.
    EXPECT_EQ(righe[1], spazi + "\t0\t\t\t\t\tNessun Codice Fiscale immesso !");
    EXPECT_EQ(righe[2], "BNCLCU90E42A000R\t1\tF\t02/05/90\tABBADIA\tAB\t");
    EXPECT_EQ(righe[3], lunga + lunghezza);
}

TEST_F(Cli, BatchKeepsLinesWholeAcrossReadBoundaries)
{
    // Enough lines of varied length to span many reads, and long lines around the sizes a
    // read buffer commonly has.
    const std::string codici[] = {
        "BNCLCU90E42A000R",  "bnclcu90e42a00lu\r", "", "X", "BNCLCU90E42A000X",
        " BNCLCU90E42A000R", "RSSMRA85T10Z999S"};
    std::string ingresso;
    std::vector<std::string> righe;
    // i % 7 cycles through the seven kinds, so over 40000 lines each kind appears 5714 or 5715
    // times.
    for (int i = 0; i < 40000; ++i) {
        righe.push_back(codici[i % 7]);
        ingresso += righe.back() + '\n';
    }
    // One below, at and one above 64 KiB and 128 KiB, sizes that read buffers commonly have.
    for (std::size_t lunghezza : {65535u, 65536u, 65537u, 131071u, 131072u, 131073u}) {
        righe.push_back(std::string(lunghezza, 'A'));
        ingresso += righe.back() + '\n';
    }
    const Risultato r = Cli_({"batch"}, ingresso);
    EXPECT_EQ(r.uscita, 0);
    const auto uscita = Righe(r.out);
    ASSERT_EQ(uscita.size(), righe.size());
    // Each answer must begin with its own line, minus a trailing CR, followed by a tab. A line
    // split or joined across reads would shift every answer after it.
    for (std::size_t i = 0; i < righe.size(); ++i) {
        std::string letta = righe[i];
        if (!letta.empty() && letta.back() == '\r')
            letta.pop_back();
        ASSERT_EQ(uscita[i].substr(0, letta.size() + 1), letta + '\t') << "line " << i;
    }
    // 131073 is the length of the last and longest line, so this is the text that follows its
    // echo.
    EXPECT_EQ(uscita.back().substr(131073), "\t0\t\t\t\t\tIl codice fiscale deve essere di 16 "
                                            "caratteri e non deve contenere spazi.");
}

// The answers of the batch for `ingresso` with the given number of workers (1: the
// single-threaded streaming reader).
std::string RisposteBatch(const std::string &dati, const std::string &ingresso, int lavoratori)
{
    // VELMORA_BATCH_LAVORATORI sets the number of workers. It goes into this process's environment
    // for this run only and is removed right after, so later runs use the default.
    setenv("VELMORA_BATCH_LAVORATORI", std::to_string(lavoratori).c_str(), 1);
    const Risultato r = Esegui(PercorsoCli(), {"--data", dati, "batch"}, ingresso);
    unsetenv("VELMORA_BATCH_LAVORATORI");
    EXPECT_EQ(r.uscita, 0) << r.err;
    return r.out;
}

TEST_F(Cli, BatchOnEveryCoreAnswersByteForByteAsOnOne)
{
    // The corpus of the benchmark, on the fixture's places, large enough for many blocks.
    Cartella lavoro;
    // The generator writes its corpus into the test's own folder, using the fixture's places.
    const Risultato generato =
        Esegui(VELMORA_BIN_DIR "/GeneraCorpus",
               {lavoro.File("corpus.txt"), "300000", "7", s_dati->Percorso()});
    ASSERT_EQ(generato.uscita, 0) << generato.err;
    const std::string corpus = LeggiTutto(lavoro.File("corpus.txt"));

    // Lines the blocks must not split or lose: empty, CR only, a line just under and one
    // just over the streaming reader's buffer, one longer than a whole block, accents, tabs.
    std::string strane = "\n\r\n\r\r\n\r\n";
    strane += std::string(131071, 'A') + "\n";
    strane += std::string(131071, 'B') + "\r\n";
    strane += std::string(131072, 'C') + "\n";
    strane += std::string(600000, 'D') + "\r\n";
    strane += std::string(1 << 20, ' ') + "\n";
    // A lower-case code, a line with accented bytes and a tab, and a line of bytes that are no
    // valid UTF-8.
    strane += "bnclcu90e42a000r\n\xC3\x80\xC3\xA8\xC3\xAC\tX\n\xFF\xFE\n";
    // The first half of the corpus, cut just after the first line feed at or past the middle, so
    // the odd lines go in at a line boundary. If there were no such line feed, npos + 1 would wrap
    // to 0 and meta would be empty.
    const std::string meta = corpus.substr(0, corpus.find('\n', corpus.size() / 2) + 1);

    struct Caso
    {
        const char *traccia;
        std::string ingresso;
    };
    const Caso casi[] = {
        {"corpus", corpus},
        {"odd lines inside the corpus", meta + strane + corpus.substr(meta.size()) + strane},
        {"odd lines and no final line feed", strane + corpus + "BNCLCU90E42A000"},
        {"only a line longer than a block", std::string(700000, 'E')},
        {"only empty and CR lines", std::string(300000, '\n') + std::string(300000, '\r')},
        {"one code", "BNCLCU90E42A000R\n"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const std::string uno = RisposteBatch(s_dati->Percorso(), c.ingresso, 1);
        // Expected answers: one per line feed, plus one for a last line without a line feed.
        // Example: 300000 line feeds followed by 300000 CRs end in a CR, giving 300001.
        const auto righe = std::count(c.ingresso.begin(), c.ingresso.end(), '\n') +
                           (c.ingresso.back() != '\n' ? 1 : 0);
        EXPECT_EQ(std::count(uno.begin(), uno.end(), '\n'), righe);
        // Several workers must give exactly the single-threaded bytes: same lines, same order,
        // same echo.
        for (int lavoratori : {2, 3}) {
            const std::string molti = RisposteBatch(s_dati->Percorso(), c.ingresso, lavoratori);
            EXPECT_EQ(molti.size(), uno.size()) << lavoratori << " workers";
            // EXPECT_TRUE keeps a failure from printing both outputs, which can run to megabytes.
            EXPECT_TRUE(molti == uno) << lavoratori << " workers";
        }
    }
}

TEST_F(Cli, BatchEchoKeepsTheColumnsAndTheOutputUtf8)
{
    // A tab read in a line would shift every column after the echo (a consumer would read
    // the "1" typed in the line as the verdict): it is echoed as a blank. A byte that is no
    // UTF-8 is echoed as "?", as the check itself reads it.
    const std::string lunga = std::string(200000, 'A') + "\t1\t\xFF";
    // The first line holds a tab and a "1". Echoed as blanks, it becomes 20 characters and fails
    // on length, instead of passing for a verdict column.
    const std::string ingresso = "BNCLCU90E42A000R\t1\tF\n"
                                 "BNCLCU90E42A00\xFFR\n"
                                 "BNCLCU90E42A000\xC3\x92\n" +
                                 lunga + "\n";
    const Risultato r = Cli_({"batch"}, ingresso);
    EXPECT_EQ(r.uscita, 0);
    const std::string lunghezza = "\t0\t\t\t\t\tIl codice fiscale deve essere di 16 caratteri e "
                                  "non deve contenere spazi.";
    const std::string caratteri =
        "\t0\t\t\t\t\tSono ammessi solo i  caratteri da 0 a 9 e  da A a Z";
    // The 0xFF byte comes back as "?", while the valid two-byte sequence at the end of the third
    // line is echoed unchanged yet still refused as a character.
    const std::vector<std::string> attese = {
        "BNCLCU90E42A000R 1 F" + lunghezza,
        "BNCLCU90E42A00?R" + caratteri,
        "BNCLCU90E42A000\xC3\x92" + caratteri,
        std::string(200000, 'A') + " 1 ?" + lunghezza,
    };
    EXPECT_EQ(Righe(r.out), attese);
}

TEST_F(Cli, BatchOfNothingWritesNothing)
{
    // Empty input gives no answer lines and exit 0.
    const Risultato r = Cli_({"batch"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, MissingDataFileIsExitTwoNamingTheFile)
{
    Cartella vuota;
    // Each command that needs the places gets a well-formed argument, so the only fault left is
    // the empty data folder.
    for (const char *comando : {"controlla", "calcola", "cerca", "batch", "luogo"}) {
        SCOPED_TRACE(comando);
        std::vector<std::string> argomenti = {"--data", vuota.Percorso(), comando};
        if (std::string(comando) == "controlla")
            argomenti.push_back("BNCLCU90E42A000R");
        if (std::string(comando) == "cerca")
            argomenti.push_back("ROMA");
        if (std::string(comando) == "luogo")
            argomenti.push_back("A000");
        const Risultato r = Esegui(PercorsoCli(), argomenti);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        // The message names the municipality file, the first one every such command loads.
        EXPECT_NE(r.err.find("WxDllclt0.xde"), std::string::npos) << r.err;
    }
    // With --json the error moves to standard output as an errore object, with exit 2 all the
    // same.
    const Risultato r = Esegui(
        PercorsoCli(), {"--data", vuota.Percorso(), "--json", "controlla", "BNCLCU90E42A000R"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.out.rfind("{\"errore\": \"", 0), 0u);
    EXPECT_NE(r.out.find("WxDllclt0.xde"), std::string::npos);
}

TEST_F(Cli, JsonNamesAMissingFileWithItsWholeUtf8Path)
{
    Cartella base;
    const std::string cartella = base.File("d\xC3\xA0ti \xE6\x95\xB0\xE6\x8D\xAE"); // "dàti 数据"
    std::filesystem::create_directory(cartella);
    const Risultato r =
        Esegui(PercorsoCli(), {"--data", cartella, "--json", "controlla", "BNCLCU90E42A000R"});
    EXPECT_EQ(r.uscita, 2);
    // \" in the JSON text is the escaped quote around the path; the path's non-ASCII bytes must
    // appear whole and unescaped.
    const std::string messaggio = "velmora-cli: Impossibile leggere il file \\\"" + cartella +
                                  "/WxDllclt0.xde\\\": file inesistente";
    EXPECT_EQ(r.out, "{\"errore\": \"" + messaggio + "\"}\n");
}

TEST_F(Cli, MissingHistoryOrAggregationFileIsNamed)
{
    Cartella dati;
    PreparaDati(dati.Percorso());
    // luogo needs the history file, so removing it turns a working lookup into exit 2 naming that
    // file.
    std::filesystem::remove(dati.File("WxDllclt1.xde"));
    Risultato r = Esegui(PercorsoCli(), {"--data", dati.Percorso(), "luogo", "C200"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find("WxDllclt1.xde"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    // With the second file removed as well, the message names WxDllslap.xde.
    std::filesystem::remove(dati.File("WxDllslap.xde"));
    r = Esegui(PercorsoCli(), {"--data", dati.Percorso(), "luogo", "C200"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find("WxDllslap.xde"), std::string::npos) << r.err;
    // The check needs only the municipality file.
    EXPECT_EQ(
        Esegui(PercorsoCli(), {"--data", dati.Percorso(), "controlla", "BNCLCU90E42A000R"}).uscita,
        0);
}

TEST_F(Cli, ADataFileThatIsNoRegularFileIsRefusedAtOnce)
{
    // A pipe used to hold every command that loads the tables for ever, a device to be
    // read without end.
    Cartella dati;
    PreparaDati(dati.Percorso());
    std::filesystem::remove(dati.File("WxDllclt0.xde"));
    // In its place a named pipe, which would block a reader that waited for data.
    ASSERT_EQ(mkfifo(dati.File("WxDllclt0.xde").c_str(), 0600), 0);
    Risultato r =
        Esegui(PercorsoCli(), {"--data", dati.Percorso(), "controlla", "BNCLCU90E42A000R"});
    EXPECT_EQ(r.uscita, 2);
    // Refused before reading, with the exact reason.
    EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + dati.File("WxDllclt0.xde") +
                         "\": il percorso non indica un file ordinario\n");
    std::filesystem::remove(dati.File("WxDllclt0.xde"));
    // A link to an endless device must be refused as well, this time by batch.
    std::filesystem::create_symlink("/dev/urandom", dati.File("WxDllclt0.xde"));
    r = Esegui(PercorsoCli(), {"--data", dati.Percorso(), "batch"}, "BNCLCU90E42A000R\n");
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("il percorso non indica un file ordinario"), std::string::npos) << r.err;
}

TEST_F(Cli, DamagedDataFilesAreExitTwoNamingTheFile)
{
    Cartella dati;
    PreparaDati(dati.Percorso());
    // A manifest makes truncated and altered files detectable. The assertion takes a false result
    // as success.
    ASSERT_FALSE(ScriviManifesto(dati.Percorso()));
    const std::vector<std::string> controlla = {"--data", dati.Percorso(), "controlla",
                                                "BNCLCU90E42A000R"};
    const std::vector<std::string> luogo = {"--data", dati.Percorso(), "luogo", "C200"};
    // Both commands work before any damage, so each failure below comes from the change alone.
    ASSERT_EQ(Esegui(PercorsoCli(), controlla).uscita, 0);
    ASSERT_EQ(Esegui(PercorsoCli(), luogo).uscita, 0);

    // Truncated: a whole number of records, so only the manifest can tell.
    const std::string comuni = LeggiTutto(dati.File("WxDllclt0.xde"));
    // 43 * 3 = 129 bytes: three whole records, so the size alone matches the record layout.
    ScriviTutto(dati.File("WxDllclt0.xde"), comuni.substr(0, 43 * 3));
    for (const auto &argomenti : {controlla, luogo}) {
        const Risultato r = Esegui(PercorsoCli(), argomenti);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" +
                             dati.File("WxDllclt0.xde") +
                             "\": file danneggiato: contiene 129 byte invece di " +
                             std::to_string(comuni.size()) + "\n");
    }
    // Restores the file before the next damage.
    ScriviTutto(dati.File("WxDllclt0.xde"), comuni);

    // A changed history record shows although only the municipalities are loaded.
    std::string storico = LeggiTutto(dati.File("WxDllclt1.xde"));
    // Flips the low bit of byte 5 of the history file, a change that only the manifest can see.
    storico[5] = static_cast<char>(storico[5] ^ 1);
    ScriviTutto(dati.File("WxDllclt1.xde"), storico);
    Risultato r = Esegui(PercorsoCli(), controlla);
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find(dati.File("WxDllclt1.xde") + "\": file danneggiato"), std::string::npos)
        << r.err;

    // Without a manifest a row of any content is a record, taken as it is; only what cannot
    // be a record is damage: the first row with control characters.
    std::filesystem::remove(dati.File("Manifesto.txt"));
    ASSERT_EQ(Esegui(PercorsoCli(), controlla).uscita, 0);
    // The second record's 41 bytes, decrypted. Re-encrypted with CRLF it fills 43 bytes again, so
    // comuni.substr(86) stays aligned on the third record.
    std::string record = DecriptaRecord(comuni.substr(43, 41));
    // Four printable characters at offset 36 are accepted as a record.
    record.replace(36, 4, "12AB");
    ScriviTutto(dati.File("WxDllclt0.xde"),
                comuni.substr(0, 43) + CriptaRecord(record + "\r\n") + comuni.substr(86));
    r = Esegui(PercorsoCli(), controlla);
    EXPECT_EQ(r.uscita, 0) << r.err;
    // Control bytes in the same place are damage, reported as row 2 because rows are counted from
    // 1.
    record.replace(36, 4, std::string("A\x01\x02\x03", 4));
    ScriviTutto(dati.File("WxDllclt0.xde"),
                comuni.substr(0, 43) + CriptaRecord(record + "\r\n") + comuni.substr(86));
    r = Esegui(PercorsoCli(), controlla);
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + dati.File("WxDllclt0.xde") +
                         "\": file danneggiato: la riga 2 ha caratteri di controllo\n");
}

TEST_F(Cli, CriptaLeavesALinkLoopAndAReadOnlyTargetAlone)
{
    Cartella lavoro;
    ScriviTutto(lavoro.File("chiaro.txt"), "VALLE\r\n");
    // a and b point at each other, a link loop.
    std::filesystem::create_symlink("b", lavoro.File("a"));
    std::filesystem::create_symlink("a", lavoro.File("b"));
    ScriviTutto(lavoro.File("sola.xde"), "vecchio");
    // The owner may read but not write this file.
    std::filesystem::permissions(lavoro.File("sola.xde"), std::filesystem::perms::owner_read);
    for (const char *comando : {"cripta", "decripta"}) {
        for (const auto &[destinazione, motivo] :
             {std::pair<std::string, std::string>{"a", "ciclo di collegamenti simbolici"},
              {"sola.xde", "file di sola lettura"}}) {
            SCOPED_TRACE(std::string(comando) + " " + destinazione);
            const Risultato r = Esegui(PercorsoCli(), {comando, lavoro.File("chiaro.txt"),
                                                       lavoro.File(destinazione), "7"});
            EXPECT_EQ(r.uscita, 2);
            EXPECT_EQ(r.err, "velmora-cli: Impossibile scrivere il file \"" +
                                 lavoro.File(destinazione) + "\": " + motivo + "\n");
        }
    }
    // Neither the link nor the read-only file is touched.
    EXPECT_TRUE(std::filesystem::is_symlink(lavoro.File("a")));
    EXPECT_EQ(LeggiTutto(lavoro.File("sola.xde")), "vecchio");
    // A source without end is refused before anything is written.
    const Risultato r =
        Esegui(PercorsoCli(), {"cripta", "/dev/zero", lavoro.File("zero.xde"), "4096"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"/dev/zero\": il percorso non "
                     "indica un file ordinario\n");
    std::vector<std::string> nomi;
    for (const auto &voce : std::filesystem::directory_iterator(lavoro.Percorso()))
        nomi.push_back(voce.path().filename().string());
    std::sort(nomi.begin(), nomi.end());
    // No file was added: neither zero.xde nor any temporary file.
    EXPECT_EQ(nomi, (std::vector<std::string>{"a", "b", "chiaro.txt", "sola.xde"}));
}

TEST_F(Cli, CriptaKilledHalfWayLeavesNoTemporaryFile)
{
    Cartella lavoro;
    // A large source with a hole: the conversion is still running when it is killed.
    ScriviTutto(lavoro.File("grande.txt"), "");
    // 1 << 30 is 1 GiB. resize_file leaves a hole, so the file costs no disk space yet takes long
    // to convert.
    std::filesystem::resize_file(lavoro.File("grande.txt"), std::uintmax_t{1} << 30);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child replaces itself with the tool, whose output goes into the test folder.
        execl(PercorsoCli().c_str(), "velmora-cli", "cripta", lavoro.File("grande.txt").c_str(),
              lavoro.File("out.xde").c_str(), "4096", static_cast<char *>(nullptr));
        // If exec fails, the child must leave at once and not go on running the test.
        _exit(127);
    }
    // 100 ms, long enough for the conversion to have started and not to have ended.
    usleep(100 * 1000);
    kill(pid, SIGKILL);
    int stato = 0;
    waitpid(pid, &stato, 0);
    std::vector<std::string> nomi;
    for (const auto &voce : std::filesystem::directory_iterator(lavoro.Percorso()))
        nomi.push_back(voce.path().filename().string());
    // After SIGKILL, no cleanup code in the tool can run, yet only the source may be left in the
    // folder.
    EXPECT_EQ(nomi, std::vector<std::string>{"grande.txt"});
}

TEST_F(Cli, DataDirectoryBesideTheExecutableWithNamesInAnyCase)
{
    Cartella installazione;
    const std::string programma = installazione.File("velmora-cli");
    // A copy of the tool in a fresh folder, made executable, with Data beside it.
    std::filesystem::copy_file(PercorsoCli(), programma);
    std::filesystem::permissions(programma, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(installazione.File("Data"));
    // The three data files are given names in mixed case.
    PreparaDati(installazione.File("Data"), "wxdllclt0.XDE", "WXDLLCLT1.xde", "WxDllSlap.xde");
    // Without --data the tool must find the Data folder next to itself, whatever the case of the
    // names.
    const Risultato r = Esegui(programma, {"luogo", "C200"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 14), "4\tCASALE\tPV\tA\n");
}

TEST_F(Cli, CriptaAndDecriptaRoundTrip)
{
    Cartella lavoro;
    // A 41-byte row ended by CRLF, then a short row, to be converted with a block of 43.
    const std::string chiaro = "ROMA                              RMH501 \r\nVALLE\r\n";
    ScriviTutto(lavoro.File("chiaro.txt"), chiaro);
    Risultato r = Esegui(PercorsoCli(),
                         {"cripta", lavoro.File("chiaro.txt"), lavoro.File("cifrato.xde"), "43"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The encrypted file differs from the plain text, and decrypting it gives that text back byte
    // for byte.
    EXPECT_NE(LeggiTutto(lavoro.File("cifrato.xde")), chiaro);
    r = Esegui(PercorsoCli(),
               {"decripta", lavoro.File("cifrato.xde"), lavoro.File("verifica.txt"), "43"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(LeggiTutto(lavoro.File("verifica.txt")), chiaro);

    // A missing source is exit 2 naming the file, and no target file is created.
    r = Esegui(PercorsoCli(), {"cripta", lavoro.File("manca.txt"), lavoro.File("x.xde"), "43"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find("manca.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(lavoro.File("x.xde")));

    // Zero, negative, partly numeric and empty block sizes are all usage errors.
    for (const char *blocco : {"0", "-1", "4x", ""}) {
        r = Esegui(PercorsoCli(),
                   {"cripta", lavoro.File("chiaro.txt"), lavoro.File("y.xde"), blocco});
        EXPECT_EQ(r.uscita, 2) << blocco;
    }
}

TEST_F(Cli, CriptaOntoATargetItCannotWriteIsExitTwo)
{
    Cartella lavoro;
    ScriviTutto(lavoro.File("chiaro.txt"), "VALLE\r\n");
    std::filesystem::create_directory(lavoro.File("cartella"));
    ASSERT_EQ(mkfifo(lavoro.File("coda").c_str(), 0600), 0);
    struct Caso
    {
        std::string destinazione;
        const char *motivo;
    };
    // A directory, a path whose parent does not exist and a named pipe, each with its own reason.
    const Caso casi[] = {
        {lavoro.File("cartella"), "il percorso indica una cartella"},
        {lavoro.File("manca/x.xde"), "file inesistente"},
        {lavoro.File("coda"), "il percorso non indica un file ordinario"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.destinazione);
        const Risultato r =
            Esegui(PercorsoCli(), {"cripta", lavoro.File("chiaro.txt"), caso.destinazione, "7"});
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velmora-cli: Impossibile scrivere il file \"" + caso.destinazione +
                             "\": " + caso.motivo + "\n");
    }
    // The refused targets keep their kind.
    EXPECT_TRUE(std::filesystem::is_directory(lavoro.File("cartella")));
    EXPECT_TRUE(std::filesystem::is_fifo(lavoro.File("coda")));
}

TEST_F(Cli, OutputThatCannotBeWrittenIsNoSuccess)
{
    // /dev/full fails every write with no space left on device, which some systems cannot provide.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string dati = s_dati->Percorso();
    // The fourth argument sends the tool's standard output to /dev/full.
    Risultato r = Esegui(PercorsoCli(), {"omocodia", "BNCLCU90E42A000R"}, {}, "/dev/full");
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.err, "velmora-cli: impossibile scrivere su stdout: spazio su disco esaurito\n");
    // The batch on one worker and on several reports the full disk in the same words.
    for (const char *lavoratori : {"1", "2"}) {
        SCOPED_TRACE(lavoratori);
        ::setenv("VELMORA_BATCH_LAVORATORI", lavoratori, 1);
        r = Esegui(PercorsoCli(), {"--data", dati, "batch"}, "BNCLCU90E42A000R\n", "/dev/full");
        ::unsetenv("VELMORA_BATCH_LAVORATORI");
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.err, "velmora-cli: Impossibile scrivere il file \"<stdout>\": spazio su disco "
                         "esaurito\n");
    }
}

TEST_F(Cli, UsageErrorsAreExitTwo)
{
    // Each case must exit 2 and print the usage text on standard error.
    const std::vector<std::vector<std::string>> casi = {
        {},
        {"sconosciuto"},
        {"controlla"},
        {"controlla", "A", "B"},
        {"batch", "--json"},
        {"calcola", "--colore", "blu"},
        {"piva"},
        {"", "controlla", "BNCLCU90E42A000R"}, // an empty command is no command
        {"--data", "altri", "luogo", "H501"},  // --data given twice
    };
    for (const auto &argomenti : casi) {
        const Risultato r = Cli_(argomenti);
        EXPECT_EQ(r.uscita, 2) << testing::PrintToString(argomenti);
        EXPECT_NE(r.err.find("uso: velmora-cli"), std::string::npos);
    }
    // A --json later on the line still asks for the answer as JSON.
    const std::vector<std::vector<std::string>> json = {
        {"", "--json"},
        {"--nome", "Lucia", "calcola", "--json"},
        {"controlla", "--provincia", "--json"},
        {"calcola", "--nome", "A", "--nome", "B", "--json"},
    };
    for (const auto &argomenti : json) {
        const Risultato r = Cli_(argomenti);
        EXPECT_EQ(r.uscita, 2) << testing::PrintToString(argomenti);
        EXPECT_EQ(r.out.rfind("{\"errore\": \"", 0), 0u) << testing::PrintToString(argomenti);
    }
    // --help alone is an answer: exit 0, with the usage text on standard output.
    const Risultato r = Esegui(PercorsoCli(), {"--help"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out.rfind("uso: velmora-cli", 0), 0u);
}

TEST_F(Cli, VersionAndHelpAreAnswersNotUsageErrors)
{
    const std::string uso = Esegui(PercorsoCli(), {"--help"}).out;
    ASSERT_EQ(uso.rfind("uso: velmora-cli", 0), 0u);
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string uscita;
    };
    // --version ignores --data, even a folder that does not exist. -h after a command still asks
    // for help, and --help before --version wins.
    const Caso casi[] = {
        {{"--version"}, "velmora-cli 5.00\n"},
        {{"--data", "/nessuna/cartella", "--version"}, "velmora-cli 5.00\n"},
        {{"-h"}, uso},
        {{"controlla", "-h"}, uso},
        {{"--help", "--version"}, uso},
    };
    for (const Caso &c : casi) {
        const Risultato r = Esegui(PercorsoCli(), c.argomenti);
        EXPECT_EQ(r.uscita, 0) << testing::PrintToString(c.argomenti);
        EXPECT_EQ(r.out, c.uscita) << testing::PrintToString(c.argomenti);
        EXPECT_EQ(r.err, "") << testing::PrintToString(c.argomenti);
    }
    // After "--" it is an argument like any other.
    const Risultato r = Cli_({"piva", "--", "-h"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out.find("uso:"), std::string::npos);
}

namespace {

// What a terminal shows of the batch's answers: the echo of each line with every control
// character (C0, DEL, C1) as "?", everything else exactly as written to a file.
std::string ComeSulTerminale(const std::string &risposte)
{
    std::string visibile;
    std::size_t inizio = 0;
    while (inizio < risposte.size()) {
        // Assumes every line ends in a line feed, as the batch output does.
        const std::size_t fine = risposte.find('\n', inizio);
        const std::string riga = risposte.substr(inizio, fine - inizio);
        // A tab inside the line is already echoed as a blank, so the first tab ends the echo.
        const std::string eco = riga.substr(0, riga.find('\t'));
        for (std::size_t i = 0; i < eco.size(); ++i) {
            const auto c = static_cast<unsigned char>(eco[i]);
            // C0 controls, ESC included, and DEL become "?".
            if (c < 0x20 || c == 0x7F) {
                visibile += '?';
            } else if (c == 0xC2 && i + 1 < eco.size() &&
                       static_cast<unsigned char>(eco[i + 1]) < 0xA0) {
                // In UTF-8 a C1 control is 0xC2 followed by 0x80 to 0x9F. Both bytes become one
                // "?", so the index skips the second one.
                visibile += '?';
                ++i;
            } else {
                visibile += eco[i];
            }
        }
        // Everything after the echo is kept as written. Example: "\xC2\x9B2J" becomes "?2J".
        visibile += riga.substr(eco.size()) + '\n';
        inizio = fine + 1;
    }
    return visibile;
}

} // namespace

TEST_F(Cli, BatchOnATerminalShowsControlCharactersAsQuestionMarks)
{
    // Escape sequences that would recolour, retitle or clear the terminal, a bell, DEL, a
    // C1 introducer, a carriage return inside a line; a tab is a blank either way.
    const std::string strane = "AB\x1B[31mC\n"
                               "BNCLCU90E42A000R\x07\n"
                               "\x1B]0;titolo\x07"
                               "BNCLCU90E42A000R\n"
                               "BNCLCU90E42A000\x7F\n"
                               "\xC2\x9B"
                               "2J\n"
                               "BNC\rLCU90E42A000R\r\n"
                               "BNCLCU90E42A000R\tX\n" +
                               std::string(200000, 'A') + "\x1B[2J\n";
    // A copy of strane at every thousandth line (i = 0, 1000, … 29000) gives 30 copies among the
    // valid codes.
    std::string grande;
    for (int i = 0; i < 30000; ++i)
        grande += (i % 1000 == 0 ? strane : "BNCLCU90E42A000R\n");
    // The cast gives both pointers the same type; otherwise the braced list would hold const
    // std::string * and std::string *, and no single type could be deduced.
    for (const std::string *ingresso : {&strane, static_cast<const std::string *>(&grande)}) {
        for (const char *lavoratori : {"1", "2"}) {
            SCOPED_TRACE(std::string(lavoratori) + " workers, " + std::to_string(ingresso->size()) +
                         " bytes");
            setenv("VELMORA_BATCH_LAVORATORI", lavoratori, 1);
            // The same input is sent once to a pipe and once to a terminal.
            const Risultato file = Cli_({"batch"}, *ingresso);
            const Risultato terminale = EseguiSuTerminale(
                PercorsoCli(), {"--data", s_dati->Percorso(), "batch"}, *ingresso);
            unsetenv("VELMORA_BATCH_LAVORATORI");
            EXPECT_EQ(file.uscita, 0);
            EXPECT_EQ(terminale.uscita, 0) << terminale.err;
            // Into a file the line is echoed as it was read.
            EXPECT_EQ(file.out.rfind("AB\x1B[31mC\t0\t", 0), 0u);
            // On a terminal the ESC shows as "?", so nothing is recoloured.
            EXPECT_EQ(terminale.out.rfind("AB?[31mC\t0\t", 0), 0u);
            // The terminal output must equal the file output with only the echo rewritten.
            EXPECT_TRUE(terminale.out == ComeSulTerminale(file.out));
            // No control character other than tab and line feed reaches the terminal anywhere in
            // the output.
            EXPECT_EQ(std::count_if(terminale.out.begin(), terminale.out.end(),
                                    [](char c) {
                                        const auto b = static_cast<unsigned char>(c);
                                        return (b < 0x20 && c != '\t' && c != '\n') || b == 0x7F;
                                    }),
                      0);
        }
    }
}

// velmora-cli starts without the window toolkit: no Qt library, and no ICU until a list
// needs the collation.
TEST_F(Cli, TheToolNeedsNoToolkitLibrary)
{
    // readelf -d lists the shared libraries that the executable needs in order to start.
    const std::string comando = "readelf -d '" + PercorsoCli() + "'";
    std::unique_ptr<FILE, int (*)(FILE *)> lettura(popen(comando.c_str(), "r"), pclose);
    ASSERT_TRUE(lettura);
    std::string dinamica;
    char buffer[4096];
    while (const std::size_t letti = fread(buffer, 1, sizeof buffer, lettura.get()))
        dinamica.append(buffer, letti);
    // Requiring at least one NEEDED entry keeps the checks below from passing on empty or failed
    // readelf output.
    ASSERT_NE(dinamica.find("(NEEDED)"), std::string::npos) << dinamica;
    EXPECT_EQ(dinamica.find("libQt"), std::string::npos) << dinamica;
    EXPECT_EQ(dinamica.find("libicu"), std::string::npos) << dinamica;
}

// The batch keeps each row's place columns ready once it has answered for it: on the real
// data, for every place code twice over (the second answer from what the first made), short
// names, accented ones and foreign states' names too long to keep show as the check gives
// them.
TEST_F(Cli, BatchPlaceColumnsAreThoseOfTheCheckForEveryRow)
{
    // The real data shipped with the sources, not the fixture.
    const std::string cartella = VELMORA_SOURCE_DIR "/data";
    TabellaComuni tabella;
    // The assertion takes a false result from Carica as a successful load.
    ASSERT_FALSE(tabella.Carica(TrovaFile(cartella, FileComuni)));
    const AnalizzatoreCF analizzatore(tabella);
    std::string ingresso;
    std::vector<std::string> attese;
    // Every place code goes in twice: the second time the batch answers from what it kept after
    // the first.
    for (int volta = 0; volta < 2; ++volta) {
        for (int riga = 0; riga < tabella.Righe(); ++riga) {
            // Eleven fixed characters plus the four-character place code make the 15 characters
            // that the control character is computed from.
            const std::string corpo = "RSSMRA90E01" + std::string(tabella.Riga(riga).Sigla());
            const std::string codice = corpo + CarattereDiControllo(corpo);
            ingresso += codice + '\n';
            const EsitoRapido esito = analizzatore.Verifica(codice);
            // The expected place and province are the check's own, converted from Windows-1252 to
            // the UTF-8 the batch writes.
            attese.push_back(Utf8DaWin1252(esito.luogo) + '\t' + Utf8DaWin1252(esito.provincia));
        }
    }
    const Risultato r = Esegui(PercorsoCli(), {"--data", cartella, "batch"}, ingresso);
    ASSERT_EQ(r.uscita, 0) << r.err;
    const auto righe = Righe(r.out);
    ASSERT_EQ(righe.size(), attese.size());
    std::size_t lunghi = 0;
    for (std::size_t i = 0; i < righe.size(); ++i) {
        // code, verdict, sex, date, place, province, problem
        std::vector<std::string> colonne;
        std::istringstream in(righe[i]);
        for (std::string c; std::getline(in, c, '\t');)
            colonne.push_back(c);
        ASSERT_GE(colonne.size(), 6u) << righe[i];
        // Place and province are the fifth and sixth columns.
        ASSERT_EQ(colonne[4] + '\t' + colonne[5], attese[i]) << "line " << i;
        // Counts the names longer than 26 bytes, the ones too long to keep.
        lunghi += colonne[4].size() > 26;
    }
    // Without such names the data would not test what happens to names too long to keep.
    EXPECT_GT(lunghi, 0u) << "no name longer than a kept slot in the data";
}

// The VAT check and the differentiated codes read no data file: they answer with a data
// folder that does not exist, as the help and the version do.
TEST_F(Cli, CommandsWithoutPlacesReadNoDataFile)
{
    const std::vector<std::vector<std::string>> casi = {
        {"piva", "12345678903"},
        {"omocodia", "BNCLCU90E42A000R"},
        {"--help"},
        {"--version"},
    };
    for (const auto &argomenti : casi) {
        // The data folder does not exist, so any attempt to read a data file would fail.
        std::vector<std::string> riga = {"--data", "/nessuna/cartella/dati"};
        riga.insert(riga.end(), argomenti.begin(), argomenti.end());
        const Risultato r = Esegui(PercorsoCli(), riga);
        EXPECT_EQ(r.uscita, 0) << testing::PrintToString(argomenti) << r.err;
        EXPECT_EQ(r.err, "") << testing::PrintToString(argomenti);
        // Each of these commands still produces its answer.
        EXPECT_FALSE(r.out.empty());
    }
    // A command that needs the places names the missing file.
    const Risultato r = Esegui(
        PercorsoCli(), {"--data", "/nessuna/cartella/dati", "controlla", "BNCLCU90E42A000R"});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_NE(r.err.find("WxDllclt0.xde"), std::string::npos) << r.err;
}
