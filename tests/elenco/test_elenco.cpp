/*
 * Checks the list runner EseguiElenco, which reads a CSV list, finds its columns by header name
 * for a given task, and answers each row. It passes the header and then the rows to the callbacks
 * of a DestinazioneElenco. The Elenchi fixture loads the shipped tables and the place-code history
 * once per suite. `Esegui` writes a list to a temporary file and rebuilds the output through
 * ScriviIntestazioneCsv and ScriviRigaCsv. `Confronta` answers one file twice: once through the
 * per-row callback and once through `formatta` and `scrivi` blocks, so the two texts can be
 * compared byte for byte. TrovaColonne and DataGiornoMeseAnno are also tested directly.
 */
#include "Elenco.h"

#include "../locality/Fixture.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The shipped data, loaded once.
class Elenchi : public ::testing::Test
{
protected:
    // The tables must load before the history, because StoriaSigle::Carica reads them. If the
    // tables fail to load, the fatal assertion returns early and leaves `s_storia` null.
    static void SetUpTestSuite()
    {
        s_tabelle = new TabelleLocalita;
        const EsitoFile errore = s_tabelle->Carica(VELMORA_SOURCE_DIR "/data");
        ASSERT_FALSE(errore) << errore->Messaggio();
        s_storia = new StoriaSigle;
        ASSERT_FALSE(s_storia->Carica(*s_tabelle));
    }
    static void TearDownTestSuite()
    {
        // Frees in the reverse order of loading.
        delete s_storia;
        delete s_tabelle;
    }

    // Runs a list held in `testo` and returns the answer as the command line writes it.
    std::string Esegui(const std::string &testo, LavoroElenco lavoro, EsitoElenco *esito = nullptr,
                       const std::atomic<bool> *ferma = nullptr)
    {
        // Every call in a test writes the same file name in the test's own folder, overwriting the
        // previous list.
        const std::string file = m_cartella.File("elenco.csv");
        ScriviFile(file, testo);
        OpzioniElenco opzioni;
        opzioni.lavoro = lavoro;
        // The current year is fixed, so every run sees the same value.
        opzioni.annoCorrente = 2026;
        opzioni.ferma = ferma;
        std::string out;
        FormatoCsv formato;
        DestinazioneElenco d;
        // The header callback arrives before any row. It stores the detected format, so the rows
        // are written with the same separator, quoting and line end as the input.
        d.intestazione = [&](const FormatoCsv &f, const std::vector<std::string> &campi,
                             const ElaboratoreElenco &) {
            formato = f;
            ScriviIntestazioneCsv(out, formato, campi, lavoro);
        };
        d.riga = [&](const RigaElenco &riga) -> EsitoFile {
            ScriviRigaCsv(out, formato, riga);
            // Returning no error lets the run go on to the next row.
            return std::nullopt;
        };
        // The result is copied out only when the caller passed somewhere to put it.
        const EsitoElenco e = EseguiElenco(file, opzioni, *s_tabelle, s_storia, d);
        if (esito)
            *esito = e;
        return out;
    }

    // The list at `file` answered row by row on this thread and on every core, as the window
    // and the command line answer it; with `numeri` each row is written after its row number,
    // and the workers answer every row the general way, as for the JSON lines.
    struct DueVie
    {
        std::string uno, tutti;
        EsitoElenco serie, parallela;
    };
    DueVie Confronta(const std::string &file, LavoroElenco lavoro, bool numeri = false)
    {
        // With `numeri`, each row is prefixed with its row number and a colon, for example "5:".
        auto numero = [numeri](std::string &out, const RigaElenco &riga) {
            if (numeri)
                out += std::to_string(riga.riga) + ':';
        };
        OpzioniElenco opzioni;
        opzioni.lavoro = lavoro;
        opzioni.annoCorrente = 2026;
        DueVie vie;
        FormatoCsv formato;
        DestinazioneElenco serie;
        serie.intestazione = [&](const FormatoCsv &f, const std::vector<std::string> &campi,
                                 const ElaboratoreElenco &) {
            formato = f;
            ScriviIntestazioneCsv(vie.uno, f, campi, lavoro);
        };
        serie.riga = [&](const RigaElenco &riga) -> EsitoFile {
            numero(vie.uno, riga);
            ScriviRigaCsv(vie.uno, formato, riga);
            return std::nullopt;
        };
        // Serial run: each row arrives at `serie.riga` in order, and its text is appended to
        // `vie.uno`.
        vie.serie = EseguiElenco(file, opzioni, *s_tabelle, s_storia, serie);

        DestinazioneElenco parallela;
        parallela.intestazione = [&](const FormatoCsv &f, const std::vector<std::string> &campi,
                                     const ElaboratoreElenco &) {
            // `formato` is shared with the serial run, but each header callback sets it again
            // before any row is formatted.
            formato = f;
            ScriviIntestazioneCsv(vie.tutti, f, campi, lavoro);
        };
        parallela.formatta = [&](const RigaElenco &riga, std::string &uscita) {
            numero(uscita, riga);
            ScriviRigaCsv(uscita, formato, riga);
        };
        parallela.formattaCsv = !numeri;
        // Blocks are appended in the order `scrivi` receives them, so matching output also shows
        // that the blocks came in file order.
        parallela.scrivi = [&](std::string_view blocco) -> EsitoFile {
            vie.tutti += blocco;
            return std::nullopt;
        };
        vie.parallela = EseguiElenco(file, opzioni, *s_tabelle, s_storia, parallela);
        return vie;
    }

    // A new temporary folder for each test, holding the lists it writes.
    CartellaTemporanea m_cartella;
    static inline TabelleLocalita *s_tabelle = nullptr;
    static inline StoriaSigle *s_storia = nullptr;
};

} // namespace

TEST(ColonneElenco, NamesAreMatchedWithoutCaseBlanksOrAccents)
{
    // "N." matches no column. "Prov" is not taken for the province, so index 7 ("Provincia") is
    // expected, not 6.
    const std::vector<std::string> intestazione = {"N.",    "COGNOME",         "Nome",
                                                   "Sesso", "Data di nascita", "Comune di Nascita",
                                                   "Prov",  "Provincia",       "C.F."};
    const LetturaColonne l = TrovaColonne(intestazione, LavoroElenco::Corrisponde, std::nullopt);
    EXPECT_EQ(l.errore, "");
    EXPECT_EQ(l.colonne.cognome, 1);
    EXPECT_EQ(l.colonne.nome, 2);
    EXPECT_EQ(l.colonne.sesso, 3);
    EXPECT_EQ(l.colonne.data, 4);
    EXPECT_EQ(l.colonne.luogo, 5);
    EXPECT_EQ(l.colonne.provincia, 7);
    EXPECT_EQ(l.colonne.codice, 8);

    struct Caso
    {
        const char *nome;
        int ColonneElenco::*colonna;
    };
    // Each name is placed as the second of two headers, so a match must return index 1. The last
    // name uses bytes beyond ASCII.
    const Caso alias[] = {
        {"data_nascita", &ColonneElenco::data},
        {"NASCITA", &ColonneElenco::data},
        {"luogo_nascita", &ColonneElenco::luogo},
        {" Luogo ", &ColonneElenco::luogo},
        {"COMUNE", &ColonneElenco::luogo},
        {"codice_fiscale", &ColonneElenco::codice},
        {"Codice Fiscale", &ColonneElenco::codice},
        {"codice", &ColonneElenco::codice},
        {"cf", &ColonneElenco::codice},
        {"Dat\xC0 di nascit\xE0", &ColonneElenco::data},
    };
    for (const Caso &caso : alias) {
        const LetturaColonne c =
            TrovaColonne({"x", caso.nome}, LavoroElenco::Controlla, std::nullopt);
        EXPECT_EQ(c.colonne.*caso.colonna, 1) << caso.nome;
    }
}

TEST(ColonneElenco, MissingColumnsAreNamed)
{
    struct Caso
    {
        LavoroElenco lavoro;
        std::vector<std::string> intestazione;
        std::optional<std::string> colonna;
        const char *errore;
    };
    // Missing names are listed in a fixed order. Calcola runs without a province column, as the
    // last case shows. A column named by the caller but absent gives its own message, even when a
    // usual column name is present.
    const Caso casi[] = {
        {LavoroElenco::Controlla,
         {"cognome", "nome"},
         std::nullopt,
         "colonne mancanti nell'intestazione: codice_fiscale"},
        {LavoroElenco::Calcola,
         {"cognome", "sesso", "luogo"},
         std::nullopt,
         "colonne mancanti nell'intestazione: nome, data_nascita"},
        {LavoroElenco::Corrisponde,
         {"cognome", "nome", "sesso", "nascita", "comune"},
         std::nullopt,
         "colonne mancanti nell'intestazione: codice_fiscale"},
        {LavoroElenco::Controlla,
         {"codice_fiscale", "altro"},
         "CF del dipendente",
         "colonna del codice non trovata: CF del dipendente"},
        {LavoroElenco::Calcola,
         {"cognome", "nome", "sesso", "nascita", "comune"},
         std::nullopt,
         ""},
    };
    for (const Caso &caso : casi)
        EXPECT_EQ(TrovaColonne(caso.intestazione, caso.lavoro, caso.colonna).errore, caso.errore);

    // The named column wins over one of the usual names.
    const LetturaColonne l =
        TrovaColonne({"codice_fiscale", "CF dipendente"}, LavoroElenco::Controlla, "cf_dipendente");
    EXPECT_EQ(l.errore, "");
    EXPECT_EQ(l.colonne.codice, 1);
}

TEST(ColonneElenco, DatesInEitherForm)
{
    // An ISO date is reordered as day/month/year and surrounding blanks are dropped. No zeros are
    // added: "1980-1-5" gives "5/1/1980".
    EXPECT_EQ(DataGiornoMeseAnno("1980-01-31"), "31/01/1980");
    EXPECT_EQ(DataGiornoMeseAnno(" 31/01/1980 "), "31/01/1980");
    EXPECT_EQ(DataGiornoMeseAnno("1980-1-5"), "5/1/1980");
}

TEST_F(Elenchi, ControllaAnswersEveryRowInTheListsOwnFormat)
{
    EsitoElenco esito;
    const std::string out = Esegui("codice_fiscale;nota\r\n"
                                   "RSSMRA80A01H501U;\"via Roma; 3\"\r\n"
                                   "\r\n"
                                   "rssmra80a01h501x;\"due\r\nrighe\"\r\n"
                                   "RSSMRA80;\r\n"
                                   ";;\r\n",
                                   LavoroElenco::Controlla, &esito);
    // The empty line and the line of empty fields produce no output row. So the count is 3 rows:
    // the first is valid, the lower-case one is invalid with its problem stated, and the short one
    // is refused. The quoted fields are written back quoted.
    ASSERT_TRUE(esito.Riuscito()) << esito.errore;
    EXPECT_EQ(out,
              "codice_fiscale;nota;valido;sesso;data_nascita;luogo_nascita;provincia;problema\r\n"
              "RSSMRA80A01H501U;\"via Roma; 3\";s\xC3\xAC;M;01/01/80;ROMA;RM;\r\n"
              "rssmra80a01h501x;\"due\r\nrighe\";no;M;01/01/80;ROMA;RM;"
              "- Il carattere di controllo, 16\xC2\xB0\r\n"
              "RSSMRA80;;no;;;;;Il codice fiscale deve essere di 16 caratteri e non deve "
              "contenere spazi.\r\n");
    EXPECT_EQ(TestoConteggi(esito.conteggi), "righe 3, valide 1, non valide 1, rifiutate 1");
}

TEST_F(Elenchi, Windows1252ListIsAnsweredInWindows1252)
{
    EsitoElenco esito;
    // The bytes are not UTF-8. The output keeps them as they are, keeps LF line ends, and leaves
    // the ISO date as written.
    const std::string out = Esegui("cognome;nome;sesso;data_nascita;luogo_nascita;provincia\n"
                                   "Nicol\xF2;Mario;M;1980-01-01;Forl\xEC;FC\n",
                                   LavoroElenco::Calcola, &esito);
    ASSERT_TRUE(esito.Riuscito()) << esito.errore;
    EXPECT_EQ(out, "cognome;nome;sesso;data_nascita;luogo_nascita;provincia;"
                   "codice_fiscale_calcolato;esito\n"
                   "Nicol\xF2;Mario;M;1980-01-01;Forl\xEC;FC;NCLMRA80A01D704R;\n");
}

TEST_F(Elenchi, Utf8ListWithAMarkKeepsIt)
{
    EsitoElenco esito;
    // A UTF-8 list that opens with a byte-order mark and quotes every field. The answer repeats
    // the mark and quotes the added columns too, with comma separators.
    const std::string out =
        Esegui("\xEF\xBB\xBF\"Cognome\",\"Nome\",\"Sesso\",\"Nascita\","
               "\"Comune\",\"Codice\"\n"
               "\"Nicol\xC3\xB2\",\"Mario\",\"M\",\"01/01/1980\",\"Forl\xC3\xAC\","
               "\"NCLMRA80A01D704R\"\n",
               LavoroElenco::Corrisponde, &esito);
    ASSERT_TRUE(esito.Riuscito()) << esito.errore;
    EXPECT_EQ(out, "\xEF\xBB\xBF\"Cognome\",\"Nome\",\"Sesso\",\"Nascita\",\"Comune\",\"Codice\","
                   "\"corrisponde\",\"differenze\"\n"
                   "\"Nicol\xC3\xB2\",\"Mario\",\"M\",\"01/01/1980\",\"Forl\xC3\xAC\","
                   "\"NCLMRA80A01D704R\",\"s\xC3\xAC\",\"\"\n");
}

TEST_F(Elenchi, RowsThatCannotBeProcessedSayWhyAndTheRunGoesOn)
{
    EsitoElenco esito;
    const std::string out = Esegui("cognome;nome;sesso;data_nascita;luogo_nascita;codice\n"
                                   "Rossi;Mario\n"
                                   "Rossi;Mario;M;01/01/1980;Atlantide;RSSMRA80A01H501U\n"
                                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;;\n"
                                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;extra\n"
                                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A41H501Y\n",
                                   LavoroElenco::Corrisponde, &esito);
    ASSERT_TRUE(esito.Riuscito()) << esito.errore;
    // A short row is padded with empty fields up to the header width. Trailing empty fields beyond
    // the width are dropped, and that row matches. A non-empty seventh field is refused and kept
    // as written. The unknown place, the short row and the extra field make 3 refused rows; the
    // date and sex mismatch is the 1 invalid row.
    EXPECT_EQ(out, "cognome;nome;sesso;data_nascita;luogo_nascita;codice;corrisponde;differenze\n"
                   "Rossi;Mario;;;;;no;riga incompleta: 2 campi invece di 6\n"
                   "Rossi;Mario;M;01/01/1980;Atlantide;RSSMRA80A01H501U;no;Luogo di nascita "
                   "inesistente\n"
                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;s\xC3\xAC;\n"
                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;extra;no;riga con 7 campi "
                   "invece di 6\n"
                   "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A41H501Y;no;data e sesso: atteso 80A01, "
                   "trovato 80A41\n");
    EXPECT_EQ(TestoConteggi(esito.conteggi), "righe 5, valide 1, non valide 1, rifiutate 3");
}

TEST_F(Elenchi, AListThatIsNoListForTheWorkIsRefused)
{
    struct Caso
    {
        const char *nome;
        std::string testo;
        const char *errore;
    };
    const Caso casi[] = {
        {"missing column", "cognome;nome\nRossi;Mario\n",
         "colonne mancanti nell'intestazione: codice_fiscale"},
        {"empty file", "", "il file non ha la riga di intestazione"},
        {"only empty lines", "\n\n\r\n", "il file non ha la riga di intestazione"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        EsitoElenco esito;
        // A refused list writes nothing, not even the header.
        EXPECT_EQ(Esegui(caso.testo, LavoroElenco::Controlla, &esito), "");
        EXPECT_EQ(esito.errore, caso.errore);
        EXPECT_FALSE(esito.Riuscito());
    }

    OpzioniElenco opzioni;
    // A default OpzioniElenco and an empty destination. The file error is detected before any
    // callback would be needed.
    const EsitoElenco assente =
        EseguiElenco(m_cartella.File("assente.csv"), opzioni, *s_tabelle, s_storia, {});
    ASSERT_TRUE(assente.erroreFile);
    EXPECT_EQ(assente.erroreFile->motivo, "file inesistente");
    const EsitoElenco cartella =
        EseguiElenco(m_cartella.Percorso().string(), opzioni, *s_tabelle, s_storia, {});
    ASSERT_TRUE(cartella.erroreFile);
    EXPECT_EQ(cartella.erroreFile->motivo, "il percorso indica una cartella");
}

TEST_F(Elenchi, EveryCoreAnswersByteForByteAsOneThreadDoes)
{
    // Enough rows for many blocks, of every kind: valid, invalid, refused, quoted, empty,
    // short, long, in lower case, beyond ASCII.
    std::string testo = "cognome;nome;sesso;data_nascita;luogo_nascita;codice\r\n";
    const char *righe[] = {
        "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U\r\n",
        "Rossi;Mario;F;01/01/1980;Roma;RSSMRA80A01H501U\r\n",
        "\"Rossi; Jr\";Mario;M;01/01/1980;Roma;RSSMRA80A01H501U\r\n",
        "Bianchi;Lucia;F;1990-05-02;Albese con Cassano;BNCLCU90E42A152Z\r\n",
        "\r\n",
        "Rossi;\"Ma\r\nrio\";M;01/01/1980;Roma;RSSMRA80A01H501U\r\n",
        "Corto;x\r\n",
        ";;;;;\r\n",
        "Rossi;Mario;M;01/01/1980;Roma; rssmra80a01h501u \r\n",
        "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501\r\n",
        ("Rossi;Mario;M;01/01/1980;Roma;RSSMR\xC3\x80"
         "80A01H501U\r\n"),
        "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H501U;;\r\n",
        "Rossi;Mario;M;01/01/1980;Roma;;\r\n",
        "Rossi;Mario;M;01/01/1980;Roma;RSSMRA80A01H5O1U\r\n",
    };
    // Tipi is 14.
    constexpr int Tipi = sizeof righe / sizeof righe[0];
    // 30000 / 14 = 2142 whole rounds (29988 lines) plus the first 12 kinds. Each round gives 12
    // rows, and the last 12 lines give 10, so 25714 rows.
    for (int i = 0; i < 30000; ++i)
        testo += righe[i % Tipi];
    const std::string file = m_cartella.File("lunga.csv");
    ScriviFile(file, testo);

    for (const LavoroElenco lavoro : {LavoroElenco::Controlla, LavoroElenco::Corrisponde}) {
        SCOPED_TRACE(lavoro == LavoroElenco::Controlla ? "controlla" : "corrisponde");
        const DueVie vie = Confronta(file, lavoro);
        ASSERT_TRUE(vie.serie.Riuscito());
        ASSERT_TRUE(vie.parallela.Riuscito());
        // Whole rounds of the kinds, then the first twelve again; the empty line and the row of
        // empty fields are no rows.
        EXPECT_EQ(vie.serie.conteggi.righe, 30000 / Tipi * (Tipi - 2) + 10);
        EXPECT_EQ(TestoConteggi(vie.parallela.conteggi), TestoConteggi(vie.serie.conteggi));
        // Sizes are compared first, and the texts through EXPECT_TRUE, so a mismatch reports sizes
        // instead of printing two long outputs.
        EXPECT_EQ(vie.tutti.size(), vie.uno.size());
        EXPECT_TRUE(vie.tutti == vie.uno);
    }
}

TEST_F(Elenchi, RunsOfPlainLinesAreAnsweredAsOneThreadAnswersThem)
{
    // Lists whose lines are nearly all plain, read in long runs: the line ends of either kind,
    // a rare quoted row or lone carriage return breaking a run, rows cut across the pieces the
    // file is read in, and a last line without its line end.
    struct Caso
    {
        const char *nome;
        const char *intestazione;
        std::vector<std::string> righe;
        const char *ultima;
    };
    const Caso casi[] = {
        {"codes alone, LF",
         "codice_fiscale\n",
         {"RSSMRA80A01H501U\n", "rssmra80a01h501u\n", " RSSMRA80A01H501U \n", "\n",
          "RSSMRA80A01H5O1U\n", "RSSMRA80A01H501\n", "RSSMRA80A01H501U;x\n", "RSSMRA80A41H501Y\n",
          "BNCLCU90E42A152Z\n",
          "RSSMR\xC3\x80"
          "80A01H501U\n",
          "X\rY\n", "\"RSSMRA80A01H501U\"\n", "RSSMRA80A01Z404U\n"},
         "RSSMRA80A01H501U"},
        {"codes alone, CR LF",
         "codice_fiscale\r\n",
         {"RSSMRA80A01H501U\r\n", "\r\n", "RSSMRA80A01H501X\r\n", "RSSMRA80A01H501U;;\r\n",
          "ABC\r\r\n"},
         "RSSMRA80A01H501U\r"},
        {"several columns, commas",
         "n,cognome,codice\n",
         {"1,Rossi,RSSMRA80A01H501U\n", "2,Bianchi,BNCLCU90E42A152Z\n", "3,x\n", ",,\n",
          "4,\"Verdi, G.\",VRDGPP80A01F205X\n", "5,Neri,NRENRI80A01L219K,\n"},
         "6,Gialli,RSSMRA80A01H501U"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        std::string testo = caso.intestazione;
        // 20000 lines cycle through the kinds. Then comes a last line without a line end; in the
        // CR LF case it ends with a lone carriage return.
        for (int i = 0; i < 20000; ++i)
            testo += caso.righe[static_cast<std::size_t>(i) % caso.righe.size()];
        testo += caso.ultima;
        const std::string file = m_cartella.File("piana.csv");
        ScriviFile(file, testo);
        for (const bool numeri : {false, true}) {
            SCOPED_TRACE(numeri ? "with row numbers" : "as the command line writes it");
            const DueVie vie = Confronta(file, LavoroElenco::Controlla, numeri);
            ASSERT_TRUE(vie.serie.Riuscito());
            ASSERT_TRUE(vie.parallela.Riuscito());
            // This is a floor, not an exact count. It ensures the reading did not stop early, even
            // though some kinds are not rows.
            EXPECT_GT(vie.serie.conteggi.righe, 20000 / 2);
            EXPECT_EQ(TestoConteggi(vie.parallela.conteggi), TestoConteggi(vie.serie.conteggi));
            EXPECT_EQ(vie.tutti.size(), vie.uno.size());
            EXPECT_TRUE(vie.tutti == vie.uno);
        }
    }
}

TEST_F(Elenchi, AStopRequestEndsTheRunBetweenRows)
{
    // The stop flag is set before the run starts, so the run ends before the first row and counts
    // none.
    std::atomic<bool> ferma{true};
    EsitoElenco esito;
    Esegui("codice\nRSSMRA80A01H501U\nRSSMRA80A01H501U\n", LavoroElenco::Controlla, &esito, &ferma);
    EXPECT_TRUE(esito.interrotto);
    EXPECT_EQ(esito.conteggi.righe, 0);
}
