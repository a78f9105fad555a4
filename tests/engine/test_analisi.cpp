/*
 * Tests the code analysis against a small fixed place table. ControllaFormaCF checks the form of a
 * raw 16-character entry, CercaSiglaLocalita and its archive variant pick one table row for a
 * four-character place code, and AnalizzaCF decodes sex, date and place and builds the error
 * report as a vector of lines. Expected reports are built from the Blocco helpers, joined by the
 * local operator+ in the order the analysis writes them, after the two header lines of
 * Intestazione. The batch AnalizzatoreCF::Verifica must give the same validity, sex, date, place
 * and first problem as the full analysis over thousands of generated codes. Every table here is
 * filled with Aggiungi and then Completa before any lookup.
 */
#include "Analisi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Righe = std::vector<std::string>;

// Current year passed to every analysis. LeapDays shows it fixes the century of a two-digit year:
// with 2026, "00" is read as 2000, and with 2150 as 2100.
constexpr int Anno = 2026;

// One municipality record: name (34), province (2), place code (4), change flag (1).
std::string Record(const std::string &nome, const std::string &provincia, const std::string &sigla,
                   char flag)
{
    std::string r = nome;
    // resize both pads and cuts, so the province always starts at offset 34 and every record is 41
    // characters long; "ACQUAVIVA" gets 25 trailing blanks.
    r.resize(34, ' ');
    return r + provincia + sigla + flag;
}

// A small table whose place codes show the choice among rows that share a code.
class Analisi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing row numbers are the indices the lookups return as riga. Adding or
        // reordering rows shifts the expected rows in the place and analysis tests below.
        const std::string righe[] = {
            Record("ACQUAVIVA", "BA", "A000", ' '),    // 0
            Record("BORGATA", "TO", "B100", 'V'),      // 1
            Record("BORGHETTO", "TO", "B100", 'O'),    // 2
            Record("BORGO", "BO", "B100", ' '),        // 3: blank wins over V and O before it
            Record("CASTEL ALTO", "CN", "C200", 'A'),  // 4
            Record("CASTEL PIANO", "CN", "C200", 'P'), // 5: P wins over A
            Record("DOGANA", "RM", "D300", 'V'),       // 6
            Record("DOSSO", "MI", "D300", 'O'),        // 7: O wins over V
            Record("ERBA", "CO", "E400", 'V'),         // 8: V alone
            Record("GAGGIO", "MO", "G600", ' '),       // 9
            Record("GALLO", "PV", "G600", ' '),        // 10: "G60010" sorts before "G6009"
            Record("MILANO", "MI", "F205", ' '),       // 11
            Record("ROMA", "RM", "H501", ' '),         // 12
            Record("ZETA", "ZZ", "F500", 'X'),         // 13: a flag outside the five
        };
        for (const auto &r : righe)
            tabella.Aggiungi(r);
        // Runs once after all rows are in. ArchiveVariantDetailsForAnAggregatedRow adds a row
        // later and calls it again before looking up.
        tabella.Completa();
    }

    RisultatoAnalisi Analizza(const std::string &codice, bool richiamato = false) const
    {
        // The code is also passed as the field text, so the report header and the label quote the
        // same string. HeaderAndLabelQuoteTheCodeField calls AnalizzaCF directly to make them
        // differ.
        return AnalizzaCF(codice, codice, richiamato, tabella, Anno);
    }

    // gtest builds a fresh fixture for each test, so rows one test adds never reach another.
    TabellaComuni tabella;
};

// A 15-character body with its check character.
std::string ConControllo(const std::string &corpo)
{
    // A 15-character body plus the character from CarattereDiControllo gives a 16-character code
    // with a correct check. For example, "BNCLCU90E42A000" becomes "BNCLCU90E42A000R", the code
    // WorkedExampleIsCorrect treats as valid.
    return corpo + CarattereDiControllo(corpo);
}

// A code whose check character is certainly wrong.
std::string ControlloErrato(const std::string &corpo)
{
    const char giusto = CarattereDiControllo(corpo);
    // Stepping to the next character always differs from the right one, and 'Z' wraps to 'A'
    // instead of stepping past the letters. An expected 'R' gives 'S', as in
    // OnlyTheCheckCharacterWrong.
    return corpo + (giusto == 'Z' ? 'A' : static_cast<char>(giusto + 1));
}

// Every failing report opens with these two lines: the header quoting the field text, then a blank
// line. That is why the first problem is read at rapporto.at(2).
Righe Intestazione(const std::string &campo)
{
    return {" ERRORI in: " + campo, ""};
}

// The left side is taken by value and the right side is appended to it, so an expected report
// reads as a chain of blocks in report order.
Righe operator+(Righe a, const Righe &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Expected day block, quoting the two day characters. It ends with the sex line because a bad day
// leaves the sex undecodable, and each use below follows it with BloccoData.
const Righe BloccoGiorno(const std::string &giorno)
{
    return {
        " - Il Giorno di Nascita, 10\xB0 e 11\xB0", "   carattere (" + giorno + "), \xE8 errato",
        "   Sono ammessi solo caratteri",           "   numerici compresi nell'intervallo",
        "   1-31 o 41-71, oppure compresi tra ",    "   L,M,N,P,Q,R,S,T,U,V nel caso",
        "   di codici fiscali differenziati.",      "",
        " - Il Sesso non \xE8 ricavabile.",         ""};
}

const Righe BloccoData(const std::string &posizioni)
{
    // Expected date block, quoting characters 7 to 11 (year, month and day). It follows a month or
    // day block, and it stands alone for a date that does not exist, as in LeapDays.
    return {" - La Data di Nascita non \xE8",
            "   ricavabile in quanto alcuni o ",
            "   tutti i caratteri, nelle posizioni",
            "   da n\xB0 7 a n\xB0 11 (" + posizioni + ")",
            "   sono errati",
            ""};
}

const Righe BloccoMese(const std::string &mese)
{
    // Expected month block, quoting the single ninth character.
    return {" - Il Mese di Nascita, 9\xB0 carattere",
            "   (" + mese + "), \xE8 errato.",
            "   Sono ammessi solo caratteri",
            "   alfabetici compresi tra:",
            "   A,B,C,D,E,H,L,M,P,R,S,T.",
            ""};
}

const Righe BloccoLuogo(const std::string &sigla)
{
    // Expected block for a place code with no chosen row, quoting characters 12 to 15.
    return {" - La sigla della Localit\xE0 di",
            "   Nascita, dal 12\xB0 al 15\xB0 carattere (" + sigla + "),", "   \xE8 inesistente.",
            ""};
}

Righe BloccoControllo(char trovato, char atteso, bool primo)
{
    // A blank found character switches the second line to its "missing" wording.
    Righe r = {" - Il carattere di controllo, 16\xB0",
               std::string("   carattere (") + trovato +
                   (trovato == ' ' ? "), \xE8 mancante." : "), \xE8 errato."),
               "   Sono ammessi solo caratteri", "   alfabetici."};
    // primo says whether the check block is the first block. When it is first, one line names the
    // expected character; after other blocks, two lines do.
    if (primo) {
        r.push_back(std::string("   Dovrebbe essere: ") + atteso);
    } else {
        r.push_back("   Se non vi fossero stati errori,");
        r.push_back(std::string("   sarebbe dovuto essere: ") + atteso);
    }
    r.push_back("");
    return r;
}

Righe InformazioniValido(const std::string &campo)
{
    // The whole report of a valid code that carries substitution letters.
    return {" Informazioni: ",
            "",
            " - Il Codice Fiscale " + campo,
            "   \xE8 differenziato.",
            "   Questi codici vengono",
            "   rilasciati dal Ministero delle ",
            "   Finanze quando il codice fiscale ",
            "   ricavato dai dati di una persona",
            "   risulta gi\xE0 assegnato ad altro",
            "   soggetto avente dati anagrafici",
            "   uguali o molto simili",
            "   (DM 23/12/1976 art.6).",
            ""};
}

Righe InformazioniErrato(const std::string &campo)
{
    // Appended after the error blocks when a failing code still carries substitution letters, as
    // in DifferentiatedCodeWithWrongCheckCharacter.
    return {" Informazioni: ",
            "",
            " - Il Codice Fiscale " + campo,
            "   seppur errato, presenta alcune",
            "   caratteristiche di un codice ",
            "   fiscale differenziato. ",
            "   I codici differenziati vengono",
            "   rilasciati dal Ministero delle ",
            "   Finanze quando una stessa espressione",
            "   alfanumerica risulta comune a due",
            "   o pi\xF9 soggetti (DM 23/12/1976 art.6).",
            ""};
}

} // namespace

// --- Form checks of the Controlla command ---

TEST(AnalisiForma, ChecksInOrderWithTheirMessages)
{
    struct Caso
    {
        // Names the case in failure output. svuota and fuoco are the expected SvuotaCampo and
        // SpostaFuoco answers.
        const char *traccia;
        std::string testo;
        ErroreForma errore;
        std::string messaggio;
        bool svuota, fuoco;
    };
    // The position in these messages is 1-based. Only the first blank is reported, as the
    // two-blank case shows with position 8.
    const std::string blank16 =
        "In posizione 16 vi \xE8 un carattere\nspazio o vuoto non consentito.";
    const std::string lunghezza =
        "Il codice fiscale deve essere di 16\ncaratteri e non deve contenere spazi.";
    const std::string caratteri = "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z";
    // The cases show the order of the checks. Blanks alone count as empty. A 16-character text
    // with a blank is reported by position. Any other length is a length error, even with blanks
    // in it, as in the 19-character display form. Characters are checked only after that. Only an
    // empty entry clears the field, and character errors do not move the focus.
    const Caso casi[] = {
        {"empty", "", ErroreForma::Vuoto, "Nessun Codice Fiscale immesso !", true, true},
        {"blanks only", std::string(16, ' '), ErroreForma::Vuoto, "Nessun Codice Fiscale immesso !",
         true, true},
        {"last position unfilled", "BNCLCU90E42A000 ", ErroreForma::Spazio, blank16, false, true},
        {"blank in position 1", " NCLCU90E42A000R", ErroreForma::Spazio,
         "In posizione 1 vi \xE8 un carattere\nspazio o vuoto non consentito.", false, true},
        {"first of two blanks", "BNCLCU9 E4 A000R", ErroreForma::Spazio,
         "In posizione 8 vi \xE8 un carattere\nspazio o vuoto non consentito.", false, true},
        {"short", "BNCLCU90E42", ErroreForma::Lunghezza, lunghezza, false, true},
        {"longer than a field holds", "BNCLCU90E42A000RX", ErroreForma::Lunghezza, lunghezza, false,
         true},
        {"display form", "BNC LCU 90E42 A000R", ErroreForma::Lunghezza, lunghezza, false, true},
        {"small letter", "bNCLCU90E42A000R", ErroreForma::Caratteri, caratteri, false, false},
        {"sign", "BNCLCU90E42A000-", ErroreForma::Caratteri, caratteri, false, false},
        {"accented capital", "BNCLCU90E42A000\xC8", ErroreForma::Caratteri, caratteri, false,
         false},
        {"correct", "BNCLCU90E42A000R", ErroreForma::Nessuno, "", false, false},
        {"correct form, wrong content", "0000000000000000", ErroreForma::Nessuno, "", false, false},
    };
    for (const auto &caso : casi) {
        const EsitoForma esito = ControllaFormaCF(caso.testo);
        EXPECT_EQ(esito.errore, caso.errore) << caso.traccia;
        EXPECT_EQ(esito.Messaggio(), caso.messaggio) << caso.traccia;
        EXPECT_EQ(esito.SvuotaCampo(), caso.svuota) << caso.traccia;
        EXPECT_EQ(esito.SpostaFuoco(), caso.fuoco) << caso.traccia;
    }
}

// --- Place resolution ---

TEST_F(Analisi, PlaceCodeChoosesRowByFlagPreference)
{
    // riga -1 with empty name and province means no row was chosen. dettagliArchivio is what the
    // archive variant reports, while the plain lookup leaves dettagli false in every case here.
    struct Caso
    {
        const char *sigla;
        int riga;
        const char *luogo;
        const char *provincia;
        char flag;
        bool dettagliArchivio;
    };
    // The preference shown: blank beats O and V, P beats A, and O beats V. A V row alone is still
    // chosen, but a sole row flagged X is not. Codes of three or five characters find nothing.
    const Caso casi[] = {
        {"A000", 0, "ACQUAVIVA", "BA", ' ', false},
        {"B100", 3, "BORGO", "BO", ' ', false},
        {"C200", 5, "CASTEL PIANO", "CN", 'P', true},
        {"D300", 7, "DOSSO", "MI", 'O', false}, // an "O" row shows its own name
        {"E400", 8, "ERBA", "CO", 'V', true},   // so does a "V" row
        {"G600", 10, "GALLO", "PV", ' ', false},
        {"F500", -1, "", "", ' ', false}, // the only row has a flag outside the five
        {"Z999", -1, "", "", ' ', false},
        {"A00", -1, "", "", ' ', false},
        {"A0000", -1, "", "", ' ', false},
    };
    for (const auto &caso : casi) {
        const LocalitaScelta s = CercaSiglaLocalita(tabella, caso.sigla);
        EXPECT_EQ(s.riga, caso.riga) << caso.sigla;
        EXPECT_EQ(s.Trovata(), caso.riga >= 0) << caso.sigla;
        EXPECT_EQ(s.luogo, caso.luogo) << caso.sigla;
        EXPECT_EQ(s.provincia, caso.provincia) << caso.sigla;
        EXPECT_EQ(s.variazione, caso.flag) << caso.sigla;
        EXPECT_FALSE(s.dettagli) << caso.sigla;
        const LocalitaScelta a = CercaSiglaLocalitaArchivio(tabella, caso.sigla);
        EXPECT_EQ(a.riga, caso.riga) << caso.sigla;
        EXPECT_EQ(a.luogo, caso.luogo) << caso.sigla;
        EXPECT_EQ(a.dettagli, caso.dettagliArchivio) << caso.sigla;

        // RigaSigla serves the batch path and must choose the same row as the single lookup.
        const AnalizzatoreCF analizzatore(tabella, Anno);
        EXPECT_EQ(analizzatore.RigaSigla(caso.sigla), caso.riga) << caso.sigla;
    }
}

TEST_F(Analisi, ArchiveVariantDetailsForAnAggregatedRow)
{
    // "A" alone is chosen and makes details available.
    tabella.Aggiungi(Record("PIEVE", "PG", "P100", 'A'));
    // Needed so the lookup sees the row just added.
    tabella.Completa();
    const LocalitaScelta a = CercaSiglaLocalitaArchivio(tabella, "P100");
    EXPECT_EQ(a.luogo, "PIEVE");
    EXPECT_TRUE(a.dettagli);
}

// --- The analysis ---

TEST_F(Analisi, WorkedExampleIsCorrect)
{
    // Day 42 means a female born on the 2nd (42 - 40). Month E reads as 05 and year 90, so the
    // date is 02/05/90. Place A000 is row 0.
    const RisultatoAnalisi r = Analizza("BNCLCU90E42A000R");
    EXPECT_TRUE(r.valido);
    EXPECT_TRUE(r.rapporto.empty());
    EXPECT_FALSE(r.dettagliDisponibili);
    EXPECT_TRUE(r.luogoNoto);
    EXPECT_TRUE(r.infoLuogoInSospeso);
    EXPECT_EQ(r.sostituzioni, 0);
    EXPECT_EQ(r.etichetta, "BNC LCU 90E42 A000R");
    EXPECT_EQ(r.cognome, "..B..N..C..");
    EXPECT_EQ(r.nome, "..L..C..U..");
    EXPECT_EQ(r.sesso, "F");
    EXPECT_EQ(r.data, "02/05/90");
    EXPECT_EQ(r.luogo, "ACQUAVIVA");
    EXPECT_EQ(r.provincia, "BA");
    EXPECT_EQ(r.riga, 0);
    EXPECT_EQ(r.variazione, ' ');
}

TEST_F(Analisi, RecalledEntryKeepsSurnameAndName)
{
    // richiamato true leaves cognome and nome unset instead of filling them from characters 1 to
    // 6. Sex and date are still decoded.
    const RisultatoAnalisi r = Analizza("BNCLCU90E42A000R", true);
    EXPECT_FALSE(r.cognome.has_value());
    EXPECT_FALSE(r.nome.has_value());
    EXPECT_EQ(r.sesso, "F");
    EXPECT_EQ(r.data, "02/05/90");
}

TEST_F(Analisi, DifferentiatedCodeDecodesAsThePlainOne)
{
    struct Caso
    {
        const char *corpo;
        int sostituzioni;
    };
    // Letters stand in for digits: L for 0, V for 9, Q for 4 and N for 2 here. sostituzioni counts
    // the replaced positions, up to 7 (positions 7, 8, 10, 11, 13, 14 and 15).
    const Caso casi[] = {
        {"BNCLCU90E42A00L", 1}, // position 15: 0 -> L
        {"BNCLCUVLE42A000", 2}, // year
        {"BNCLCUVLEQNALLL", 7}, // every digit position
    };
    for (const auto &caso : casi) {
        const std::string codice = ConControllo(caso.corpo);
        const RisultatoAnalisi r = Analizza(codice);
        // Each code decodes as its plain form and is valid, yet offers details and a report made
        // only of the information block.
        EXPECT_TRUE(r.valido) << codice;
        EXPECT_EQ(r.sostituzioni, caso.sostituzioni) << codice;
        EXPECT_TRUE(r.dettagliDisponibili) << codice;
        EXPECT_EQ(r.rapporto, InformazioniValido(codice)) << codice;
        EXPECT_EQ(r.sesso, "F") << codice;
        EXPECT_EQ(r.data, "02/05/90") << codice;
        EXPECT_EQ(r.luogo, "ACQUAVIVA") << codice;
        EXPECT_EQ(r.provincia, "BA") << codice;
        // The label shows the letters as typed.
        EXPECT_EQ(r.etichetta, FormaVisualizzata(codice)) << codice;
    }
}

TEST_F(Analisi, DifferentiatedCodeWithWrongCheckCharacter)
{
    const std::string corpo = "BNCLCU90E42A00L";
    // The expected check character is computed from the substituted body itself. The report then
    // gets the check block and InformazioniErrato instead of InformazioniValido.
    const std::string codice = ControlloErrato(corpo);
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_FALSE(r.valido);
    EXPECT_TRUE(r.dettagliDisponibili);
    EXPECT_EQ(r.rapporto, Intestazione(codice) +
                              BloccoControllo(codice[15], CarattereDiControllo(corpo), true) +
                              InformazioniErrato(codice));
}

TEST_F(Analisi, OnlyTheCheckCharacterWrong)
{
    // 'R' is the right check for this body, so 'S' fails only the check. The check block is then
    // first, hence primo is true.
    const RisultatoAnalisi r = Analizza("BNCLCU90E42A000S");
    EXPECT_FALSE(r.valido);
    EXPECT_TRUE(r.dettagliDisponibili);
    EXPECT_EQ(r.rapporto, Intestazione("BNCLCU90E42A000S") + BloccoControllo('S', 'R', true));
    // Everything else is still decoded.
    EXPECT_EQ(r.sesso, "F");
    EXPECT_EQ(r.data, "02/05/90");
    EXPECT_EQ(r.luogo, "ACQUAVIVA");
}

TEST_F(Analisi, MissingCheckCharacter)
{
    // A blank check character is reported as missing, with 'R' still named as the expected one.
    const RisultatoAnalisi r =
        AnalizzaCF("BNCLCU90E42A000 ", "BNCLCU90E42A000 ", false, tabella, Anno);
    EXPECT_EQ(r.rapporto, Intestazione("BNCLCU90E42A000 ") + BloccoControllo(' ', 'R', true));
    // A code passed short counts as padded with blanks.
    const RisultatoAnalisi corto =
        AnalizzaCF("BNCLCU90E42A000", "BNCLCU90E42A000", false, tabella, Anno);
    EXPECT_EQ(corto.rapporto, Intestazione("BNCLCU90E42A000") + BloccoControllo(' ', 'R', true));
}

TEST_F(Analisi, DayOutOfRangeLeavesTheSexField)
{
    // Day 35 lies between 31 and 41, so no sex can be taken and the sex field keeps no value. A
    // non-digit day empties it instead.
    const std::string codice = ConControllo("BNCLCU90E35A000");
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_FALSE(r.valido);
    EXPECT_FALSE(r.sesso.has_value());
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoGiorno("35") + BloccoData("90E35"));
    EXPECT_EQ(r.luogo, "ACQUAVIVA");
}

TEST_F(Analisi, DayValuesAtTheEdges)
{
    struct Caso
    {
        const char *giorno;
        bool valido;
        const char *sesso; // nullptr: left as it was
        const char *data;
    };
    // Male days run from 01 to 31 and female days from 41 to 71 (the day is the number minus 40).
    // A number out of range leaves the sex without a value, while a non-digit character sets it to
    // an empty string.
    const Caso casi[] = {
        {"01", true, "M", "01/01/90"}, {"31", true, "M", "31/01/90"},
        {"41", true, "F", "01/01/90"}, {"71", true, "F", "31/01/90"},
        {"00", false, nullptr, ""},    {"32", false, nullptr, ""},
        {"40", false, nullptr, ""},    {"72", false, nullptr, ""},
        {"99", false, nullptr, ""},    {"4X", false, "", ""},
        {"X1", false, "", ""},         {"QM", true, "F", "01/01/90"}, // substitution letters for 41
    };
    for (const auto &caso : casi) {
        // Month A and place A000 stay fixed; only the two day characters vary.
        const std::string codice = ConControllo(std::string("BNCLCU90A") + caso.giorno + "A000");
        const RisultatoAnalisi r = Analizza(codice);
        EXPECT_EQ(r.valido, caso.valido) << codice;
        if (caso.sesso == nullptr) {
            EXPECT_FALSE(r.sesso.has_value()) << codice;
        } else {
            EXPECT_EQ(r.sesso, caso.sesso) << codice;
        }
        EXPECT_EQ(r.data, caso.data) << codice;
    }
}

TEST_F(Analisi, DayNotDigitsEmptiesTheSexField)
{
    const std::string codice = ConControllo("BNCLCU90E4XA000");
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_EQ(r.sesso, "");
    // The date block quotes characters 7 to 11 exactly as typed, bad day included.
    EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoGiorno("4X") + BloccoData("90E4X"));
}

TEST_F(Analisi, MonthLetterNotAMonth)
{
    // F is not among the month letters, so the date stays empty while the sex still comes from day
    // 42.
    const std::string codice = ConControllo("BNCLCU90F42A000");
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_FALSE(r.valido);
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(r.sesso, "F");
    EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoMese("F") + BloccoData("90F42"));
}

TEST_F(Analisi, TwoErrorsMoveTheExpectedCharacterLines)
{
    // The month error comes before the check block, so BloccoControllo gets primo false and ends
    // with its two-line form.
    const std::string corpo = "BNCLCU90F42A000";
    const std::string codice = ControlloErrato(corpo);
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoMese("F") + BloccoData("90F42") +
                              BloccoControllo(codice[15], CarattereDiControllo(corpo), false));
}

TEST_F(Analisi, LeapDays)
{
    struct Caso
    {
        const char *corpo;
        bool valido;
        const char *data;
        int anno;
    };
    // anno is the current year given to the analysis. With 2150, "00" reads as 2100, which is not
    // a leap year, so 29 February fails. With 2026 it reads as 2000, which is a leap year. Day 69
    // is the 29th for a female (69 - 40).
    const Caso casi[] = {
        {"BNCLCU00B69A000", true, "29/02/00", 2026}, // 2000 is a leap year
        {"BNCLCU00B70A000", false, "", 2026},        // 30 February never
        {"BNCLCU01B69A000", false, "", 2026},        // 2001 is not
        {"BNCLCU00B69A000", false, "", 2150},        // nor is 2100
        {"BNCLCULLB69A000", true, "29/02/00", 2026}, // year as substitution letters
        {"BNCLCU90D31A000", false, "", 2026},        // 31 April
    };
    for (const auto &caso : casi) {
        const std::string codice = ConControllo(caso.corpo);
        const RisultatoAnalisi r = AnalizzaCF(codice, codice, false, tabella, caso.anno);
        EXPECT_EQ(r.valido, caso.valido) << codice << ' ' << caso.anno;
        EXPECT_EQ(r.data, caso.data) << codice << ' ' << caso.anno;
        if (!caso.valido) {
            // Each character is in range here, so the date block is the only one reported.
            EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoData(codice.substr(6, 5))) << codice;
        }
    }
}

TEST_F(Analisi, UnknownPlaceCode)
{
    // Z999 has no row. The result is riga -1, an empty place and province, and the place block
    // alone, while the date still decodes.
    const std::string codice = ConControllo("BNCLCU90E42Z999");
    const RisultatoAnalisi r = Analizza(codice);
    EXPECT_FALSE(r.valido);
    EXPECT_FALSE(r.luogoNoto);
    EXPECT_EQ(r.riga, -1);
    EXPECT_EQ(r.luogo, "");
    EXPECT_EQ(r.provincia, "");
    EXPECT_EQ(r.rapporto, Intestazione(codice) + BloccoLuogo("Z999"));
    EXPECT_EQ(r.data, "02/05/90");
}

TEST_F(Analisi, PlaceRowFlaggedOShowsItsOwnName)
{
    const RisultatoAnalisi r = Analizza(ConControllo("BNCLCU90E42D300"));
    EXPECT_TRUE(r.valido);
    EXPECT_EQ(r.riga, 7);
    // A valid result still carries the chosen row's flag in variazione.
    EXPECT_EQ(r.variazione, 'O');
    EXPECT_EQ(r.luogo, "DOSSO");
    EXPECT_EQ(r.provincia, "MI");
    // A valid plain code has no report, whatever the row's flag.
    EXPECT_FALSE(r.dettagliDisponibili);
}

TEST_F(Analisi, DifferentiatedPlaceNumberFindsThePlace)
{
    // 5 -> R, 0 -> L, 1 -> M: H501 typed as HRLM.
    const RisultatoAnalisi r = Analizza(ConControllo("RSSMRA85T10HRLM"));
    EXPECT_TRUE(r.valido);
    EXPECT_EQ(r.luogo, "ROMA");
    // The three replaced place digits count toward sostituzioni.
    EXPECT_EQ(r.sostituzioni, 3);
}

TEST_F(Analisi, EveryErrorBlockInOrder)
{
    // Every part is wrong: digits where letters belong, A and B in the year, month F, letters in
    // the day, X in the place number, an unknown place code and a digit as check. All blocks
    // therefore appear, in their fixed order, and the check block comes with primo false.
    const std::string codice = "123456ABFXXA0X01";
    const RisultatoAnalisi r = Analizza(codice);
    const char atteso = CarattereDiControllo(codice);
    const Righe lettere = {" - I caratteri, in posizione da n\xB0"
                           "1 a n\xB0"
                           "6 ",
                           "   (123456) relativi a",
                           "   cognome e nome, sono errati in quanto ",
                           "   non possono contenere caratteri ",
                           "   numerici",
                           ""};
    const Righe anno = {" - L'Anno di Nascita, 7\xB0 e 8\xB0",
                        "   carattere (AB), \xE8 errato.",
                        "   Sono ammessi solo caratteri",
                        "   numerici oppure compresi tra",
                        "   L,M,N,P,Q,R,S,T,U,V nel caso",
                        "   di codici fiscali differenziati.",
                        ""};
    // Quotes characters 13 to 15 and precedes the place block for the same code.
    const Righe numero = {" - Parte della sigla della Localit\xE0 di Nascita,",
                          "   dal 13\xB0 al 15\xB0 carattere (0X0),",
                          "   \xE8 errata. In questa posizione ",
                          "   sono ammessi solo caratteri",
                          "   numerici oppure compresi tra",
                          "   L,M,N,P,Q,R,S,T,U,V nel caso",
                          "   di codici fiscali differenziati.",
                          ""};
    EXPECT_EQ(r.rapporto, Intestazione(codice) + lettere + anno + BloccoMese("F") +
                              BloccoGiorno("XX") + BloccoData("ABFXX") + numero +
                              BloccoLuogo("A0X0") + BloccoControllo('1', atteso, false));
    EXPECT_FALSE(r.valido);
    EXPECT_TRUE(r.dettagliDisponibili);
    // A, B, F and X are not among the substitution letters listed in the year block, so nothing
    // counts as substituted.
    EXPECT_EQ(r.sostituzioni, 0);
    EXPECT_EQ(r.sesso, "");
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(r.luogo, "");
    EXPECT_FALSE(r.luogoNoto);
    EXPECT_EQ(r.cognome, "..1..2..3..");
    EXPECT_EQ(r.nome, "..4..5..6..");
    // The label groups the characters as 3, 3, 5 and 5, separated by blanks.
    EXPECT_EQ(r.etichetta, "123 456 ABFXX A0X01");
}

TEST_F(Analisi, HeaderAndLabelQuoteTheCodeField)
{
    // The field text is quoted as it is; the label takes positions 1-6 from the code and the
    // rest from the field.
    const RisultatoAnalisi r =
        AnalizzaCF("BNCLCU90E42A000S", "BNFLJC36N54E06VT", false, tabella, Anno);
    EXPECT_EQ(r.rapporto.front(), " ERRORI in: BNFLJC36N54E06VT");
    EXPECT_EQ(r.etichetta, "BNC LCU 90E42 A00LS");
}

TEST_F(Analisi, FirstProblemIsTheFirstLineOfTheFirstBlock)
{
    struct Caso
    {
        std::string codice;
        std::string problema;
    };
    // The cases run in reverse report order, and each one's first block is the one named. The
    // expected text is the block's first line without its leading and trailing blanks. A valid
    // code yields an empty string.
    const Caso casi[] = {
        {"BNCLCU90E42A000R", ""},
        {"BNCLCU90E42A000S", "- Il carattere di controllo, 16\xB0"},
        {ConControllo("BNCLCU90E42Z999"), "- La sigla della Localit\xE0 di"},
        {ConControllo("BNCLCU90E42A0X0"), "- Parte della sigla della Localit\xE0 di Nascita,"},
        {ConControllo("BNCLCU90B30A000"), "- La Data di Nascita non \xE8"},
        {ConControllo("BNCLCU90E99A000"), "- Il Giorno di Nascita, 10\xB0 e 11\xB0"},
        {ConControllo("BNCLCU90Z42A000"), "- Il Mese di Nascita, 9\xB0 carattere"},
        {ConControllo("BNCLCU9XE42A000"), "- L'Anno di Nascita, 7\xB0 e 8\xB0"},
        {"123456ABFXXA0X01", "- I caratteri, in posizione da n\xB0"
                             "1 a n\xB0"
                             "6"},
    };
    for (const auto &caso : casi) {
        // EsaminaCF gives the verdict without building a report. Its first problem must equal the
        // trimmed third line of the full report.
        const VerdettoCF v = EsaminaCF(caso.codice, tabella, Anno);
        EXPECT_EQ(PrimoProblema(v), caso.problema) << caso.codice;
        const RisultatoAnalisi r = Analizza(caso.codice);
        if (!caso.problema.empty()) {
            EXPECT_EQ(Rifila(r.rapporto.at(2)), caso.problema) << caso.codice;
        }
    }
}

// --- The batch entry point gives the answers of the full analysis ---

TEST_F(Analisi, BatchAnswersAsTheFullCheck)
{
    // Every entry here except 123456ABFXXA0X01 fails the form checks, which sends it down the
    // form-error branch of the loop.
    std::vector<std::string> codici = {
        "",
        "   ",
        "BNCLCU90E42A000",
        "BNCLCU90E42A000RR",
        "BNCLCU90E42A000 ",
        "bnclcu90e42a000r",
        "BNCLCU90E42A000\xC8",
        "123456ABFXXA0X01",
        "BNC LCU 90E42 A000R",
    };
    // The bases include fixture place codes with different flag preferences, F500 whose only row
    // is not chosen, and BNCLCUVLEQNALLL with every digit substituted.
    const std::string basi[] = {
        "BNCLCU90E42A000", "BNCLCU00B69A000", "RSSMRA85T10H501", "RSSMRA85T10B100",
        "RSSMRA85T10C200", "RSSMRA85T10D300", "RSSMRA85T10E400", "RSSMRA85T10G600",
        "RSSMRA85T10F500", "BNCLCUVLEQNALLL",
    };
    // Ten replacements: digits, letters inside and outside the substitution set, and a blank that
    // makes a form error.
    const std::string sostituti = "059ALMVXZ ";
    for (const auto &base : basi) {
        const std::string codice = ConControllo(base);
        codici.push_back(codice);
        codici.push_back(ControlloErrato(base));
        // Each of the 16 positions gets each replacement. For positions 1 to 15, a second copy
        // also gets a fresh check character, so it fails only in content. Per base that is 2 + 160
        // + 150 = 312 codes; with 10 bases and the 9 entries above, the total is 3129.
        for (std::size_t i = 0; i < 16; ++i) {
            for (const char c : sostituti) {
                std::string variato = codice;
                variato[i] = c;
                codici.push_back(variato);
                if (i < 15) {
                    variato[15] = CarattereDiControllo(variato);
                    codici.push_back(variato);
                }
            }
        }
    }

    const AnalizzatoreCF analizzatore(tabella, Anno);
    int validi = 0;
    for (const auto &codice : codici) {
        const EsitoRapido rapido = analizzatore.Verifica(codice);

        const EsitoForma forma = ControllaFormaCF(codice);
        // On a form error the batch must report the form message as its problem and decode
        // nothing; sesso 0 means no sex.
        if (!forma.Corretto()) {
            EXPECT_FALSE(rapido.valido) << codice;
            EXPECT_EQ(rapido.problema, forma.Messaggio()) << codice;
            EXPECT_EQ(rapido.sesso, 0) << codice;
            EXPECT_EQ(rapido.Data(), "") << codice;
            EXPECT_EQ(rapido.luogo, "") << codice;
            EXPECT_EQ(rapido.provincia, "") << codice;
            continue;
        }
        const RisultatoAnalisi r = AnalizzaCF(codice, codice, false, tabella, Anno);
        validi += r.valido;
        EXPECT_EQ(rapido.valido, r.valido) << codice;
        // The batch's 0 sex maps to the empty string that an unset optional gives.
        const std::string sesso = rapido.sesso ? std::string(1, rapido.sesso) : std::string();
        EXPECT_EQ(sesso, r.sesso.value_or("")) << codice;
        EXPECT_EQ(rapido.Data(), r.data) << codice;
        EXPECT_EQ(rapido.luogo, r.luogo) << codice;
        EXPECT_EQ(rapido.provincia, r.provincia) << codice;
        // The batch problem is the trimmed first block line, or empty when the code is valid.
        EXPECT_EQ(rapido.problema, r.valido ? std::string() : std::string(Rifila(r.rapporto.at(2))))
            << codice;

        // The analyzer's own Analizza must give the same report and row as the free function.
        const RisultatoAnalisi p = analizzatore.Analizza(codice, codice, false);
        EXPECT_EQ(p.rapporto, r.rapporto) << codice;
        EXPECT_EQ(p.riga, r.riga) << codice;
    }
    // The table above exercises both outcomes.
    EXPECT_GT(validi, 20);
    // Both bounds guard the mix: more than 20 valid codes, and fewer than half of the 3129 codes
    // (1564).
    EXPECT_LT(validi, static_cast<int>(codici.size()) / 2);
}

namespace {

// Compares the batch answer with the form checks and the full analysis for every code.
void ConfrontaConAnalisi(const TabellaComuni &tabella, const std::vector<std::string> &codici)
{
    const AnalizzatoreCF analizzatore(tabella, Anno);
    for (const auto &codice : codici) {
        const EsitoRapido rapido = analizzatore.Verifica(codice);
        const RisultatoAnalisi r = AnalizzaCF(codice, codice, false, tabella, Anno);
        // ASSERT_TRUE returns from this helper on failure, since every code passed to it must have
        // a correct form.
        ASSERT_TRUE(ControllaFormaCF(codice).Corretto()) << codice;
        EXPECT_EQ(rapido.valido, r.valido) << codice;
        EXPECT_EQ(rapido.luogo, r.luogo) << codice;
        EXPECT_EQ(rapido.provincia, r.provincia) << codice;
        EXPECT_EQ(rapido.Data(), r.data) << codice;
        // Characters 12 to 15 of the code are its place code.
        EXPECT_EQ(analizzatore.RigaSigla(codice.substr(11, 4)), r.riga) << codice;
    }
}

} // namespace

TEST(AnalisiTabellaReale, BatchAnswersAsTheFullCheck)
{
    TabellaComuni tabella;
    // Adjacent-literal joining requires VELMORA_SOURCE_DIR to expand to a string literal.
    const std::string file = TrovaFile(VELMORA_SOURCE_DIR "/data", FileComuni);
    // Skips instead of failing when Carica returns a true value or the loaded table has no rows.
    if (tabella.Carica(file) || tabella.Vuota())
        GTEST_SKIP() << "no municipality file at " << file;
    // One code for every row's place code, born on the 1st of May 1990.
    std::vector<std::string> codici;
    for (int riga = 0; riga < tabella.Righe(); ++riga) {
        const std::string corpo = "RSSMRA90E01" + std::string(tabella.Riga(riga).Sigla());
        codici.push_back(ConControllo(corpo));
    }
    ConfrontaConAnalisi(tabella, codici);
}

TEST(AnalisiTabellaReale, TableTooLargeForThePackedIndex)
{
    // Beyond 65534 rows the batch goes through the code index, with the same answers.
    TabellaComuni tabella;
    // 26 letters times 1000 digit triples give 26000 distinct codes, so the 70000 rows repeat
    // codes; one row in seven is flagged blank and the rest V. Row 69000 gets W356: 69000 % 26 =
    // 22, 69000 / 26 = 2653, 69000 / 260 = 265, 69000 / 2600 = 26.
    for (int riga = 0; riga < 70000; ++riga) {
        const char sigla[5] = {
            static_cast<char>('A' + riga % 26), static_cast<char>('0' + riga / 26 % 10),
            static_cast<char>('0' + riga / 260 % 10), static_cast<char>('0' + riga / 2600 % 10), 0};
        tabella.Aggiungi(
            Record("LUOGO " + std::to_string(riga), "PR", sigla, riga % 7 == 0 ? ' ' : 'V'));
    }
    tabella.Completa();
    std::vector<std::string> codici;
    // Every 13th row from 69000 gives 77 codes, all from rows past 65534.
    for (int riga = 69000; riga < 70000; riga += 13)
        codici.push_back(ConControllo("RSSMRA90E01" + std::string(tabella.Riga(riga).Sigla())));
    ConfrontaConAnalisi(tabella, codici);
    const AnalizzatoreCF analizzatore(tabella, Anno);
    // Only the prefix is checked, because rows sharing a code have different names and any of them
    // may be chosen.
    EXPECT_EQ(analizzatore.Verifica(codici.front()).luogo.substr(0, 6), "LUOGO ");
}

// The batch resolves each code once from the code index; where a code in small letters
// (a damaged file) sits among the rows of the same code, it still chooses the row that a
// single lookup chooses.
TEST(AnalisiIndice, TheBatchChoosesAsTheLookupAlsoAmongMixedCase)
{
    TabellaComuni tabella;
    for (int riga = 0; riga < 12; ++riga) {
        // Row 1 holds the small-letter a001. The other odd rows hold A001 and the even rows hold
        // B002.
        const std::string sigla = riga == 1 ? "a001" : (riga % 2 ? "A001" : "B002");
        // Flags cycle blank, V, O, P by row, so each code has several candidate rows with
        // different flags.
        tabella.Aggiungi(Record("LUOGO " + std::to_string(riga), "PR", sigla, " VOP"[riga % 4]));
    }
    tabella.Completa();
    const AnalizzatoreCF analizzatore(tabella, Anno);
    // a001 is looked up as well, so the small-letter code is compared too.
    for (const char *sigla : {"A001", "B002", "a001"})
        EXPECT_EQ(analizzatore.RigaSigla(sigla), CercaSiglaLocalita(tabella, sigla).riga) << sigla;
}

// The batch reads the date from the days of each month of the current century: the last
// days of every month, in leap and common years, in centuries whose "00" is a leap year, a
// common year or no year at all, give the full check's answer.
TEST_F(Analisi, BatchDatesAgreeWithTheFullCheckInEveryCentury)
{
    // The pairs 28, 29, 30 and 31 test male last days, and 69, 70 and 71 test the female 29th,
    // 30th and 31st.
    const char giorni[] = {'2', '8', '2', '9', '3', '0', '3', '1', '6', '9', '7', '0', '7', '1'};
    for (const int anno : {2026, 2100, 1999, 50}) {
        const AnalizzatoreCF analizzatore(tabella, anno);
        // Every two-digit year from 00 to 99 is paired with every month letter and every day pair.
        for (int aa = 0; aa < 100; aa += 1) {
            for (const char mese : TabellaMesi) {
                for (std::size_t g = 0; g < sizeof giorni; g += 2) {
                    const std::string corpo = std::string("RSSMRA") + char('0' + aa / 10) +
                                              char('0' + aa % 10) + mese + giorni[g] +
                                              giorni[g + 1] + "A000";
                    const std::string codice = ConControllo(corpo);
                    const EsitoRapido rapido = analizzatore.Verifica(codice);
                    const RisultatoAnalisi r = AnalizzaCF(codice, codice, false, tabella, anno);
                    // ASSERT stops at the first mismatch, so one disagreement does not flood the
                    // output across thousands of codes.
                    ASSERT_EQ(rapido.valido, r.valido) << codice << " " << anno;
                    ASSERT_EQ(rapido.Data(), r.data) << codice << " " << anno;
                    // A 0 sex from the batch maps to the empty string, matching an unset optional.
                    ASSERT_EQ(rapido.sesso ? std::string(1, rapido.sesso) : "",
                              r.sesso.value_or(""))
                        << codice << " " << anno;
                }
            }
        }
    }
}
