/*
 * Tests the integrity checks on the data folder: Crc32c against known values and a bit-by-bit
 * reference, a manifest that lists each data file with its size in bytes, its record count and a
 * checked value, the shape check of single records, and the loaders that run the check. The
 * CartellaDati fixture writes four encrypted files and then their manifest, so each of its tests
 * starts from a folder that verifies and then damages one part. Each error carries the file it
 * names and a reason, and Messaggio joins the two.
 */
#include "Cifrario.h"
#include "FileDati.h"
#include "Fixture.h"
#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A data folder of three municipalities, their history and one aggregation, with its
// manifest.
class CartellaDati : public ::testing::Test
{
protected:
    // Writes three municipalities, three blank history rows, one aggregation and one period
    // record, then the manifest last so it describes the files as written.
    void SetUp() override
    {
        Scrivi(FileComuni,
               {RecordDiProva("ABBADIA", "AB", "A000"), RecordDiProva("MONTE", "MO", "F000", 'P'),
                RecordDiProva("ROMA", "RM", "H501")});
        Scrivi(FileStorico, {std::string(40, ' '), std::string(40, ' '), std::string(40, ' ')});
        Scrivi(FileAggregazioni, {Aggregazione("F000", 'P', "A000")});
        Scrivi(FilePeriodi, {"A0001861031799991231ABABBADIA                           "});
        // The manifest is written after the data files, so it describes them as they are.
        ASSERT_FALSE(ScriviManifesto(Cartella()));
    }

    // Encrypts each record with a CR LF appended and writes them as one file in the fixture's
    // folder.
    void Scrivi(std::string_view nome, const std::vector<std::string> &record)
    {
        std::string file;
        for (const std::string &r : record)
            file += CriptaRecord(r + "\r\n");
        ScriviFile(m_cartella.File(nome), file);
    }

    // Builds an aggregation record: a key record for MONTE with the given code and flag, then the
    // receiving name ABBADIA padded and cut to 33 characters, a blank, the province AB and the
    // receiving code.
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
    // An empty text sums to 0.
    EXPECT_EQ(Crc32c(""), 0u);
    EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
    EXPECT_EQ(Crc32c(std::string(32, '\0')), 0x8A9136AAu);
    EXPECT_EQ(Crc32c(std::string(32, '\xFF')), 0x62A8AB43u);
    // Any split of the text gives the same sum, whatever its alignment.
    const std::string testo = "The quick brown fox jumps over the lazy dog, 0123456789";
    // Passing the sum of a prefix as the second argument continues from it, so every split point,
    // including 0 and the full length, must give the sum of the whole text.
    const std::uint32_t intera = Crc32c(testo);
    for (std::size_t i = 0; i <= testo.size(); ++i)
        EXPECT_EQ(Crc32c(testo.substr(i), Crc32c(testo.substr(0, i))), intera) << i;
}

// Long texts are summed in stretches side by side and joined: the sum is the one of the
// definition, bit by bit, whatever the length around the stretches' size.
TEST(Crc32c, LongTextsGiveTheSumOfTheDefinition)
{
    // Reference sum: start from all ones, shift bit by bit with the reflected polynomial
    // 0x82F63B78, and invert at the end, which is the CRC-32C definition.
    auto bitPerBit = [](std::string_view testo) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char c : testo) {
            crc ^= static_cast<unsigned char>(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
        return ~crc;
    };
    std::mt19937 caso(9);
    std::string testo(70000, '\0');
    for (char &c : testo)
        c = static_cast<char>(caso());
    // Lengths just below, at and above 12288 and its double exercise the edges of the stretches,
    // and 40000 and 70000 leave partial stretches.
    for (const std::size_t n : {12287u, 12288u, 12289u, 24576u, 40000u, 70000u}) {
        const std::string_view parte(testo.data(), n);
        EXPECT_EQ(Crc32c(parte), bitPerBit(parte)) << n;
        // Continuing from a five-byte prefix must also agree on long texts.
        EXPECT_EQ(Crc32c(parte.substr(5), Crc32c(parte.substr(0, 5))), bitPerBit(parte)) << n;
    }
}

TEST_F(CartellaDati, TheManifestOfSoundFilesVerifiesAndNamesEachFile)
{
    // A sound folder passes, and the manifest lists each file with its byte size and record count,
    // for example 129 bytes and 3 records for the municipalities.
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
    // With the manifest gone, even a history file of arbitrary text passes.
    ScriviFile(File(FileStorico), "qualunque cosa");
    EXPECT_FALSE(VerificaManifesto(Cartella()));
}

TEST_F(CartellaDati, EveryDamageOfAFileIsReportedNamingIt)
{
    const std::string originale = LeggiFile(File(FileComuni));
    std::string cambiato = originale;
    // Changing one byte keeps the size at 129, so the mismatch of content, not the size, is what
    // gets reported.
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
    // Each case damages one file, checks the report, then restores the file so the next case
    // starts from a sound folder.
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
    // A file that is missing is reported as not existing.
    std::filesystem::remove(File(FileStorico));
    const auto errore = VerificaManifesto(Cartella());
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->file, File(FileStorico));
    EXPECT_EQ(errore->motivo, "file inesistente");
}

TEST_F(CartellaDati, AManifestThatCannotBeReadIsReportedNamingIt)
{
    // Lines with a field missing, a value that is not hexadecimal, an extra field, or bytes that
    // are not text are each refused, and the manifest itself is named.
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
    // Cutting the text from the aggregation entry onward drops that line and any after it, so the
    // manifest no longer vouches for that file.
    testo.erase(testo.find("WxDllslap.xde"));
    ScriviFile(File(FileManifesto), testo);
    const auto errore = VerificaManifesto(Cartella());
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->motivo, "file danneggiato: il manifesto non elenca WxDllslap.xde");
}

TEST_F(CartellaDati, ASignedNumberInTheManifestIsAMalformedLine)
{
    // "-1" must not be read as the largest size there is.
    std::string sano;
    ASSERT_FALSE(TestoManifesto(Cartella(), sano));
    const std::string riga = sano.substr(sano.find("WxDllclt0.xde"));
    const std::string campi = riga.substr(0, riga.find('\n'));
    // The first value points just past the first blank, at the size, and the second just past the
    // second blank, at the record count; for WxDllclt0.xde 129 3 the first case reads
    // WxDllclt0.xde -129 3.
    const std::size_t primo = campi.find(' ') + 1;
    const std::size_t secondo = campi.find(' ', primo) + 1;
    const std::string casi[] = {
        campi.substr(0, primo) + "-" + campi.substr(primo),
        campi.substr(0, primo) + "+" + campi.substr(primo),
        campi.substr(0, secondo) + "-" + campi.substr(secondo),
        campi.substr(0, primo) + "-1 " + campi.substr(secondo),
    };
    for (const std::string &caso : casi) {
        SCOPED_TRACE(caso);
        std::string testo = sano;
        testo.replace(testo.find(campi), campi.size(), caso);
        ScriviFile(File(FileManifesto), testo);
        const auto errore = VerificaManifesto(Cartella());
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->file, File(FileManifesto));
        EXPECT_EQ(errore->motivo, "file danneggiato: riga del manifesto illeggibile");
    }
}

// Rows are numbered from 1, and only the first bad row is reported; the third row's code !!!! is
// also bad, so a sound second row yields the row 3 report.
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
    // A sound aggregation row: a key record with flag P, 33 blanks for the name, a blank, province
    // AB and receiving code A000.
    const std::string buona =
        RecordDiProva("MONTE", "MO", "F000", 'P') + std::string(33, ' ') + " AB" + "A000";
    TabellaAggregazioni tabella;
    tabella.Aggiungi(buona);
    EXPECT_FALSE(ControllaRecord(tabella, "slap.xde"));
    // Keeping the first 77 characters and adding 0000 replaces the receiving code, as the reported
    // value shows.
    tabella.Aggiungi(buona.substr(0, 77) + "0000");
    const auto errore = ControllaRecord(tabella, "slap.xde");
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->motivo,
              "file danneggiato: la riga 2 ha codice del luogo ricevente \"0000\" non valido");
}

// A loader hands the bytes it read to the check instead of letting it read the file again:
// those bytes are what is checked, and the other files are still read.
TEST_F(CartellaDati, BytesAlreadyReadAreCheckedInPlaceOfTheFile)
{
    const std::string comuni = LeggiFile(File(FileComuni));
    std::string alterati = comuni;
    // Flipping one bit keeps the size, so only the content check can catch it.
    alterati[7] = static_cast<char>(alterati[7] ^ 1);
    ScriviFile(File(FileComuni), alterati);
    const ContenutoLetto sani{FileComuni, comuni};
    // The file on disk is damaged, but the sound bytes handed over are what get checked, so no
    // error results.
    EXPECT_FALSE(VerificaManifesto(Cartella(), {&sani, 1}));

    ScriviFile(File(FileComuni), comuni);
    const ContenutoLetto danneggiati{FileComuni, alterati};
    // A sound file on disk does not save damaged bytes handed over.
    const EsitoFile esito = VerificaManifesto(Cartella(), {&danneggiati, 1});
    ASSERT_TRUE(esito);
    EXPECT_EQ(esito->Messaggio(), "Impossibile leggere il file \"" + File(FileComuni) +
                                      "\": file danneggiato: il contenuto non corrisponde al "
                                      "manifesto");

    ScriviFile(File(FileStorico), "");
    // Files not handed over are still read from disk, so the emptied history file is reported.
    const EsitoFile storico = VerificaManifesto(Cartella(), {&sani, 1});
    ASSERT_TRUE(storico);
    EXPECT_EQ(storico->file, File(FileStorico));
}

// The municipality file alone is what the check of a code needs: the folder is checked
// against its manifest on the way, the manifest's own faults first, then the file's.
TEST_F(CartellaDati, TheMunicipalitiesAloneLoadWithTheWholeFolderChecked)
{
    TabelleLocalita tabelle;
    // CaricaComuni checks the whole folder but loads only the municipality table.
    EXPECT_FALSE(tabelle.CaricaComuni(Cartella()));
    ASSERT_EQ(tabelle.comuni.Righe(), 3);
    EXPECT_EQ(tabelle.comuni.Riga(2).Nome().substr(0, 4), "ROMA");
    EXPECT_EQ(tabelle.aggregazioni.Righe(), 0) << "the aggregations wait until asked for";
    EXPECT_FALSE(tabelle.CaricaAggregazioni(Cartella()));
    // The aggregations load only on request.
    EXPECT_EQ(tabelle.aggregazioni.Righe(), 1);

    // A damaged history file shows although it is not loaded.
    const std::string storico = LeggiFile(File(FileStorico));
    // Cutting the history to 42 bytes makes it fail the manifest, and loading the municipalities
    // reports it.
    ScriviFile(File(FileStorico), storico.substr(0, 42));
    EsitoFile esito = TabelleLocalita().CaricaComuni(Cartella());
    ASSERT_TRUE(esito);
    EXPECT_EQ(esito->file, File(FileStorico));
    ScriviFile(File(FileStorico), storico);

    // A missing municipality file with a malformed manifest: the manifest is named.
    std::filesystem::remove(File(FileComuni));
    // A manifest line whose size is a word cannot be read, and this fault is reported ahead of the
    // missing municipality file.
    ScriviFile(File(FileManifesto), "WxDllclt0.xde dieci\n");
    esito = TabelleLocalita().CaricaComuni(Cartella());
    ASSERT_TRUE(esito);
    EXPECT_EQ(esito->file, File(FileManifesto));
    // Without a manifest the missing file itself.
    std::filesystem::remove(File(FileManifesto));
    esito = TabelleLocalita().CaricaComuni(Cartella());
    ASSERT_TRUE(esito);
    // With no manifest, the loader itself reports the missing file.
    EXPECT_EQ(esito->Messaggio(),
              "Impossibile leggere il file \"" + File(FileComuni) + "\": file inesistente");
}
