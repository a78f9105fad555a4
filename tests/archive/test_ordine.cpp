#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <vector>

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

} // namespace
