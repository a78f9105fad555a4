/*
 * Tests the information lines built for one municipality row from three sources: the row's flag,
 * the encrypted history file with one successor record per row, and the aggregation table. The
 * fixture keeps the municipality table and a list of history records in step, so row n of the
 * table pairs with record n of the file. Each lookup rewrites the whole history file before it
 * calls InformazioniLocalita. The cases cover changes of name, province and code, a change
 * followed by further changes, a merger, a split with its receiving localities, an unflagged row,
 * a row past the end of the file and a missing file.
 */
#include "StoricoLocalita.h"

#include "../locality/Fixture.h"
#include "Cifrario.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Righe = std::vector<std::string>;

// One history record of 40 data characters: successor name (34), province (2), code (4).
std::string Storico(std::string_view nome, std::string_view provincia, std::string_view sigla)
{
    // A name longer than 34 characters is cut and a shorter one is padded with blanks, so the
    // province always starts at 34 and the code at 36.
    std::string r(nome);
    r.resize(34, ' ');
    r += provincia;
    r += sigla;
    return r;
}

// One aggregation record: the municipality record (41) and the receiving locality.
std::string Aggregazione(const std::string &comune, std::string_view nome,
                         std::string_view provincia, std::string_view sigla)
{
    // The result is 41 characters of municipality record, the receiving name padded to 33, one
    // blank, then province and code: 41 + 33 + 1 + 2 + 4 = 81 characters.
    std::string r = comune;
    std::string ricevente(nome);
    ricevente.resize(33, ' ');
    r += ricevente;
    r += ' ';
    r += provincia;
    r += sigla;
    return r;
}

// Municipality table, aggregation table and a history file written as the maintenance
// conversion writes it: one encrypted record per row, line end included.
class StoricoLocalita : public ::testing::Test
{
protected:
    // Adds a municipality row and its history record; returns the row number.
    int Comune(const std::string &record, const std::string &storico = std::string(40, ' '))
    {
        // The table row and its history record are added together. A row added straight to
        // m_comuni has no history record, and the beyond-the-end test relies on that.
        m_comuni.Aggiungi(record);
        m_storico.push_back(storico);
        // This runs before any other row is added, so Righe() - 1 is the index of the row just
        // pushed.
        return m_comuni.Righe() - 1;
    }

    Righe Informazioni(int riga)
    {
        std::string file;
        for (const auto &r : m_storico)
            file += CriptaRecord(r + "\r\n");
        ScriviFile(m_cartella.File(std::string(FileStorico)), file);
        // The vector starts with a line, so the expectations also prove that the output is cleared
        // before it is filled.
        Righe righe{"da svuotare"};
        const EsitoFile errore = InformazioniLocalita(
            m_comuni, m_aggregazioni, m_cartella.File(std::string(FileStorico)), riga, righe);
        // On failure the error message is added to the assertion text.
        EXPECT_FALSE(errore.has_value()) << (errore ? errore->Messaggio() : "");
        return righe;
    }

    CartellaTemporanea m_cartella;
    TabellaComuni m_comuni;
    TabellaAggregazioni m_aggregazioni;
    std::vector<std::string> m_storico;
};

} // namespace

TEST_F(StoricoLocalita, ChangeOfNameProvinceOrCodeTellsOnlyWhatChanged)
{
    struct Caso
    {
        const char *nome;
        std::string storico;
        Righe attese;
    };
    // A successor equal to the row adds no line, even with leading blanks, so names are compared
    // after trimming. A change of code alone gets one line that does not repeat the locality.
    const Caso casi[] = {
        {"name only",
         Storico("VALLE NUOVA", "BG", "A001"),
         {"ha cambiato denominazione in", "VALLE NUOVA (BG) - A001"}},
        {"province only",
         Storico("VALLE ANTICA", "LC", "A001"),
         {"ha cambiato provincia in", "VALLE ANTICA (LC) - A001"}},
        {"name and province",
         Storico("VALLE NUOVA", "LC", "A001"),
         {"ha cambiato denominazione e provincia in", "VALLE NUOVA (LC) - A001"}},
        {"code only", Storico("VALLE ANTICA", "BG", "Z999"), {"ha cambiato Sigla Fiscale in Z999"}},
        {"name and code",
         Storico("VALLE NUOVA", "BG", "Z999"),
         {"ha cambiato denominazione in", "VALLE NUOVA (BG) - Z999",
          "ha inoltre cambiato Sigla Fiscale in Z999"}},
        {"nothing", Storico("VALLE ANTICA", "BG", "A001"), {}},
        {"blanks around the successor", Storico("  VALLE ANTICA", "BG", "A001"), {}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case rebuilds both tables from nothing. The filler row ALTRO puts the tested row at
        // index 1, so its history record is the second one in the file.
        m_comuni.Svuota();
        m_storico.clear();
        Comune(RecordDiProva("ALTRO", "MI", "B000"));
        const int riga = Comune(RecordDiProva("VALLE ANTICA", "BG", "A001", 'O'), caso.storico);
        m_comuni.Completa();
        // Every flagged row starts with a heading, an empty line and the row's own name, province
        // and code; each case adds only the lines that follow.
        Righe attese = {"INFORMAZIONI:", "", "VALLE ANTICA (BG) - A001"};
        attese.insert(attese.end(), caso.attese.begin(), caso.attese.end());
        EXPECT_EQ(Informazioni(riga), attese);
    }
}

TEST_F(StoricoLocalita, LaterChangesPointToTheSuccessorWithoutACodeLine)
{
    // With flag 'V' the successor line is followed by a note and a pointer back to the successor.
    // No separate code line appears, even though the code changes from C100 to C101.
    const int riga =
        Comune(RecordDiProva("BORGO", "TO", "C100", 'V'), Storico("BORGO ALTO", "TO", "C101"));
    EXPECT_EQ(Informazioni(riga),
              (Righe{"INFORMAZIONI:", "", "BORGO (TO) - C100", "ha cambiato denominazione in",
                     "BORGO ALTO (TO) - C101", "che ha, a sua volta, subito modifiche.", "",
                     "Per ulteriori informazioni vedi: ", "BORGO ALTO (TO) - C101"}));
}

TEST_F(StoricoLocalita, MergerNamesTheReceivingLocality)
{
    // With flag 'A' the history record names the locality the row was merged into.
    const int riga =
        Comune(RecordDiProva("CASALE", "PV", "D200", 'A'), Storico("CASTELLO", "PV", "D201"));
    EXPECT_EQ(Informazioni(riga), (Righe{"INFORMAZIONI:", "", "CASALE (PV) - D200",
                                         "\xE8 stata aggregata a: ", "CASTELLO (PV) - D201"}));
}

TEST_F(StoricoLocalita, SplitListsEveryReceivingLocalityAligned)
{
    const std::string diviso = RecordDiProva("MONTE", "AQ", "E300", 'P');
    const std::string omonimo = RecordDiProva("MONTE", "RI", "E301", 'P');
    Comune(RecordDiProva("MARE", "AQ", "E299"));
    // The split row sits between MARE and a namesake in another province, so the lookup must pick
    // the right one of two MONTE rows.
    const int riga = Comune(diviso);
    Comune(omonimo);
    m_comuni.Completa();
    // Rows of other localities come before, among and after the split's own rows. The omonimo rows
    // share the name but not the province or code, and none of these rows may appear in the
    // output.
    m_aggregazioni.Aggiungi(
        Aggregazione(RecordDiProva("LAGO", "AQ", "E100", 'P'), "RIVA", "AQ", "E101"));
    m_aggregazioni.Aggiungi(Aggregazione(diviso, "MONTALTO", "AQ", "E310"));
    m_aggregazioni.Aggiungi(Aggregazione(omonimo, "ALTRO RIETI", "RI", "E320"));
    m_aggregazioni.Aggiungi(Aggregazione(diviso, "PIANO", "CH", "E311"));
    m_aggregazioni.Aggiungi(Aggregazione(diviso, "SAN MARCO DEI MONTI", "AQ", "E312"));
    m_aggregazioni.Aggiungi(
        Aggregazione(RecordDiProva("NERA", "AQ", "E400", 'P'), "ROSSA", "AQ", "E401"));
    // Receiving names are padded to 33 columns before the province; for example MONTALTO has 8
    // letters and 25 blanks. The rows keep their table order.
    EXPECT_EQ(Informazioni(riga),
              (Righe{"INFORMAZIONI:", "", "MONTE (AQ) - E300",
                     "\xE8 stata aggregata a: ", "MONTALTO" + std::string(25, ' ') + "(AQ) - E310",
                     "PIANO" + std::string(28, ' ') + "(CH) - E311",
                     "SAN MARCO DEI MONTI" + std::string(14, ' ') + "(AQ) - E312"}));
}

TEST_F(StoricoLocalita, SplitWithoutAggregationRowsShowsOnlyItsFirstFourLines)
{
    const int riga = Comune(RecordDiProva("MONTE", "AQ", "E300", 'P'));
    // The only aggregation rows of "M" belong to another locality of the same name.
    m_aggregazioni.Aggiungi(
        Aggregazione(RecordDiProva("LAGO", "AQ", "E100", 'P'), "RIVA", "AQ", "E101"));
    m_aggregazioni.Aggiungi(
        Aggregazione(RecordDiProva("MONTE", "RI", "E301", 'P'), "ALTRO", "RI", "E320"));
    // The merger heading stays even when nothing follows it, both with only unrelated rows and
    // with an empty aggregation table.
    const Righe attese = {"INFORMAZIONI:", "", "MONTE (AQ) - E300", "\xE8 stata aggregata a: "};
    EXPECT_EQ(Informazioni(riga), attese);
    m_aggregazioni.Svuota();
    EXPECT_EQ(Informazioni(riga), attese);
}

TEST_F(StoricoLocalita, UnflaggedRowGivesNothing)
{
    // A blank flag gives no lines at all, not even the heading, although a history record exists.
    const int riga =
        Comune(RecordDiProva("PIANA", "CS", "F400", ' '), Storico("ALTROVE", "CS", "F401"));
    EXPECT_EQ(Informazioni(riga), Righe{});
}

TEST_F(StoricoLocalita, RowBeyondTheHistoryFileNamesNoSuccessor)
{
    Comune(RecordDiProva("PRIMA", "RM", "G500"));
    // Rows 1 and 2 are added straight to the table, so the history file written by the fixture
    // holds only the record for row 0.
    m_comuni.Aggiungi(RecordDiProva("SECONDA", "RM", "G501", 'O'));
    m_comuni.Aggiungi(RecordDiProva("TERZA", "RM", "G502", 'A'));
    // With no record for the row, the output stops after the row's own line, whatever its flag.
    EXPECT_EQ(Informazioni(1), (Righe{"INFORMAZIONI:", "", "SECONDA (RM) - G501"}));
    EXPECT_EQ(Informazioni(2), (Righe{"INFORMAZIONI:", "", "TERZA (RM) - G502"}));
}

TEST_F(StoricoLocalita, MissingHistoryFileIsAnErrorNamingTheFile)
{
    const int riga =
        Comune(RecordDiProva("CASALE", "PV", "D200", 'A'), Storico("CASTELLO", "PV", "D201"));
    const std::string assente = m_cartella.File("manca.xde");
    // The old line must be gone after the error as well.
    Righe righe{"vecchia riga"};
    const EsitoFile errore = InformazioniLocalita(m_comuni, m_aggregazioni, assente, riga, righe);
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->file, assente);
    // The message must contain the full path, not only the file name.
    EXPECT_NE(errore->Messaggio().find(assente), std::string::npos);
    EXPECT_TRUE(righe.empty());
}

TEST_F(StoricoLocalita, TablesFindTheHistoryFileInTheirDataDirectory)
{
    TabelleLocalita tabelle;
    // This overload takes the folder from the tables and looks for the history file there.
    tabelle.cartellaDati = m_cartella.Percorso().string();
    tabelle.comuni.Aggiungi(RecordDiProva("CASALE", "PV", "D200", 'A'));
    tabelle.comuni.Completa();
    // The file name is matched without regard to letter case.
    ScriviFile(m_cartella.File("wxdllclt1.XDE"),
               CriptaRecord(Storico("CASTELLO", "PV", "D201") + "\r\n"));
    Righe righe;
    // Row 0 is the only row and the file holds only its record, so the last line names the
    // locality it was merged into.
    ASSERT_FALSE(InformazioniLocalita(tabelle, 0, righe).has_value());
    EXPECT_EQ(righe.back(), "CASTELLO (PV) - D201");
}
