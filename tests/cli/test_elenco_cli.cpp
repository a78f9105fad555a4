/*
 * Tests of `velmora-cli corrisponde` and `velmora-cli elenco`, each run as a child process through
 * `Cli`, which always points it at the shipped data folder. `corrisponde` compares one code with a
 * person's details field by field, as text or JSON. `elenco` does the same work for a whole
 * semicolon list, read from a file or standard input. The tests check the exit status together
 * with standard output and standard error. When a run fails, they also check that the output file
 * keeps its old contents and that no extra file is left in the folder.
 */
#include "Esecuzione.h"

#include <gtest/gtest.h>

#include "Omocodia.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// velmora-cli over the shipped data.
Risultato Cli(std::vector<std::string> argomenti, const std::string &ingresso = {})
{
    // `--data` goes in front of the command, so every run uses the shipped folder named here and
    // never a per-user set.
    argomenti.insert(argomenti.begin(), {"--data", VELMORA_SOURCE_DIR "/data"});
    return Esegui(PercorsoCli(), argomenti, ingresso);
}

// Only the code and the place vary; the person is always Rossi Mario, male, born 01/01/1980, by
// default in Roma.
std::vector<std::string> Persona(const std::string &codice, const std::string &luogo = "Roma")
{
    return {"corrisponde", codice, "--cognome", "Rossi",      "--nome",  "Mario",
            "--sesso",     "m",    "--nascita", "01/01/1980", "--luogo", luogo};
}

// Both rows carry the same code, but the second says F. A woman's day is raised by 40, so that row
// expects 80A41 while the code holds 80A01, and only it fails.
const std::string Lista = "Cognome;Nome;Sesso;Data di nascita;Comune;Codice Fiscale\r\n"
                          "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U\r\n"
                          "Rossi;Mario;F;01/01/1980;Roma;RSSMRA80A01H501U\r\n";

} // namespace

TEST(CliCorrisponde, AnswersFieldByFieldWithItsExitStatus)
{
    const Risultato si = Cli(Persona("rssmra80a01h501u"));
    EXPECT_EQ(si.uscita, 0);
    EXPECT_EQ(si.out, "Corrisponde\ncognome: ok\nnome: ok\ndata e sesso: ok\nluogo: ok\n"
                      "carattere di controllo: ok\n");

    // Day 41 marks a woman, but the person is male. Only the date-and-sex field fails, the other
    // fields still read ok, and the exit status is 1.
    const Risultato no = Cli(Persona("RSSMRA80A41H501Y"));
    EXPECT_EQ(no.uscita, 1);
    EXPECT_EQ(no.out, "Non corrisponde\ncognome: ok\nnome: ok\n"
                      "data e sesso: atteso 80A01, trovato 80A41\nluogo: ok\n"
                      "carattere di controllo: ok\n");

    // An unknown place is a refusal, not a mismatch: nothing is written to standard output and the
    // reason goes to standard error.
    const Risultato rifiuto = Cli(Persona("RSSMRA80A01H501U", "Atlantide"));
    EXPECT_EQ(rifiuto.uscita, 1);
    EXPECT_EQ(rifiuto.out, "");
    EXPECT_EQ(rifiuto.err, "Luogo di nascita inesistente\n");

    // One character too many (17) gets the same refusal that a wrong length or a space would get.
    const Risultato corto = Cli(Persona("RSSMRA80A01H501UX"));
    EXPECT_EQ(corto.uscita, 1);
    EXPECT_EQ(corto.err,
              "Il codice fiscale deve essere di 16\ncaratteri e non deve contenere spazi.\n");
}

TEST(CliCorrisponde, JsonTellsAFormerPlaceCodeAndADifferentiatedCode)
{
    // The former code A152 with its last digit substituted.
    const Risultato variante =
        Cli({"corrisponde", VarianteOmocodia("BNCLCU90E42A152Z", 1), "--cognome", "Bianchi",
             "--nome", "Lucia", "--sesso", "F", "--nascita", "02/05/1990", "--luogo",
             "Albese con Cassano", "--json"});
    EXPECT_EQ(variante.uscita, 0);
    EXPECT_EQ(variante.out.rfind("{\"corrisponde\": true, \"differenziato\": true, ", 0), 0u)
        << variante.out;
    EXPECT_NE(variante.out.find("\"trovato\": \"A15N\", \"ok\": true, \"storico\": true"),
              std::string::npos)
        << variante.out;

    const Risultato giusto =
        Cli({"corrisponde", "BNCLCU90E42A152Z", "--cognome", "Bianchi", "--nome", "Lucia",
             "--sesso", "F", "--nascita", "02/05/1990", "--luogo", "Albese con Cassano", "--json"});
    EXPECT_EQ(giusto.uscita, 0);
    // The place gives A153 but the code holds A152. That field is accepted as historic, so the
    // answer is true and not differentiated.
    EXPECT_EQ(giusto.out,
              "{\"corrisponde\": true, \"differenziato\": false, \"atteso\": \"BNCLCU90E42A153B\", "
              "\"campi\": {\"cognome\": {\"atteso\": \"BNC\", \"trovato\": \"BNC\", \"ok\": true}, "
              "\"nome\": {\"atteso\": \"LCU\", \"trovato\": \"LCU\", \"ok\": true}, "
              "\"data_sesso\": {\"atteso\": \"90E42\", \"trovato\": \"90E42\", \"ok\": true}, "
              "\"luogo\": {\"atteso\": \"A153\", \"trovato\": \"A152\", \"ok\": true, "
              "\"storico\": true}, "
              "\"controllo\": {\"atteso\": \"Z\", \"trovato\": \"Z\", \"ok\": true}}}\n");
}

TEST(CliElenco, OutputFileHoldsWhatStandardOutputWouldAndTheSummaryGoesToStderr)
{
    Cartella cartella;
    const std::string lista = cartella.File("lista.csv");
    const std::string esito = cartella.File("esito.csv");
    ScriviTutto(lista, Lista);
    ScriviTutto(esito, "risultato di ieri");

    // The summary counts two rows, one valid and one not, and the exit status is still 0. Each
    // answered row gains two columns: the verdict and the differences, left empty when the row
    // matches.
    const Risultato aVideo = Cli({"elenco", "corrisponde", lista});
    EXPECT_EQ(aVideo.uscita, 0) << aVideo.err;
    EXPECT_EQ(aVideo.err, "righe 2, valide 1, non valide 1, rifiutate 0\n");
    EXPECT_EQ(aVideo.out,
              "Cognome;Nome;Sesso;Data di nascita;Comune;Codice Fiscale;corrisponde;differenze\r\n"
              "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;s\xC3\xAC;\r\n"
              "Rossi;Mario;F;01/01/1980;Roma;RSSMRA80A01H501U;no;data e sesso: atteso 80A41, "
              "trovato 80A01\r\n");

    const Risultato suFile = Cli({"elenco", "corrisponde", lista, "--output", esito});
    EXPECT_EQ(suFile.uscita, 0) << suFile.err;
    EXPECT_EQ(suFile.out, "");
    // The `--output` file holds byte for byte what standard output held.
    EXPECT_EQ(LeggiTutto(esito), aVideo.out);

    // Standard input, and the answer written over the list itself.
    const Risultato daIngresso = Cli({"elenco", "corrisponde", "-"}, Lista);
    EXPECT_EQ(daIngresso.out, aVideo.out);
    // Naming the input list as the output writes the answer over it in place.
    EXPECT_EQ(Cli({"elenco", "corrisponde", lista, "--output", lista}).uscita, 0);
    EXPECT_EQ(LeggiTutto(lista), aVideo.out);
    // Nothing is left beside the answer.
    int file = 0;
    for (const auto &voce : std::filesystem::directory_iterator(cartella.Percorso())) {
        (void)voce;
        ++file;
    }
    // Only `lista.csv` and `esito.csv` remain, so no temporary file is left behind.
    EXPECT_EQ(file, 2);
}

TEST(CliElenco, AHeaderWithoutTheColumnsIsExitTwoAndLeavesTheOutputAlone)
{
    Cartella cartella;
    const std::string lista = cartella.File("lista.csv");
    const std::string esito = cartella.File("esito.csv");
    ScriviTutto(lista, "cognome;nome\nRossi;Mario\n");
    ScriviTutto(esito, "risultato di ieri");

    // The header lacks sex, birth date and birth place. The run stops with exit 2 before touching
    // `esito.csv`, and the folder still holds just the two files.
    const Risultato r = Cli({"elenco", "calcola", lista, "--output", esito});
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + lista +
                         "\": colonne mancanti nell'intestazione: sesso, data_nascita, "
                         "luogo_nascita\n");
    EXPECT_EQ(LeggiTutto(esito), "risultato di ieri");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cartella.Percorso()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(CliElenco, JsonLinesCarryTheRowNumber)
{
    const Risultato r = Cli({"elenco", "controlla", "-", "--colonna", "CF", "--json"},
                            "CF;codice\n\nRSSMRA80A01H501U;x\nRSSMRA80;y\n");
    EXPECT_EQ(r.uscita, 0);
    const auto prima = r.out.find('\n');
    ASSERT_NE(prima, std::string::npos);
    EXPECT_EQ(
        r.out.rfind("{\"riga\": 3, \"valido\": true, \"visualizzato\": \"RSS MRA 80A01 H501U\"", 0),
        0u)
        << r.out;
    // A row that cannot be read yields an `errore` line instead of `valido`, and the exit status
    // stays 0.
    EXPECT_EQ(r.out.substr(prima + 1),
              "{\"riga\": 4, \"errore\": \"Il codice fiscale deve essere di 16 caratteri e non "
              "deve contenere spazi.\"}\n");
}

TEST(CliElenco, UsageAndFileErrorsAreExitTwo)
{
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string inizio;
    };
    const Caso casi[] = {
        {{"elenco", "somma", "-"}, "velmora-cli: lavoro sconosciuto per elenco: somma\n"},
        {{"elenco", "controlla"}, "velmora-cli: argomenti mancanti per elenco\n"},
        {{"elenco", "controlla", "-", "--foglio", "1"},
         "velmora-cli: opzione sconosciuta per elenco: --foglio\n"},
        {{"elenco", "controlla", "/nessuna/lista.csv"},
         "velmora-cli: Impossibile leggere il file \"/nessuna/lista.csv\": file inesistente\n"},
        {{"elenco", "controlla", "-", "--output", "/nessuna/cartella/esito.csv"},
         "velmora-cli: Impossibile scrivere il file \"/nessuna/cartella/esito.csv\": file "
         "inesistente\n"},
    };
    for (const Caso &caso : casi) {
        // Every case gets the same valid input, so any failure comes from the arguments alone.
        // Standard output must stay empty in each case.
        const Risultato r = Cli(caso.argomenti, "codice\nRSSMRA80A01H501U\n");
        EXPECT_EQ(r.uscita, 2) << caso.inizio;
        EXPECT_EQ(r.err.rfind(caso.inizio, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliElenco, AWindows1252ListIsAnsweredInWindows1252)
{
    // A spreadsheet saved in the Windows encoding: the accents of the list and of the answer
    // stay single bytes, as the rest of the file.
    const Risultato r = Cli(
        {"elenco", "controlla", "-"},
        "Cognome;Codice fiscale\r\nNicol\xF2;NCLMRA80A01D704R\r\nForl\xEC;NCLMRA80A01D704X\r\n");
    EXPECT_EQ(r.uscita, 0);
    // The second code ends in X where the first ends in R. Its problem names the control character
    // at position 16, and the degree sign after 16 is written as one byte.
    EXPECT_EQ(r.out, "Cognome;Codice fiscale;valido;sesso;data_nascita;luogo_nascita;provincia;"
                     "problema\r\n"
                     "Nicol\xF2;NCLMRA80A01D704R;s\xEC;M;01/01/80;FORL\xCC;FC;\r\n"
                     "Forl\xEC;NCLMRA80A01D704X;no;M;01/01/80;FORL\xCC;FC;- Il carattere di "
                     "controllo, 16\xB0\r\n");
}
