/*
 * Checks LettoreCsv, a reader fed text through repeated calls to `Leggi` and closed by `Fine`. It
 * calls back once per record with the record's row number and fields. It also notes the separator,
 * byte-order mark, quoting and CR LF line ends, and keeps an error text. The helper `Leggi` feeds
 * a text all at once or in fixed-size pieces, so the tests can show that the cut points never
 * change the records. Utf8Valido is checked on its own at the end.
 */
#include "LettoreCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Letto
{
    // Each record pairs its row number, counted in lines of the file, with a copy of its fields.
    std::vector<std::pair<long long, std::vector<std::string>>> record;
    FormatoCsv formato;
    std::string errore;
};

// Reads `testo` in pieces of `pezzo` bytes (0: all at once).
Letto Leggi(const std::string &testo, std::size_t pezzo = 0, std::size_t massimo = 1 << 20)
{
    Letto letto;
    LettoreCsv lettore(
        [&](const RecordCsv &r) {
            // Only the first `r.numero` entries of `r.campi` belong to the record, so only those
            // are copied.
            letto.record.emplace_back(
                r.riga, std::vector<std::string>(r.campi.begin(),
                                                 r.campi.begin() + static_cast<long>(r.numero)));
        },
        massimo);
    bool riuscito = true;
    if (pezzo == 0) {
        riuscito = lettore.Leggi(testo);
    } else {
        // Feeding stops at the first failed piece, and `Fine` is called only if every piece was
        // accepted.
        for (std::size_t i = 0; i < testo.size() && riuscito; i += pezzo)
            riuscito = lettore.Leggi(std::string_view(testo).substr(i, pezzo));
    }
    if (riuscito)
        lettore.Fine();
    letto.formato = lettore.Formato();
    letto.errore = lettore.Errore();
    return letto;
}

using Campi = std::vector<std::string>;

} // namespace

TEST(LettoreCsv, QuotedFieldsKeepDelimitersQuotesAndLineBreaks)
{
    const std::string testo = "cognome;note\r\n"
                              "\"Rossi\";\"via Roma; 3\"\r\n"
                              "Bianchi;\"detto \"\"il Biondo\"\"\"\r\n"
                              "Verdi;\"prima riga\r\nseconda riga\"\r\n"
                              "Neri;ultima";
    // Pieces of one byte split every quote pair and every CR LF. Pieces of seven bytes cut fields
    // at uneven points.
    for (const std::size_t pezzo : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(pezzo);
        const Letto l = Leggi(testo, pezzo);
        ASSERT_TRUE(l.errore.empty()) << l.errore;
        ASSERT_EQ(l.record.size(), 5u);
        EXPECT_EQ(l.record[1].second, (Campi{"Rossi", "via Roma; 3"}));
        EXPECT_EQ(l.record[2].second, (Campi{"Bianchi", "detto \"il Biondo\""}));
        EXPECT_EQ(l.record[3].second, (Campi{"Verdi", "prima riga\r\nseconda riga"}));
        // The last row needs no line end.
        EXPECT_EQ(l.record[4].second, (Campi{"Neri", "ultima"}));
        // A line break inside a field does not count as a row.
        EXPECT_EQ(l.record[4].first, 5);
    }
}

TEST(LettoreCsv, DelimiterComesFromTheFirstRow)
{
    struct Caso
    {
        const char *nome;
        std::string testo;
        char separatore;
        Campi seconda;
    };
    // The separator is taken from the first row outside quotes. A single column falls back to the
    // semicolon.
    const Caso casi[] = {
        {"semicolon", "a;b;c\n1;2,5;3\n", ';', {"1", "2,5", "3"}},
        {"comma", "a,b,c\n1,\"2;5\",3\n", ',', {"1", "2;5", "3"}},
        {"tab", "a\tb\tc\n1\t2 5\t3\n", '\t', {"1", "2 5", "3"}},
        {"a comma inside quotes does not count", "\"a,b\";c\n1;2\n", ';', {"1", "2"}},
        {"one column", "codice_fiscale\nRSSMRA80A01H501U\n", ';', {"RSSMRA80A01H501U"}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const Letto l = Leggi(caso.testo);
        EXPECT_EQ(l.formato.separatore, caso.separatore);
        ASSERT_EQ(l.record.size(), 2u);
        EXPECT_EQ(l.record[1].second, caso.seconda);
    }
}

TEST(LettoreCsv, ByteOrderMarkLineEndAndQuotingAreNoted)
{
    const Letto bom = Leggi("\xEF\xBB\xBF\"cognome\";\"nome\"\r\n\"Rossi\";\"Mario\"\r\n");
    EXPECT_TRUE(bom.formato.bom);
    EXPECT_TRUE(bom.formato.virgolette);
    EXPECT_TRUE(bom.formato.crlf);
    ASSERT_EQ(bom.record.size(), 2u);
    // The mark is not part of the first name.
    EXPECT_EQ(bom.record[0].second, (Campi{"cognome", "nome"}));

    const Letto semplice = Leggi("cognome;nome\nRossi;Mario\n");
    EXPECT_FALSE(semplice.formato.bom);
    EXPECT_FALSE(semplice.formato.virgolette);
    EXPECT_FALSE(semplice.formato.crlf);
}

TEST(LettoreCsv, EmptyLinesAreSkippedButCounted)
{
    for (const std::string fine : {"\n", "\r\n"}) {
        SCOPED_TRACE(fine == "\n" ? "LF" : "CR LF");
        const Letto l = Leggi("a;b" + fine + fine + "1;2" + fine + fine + fine + "3;4" + fine);
        ASSERT_EQ(l.record.size(), 3u);
        EXPECT_EQ(l.record[1].first, 3);
        EXPECT_EQ(l.record[2].first, 6);
    }
}

TEST(LettoreCsv, CarriageReturnsAloneEndRowsToo)
{
    // Old spreadsheets of the Mac end their lines with a carriage return alone.
    for (const std::size_t pezzo : {std::size_t{0}, std::size_t{3}}) {
        // With pieces of three bytes, a carriage return is cut from what follows it. "5;6" is the
        // fourth line and needs no line end.
        const Letto l = Leggi("a;b\r1;2\r3;4\n5;6", pezzo);
        ASSERT_EQ(l.record.size(), 4u) << pezzo;
        EXPECT_EQ(l.record[1].second, (Campi{"1", "2"}));
        EXPECT_EQ(l.record[2].second, (Campi{"3", "4"}));
        EXPECT_EQ(l.record[3].second, (Campi{"5", "6"}));
        EXPECT_EQ(l.record[3].first, 4);
    }
}

TEST(LettoreCsv, BlanksAroundFieldsAreKept)
{
    // Neither spaces nor tabs are trimmed.
    const Letto l = Leggi("a;b\n  Rossi ; Mario\t\n");
    ASSERT_EQ(l.record.size(), 2u);
    EXPECT_EQ(l.record[1].second, (Campi{"  Rossi ", " Mario\t"}));
}

TEST(LettoreCsv, AnUnclosedQuoteStopsAtTheBoundInsteadOfTakingTheWholeFile)
{
    std::string testo = "a;b\n1;\"aperta\n";
    for (int i = 0; i < 5000; ++i)
        testo += "riga che non finisce mai;;;\n";
    // The quote opened on row 2 never closes. With a 16 KiB bound and 4 KiB pieces, the error must
    // begin with "riga 2 troppo lunga", and only the header record is delivered.
    const Letto l = Leggi(testo, 4096, 16 * 1024);
    EXPECT_EQ(l.errore.rfind("riga 2 troppo lunga", 0), 0u) << l.errore;
    EXPECT_EQ(l.record.size(), 1u);
}

TEST(Utf8, WellFormedAndMalformedTexts)
{
    struct Caso
    {
        const char *nome;
        std::string testo;
        bool valido;
    };
    // The last case puts one bad byte after a long run of ASCII, between ASCII bytes.
    const Caso casi[] = {
        {"ascii", "Rossi;Mario;ROMA", true},
        {"accent", "Nicol\xC3\xB2", true},
        {"three bytes", "\xE2\x82\xAC 10", true},
        {"windows-1252 accent", "Nicol\xF2", false},
        {"cut sequence", "Nicol\xC3", false},
        {"overlong", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"long ascii then bad", std::string(40, 'a') + "\xE8" + std::string(10, 'b'), false},
    };
    for (const Caso &caso : casi)
        EXPECT_EQ(Utf8Valido(caso.testo), caso.valido) << caso.nome;
}
