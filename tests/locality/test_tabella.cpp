/*
 * Tests the place tables: the municipality table built row by row from fixed-width records, its
 * first-letter and code indexes, choosing a row by name and province, loading the encrypted files,
 * and the letter-by-letter completion of the place field. Most tests start from TabellaDiProva,
 * which adds records with Aggiungi and finishes with Completa before any lookup. The code-index
 * tests compare the index with an order rebuilt independently by OrdineAtteso, and the load test
 * compares each loaded row with what LeggiFileTabella yields for the same bytes.
 */
#include "Cifrario.h"
#include "Completamento.h"
#include "Fixture.h"
#include "TabellaLocalita.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A small table in file order: by name, each first letter one run.
TabellaComuni TabellaDiProva()
{
    TabellaComuni t;
    // Row 0 carries the variation flag 'O'; rows 0 and 1 share code A001, and rows 2 and 3 share
    // the name ABBADIA in two provinces, which the code and selection tests rely on.
    t.Aggiungi(RecordDiProva("ABANO", "PD", "A001", 'O'));                          // 0
    t.Aggiungi(RecordDiProva("ABANO TERME", "PD", "A001"));                         // 1
    t.Aggiungi(RecordDiProva("ABBADIA", "PD", "A002"));                             // 2
    t.Aggiungi(RecordDiProva("ABBADIA", "SI", "A003"));                             // 3
    t.Aggiungi(RecordDiProva("MILANO", "MI", "F205"));                              // 4
    t.Aggiungi(RecordDiProva("MILANO MARITTIMA", "RA", "F206"));                    // 5
    t.Aggiungi(RecordDiProva("ROMA", "RM", "H501"));                                // 6
    t.Aggiungi(RecordDiProva("SAN GIOVANNI DI UN NOME LUNGHISSIMO", "XX", "Z999")); // 7, cut to 34
    // Completa follows the last Aggiungi, so the letter runs are read from the finished table.
    t.Completa();
    return t;
}

// Reduces index entries to their row numbers, so a lookup result can be compared with a plain
// vector of ints.
std::vector<int> Righe(std::span<const VoceIndiceSigla> voci)
{
    std::vector<int> righe;
    for (const auto &v : voci)
        righe.push_back(v.riga);
    return righe;
}

} // namespace

TEST(TabellaComuni, ColumnsComeFromTheirRecordPositions)
{
    const TabellaComuni t = TabellaDiProva();
    ASSERT_EQ(t.Righe(), 8);
    // The name column keeps its blank padding: the 11 characters of ABANO TERME plus 23 blanks
    // make 34, so a comparison must include the blanks or go through Rifila.
    EXPECT_EQ(t.Riga(1).Nome(), "ABANO TERME                       ");
    EXPECT_EQ(t.Riga(1).Provincia(), "PD");
    EXPECT_EQ(t.Riga(1).Sigla(), "A001");
    EXPECT_EQ(t.Riga(0).Variazione(), 'O');
    // The 35-character name loses its last letter, O, to the 34-character column.
    EXPECT_EQ(t.Riga(7).Nome(), "SAN GIOVANNI DI UN NOME LUNGHISSIM");
}

// Each letter maps to the first row of its run: A to 0, M to 4, R to 6 and S to 7.
TEST(TabellaComuni, FirstLetterIndexPointsAtEachRun)
{
    const TabellaComuni t = TabellaDiProva();
    EXPECT_EQ(t.InizioLettera('A'), 0);
    EXPECT_EQ(t.InizioLettera('M'), 4);
    EXPECT_EQ(t.InizioLettera('R'), 6);
    EXPECT_EQ(t.InizioLettera('S'), 7);
    // A letter or digit that begins no name also gives 0, the same as 'A', so a result of 0 alone
    // does not tell whether the letter is present.
    EXPECT_EQ(t.InizioLettera('Q'), 0) << "a letter that begins no name";
    EXPECT_EQ(t.InizioLettera('1'), 0);
}

// Every row holding the code is returned, and only whole four-character matches count.
TEST(TabellaComuni, LookupByCodeReturnsEveryRowAndOnlyExactCodes)
{
    const TabellaComuni t = TabellaDiProva();
    EXPECT_EQ(Righe(t.CercaPerSigla("A001")), (std::vector<int>{0, 1}));
    EXPECT_EQ(Righe(t.CercaPerSigla("A002")), (std::vector<int>{2}));
    EXPECT_EQ(Righe(t.CercaPerSigla("H501")), (std::vector<int>{6}));
    // Codes sharing the first three characters of held codes, or none at all.
    EXPECT_TRUE(t.CercaPerSigla("A000").empty());
    EXPECT_TRUE(t.CercaPerSigla("A004").empty());
    EXPECT_TRUE(t.CercaPerSigla("F207").empty());
    EXPECT_TRUE(t.CercaPerSigla("Z998").empty());
    EXPECT_TRUE(t.CercaPerSigla("B000").empty());
    // A three-character prefix of held codes is not a match.
    EXPECT_TRUE(t.CercaPerSigla("A00").empty());
    // A table without rows, never completed, answers with an empty result.
    EXPECT_TRUE(TabellaComuni().CercaPerSigla("A001").empty());
}

TEST(TabellaComuni, RowsOfOneCodeFollowTheTextOrderOfTheirNumbers)
{
    // Rows 6 and 57 hold the same code: the index entries "X1006" and "X10057" sort as
    // text, so row 57 comes first.
    TabellaComuni t;
    // Sixty rows, each with its own code Y100 to Y159 except rows 6 and 57, which both get X100.
    for (int i = 0; i < 60; ++i)
        t.Aggiungi(RecordDiProva("NOME " + std::to_string(100 + i), "PR",
                                 i == 6 || i == 57 ? "X100" : "Y" + std::to_string(100 + i)));
    t.Completa();
    // Numeric order would give {6, 57}; the text order of the entries puts 57 first.
    EXPECT_EQ(Righe(t.CercaPerSigla("X100")), (std::vector<int>{57, 6}));
}

// Both arguments are trimmed of blanks, the whole name and the province must match, and the result
// is the row index or -1.
TEST(TabellaComuni, SelectLocalityByTrimmedNameAndProvince)
{
    const TabellaComuni t = TabellaDiProva();
    EXPECT_EQ(t.SelezionaLocalita("ABBADIA", "SI"), 3);
    EXPECT_EQ(t.SelezionaLocalita("  ABBADIA ", " PD"), 2);
    // ABANO picks row 0, not ABANO TERME, because the name must match in full.
    EXPECT_EQ(t.SelezionaLocalita("ABANO", "PD"), 0);
    EXPECT_EQ(t.SelezionaLocalita("ABBADIA", "RM"), -1);
    // A partial name such as ABBAD matches nothing.
    EXPECT_EQ(t.SelezionaLocalita("ABBAD", "PD"), -1);
    EXPECT_EQ(t.SelezionaLocalita("1ROMA", "RM"), -1);
    EXPECT_EQ(t.SelezionaLocalita("", ""), -1);
}

// With the second argument true every flag tested gives details; with false only A, O, P and V do,
// and lower-case o is refused.
TEST(TabellaComuni, DetailsAvailability)
{
    for (char flag : {'A', 'O', 'P', 'V'}) {
        EXPECT_TRUE(DettagliDisponibili(flag, false)) << flag;
        EXPECT_TRUE(DettagliDisponibili(flag, true)) << flag;
    }
    for (char flag : {' ', 'X', 'o'}) {
        EXPECT_FALSE(DettagliDisponibili(flag, false)) << flag;
        EXPECT_TRUE(DettagliDisponibili(flag, true)) << flag;
    }
}

TEST(TabelleLocalita, LoadsBothFilesAndNamesTheOneThatIsMissing)
{
    CartellaTemporanea cartella;
    std::string comuni;
    for (const char *nome : {"ALFA", "BETA", "GAMMA"})
        comuni += CriptaRecord(RecordDiProva(nome, "PR", "A123") + "\r\n");
    // Only the municipality file is written, so loading stops at the aggregation file.
    ScriviFile(cartella.File("WxDllclt0.xde"), comuni);

    TabelleLocalita tabelle;
    auto errore = tabelle.Carica(cartella.Percorso().string());
    ASSERT_TRUE(errore.has_value());
    EXPECT_NE(errore->file.find("WxDllslap.xde"), std::string::npos);
    // Rows loaded before the failure stay in the table.
    EXPECT_EQ(tabelle.comuni.Righe(), 3) << "rows loaded before the failure stay";

    // An aggregation record is a municipality-shaped key record, then the receiving name padded to
    // 33 characters (ALFA plus 29 blanks), a blank, the province PR and the code A123.
    std::string slap = RecordDiProva("BETA", "PR", "A123", 'P') + std::string("ALFA") +
                       std::string(29, ' ') + " PRA123";
    ScriviFile(cartella.File("WxDllSlap.xde"), CriptaRecord(slap + "\r\n"));
    errore = tabelle.Carica(cartella.Percorso().string());
    ASSERT_FALSE(errore.has_value());
    ASSERT_EQ(tabelle.aggregazioni.Righe(), 1);
    const RigaAggregazione &r = tabelle.aggregazioni.Riga(0);
    EXPECT_EQ(r.Chiave(), RecordDiProva("BETA", "PR", "A123", 'P'));
    EXPECT_EQ(Rifila(r.NomeRicevente()), "ALFA");
    EXPECT_EQ(r.ProvinciaRicevente(), "PR");
    EXPECT_EQ(r.SiglaRicevente(), "A123");
    // The aggregation table's letter index follows the key's name, BETA, so B begins at row 0.
    EXPECT_EQ(tabelle.aggregazioni.InizioLettera('B'), 0);

    // An empty aggregation file is a table without rows.
    ScriviFile(cartella.File("WxDllSlap.xde"), "");
    EXPECT_FALSE(tabelle.Carica(cartella.Percorso().string()).has_value());
    EXPECT_EQ(tabelle.aggregazioni.Righe(), 0);
}

// Completion, typed letter by letter as the place field receives it.
struct CasoDigitazione
{
    // Names the case in the test name and in failure output.
    const char *nome;
    // Characters fed to the field one at a time.
    const char *digitato;
    // Text the field should hold once every character has been typed.
    const char *testo;
    // Province shown, empty unless a whole name has been chosen.
    const char *provincia;
    // Row the field settles on.
    int riga;
    // Whether the text names a place in full.
    bool scelto;

    friend void PrintTo(const CasoDigitazione &c, std::ostream *os) { *os << c.nome; }
};

class Completamento : public ::testing::TestWithParam<CasoDigitazione>
{
};

// DigitaLuogo types the characters of the case into the field one after another and returns the
// state that results.
TEST_P(Completamento, TypingSettlesOnTheFirstRowThatContinuesTheText)
{
    const auto &c = GetParam();
    const TabellaComuni t = TabellaDiProva();
    const StatoLuogo stato = DigitaLuogo(t, c.digitato);
    EXPECT_EQ(stato.testo, c.testo);
    EXPECT_EQ(stato.provincia, c.provincia);
    EXPECT_EQ(stato.riga, c.riga);
    EXPECT_EQ(stato.luogoScelto, c.scelto);
}

// Traced cases: ABANO plus a blank keeps the blank because ABANO TERME continues it, landing on
// row 1 unchosen; ROMA plus a blank refuses the blank and stays chosen on row 6; in MIXLANO only X
// is refused and the rest completes MILANO; a leading digit leaves the text empty, while a leading
// sign is dropped and ROMA is still read; Q is kept though no name begins with it, but nothing
// after it is accepted; lower case is never accepted.
INSTANTIATE_TEST_SUITE_P(
    Casi, Completamento,
    ::testing::Values(
        CasoDigitazione{"partial_name", "ABB", "ABB", "", 2, false},
        CasoDigitazione{"whole_name", "ABBADIA", "ABBADIA", "PD", 2, true},
        CasoDigitazione{"shorter_name_first", "ABANO", "ABANO", "PD", 0, true},
        CasoDigitazione{"blank_continues_longer_name", "ABANO ", "ABANO ", "", 1, false},
        CasoDigitazione{"longer_name", "ABANO TERME", "ABANO TERME", "PD", 1, true},
        CasoDigitazione{"blank_after_last_name_refused", "ROMA ", "ROMA", "RM", 6, true},
        CasoDigitazione{"letter_nobody_continues_refused", "ROMAX", "ROMA", "RM", 6, true},
        CasoDigitazione{"refusal_in_the_middle", "MIXLANO", "MILANO", "MI", 4, true},
        CasoDigitazione{"blank_then_name", "MILANO MA", "MILANO MA", "", 5, false},
        CasoDigitazione{"digit_first_empties", "9", "", "", 0, false},
        CasoDigitazione{"sign_first_empties", "-ROMA", "ROMA", "RM", 6, true},
        CasoDigitazione{"letter_beginning_no_name", "Q", "Q", "", 0, false},
        CasoDigitazione{"further_letters_refused", "QUARTO", "Q", "", 0, false},
        CasoDigitazione{"cut_name_whole", "SAN GIOVANNI DI UN NOME LUNGHISSIM",
                        "SAN GIOVANNI DI UN NOME LUNGHISSIM", "XX", 7, true},
        CasoDigitazione{"never_more_than_34", "SAN GIOVANNI DI UN NOME LUNGHISSIMO",
                        "SAN GIOVANNI DI UN NOME LUNGHISSIM", "XX", 7, true},
        CasoDigitazione{"lower_case_is_not_typed_by_the_field", "roma", "", "", 0, false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(Completamento, ARefusedCharacterPutsTheCaretAtTheEnd)
{
    const TabellaComuni t = TabellaDiProva();
    StatoLuogo stato = DigitaLuogo(t, "ROM");
    // A string of accepted characters leaves the caret flag false.
    EXPECT_FALSE(stato.cursoreAllaFine);
    // The next state is computed from the whole new text together with the previous state.
    stato = Completa(t, "ROMZ", stato);
    EXPECT_EQ(stato.testo, "ROM");
    EXPECT_TRUE(stato.cursoreAllaFine);
}

// Emptying the field clears the province and the choice and sends the row back to 0.
TEST(Completamento, DeletingTheWholeTextEmptiesTheProvinceAndGoesBackToRowZero)
{
    const TabellaComuni t = TabellaDiProva();
    StatoLuogo stato = DigitaLuogo(t, "ROMA");
    ASSERT_EQ(stato.provincia, "RM");
    stato = Completa(t, "", stato);
    EXPECT_EQ(stato.testo, "");
    EXPECT_EQ(stato.provincia, "");
    EXPECT_EQ(stato.riga, 0);
    EXPECT_FALSE(stato.luogoScelto);
}

TEST(Completamento, AWholeNameEditedBackIsNoLongerChosen)
{
    const TabellaComuni t = TabellaDiProva();
    StatoLuogo stato = DigitaLuogo(t, "MILANO");
    ASSERT_TRUE(stato.luogoScelto);
    // MILAN is still continued by MILANO, so the row stays 4 while the choice and the province are
    // cleared.
    stato = Completa(t, "MILAN", stato);
    EXPECT_FALSE(stato.luogoScelto);
    EXPECT_EQ(stato.provincia, "");
    EXPECT_EQ(stato.riga, 4);
}

// Text arriving at once is cut back from its end until some name continues it.
TEST(Completamento, PastedTextIsShortenedUntilSomeNameContinuesIt)
{
    const TabellaComuni t = TabellaDiProva();
    // ROMA XYZ is cut down to ROMA, because ROMA plus a blank continues no name.
    StatoLuogo stato = Completa(t, "ROMA XYZ", StatoLuogo{});
    EXPECT_EQ(stato.testo, "ROMA");
    EXPECT_TRUE(stato.luogoScelto);
    EXPECT_EQ(stato.provincia, "RM");
    // A longer name keeps the blank.
    stato = Completa(t, "MILANO XYZ", StatoLuogo{});
    // MILANO plus a blank survives because MILANO MARITTIMA continues it, so the field sits on row
    // 5 without a choice.
    EXPECT_EQ(stato.testo, "MILANO ");
    EXPECT_FALSE(stato.luogoScelto);
    EXPECT_EQ(stato.riga, 5);
}

// With no rows, the first letter is kept as for a letter that begins no name, and each later one
// is refused.
TEST(Completamento, EmptyTableRefusesEverythingAfterTheFirstLetter)
{
    const TabellaComuni vuota;
    const StatoLuogo stato = DigitaLuogo(vuota, "AB");
    EXPECT_EQ(stato.testo, "A");
    EXPECT_FALSE(stato.luogoScelto);
}

namespace {

// The code index as its text entries (code, then row number in decimal) sort without regard
// to letter case, worked out the slow way.
std::vector<int> OrdineAtteso(const TabellaComuni &t)
{
    // Each entry is the upper-cased code followed by the decimal row number: code a001 at row 7
    // becomes "A0017".
    std::vector<std::pair<std::string, int>> voci;
    for (int riga = 0; riga < t.Righe(); ++riga) {
        std::string testo(t.Riga(riga).Sigla());
        for (char &c : testo)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        voci.emplace_back(testo + std::to_string(riga), riga);
    }
    // Plain text order of these strings fixes the expected row order.
    std::sort(voci.begin(), voci.end());
    std::vector<int> righe;
    for (const auto &v : voci)
        righe.push_back(v.second);
    return righe;
}

} // namespace

// Many rows share a few codes, their numbers of one to four digits; with a code in small
// letters, or one that is no letter and three digits, among them (a damaged file), the order
// is the same.
TEST(TabellaComuni, TheCodeIndexIsInCodeThenRowTextOrder)
{
    // A null pointer runs the pass with only well-formed codes; each other entry is put at rows 7,
    // 507, 1007 and so on, where the row number modulo 500 is 7.
    const char *strane[] = {nullptr, "a001", "A0X1", "#001"};
    for (const char *strana : strane) {
        SCOPED_TRACE(strana ? strana : "sound codes");
        // The fixed seed gives every pass the same codes: A, B or C, then 00, then a digit from 0
        // to 3.
        std::mt19937 caso(5);
        TabellaComuni t;
        // Holds the same rows but never gets Completa, so its lookups start without an index.
        TabellaComuni senzaIndice;
        for (int riga = 0; riga < 3000; ++riga) {
            std::string sigla = {static_cast<char>('A' + caso() % 3), '0', '0',
                                 static_cast<char>('0' + caso() % 4)};
            if (strana && riga % 500 == 7)
                sigla = strana;
            t.Aggiungi(RecordDiProva("NOME", "PR", sigla));
            senzaIndice.Aggiungi(RecordDiProva("NOME", "PR", sigla));
        }
        t.Completa();
        // A lookup before the index is built finds the same rows in the same order.
        for (const char *sigla :
             {"A000", "B002", "C003", "a001", "A001", "A0X1", "#001", "A00", "D000", "B00"}) {
            // The first lookup of a table scans its rows, the second builds the index.
            const TabellaComuni nuova = senzaIndice;
            for (int volta = 0; volta < 2; ++volta) {
                std::vector<int> righe;
                // The callback collects each row it is given and returns true.
                nuova.PerSigla(sigla, [&](int riga) {
                    righe.push_back(riga);
                    return true;
                });
                EXPECT_EQ(righe, Righe(t.CercaPerSigla(sigla))) << sigla << " " << volta;
            }
        }
        // The whole index must follow the text order of code and row number, odd codes included.
        EXPECT_EQ(Righe(t.IndiceSigle()), OrdineAtteso(t));
        // The rows of B002 must come out in the same order they hold in the full expected order.
        EXPECT_EQ(Righe(t.CercaPerSigla("B002")), [&] {
            std::vector<int> righe;
            for (int riga : OrdineAtteso(t)) {
                if (t.Riga(riga).Sigla() == "B002")
                    righe.push_back(riga);
            }
            return righe;
        }());
    }
}

namespace {

// Encrypts each record on its own with a CR LF appended, leaving the last one bare when
// ultimoSenzaFine is set, and joins the results.
std::string Cifrati(const std::vector<std::string> &records, bool ultimoSenzaFine = false)
{
    std::string file;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool fine = !(ultimoSenzaFine && i + 1 == records.size());
        file += CriptaRecord(records[i] + (fine ? "\r\n" : ""));
    }
    return file;
}

} // namespace

// The table holds the file's own bytes, decrypted: each row is what the record reader
// yields for it, whatever the file's shape.
TEST(TabellaComuni, RowsDecodedFromTheFileAreThoseOfTheRecordReader)
{
    std::vector<std::string> molti;
    for (int i = 0; i < 1234; ++i)
        molti.push_back(RecordDiProva("COMUNE " + std::to_string(i), "PR",
                                      "A" + std::to_string(100 + i % 900), " OVAP"[i % 5]));
    std::string conFineRiga = RecordDiProva("RIGA", "XX", "X000");
    // A CR LF pair is put inside the name field, to check that the reader does not split the
    // record there.
    conFineRiga[5] = '\r';
    conFineRiga[6] = '\n';
    // A hundred and a hundred and one records lie on either side of a round count of rows.
    const std::vector<std::string> pochi(molti.begin(), molti.begin() + 100);
    const std::vector<std::string> cento(molti.begin(), molti.begin() + 101);
    struct Caso
    {
        const char *nome;
        std::string file;
    };
    const Caso casi[] = {
        {"empty", ""},
        {"a hundred records", Cifrati(pochi)},
        {"a hundred and one", Cifrati(cento)},
        {"many", Cifrati(molti)},
        {"last without its line end", Cifrati(pochi, true)},
        {"a short trailing fragment", Cifrati(pochi) + CriptaRecord("FRAMMENTO")},
        {"a line end inside the data", Cifrati({conFineRiga, molti[3]})},
    };
    CartellaTemporanea cartella;
    const std::string file = cartella.File("t.xde");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviFile(file, c.file);
        std::vector<std::string> attese;
        // The record reader's output for the same file is the expected content.
        ASSERT_FALSE(LeggiFileTabella(
            file, DatiComune, [&](int, std::string_view dati) { attese.emplace_back(dati); }));
        TabellaComuni t;
        t.Aggiungi(RecordDiProva("VECCHIA", "XX", "X999")); // replaced by the load
        // Carica must replace the row added beforehand, leaving exactly the rows the reader found.
        ASSERT_FALSE(t.Carica(file));
        ASSERT_EQ(t.Righe(), static_cast<int>(attese.size()));
        for (int riga = 0; riga < t.Righe(); ++riga)
            ASSERT_EQ(t.Riga(riga).Record(), attese[static_cast<std::size_t>(riga)]) << riga;
        EXPECT_EQ(Righe(t.IndiceSigle()), OrdineAtteso(t));
        // A row added after the load keeps the same shape.
        t.Aggiungi(RecordDiProva("NUOVA", "NN", "N001"));
        EXPECT_EQ(t.Riga(t.Righe() - 1).Sigla(), "N001");
        if (!attese.empty()) {
            // Adding a row after the load leaves the last loaded row untouched.
            EXPECT_EQ(t.Riga(t.Righe() - 2).Record(), attese.back());
        }
    }
}
