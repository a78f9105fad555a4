#include "Cifrario.h"
#include "FileDati.h"
#include "Fixture.h"
#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

#include <gtest/gtest.h>

namespace {

// A data folder of three municipalities, their history and one aggregation, with its
// manifest.
class CartellaDati : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scrivi(FileComuni,
               {RecordDiProva("ABBADIA", "AB", "A000"), RecordDiProva("MONTE", "MO", "F000", 'P'),
                RecordDiProva("ROMA", "RM", "H501")});
        Scrivi(FileStorico, {std::string(40, ' '), std::string(40, ' '), std::string(40, ' ')});
        Scrivi(FileAggregazioni, {Aggregazione("F000", 'P', "A000")});
        Scrivi(FilePeriodi, {"A0001861031799991231ABABBADIA                           "});
        ASSERT_FALSE(ScriviManifesto(Cartella()));
    }

    void Scrivi(std::string_view nome, const std::vector<std::string> &record)
    {
        std::string file;
        for (const std::string &r : record)
            file += CriptaRecord(r + "\r\n");
        ScriviFile(m_cartella.File(nome), file);
    }

    static std::string Aggregazione(std::string_view sigla, char flag, std::string_view ricevente)
    {
        std::string r = RecordDiProva("MONTE", "MO", sigla, flag);
        std::string nome = "ABBADIA";
        nome.resize(34, ' ');
        return r + nome.substr(0, 33) + " AB" + std::string(ricevente);
    }

    std::string Cartella() const { return m_cartella.Percorso().string(); }
    std::string File(std::string_view nome) const { return m_cartella.File(nome); }

    CartellaTemporanea m_cartella;
};

} // namespace

TEST(Crc32c, KnownValues)
{
    EXPECT_EQ(Crc32c(""), 0u);
    EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
    EXPECT_EQ(Crc32c(std::string(32, '\0')), 0x8A9136AAu);
    EXPECT_EQ(Crc32c(std::string(32, '\xFF')), 0x62A8AB43u);
    // Any split of the text gives the same sum, whatever its alignment.
    const std::string testo = "The quick brown fox jumps over the lazy dog, 0123456789";
    const std::uint32_t intera = Crc32c(testo);
    for (std::size_t i = 0; i <= testo.size(); ++i)
        EXPECT_EQ(Crc32c(testo.substr(i), Crc32c(testo.substr(0, i))), intera) << i;
}

TEST_F(CartellaDati, TheManifestOfSoundFilesVerifiesAndNamesEachFile)
{
    EXPECT_FALSE(VerificaManifesto(Cartella()));
    const std::string manifesto = LeggiFile(File(FileManifesto));
    EXPECT_NE(manifesto.find("WxDllclt0.xde 129 3 "), std::string::npos) << manifesto;
    EXPECT_NE(manifesto.find("WxDllclt1.xde 126 3 "), std::string::npos) << manifesto;
    EXPECT_NE(manifesto.find("WxDllslap.xde 83 1 "), std::string::npos) << manifesto;
    EXPECT_NE(manifesto.find("WxDllper.xde 58 1 "), std::string::npos) << manifesto;
}

TEST_F(CartellaDati, WithoutAManifestTheFilesAreNotChecked)
{
    std::filesystem::remove(File(FileManifesto));
    ScriviFile(File(FileStorico), "qualunque cosa");
    EXPECT_FALSE(VerificaManifesto(Cartella()));
}

TEST_F(CartellaDati, EveryDamageOfAFileIsReportedNamingIt)
{
    const std::string originale = LeggiFile(File(FileComuni));
    std::string cambiato = originale;
    cambiato[50] = static_cast<char>(cambiato[50] + 1);
    struct Caso
    {
        const char *traccia;
        std::string_view nome;
        std::string contenuto;
        const char *motivo;
    };
    const Caso casi[] = {
        {"empty", FileComuni, "", "file danneggiato: contiene 0 byte invece di 129"},
        {"truncated", FileComuni, originale.substr(0, 86),
         "file danneggiato: contiene 86 byte invece di 129"},
        {"one byte changed", FileComuni, cambiato,
         "file danneggiato: il contenuto non corrisponde al manifesto"},
        {"history grown", FileStorico, LeggiFile(File(FileStorico)) + "x",
         "file danneggiato: contiene 127 byte invece di 126"},
        {"aggregations replaced", FileAggregazioni, std::string(83, 'x'),
         "file danneggiato: il contenuto non corrisponde al manifesto"},
        {"periods emptied", FilePeriodi, "", "file danneggiato: contiene 0 byte invece di 58"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        const std::string prima = LeggiFile(File(c.nome));
        ScriviFile(File(c.nome), c.contenuto);
        const auto errore = VerificaManifesto(Cartella());
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->file, File(c.nome));
        EXPECT_EQ(errore->motivo, c.motivo);
        EXPECT_EQ(errore->Messaggio(),
                  "Impossibile leggere il file \"" + File(c.nome) + "\": " + c.motivo);
        ScriviFile(File(c.nome), prima);
    }
    std::filesystem::remove(File(FileStorico));
    const auto errore = VerificaManifesto(Cartella());
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->file, File(FileStorico));
    EXPECT_EQ(errore->motivo, "file inesistente");
}

TEST_F(CartellaDati, AManifestThatCannotBeReadIsReportedNamingIt)
{
    for (const char *testo : {"WxDllclt0.xde 129\n", "WxDllclt0.xde 129 3 zzzzzzzz\n",
                              "WxDllclt0.xde 129 3 00000000 altro\n", "\x01\x02\x03"}) {
        SCOPED_TRACE(testo);
        ScriviFile(File(FileManifesto), testo);
        const auto errore = VerificaManifesto(Cartella());
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->file, File(FileManifesto));
    }
    // A manifest that leaves a file out does not vouch for it.
    std::string testo;
    ASSERT_FALSE(TestoManifesto(Cartella(), testo));
    testo.erase(testo.find("WxDllslap.xde"));
    ScriviFile(File(FileManifesto), testo);
    const auto errore = VerificaManifesto(Cartella());
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->motivo, "file danneggiato: il manifesto non elenca WxDllslap.xde");
}

TEST(ControllaRecord, TheFirstRowOfTheWrongShapeIsReported)
{
    struct Caso
    {
        const char *traccia;
        std::string record; // placed as the second of three rows
        const char *motivo;
    };
    const Caso casi[] = {
        {"sound, flag V", RecordDiProva("B", "BB", "Z112", 'V'), nullptr},
        {"code of digits", RecordDiProva("B", "BB", "1234"),
         "file danneggiato: la riga 2 ha codice del luogo \"1234\" non valido"},
        {"code with a letter inside", RecordDiProva("B", "BB", "A1B2"),
         "file danneggiato: la riga 2 ha codice del luogo \"A1B2\" non valido"},
        {"lower-case code", RecordDiProva("B", "BB", "a123"),
         "file danneggiato: la riga 2 ha codice del luogo \"a123\" non valido"},
        {"control characters", RecordDiProva("B", "BB", std::string("\x01\x02\x03\x04", 4)),
         "file danneggiato: la riga 2 ha codice del luogo \"????\" non valido"},
        {"flag X", RecordDiProva("B", "BB", "A123", 'X'),
         "file danneggiato: la riga 2 ha segno di variazione \"X\" non valido"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.traccia);
        TabellaComuni tabella;
        tabella.Aggiungi(RecordDiProva("A", "AA", "A001"));
        tabella.Aggiungi(c.record);
        tabella.Aggiungi(RecordDiProva("C", "CC", "!!!!"));
        tabella.Completa();
        const auto errore = ControllaRecord(tabella, "comuni.xde");
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->file, "comuni.xde");
        EXPECT_EQ(errore->motivo, c.motivo ? std::string(c.motivo)
                                           : "file danneggiato: la riga 3 ha codice del luogo "
                                             "\"!!!!\" non valido");
    }
}

TEST(ControllaRecord, AggregationRowsCheckBothPlaceCodes)
{
    const std::string buona =
        RecordDiProva("MONTE", "MO", "F000", 'P') + std::string(33, ' ') + " AB" + "A000";
    TabellaAggregazioni tabella;
    tabella.Aggiungi(buona);
    EXPECT_FALSE(ControllaRecord(tabella, "slap.xde"));
    tabella.Aggiungi(buona.substr(0, 77) + "0000");
    const auto errore = ControllaRecord(tabella, "slap.xde");
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->motivo,
              "file danneggiato: la riga 2 ha codice del luogo ricevente \"0000\" non valido");
}
