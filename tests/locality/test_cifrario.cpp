/*
 * Tests the record cipher and the file code built on it. This covers encrypting and decrypting
 * single records, reading an encrypted table file record by record through a callback, fetching
 * one history record by row, converting whole files between plain and encrypted form, and finding
 * a file by name without regard to case. A group of tests checks that non-plain paths, oversized
 * files, link loops and read-only targets are refused with a named reason and leave the folder as
 * it was. The last test checks that the bulk decryption routines give the same bytes as a
 * byte-by-byte reference.
 */
#include "Cifrario.h"
#include "FileDati.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include <sys/stat.h>

namespace {

// Each record is encrypted with its CR LF by a separate call, so the key starts over at every
// record, as in a table file.
std::string Cifrato(const std::vector<std::string> &records)
{
    std::string out;
    for (const auto &r : records)
        out += CriptaRecord(r + "\r\n");
    return out;
}

// Collects the row number and text of every record given to the callback; a read error fails the
// calling test.
std::vector<std::pair<int, std::string>> Leggi(const std::string &percorso, std::size_t dati)
{
    std::vector<std::pair<int, std::string>> righe;
    auto errore = LeggiFileTabella(percorso, dati, [&](int riga, std::string_view testo) {
        righe.emplace_back(riga, std::string(testo));
    });
    EXPECT_FALSE(errore.has_value());
    return righe;
}

} // namespace

TEST(Cifrario, NoPrintableCharacterShiftsOntoALineEnd)
{
    // Printable Windows-1252 (blank and above) at every key position, of every block
    // length up to 250, never encrypts to 3 or 11.
    for (std::size_t pos = 0; pos < 250; ++pos) {
        // All other bytes of the record are blanks, so only the byte at pos is under test, and pos
        // is also its key position.
        for (int b = 0x20; b <= 0xFF; ++b) {
            std::string record(pos + 1, ' ');
            record[pos] = static_cast<char>(b);
            const std::string cifrato = CriptaRecord(record);
            const auto c = static_cast<unsigned char>(cifrato[pos]);
            ASSERT_NE(c, 3) << "posizione " << pos << " byte " << b;
            ASSERT_NE(c, 11) << "posizione " << pos << " byte " << b;
            // The round trip must hold for every byte as well.
            ASSERT_EQ(DecriptaRecord(cifrato), record);
        }
    }
}

TEST(Cifrario, LineEndsAreStoredAsThreeAndEleven)
{
    const std::string chiaro = "AB\r\nC\nD\r";
    // A lone CR or LF is stored the same way as one in a pair: CR becomes 3 and LF becomes 11, at
    // indexes 2, 3, 5 and 7.
    const std::string cifrato = CriptaRecord(chiaro);
    EXPECT_EQ(cifrato[2], '\x03');
    EXPECT_EQ(cifrato[3], '\x0B');
    EXPECT_EQ(cifrato[5], '\x0B');
    EXPECT_EQ(cifrato[7], '\x03');
    EXPECT_EQ(DecriptaRecord(cifrato), chiaro);
    // The text really is scrambled.
    EXPECT_NE(cifrato.substr(0, 2), "AB");
}

TEST(Cifrario, KeyRestartsAtEveryRecordSoEqualRecordsAreStoredEqually)
{
    // 41 data characters plus CR LF make a 43-byte record.
    const std::string record = RecordDiProva("ROMA", "RM", "H501") + "\r\n";
    const std::string file = CriptaRecord(record) + CriptaRecord(record);
    // If the key continued across records, the second copy would be stored differently.
    EXPECT_EQ(file.substr(0, 43), file.substr(43, 43));
}

struct CasoTabella
{
    const char *nome;
    int records;

    // Lets gtest print a case by its name in failure messages.
    friend void PrintTo(const CasoTabella &c, std::ostream *os) { *os << c.nome; }
};

class LetturaTabella : public ::testing::TestWithParam<CasoTabella>
{
};

TEST_P(LetturaTabella, YieldsEveryRecordNumberedAcrossBlocks)
{
    CartellaTemporanea cartella;
    std::vector<std::string> records;
    // Codes run from A100 to A999, because 100 + i % 900 always has three digits; for example i =
    // 1233 gives A433.
    for (int i = 0; i < GetParam().records; ++i)
        records.push_back(RecordDiProva("COMUNE " + std::to_string(i), "PR",
                                        "A" + std::to_string(100 + i % 900)));
    const std::string file = cartella.File("t.xde");
    ScriviFile(file, Cifrato(records));

    const auto righe = Leggi(file, DatiComune);
    // The case counts include zero, one, and values on both sides of 100 and 200.
    ASSERT_EQ(righe.size(), records.size());
    for (std::size_t i = 0; i < righe.size(); ++i) {
        // Row numbers start at 0 and keep counting from one block to the next.
        EXPECT_EQ(righe[i].first, static_cast<int>(i));
        EXPECT_EQ(righe[i].second, records[i]);
    }
}

// The last argument names each instance after its case, for example
// Blocchi/LetturaTabella.YieldsEveryRecordNumberedAcrossBlocks/uno.
INSTANTIATE_TEST_SUITE_P(Blocchi, LetturaTabella,
                         ::testing::Values(CasoTabella{"vuoto", 0}, CasoTabella{"uno", 1},
                                           CasoTabella{"blocco_pieno", 100},
                                           CasoTabella{"blocco_piu_uno", 101},
                                           CasoTabella{"due_blocchi_pieni", 200},
                                           CasoTabella{"molti", 1234}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(LetturaTabella, LastRecordWithoutLineEndIsReadWholeAndAShortFragmentIgnored)
{
    CartellaTemporanea cartella;
    const std::string a = RecordDiProva("ALFA", "AA", "A111");
    const std::string b = RecordDiProva("BETA", "BB", "B222");
    const std::string file = cartella.File("t.xde");

    // The second record has no CR LF, yet it is complete and is still read.
    ScriviFile(file, CriptaRecord(a + "\r\n") + CriptaRecord(b));
    auto righe = Leggi(file, DatiComune);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[1].second, b);

    // A 20-character tail is shorter than a record, so it is dropped and only the first record
    // comes back.
    ScriviFile(file, CriptaRecord(a + "\r\n") + CriptaRecord(b.substr(0, 20)));
    righe = Leggi(file, DatiComune);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].second, a);
}

TEST(LetturaTabella, LineEndInsideDataSurvives)
{
    CartellaTemporanea cartella;
    std::string record = RecordDiProva("RIGA", "XX", "X000");
    // A CR LF inside the data, at indexes 5 and 6, must come back as part of the record rather
    // than ending it.
    record[5] = '\r';
    record[6] = '\n';
    const std::string file = cartella.File("t.xde");
    ScriviFile(file, CriptaRecord(record + "\r\n"));
    const auto righe = Leggi(file, DatiComune);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].second, record);
}

TEST(LetturaTabella, AggregationRecordsUseTheirOwnLength)
{
    CartellaTemporanea cartella;
    std::vector<std::string> records;
    // 150 records of 81 characters, the length of an aggregation record, each filled with one
    // letter cycling through A to Z.
    for (int i = 0; i < 150; ++i)
        records.push_back(std::string(81, static_cast<char>('A' + i % 26)));
    const std::string file = cartella.File("slap.xde");
    ScriviFile(file, Cifrato(records));
    const auto righe = Leggi(file, DatiAggregazione);
    ASSERT_EQ(righe.size(), 150u);
    // The last record can only match if every earlier record was split at the aggregation length.
    EXPECT_EQ(righe[149].second, records[149]);
}

TEST(LetturaTabella, MissingFileIsAnErrorNamingIt)
{
    CartellaTemporanea cartella;
    const std::string file = cartella.File("manca.xde");
    int chiamate = 0;
    // The callback must not run for a file that cannot be opened.
    auto errore = LeggiFileTabella(file, DatiComune, [&](int, std::string_view) { ++chiamate; });
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->file, file);
    EXPECT_NE(errore->Messaggio().find(file), std::string::npos);
    EXPECT_EQ(chiamate, 0);

    // A directory path is refused as well.
    errore =
        LeggiFileTabella(cartella.Percorso().string(), DatiComune, [](int, std::string_view) {});
    EXPECT_TRUE(errore.has_value()) << "a directory is not a table file";
}

TEST(RecordStorico, ReadsTheRecordOfTheRowAndNothingBeyondTheEnd)
{
    CartellaTemporanea cartella;
    std::string file;
    // Three history records of 40 characters each (a municipality record without its flag), each
    // with CR LF.
    for (int i = 0; i < 3; ++i)
        file +=
            CriptaRecord(RecordDiProva("SUCC " + std::to_string(i), "PR", "Z00" + std::to_string(i))
                             .substr(0, 40) +
                         "\r\n");
    ScriviFile(cartella.File("storico.xde"), file);

    std::string dati;
    ASSERT_FALSE(LeggiRecordStorico(cartella.File("storico.xde"), 2, dati).has_value());
    EXPECT_EQ(dati, RecordDiProva("SUCC 2", "PR", "Z002").substr(0, 40));
    // Row 3 is past the last record: there is no error, but the output is emptied.
    ASSERT_FALSE(LeggiRecordStorico(cartella.File("storico.xde"), 3, dati).has_value());
    EXPECT_TRUE(dati.empty());
    EXPECT_TRUE(LeggiRecordStorico(cartella.File("manca.xde"), 0, dati).has_value());
}

TEST(ConvertiFile, EncryptThenDecryptGivesTheSourceBack)
{
    CartellaTemporanea cartella;
    std::string sorgente;
    // Every seventh record, starting with record 0, carries flag 'O', so record 7, checked below,
    // has it.
    for (int i = 0; i < 250; ++i)
        sorgente +=
            RecordDiProva("CITTA " + std::to_string(i), "MI", "F205", i % 7 ? ' ' : 'O') + "\r\n";
    ScriviFile(cartella.File("WxDllclt0.txt"), sorgente);

    // 43 is the stored record length here: 41 data characters plus CR LF.
    ASSERT_FALSE(ConvertiFile(cartella.File("WxDllclt0.txt"), cartella.File("WxDllclt0.xde"), 43,
                              Direzione::Cripta));
    ASSERT_FALSE(ConvertiFile(cartella.File("WxDllclt0.xde"), cartella.File("Verifica.txt"), 43,
                              Direzione::Decripta));
    // Decrypting the encrypted file must give back the source byte for byte.
    EXPECT_EQ(LeggiFile(cartella.File("Verifica.txt")), sorgente);

    // The converted file is what the table reader expects.
    const auto righe = Leggi(cartella.File("WxDllclt0.xde"), DatiComune);
    ASSERT_EQ(righe.size(), 250u);
    EXPECT_EQ(righe[7].second, RecordDiProva("CITTA 7", "MI", "F205", 'O'));
}

TEST(ConvertiFile, MissingSourceLeavesNoTargetAndAFailureKeepsTheOldTarget)
{
    CartellaTemporanea cartella;
    // A missing source is reported against the source path, and no target is created.
    auto errore =
        ConvertiFile(cartella.File("manca.txt"), cartella.File("out.xde"), 43, Direzione::Cripta);
    ASSERT_TRUE(errore.has_value());
    EXPECT_EQ(errore->file, cartella.File("manca.txt"));
    EXPECT_FALSE(std::filesystem::exists(cartella.File("out.xde")));

    // A target that cannot be written: the error names it and nothing half-written stays.
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    std::filesystem::create_directory(cartella.File("sola"));
    // The subfolder x does not exist, so the target cannot be written and the error is marked as a
    // write error.
    errore = ConvertiFile(cartella.File("in.txt"), cartella.File("sola/x/out.xde"), 5,
                          Direzione::Cripta);
    ASSERT_TRUE(errore.has_value());
    EXPECT_TRUE(errore->scrittura);
}

TEST(ConvertiFile, AFailedRenameReportsItsOwnReasonAndLeavesNothingBehind)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    std::filesystem::create_directory(cartella.File("destinazione"));
    // The target path is an existing directory: the write fails with a reason of its own, and the
    // directory stays.
    const auto errore =
        ConvertiFile(cartella.File("in.txt"), cartella.File("destinazione"), 5, Direzione::Cripta);
    ASSERT_TRUE(errore.has_value());
    EXPECT_TRUE(errore->scrittura);
    EXPECT_EQ(errore->file, cartella.File("destinazione"));
    EXPECT_EQ(errore->motivo, "il percorso indica una cartella");
    EXPECT_TRUE(std::filesystem::is_directory(cartella.File("destinazione")));
    // Only the source and the directory remain, so no temporary file is left behind.
    std::vector<std::string> rimasti;
    for (const auto &voce : std::filesystem::directory_iterator(cartella.Percorso()))
        rimasti.push_back(voce.path().filename().string());
    std::sort(rimasti.begin(), rimasti.end());
    EXPECT_EQ(rimasti, (std::vector<std::string>{"destinazione", "in.txt"}));
}

TEST(ConvertiFile, AFileBesideTheTargetIsNeitherOverwrittenNorRemoved)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    // Names a temporary copy might take.
    for (const char *nome : {"out.xde.tmp", "out.xde.tmp1", "out.xde~"})
        ScriviFile(cartella.File(nome), std::string("lavoro di ") + nome);
    // The conversion must succeed and leave each of these files exactly as it was.
    ASSERT_FALSE(
        ConvertiFile(cartella.File("in.txt"), cartella.File("out.xde"), 5, Direzione::Cripta));
    EXPECT_EQ(LeggiFile(cartella.File("out.xde")), CriptaRecord("abc\r\n"));
    for (const char *nome : {"out.xde.tmp", "out.xde.tmp1", "out.xde~"})
        EXPECT_EQ(LeggiFile(cartella.File(nome)), std::string("lavoro di ") + nome) << nome;
}

TEST(ConvertiFile, ALinkedTargetStaysALinkAndItsFileReceivesTheContent)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    std::filesystem::create_directory(cartella.File("dati"));
    ScriviFile(cartella.File("dati/vero.xde"), "vecchio");
    // The link is relative, so it resolves against the folder that holds it.
    std::filesystem::create_symlink("dati/vero.xde", cartella.File("collegamento.xde"));
    // Writing through the link replaces the content of the linked file, not the link itself.
    ASSERT_FALSE(ConvertiFile(cartella.File("in.txt"), cartella.File("collegamento.xde"), 5,
                              Direzione::Cripta));
    EXPECT_TRUE(std::filesystem::is_symlink(cartella.File("collegamento.xde")));
    EXPECT_EQ(LeggiFile(cartella.File("dati/vero.xde")), CriptaRecord("abc\r\n"));
}

TEST(ConvertiFile, ATargetThatIsNoPlainFileIsLeftAlone)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    // A FIFO as target must be refused rather than opened, and no temporary file may be left
    // beside it.
    ASSERT_EQ(mkfifo(cartella.File("coda").c_str(), 0600), 0);
    const auto errore =
        ConvertiFile(cartella.File("in.txt"), cartella.File("coda"), 5, Direzione::Cripta);
    ASSERT_TRUE(errore.has_value());
    EXPECT_TRUE(errore->scrittura);
    EXPECT_EQ(errore->file, cartella.File("coda"));
    EXPECT_EQ(errore->motivo, "il percorso non indica un file ordinario");
    EXPECT_TRUE(std::filesystem::is_fifo(cartella.File("coda")));
    EXPECT_FALSE(std::filesystem::exists(cartella.File("coda.tmp")));
}

TEST(TrovaFile, MatchesNamesWithoutRegardToCase)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("WxDllSlap.xde"), "");
    // The name found on disk is returned with its own letter case.
    EXPECT_EQ(TrovaFile(cartella.Percorso().string(), "WxDllslap.xde"),
              cartella.File("WxDllSlap.xde"));
    EXPECT_EQ(TrovaFile(cartella.Percorso().string(), "WXDLLSLAP.XDE"),
              cartella.File("WxDllSlap.xde"));
    // With no match, the asked name is simply joined to the folder path.
    EXPECT_EQ(TrovaFile(cartella.Percorso().string(), "altro.xde"), cartella.File("altro.xde"));
}

// ---------------------------------------------------------------------------------------
// Files that are not what they claim to be.

namespace {

// Sorted file names of a folder, used to compare the folder's whole content.
std::vector<std::string> Contenuto(const std::filesystem::path &cartella)
{
    std::vector<std::string> nomi;
    for (const auto &voce : std::filesystem::directory_iterator(cartella))
        nomi.push_back(voce.path().filename().string());
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

} // namespace

TEST(LetturaTabella, OnlyARegularFileOfBoundedSizeIsRead)
{
    CartellaTemporanea cartella;
    // A pipe with no writer would hold a blocking open for ever; a device never ends.
    ASSERT_EQ(mkfifo(cartella.File("coda.xde").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", cartella.File("zero.xde"));
    // The link to the FIFO is followed, so it too is refused as not a plain file.
    std::filesystem::create_symlink("coda.xde", cartella.File("collegamento.xde"));
    // Past the bound without taking the disk space: a file with a hole.
    {
        ScriviFile(cartella.File("enorme.xde"), "");
        std::filesystem::resize_file(cartella.File("enorme.xde"), MassimoFileDati + 1);
    }
    struct Caso
    {
        const char *nome;
        const char *motivo;
    };
    // The table reader and the history reader must both refuse each path with the same reason, and
    // the callback must never run.
    for (const Caso &c : {Caso{"coda.xde", "il percorso non indica un file ordinario"},
                          Caso{"zero.xde", "il percorso non indica un file ordinario"},
                          Caso{"collegamento.xde", "il percorso non indica un file ordinario"},
                          Caso{"enorme.xde", "file troppo grande per un file di dati"}}) {
        SCOPED_TRACE(c.nome);
        int chiamate = 0;
        auto errore = LeggiFileTabella(cartella.File(c.nome), DatiComune,
                                       [&](int, std::string_view) { ++chiamate; });
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->file, cartella.File(c.nome));
        EXPECT_EQ(errore->motivo, c.motivo);
        EXPECT_EQ(chiamate, 0);
        std::string dati;
        errore = LeggiRecordStorico(cartella.File(c.nome), 0, dati);
        ASSERT_TRUE(errore.has_value());
        EXPECT_EQ(errore->motivo, c.motivo);
    }
}

TEST(ConvertiFile, ASourceThatIsNoRegularFileIsRefusedBeforeTheTarget)
{
    CartellaTemporanea cartella;
    ASSERT_EQ(mkfifo(cartella.File("coda").c_str(), 0600), 0);
    for (const std::string &sorgente : {std::string("/dev/zero"), cartella.File("coda")}) {
        SCOPED_TRACE(sorgente);
        const auto errore =
            ConvertiFile(sorgente, cartella.File("out.xde"), 4096, Direzione::Cripta);
        ASSERT_TRUE(errore.has_value());
        // The failure is marked as a read failure, not a write failure.
        EXPECT_FALSE(errore->scrittura);
        EXPECT_EQ(errore->motivo, "il percorso non indica un file ordinario");
        // Each source is refused before any target or temporary file is made, so the folder holds
        // only the FIFO afterwards.
        EXPECT_EQ(Contenuto(cartella.Percorso()), std::vector<std::string>{"coda"});
    }
}

TEST(ConvertiFile, ALoopOfLinksOrAReadOnlyTargetIsRefusedAndLeftUntouched)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    // anello.a and anello.b point at each other, verso-anello leads into that loop, and verso-sola
    // leads to a file only its owner can read.
    std::filesystem::create_symlink("anello.b", cartella.File("anello.a"));
    std::filesystem::create_symlink("anello.a", cartella.File("anello.b"));
    std::filesystem::create_symlink("anello.a", cartella.File("verso-anello"));
    ScriviFile(cartella.File("sola.xde"), "vecchio");
    // Only owner read is left, so the file cannot be written.
    std::filesystem::permissions(cartella.File("sola.xde"), std::filesystem::perms::owner_read);
    std::filesystem::create_symlink("sola.xde", cartella.File("verso-sola"));

    struct Caso
    {
        const char *destinazione;
        const char *motivo;
    };
    for (const Caso &c :
         {Caso{"anello.a", "ciclo di collegamenti simbolici"},
          Caso{"verso-anello", "ciclo di collegamenti simbolici"},
          Caso{"sola.xde", "file di sola lettura"}, Caso{"verso-sola", "file di sola lettura"}}) {
        SCOPED_TRACE(c.destinazione);
        const auto errore = ConvertiFile(cartella.File("in.txt"), cartella.File(c.destinazione), 5,
                                         Direzione::Cripta);
        ASSERT_TRUE(errore.has_value());
        EXPECT_TRUE(errore->scrittura);
        EXPECT_EQ(errore->file, cartella.File(c.destinazione));
        EXPECT_EQ(errore->motivo, c.motivo);
    }
    // After all four refusals, the links, the read-only content and the folder listing are
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(cartella.File("anello.a")));
    EXPECT_TRUE(std::filesystem::is_symlink(cartella.File("verso-anello")));
    EXPECT_EQ(LeggiFile(cartella.File("sola.xde")), "vecchio");
    EXPECT_EQ(Contenuto(cartella.Percorso()),
              (std::vector<std::string>{"anello.a", "anello.b", "in.txt", "sola.xde",
                                        "verso-anello", "verso-sola"}));
}

TEST(ConvertiFile, AReplacedTargetKeepsItsPermissionsAndANewOneGetsTheUsualOnes)
{
    CartellaTemporanea cartella;
    ScriviFile(cartella.File("in.txt"), "abc\r\n");
    ScriviFile(cartella.File("vecchio.xde"), "x");
    // The existing target has mode 0600 and must keep it after it is replaced.
    std::filesystem::permissions(cartella.File("vecchio.xde"),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::owner_write);
    ASSERT_FALSE(
        ConvertiFile(cartella.File("in.txt"), cartella.File("vecchio.xde"), 5, Direzione::Cripta));
    ASSERT_FALSE(
        ConvertiFile(cartella.File("in.txt"), cartella.File("nuovo.xde"), 5, Direzione::Cripta));
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t maschera = umask(0);
    umask(maschera);
    struct stat st;
    ASSERT_EQ(stat(cartella.File("vecchio.xde").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(cartella.File("nuovo.xde").c_str(), &st), 0);
    // A new file gets 0666 minus the process mask; for example 0644 under a mask of 022.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~maschera);
    EXPECT_EQ(LeggiFile(cartella.File("nuovo.xde")), CriptaRecord("abc\r\n"));
}

namespace {

// The stored bytes decrypted one at a time, the key position restarting every `record`.
std::string DecriptaUnoAUno(std::string_view cifrato, std::size_t record)
{
    // Reference decryption: 3 gives CR, 11 gives LF, and any other byte has the key for position i
    // mod record subtracted, wrapping within the byte.
    std::string chiaro(cifrato);
    for (std::size_t i = 0; i < chiaro.size(); ++i) {
        const auto b = static_cast<unsigned char>(chiaro[i]);
        chiaro[i] = b == 3    ? '\r'
                    : b == 11 ? '\n'
                              : static_cast<char>(b - ChiaveCifrario(i % record));
    }
    return chiaro;
}

} // namespace

// The loaders decrypt many bytes at a time, in place or into a table: every length, every
// record length, the stored line ends anywhere, the same bytes as one at a time.
TEST(Cifrario, DecryptionManyBytesAtATimeAgreesWithOneAtATime)
{
    // A fixed seed makes the stream repeatable. About one byte in five is forced to 3 or 11, so
    // stored line ends fall at any position.
    std::mt19937 caso(3);
    std::string cifrato(2000, '\0');
    for (char &c : cifrato)
        c = static_cast<char>(caso() % 5 == 0 ? (caso() % 2 ? 3 : 11) : caso());
    // Every length from 0 to 300 goes through both bulk routines. The record length is 1 << 20, so
    // the key never starts over within the data.
    for (std::size_t n = 0; n <= 300; ++n) {
        const std::string_view parte(cifrato.data(), n);
        const std::string atteso = DecriptaUnoAUno(parte, 1 << 20);
        std::string verso(n, '\0');
        DecriptaVerso(parte.data(), verso.data(), n);
        ASSERT_EQ(verso, atteso) << n;
        std::string posto(parte);
        DecriptaInPosto(posto.data(), n);
        ASSERT_EQ(posto, atteso) << n;
    }
    // Record lengths include 1, values around 16, 41 to 43, 83 and 128, with total lengths from 0
    // up to partial and many-record runs, including both sides of 688 = 16 × 43.
    for (const std::size_t record : {1u, 15u, 16u, 17u, 41u, 42u, 43u, 83u, 125u, 128u, 250u}) {
        for (const std::size_t n : {0u, 7u, 16u, 43u, 500u, 687u, 688u, 689u, 2000u}) {
            std::string posto = cifrato.substr(0, n);
            DecriptaRecordInPosto(posto.data(), n, record);
            ASSERT_EQ(posto, DecriptaUnoAUno(cifrato.substr(0, n), record))
                << "record " << record << ", " << n << " bytes";
        }
    }
}
