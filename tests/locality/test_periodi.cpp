// The periods file: days as numbers, the text the builder writes, the table the loader reads,
// and how a data folder with or without periods and manifest loads.

#include "Cifrario.h"
#include "FileDati.h"
#include "Fixture.h"
#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds one fixed-width period record: the code, both days as eight zero-padded digits, the
// province and the name. resize pads with spaces, or cuts, to DatiPeriodo. For example, 18610317
// and 99991231 give "1861031799991231" after the code. The 24-byte buffer holds the 16 digits and
// the NUL.
std::string Periodo(std::string_view sigla, int dal, int al, std::string_view provincia,
                    std::string_view nome)
{
    char date[24];
    std::snprintf(date, sizeof date, "%08d%08d", dal, al);
    std::string r = std::string(sigla) + date + std::string(provincia) + std::string(nome);
    r.resize(DatiPeriodo, ' ');
    return r;
}

} // namespace

// Days are yyyymmdd integers. 1900 has no 29 February while 2000 and 2024 do, and the last day
// 99991231 is its own successor. The dopo values of invalid days are never checked.
TEST(GiorniDelleEpoche, CalendarArithmetic)
{
    struct Caso
    {
        int giorno;
        int dopo;
        bool valido;
    };
    const Caso casi[] = {
        {19270726, 19270727, true},  {19281231, 19290101, true}, {20000228, 20000229, true},
        {19000228, 19000301, true},  {20240229, 20240301, true}, {19000229, 19000301, false},
        {19270732, 19270801, false}, {99991231, 99991231, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.giorno);
        EXPECT_EQ(GiornoValido(c.giorno), c.valido);
        if (c.valido) {
            EXPECT_EQ(GiornoDopo(c.giorno), c.dopo);
        }
    }
    EXPECT_FALSE(GiornoValido(0));
    EXPECT_FALSE(GiornoValido(19271301));
    EXPECT_EQ(GiornoTesto(18610317), "17/03/1861");
}

TEST(TestoPeriodi, JoinsWhatTouchesAndKeepsGapsNamesAndProvinces)
{
    // The expected text shows what TestoPeriodi does. Rows come out ordered by code, then by first
    // day. Rows of the same code, province and name are joined when one starts the day after the
    // other ends, so the A001 eras from 19470522 run to 99991231. The gap from 19280512 to
    // 19470522 stays, and the province change keeps the B002 rows apart. The overlapping C003 rows
    // become 19000101 to 19600101. Every row ends in CRLF.
    const std::string testo = TestoPeriodi({
        {"B002", "TN", "SAN FELICE", 19470312, 19480313},
        {"B002", "BZ", "SAN FELICE", 19480314, 19740917},
        {"A001", "CB", "ORATINO", 19700303, GiornoSenzaFine}, // only the ISTAT code changed
        {"A001", "CB", "ORATINO", 18610317, 19280512},
        {"A001", "CB", "ORATINO", 19470522, 19700302},
        {"C003", "XX", "DOPPIO", 19000101, 19500101}, // overlapping rows of the register
        {"C003", "XX", "DOPPIO", 19400101, 19600101},
    });
    EXPECT_EQ(testo, Periodo("A001", 18610317, 19280512, "CB", "ORATINO") + "\r\n" +
                         Periodo("A001", 19470522, 99991231, "CB", "ORATINO") + "\r\n" +
                         Periodo("B002", 19470312, 19480313, "TN", "SAN FELICE") + "\r\n" +
                         Periodo("B002", 19480314, 19740917, "BZ", "SAN FELICE") + "\r\n" +
                         Periodo("C003", 19000101, 19600101, "XX", "DOPPIO") + "\r\n");
    EXPECT_EQ(TestoPeriodi(std::vector<PeriodoSorgente>{}), "");
}

TEST(TabellaPeriodi, ErasByCodeInOrderOfTheirFirstDay)
{
    // Records are added in any order, and Completa runs after the last Aggiungi and before any
    // lookup. Epoche then returns the eras of exactly that code, ordered by first day.
    TabellaPeriodi t;
    EXPECT_TRUE(t.Aggiungi(Periodo("H837", 19480314, 19740917, "BZ", "SAN FELICE")));
    EXPECT_TRUE(t.Aggiungi(Periodo("A089", 19270727, 99991231, "AG", "AGRIGENTO")));
    EXPECT_TRUE(t.Aggiungi(Periodo("H837", 19470312, 19480313, "TN", "SAN FELICE")));
    EXPECT_TRUE(t.Aggiungi(Periodo("A089", 18610317, 19270726, "AG", "GIRGENTI")));
    t.Completa();
    const auto a089 = t.Epoche("A089");
    ASSERT_EQ(a089.size(), 2u);
    // Names keep the spaces that padded the record, hence Rifila.
    EXPECT_EQ(Rifila(a089[0].Nome()), "GIRGENTI");
    // Contiene includes the last day of an era and excludes the next, so 19270726 belongs to the
    // first A089 era and 19270727 only to the second.
    EXPECT_TRUE(a089[0].Contiene(19270726));
    EXPECT_FALSE(a089[0].Contiene(19270727));
    EXPECT_EQ(a089[1].al, GiornoSenzaFine);
    const auto h837 = t.Epoche("H837");
    ASSERT_EQ(h837.size(), 2u);
    EXPECT_EQ(h837[0].Provincia(), "TN");
    EXPECT_EQ(h837[1].Provincia(), "BZ");
    // Only a whole exact code matches: a neighbour, a longer code and the empty string all find
    // nothing.
    EXPECT_TRUE(t.Epoche("A088").empty());
    EXPECT_TRUE(t.Epoche("A0899").empty());
    EXPECT_TRUE(t.Epoche("").empty());
}

// A damaged file may hold any byte in a place code: the order of the table and the lookup
// agree on every byte, so no era hides another.
TEST(TabellaPeriodi, CodesOfAnyByteAreFoundAgain)
{
    TabellaPeriodi t;
    // The codes start with bytes below, inside and above the ASCII letters, including 0x7F and
    // bytes with the high bit set. If plain char compared as signed in one place and unsigned in
    // the other, those codes would sort on the wrong side of "A" and a search could miss them.
    for (const char *sigla : {"A001",
                              "\xC0"
                              "001",
                              "a001",
                              "\x7F"
                              "001",
                              "\xFF"
                              "001"})
        ASSERT_TRUE(t.Aggiungi(Periodo(sigla, 18610317, 99991231, "AA", "X")));
    t.Completa();
    for (const EpocaSigla &e : t.Tutte()) {
        const auto trovate = t.Epoche(e.Sigla());
        ASSERT_EQ(trovate.size(), 1u) << e.Sigla();
        // Comparing addresses requires Epoche to return the very elements held in Tutte, not
        // copies.
        EXPECT_EQ(&trovate[0], &e);
    }
}

TEST(TabellaPeriodi, ARecordWithoutTwoDaysInOrderIsNoEra)
{
    const char *traccia[] = {"letters in a date", "no such day", "ends before it begins",
                             "too short"};
    // Each record is damaged in one way. The first has its eight-character first date overwritten
    // with letters, the second names 30 February, the third ends the day before it begins, and the
    // fourth is cut to 30 characters.
    const std::string record[] = {
        Periodo("A001", 1861, 99991231, "AA", "X").replace(4, 8, "1861AB17"),
        Periodo("A001", 19270230, 99991231, "AA", "X"),
        Periodo("A001", 19270727, 19270726, "AA", "X"),
        Periodo("A001", 19270727, 99991231, "AA", "X").substr(0, 30),
    };
    for (std::size_t i = 0; i < std::size(record); ++i) {
        SCOPED_TRACE(traccia[i]);
        TabellaPeriodi t;
        EXPECT_FALSE(t.Aggiungi(record[i]));
        // A rejected record leaves nothing behind in the table.
        EXPECT_TRUE(t.Vuota());
    }

    // In a file: the loader names the file and the row, and keeps the sound eras.
    CartellaTemporanea cartella;
    // Two CRLF-terminated records, the second being the impossible-day record from above.
    ScriviFile(cartella.File("p.xde"),
               CriptaRecord(Periodo("A001", 18610317, 99991231, "AA", "UNO") + "\r\n") +
                   CriptaRecord(record[1] + "\r\n"));
    TabellaPeriodi t;
    const auto errore = t.Carica(cartella.File("p.xde"));
    ASSERT_TRUE(errore.has_value());
    // Rows are counted from 1, so the bad second record is "riga 2". The message names the file as
    // written.
    EXPECT_EQ(errore->Messaggio(), "Impossibile leggere il file \"" + cartella.File("p.xde") +
                                       "\": file danneggiato: la riga 2 ha date non valide");
    // The load fails yet keeps the sound first row.
    EXPECT_EQ(t.Righe(), 1);
}

namespace {

// A folder of two municipalities and their blank history, no aggregation.
void Tabelle(const CartellaTemporanea &c)
{
    // Writes the three tables a folder needs: two municipality records, two blank 40-character
    // history rows, and an empty aggregation file. No periods file is written.
    ScriviFile(c.File("WxDllclt0.xde"),
               CriptaRecord(RecordDiProva("ALFA", "AA", "A001") + "\r\n") +
                   CriptaRecord(RecordDiProva("BETA", "BB", "B001") + "\r\n"));
    ScriviFile(c.File("WxDllclt1.xde"), CriptaRecord(std::string(40, ' ') + "\r\n") +
                                            CriptaRecord(std::string(40, ' ') + "\r\n"));
    ScriviFile(c.File("WxDllslap.xde"), "");
}

} // namespace

TEST(TabelleLocalita, PeriodsLoadWithTheTablesAndMayBeAbsentWithoutAManifest)
{
    CartellaTemporanea c;
    Tabelle(c);
    const std::string cartella = c.Percorso().string();
    TabelleLocalita t;
    // Carica returns an optional error, where an empty one means success. With no manifest, the
    // missing periods file is no fault and verificati stays false.
    ASSERT_FALSE(t.Carica(cartella));
    EXPECT_TRUE(t.periodi.Vuota()) << "a folder from elsewhere may have no periods";
    EXPECT_FALSE(t.verificati);

    // The file is written in mixed case, while the error below names WxDllper.xde, so the lookup
    // ignores letter case.
    ScriviFile(c.File("wxdllPER.xde"),
               CriptaRecord(Periodo("A001", 18610317, 99991231, "AA", "ALFA") + "\r\n"));
    ASSERT_FALSE(t.Carica(cartella));
    EXPECT_EQ(t.periodi.Epoche("A001").size(), 1u) << "found whatever the letter case";

    // A manifest lists the periods like the others: once vouched for, they must be there.
    ASSERT_FALSE(ScriviManifesto(cartella));
    ASSERT_FALSE(t.Carica(cartella));
    EXPECT_TRUE(t.verificati);
    std::filesystem::remove(c.File("wxdllPER.xde"));
    const auto errore = t.Carica(cartella);
    ASSERT_TRUE(errore.has_value());
    EXPECT_NE(errore->file.find("WxDllper.xde"), std::string::npos) << errore->file;
}

TEST(TabelleLocalita, ThePeriodsOfAFolderFromElsewhereMustBeRecords)
{
    CartellaTemporanea c;
    Tabelle(c);
    const std::string sano =
        CriptaRecord(Periodo("A001", 18610317, 99991231, "AA", "ALFA") + "\r\n");
    // Two stray bytes leave a length that is no whole number of records.
    ScriviFile(c.File("WxDllper.xde"), sano + "xy");
    TabelleLocalita t;
    auto errore = t.Carica(c.Percorso().string());
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->motivo, "file danneggiato: la lunghezza non è un numero intero di record");
    // A last record without its line end is still a record.
    ScriviFile(c.File("WxDllper.xde"), sano + sano.substr(0, DatiPeriodo));
    EXPECT_FALSE(t.Carica(c.Percorso().string()));
    EXPECT_EQ(t.periodi.Righe(), 2);
}

// Without a manifest a row of any text is a record; with one the manifest alone decides.
TEST(ControllaIntegrita, OnlyWhatCannotBeARecordIsDamage)
{
    struct Caso
    {
        const char *traccia;
        std::string record;
        // nullptr means the file must load without damage.
        const char *motivo; // nullptr: sound
    };
    // A blank code or province, flag X and a lower-case code are all accepted. Control bytes, a
    // line feed inside the name and 0x7F are all reported against row 2, after the sound row 1.
    const Caso casi[] = {
        {"blank place code", RecordDiProva("B", "BB", "    "), nullptr},
        {"blank province", RecordDiProva("B", "  ", "B001"), nullptr},
        {"flag X", RecordDiProva("B", "BB", "B001", 'X'), nullptr},
        {"lower-case code", RecordDiProva("B", "BB", "b001"), nullptr},
        {"control characters", RecordDiProva("B", "BB", std::string("\x01\x02\x03\x04", 4)),
         "file danneggiato: la riga 2 ha caratteri di controllo"},
        {"a line feed in the name", RecordDiProva("B\nX", "BB", "B001"),
         "file danneggiato: la riga 2 ha caratteri di controllo"},
        {"delete", RecordDiProva("B\x7FX", "BB", "B001"),
         "file danneggiato: la riga 2 ha caratteri di controllo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        CartellaTemporanea cartella;
        const std::string file = cartella.File("c.xde");
        ScriviFile(file, CriptaRecord(RecordDiProva("A", "AA", "A001") + "\r\n") +
                             CriptaRecord(c.record + "\r\n"));
        TabellaComuni t;
        // Loading succeeds in every case, so only ControllaIntegrita tells damage apart.
        ASSERT_FALSE(t.Carica(file));
        const auto errore = ControllaIntegrita(t, file);
        EXPECT_EQ(errore.has_value(), c.motivo != nullptr);
        if (errore && c.motivo) {
            EXPECT_EQ(errore->motivo, c.motivo);
        }
    }
}
