#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "Codifica.h"
#include "OrdineArchivio.h"
#include "RecordArchivio.h"

namespace {

VoceArchivio Persona(const std::string &cognome, const std::string &nome)
{
    return VoceArchivio::DaPersona(
        {cognome, nome, "XXXXXX80A01H501U", "M", "ROMA", "RM", "01/01/1980"});
}

std::vector<std::string> InOrdine(const std::vector<VoceArchivio> &voci)
{
    OrdineArchivio ordine;
    std::vector<std::string> didascalie;
    for (std::size_t i : ordine.Ordina(voci))
        didascalie.push_back(voci[i].Didascalia());
    return didascalie;
}

// Captions in the order a reader of an Italian list expects; each case is given shuffled.
struct CasoOrdine
{
    const char *nome;
    std::vector<std::string> attesi; // "COGNOME|NOME", in list order
};

class Ordine : public ::testing::TestWithParam<CasoOrdine>
{
};

TEST_P(Ordine, CaptionsSortTheItalianWay)
{
    std::vector<VoceArchivio> voci;
    std::vector<std::string> attese;
    for (const std::string &riga : GetParam().attesi) {
        const auto barra = riga.find('|');
        voci.push_back(Persona(riga.substr(0, barra), riga.substr(barra + 1)));
        attese.push_back(voci.back().Didascalia());
    }
    std::vector<VoceArchivio> rimescolate(voci.rbegin(), voci.rend());
    std::rotate(rimescolate.begin(), rimescolate.begin() + 1, rimescolate.end());
    EXPECT_EQ(InOrdine(rimescolate), attese);

    OrdineArchivio ordine;
    for (std::size_t i = 0; i + 1 < voci.size(); ++i)
        EXPECT_LT(ordine.Confronta(voci[i].Didascalia(), voci[i + 1].Didascalia()), 0)
            << attese[i] << " / " << attese[i + 1];
}

INSTANTIATE_TEST_SUITE_P(
    Didascalie, Ordine,
    ::testing::Values(
        CasoOrdine{"CognomePoiNome", {"ROSSI|ANNA", "ROSSI|MARIO", "VERDI|ANNA"}},
        CasoOrdine{"CognomeBrevePrimaDelPiuLungo", {"ROSSI|ZENO", "ROSSINI|ANNA", "ROSSIT|ANNA"}},
        CasoOrdine{"ApostrofoNonContaComeLettera",
                   {"DAMICO|LUCA", "D'ANGELO|ANNA", "DANIELI|MARIO", "DELLA ROSA|EVA",
                    "DELL'ACQUA|PIA", "DELLAGO|ANNA"}},
        CasoOrdine{"AccentiAccantoAllaLettera",
                   {"NICOLA|ANNA", "NICOL\xC0|ANNA", "NICOLINI|ANNA", "PERRONE|LUCA",
                    "PER\xD9|LUCA", "PESCE|LUCA"}},
        CasoOrdine{"SpazioNelCognome", {"DE LUCA|MARIA", "DE ROSSI|ANNA", "DEL BUE|ANNA"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Captions of many shapes: the order given by the quick keys agrees with the collation on
// every neighbouring pair, and so does the order of an archive that needs the collation for
// everything (a caption with a digit).
TEST(OrdineCasuale, EveryNeighbouringPairAgreesWithTheCollation)
{
    const std::string alfabeto = "AAEEIOURSTNLD  '-\xC0\xC8\xC9\xCC\xD2\xD9\xC7\xD1\xC4";
    std::mt19937 caso(7);
    auto parola = [&](std::size_t lunghezza) {
        std::string testo;
        for (std::size_t i = 0; i < lunghezza; ++i)
            testo += alfabeto[caso() % alfabeto.size()];
        return testo;
    };
    for (const bool conCifra : {false, true}) {
        std::vector<VoceArchivio> voci;
        for (int i = 0; i < 2000; ++i)
            voci.push_back(Persona("R" + parola(1 + caso() % 6), "A" + parola(caso() % 4)));
        if (conCifra)
            voci.push_back(Persona("ROSSI 2", "MARIO"));
        OrdineArchivio ordine;
        const std::vector<std::size_t> righe = ordine.Ordina(voci);
        ASSERT_EQ(righe.size(), voci.size());
        for (std::size_t i = 0; i + 1 < righe.size(); ++i) {
            const std::string a = voci[righe[i]].Didascalia();
            const std::string b = voci[righe[i + 1]].Didascalia();
            ASSERT_LE(ordine.Confronta(a, b), 0) << a << " / " << b << (conCifra ? " (slow)" : "");
        }
    }
}

TEST(OrdineUguali, EqualCaptionsKeepTheirSaveOrder)
{
    std::vector<VoceArchivio> voci = {Persona("ROSSI", "MARIO"), Persona("BIANCHI", "ANNA"),
                                      Persona("ROSSI", "MARIO")};
    OrdineArchivio ordine;
    EXPECT_EQ(ordine.Ordina(voci), (std::vector<std::size_t>{1, 0, 2}));
    EXPECT_EQ(ordine.Confronta("ROSSI  MARIO", "ROSSI  MARIO"), 0);
}

// The order the archive window has always shown: the toolkit's own Italian collator,
// letter case ignored, punctuation counted, on the caption without apostrophes and
// hyphens; equal texts by their bytes.
class OrdineToolkit
{
public:
    OrdineToolkit() : m_collatore(QLocale(QLocale::Italian, QLocale::Italy))
    {
        m_collatore.setCaseSensitivity(Qt::CaseInsensitive);
        m_collatore.setNumericMode(false);
        m_collatore.setIgnorePunctuation(false);
    }

    int Confronta(const std::string &a, const std::string &b) const
    {
        const int esito = m_collatore.compare(Testo(a), Testo(b));
        if (esito != 0)
            return esito;
        return a.compare(b);
    }

private:
    static QString Testo(const std::string &didascalia)
    {
        QString testo = QString::fromStdString(Utf8DaWin1252(didascalia));
        testo.remove(QLatin1Char('\''));
        testo.remove(QChar(0x2019));
        testo.remove(QLatin1Char('-'));
        return testo;
    }

    QCollator m_collatore;
};

int Segno(int n)
{
    return (n > 0) - (n < 0);
}

// Every character a field of a stored record can hold: Windows-1252 from the blank up,
// without DEL.
std::string CaratteriDeiCampi()
{
    std::string caratteri;
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c != 0x7F)
            caratteri += static_cast<char>(c);
    }
    return caratteri;
}

TEST(OrdineFinestra, EveryPairOfCharactersComparesAsTheToolkitCollator)
{
    const std::string caratteri = CaratteriDeiCampi();
    const OrdineArchivio ordine;
    const OrdineToolkit finestra;
    // Alone, after a letter, and before the blanks and the first name.
    for (const char a : caratteri) {
        for (const char b : caratteri) {
            for (const auto &[prima, dopo] : {std::pair<std::string, std::string>{"", ""},
                                              {"RO", "SI  ANNA"},
                                              {"", "  MARIO"}}) {
                const std::string x = prima + a + dopo;
                const std::string y = prima + b + dopo;
                ASSERT_EQ(Segno(ordine.Confronta(x, y)), Segno(finestra.Confronta(x, y)))
                    << std::hex << int(static_cast<unsigned char>(a)) << " / "
                    << int(static_cast<unsigned char>(b)) << " in \"" << x << "\"";
            }
        }
    }
}

// Random captions over every character, and over the characters of real names (capitals,
// accented capitals, blank, apostrophe, hyphen) where the quick order by letters does the
// work: the list comes out in the toolkit collator's order, neighbour after neighbour.
TEST(OrdineFinestra, ListsSortAsTheToolkitCollatorSortsThem)
{
    const std::string tutti = CaratteriDeiCampi();
    const std::string nomi = "ABCDEFGHIJKLMNOPQRSTUVWXYZ  '-\x92"
                             "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                             "\xD1\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC\xDD";
    const OrdineToolkit finestra;
    std::mt19937 caso(11);
    for (const std::string *alfabeto : {&nomi, &tutti}) {
        auto parola = [&](std::size_t lunghezza) {
            std::string testo;
            for (std::size_t i = 0; i < lunghezza; ++i)
                testo += (*alfabeto)[caso() % alfabeto->size()];
            return testo;
        };
        std::vector<VoceArchivio> voci;
        for (int i = 0; i < 3000; ++i)
            voci.push_back(Persona("R" + parola(caso() % 5), parola(1 + caso() % 3)));
        const OrdineArchivio ordine;
        const std::vector<std::size_t> righe = ordine.Ordina(voci);
        ASSERT_EQ(righe.size(), voci.size());
        for (std::size_t i = 0; i + 1 < righe.size(); ++i) {
            const std::string a = voci[righe[i]].Didascalia();
            const std::string b = voci[righe[i + 1]].Didascalia();
            ASSERT_LE(finestra.Confronta(a, b), 0) << a << " / " << b;
            // Stable: equal captions keep the order in which they were saved.
            if (a == b) {
                ASSERT_LT(righe[i], righe[i + 1]);
            }
        }
    }
}

} // namespace
