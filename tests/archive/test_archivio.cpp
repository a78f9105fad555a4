/*
 * Runs Archivio against a real file in a temporary folder of each test: reading a missing,
 * fragmentary, garbled or unreadable archive, appending saves, rejecting a code already stored,
 * and deleting every record of a code by rewriting the file and keeping the previous bytes in a
 * .BAK file. Fixtures and expectations are both built by concatenating RecordDaVoce outputs, so
 * file contents are compared byte for byte. Several tests open two Archivio objects on one path
 * and check that a write by one is noticed by the other through Cambiato and reread before its
 * next save. Verifica is checked for its count of whole records, its trailing fragment length and
 * the 1-based numbers of records it could not decode.
 */
#include "CartellaProva.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Archivio.h"
#include "RecordArchivio.h"

namespace {

// Only surname and code vary between entries. The tests show the code alone decides duplicates and
// deletions: an entry with another surname but a stored code is rejected.
VoceArchivio Persona(const std::string &cognome, const std::string &codice)
{
    return VoceArchivio::DaPersona({cognome, "MARIO", codice, "M", "ROMA", "RM", "01/01/1980"});
}

// Fixed entries with distinct codes, shared by all tests so the expected file contents can be
// rebuilt with Cifrato at any point.
const VoceArchivio Rossi = Persona("ROSSI", "RSSMRA80A01H501U");
const VoceArchivio Bianchi = Persona("BIANCHI", "BNCMRA80A01H501Z");
const VoceArchivio Verdi = Persona("VERDI", "VRDMRA80A01H501Q");

// Keeps list order, so comparing these vectors checks the order of the records as well as which
// codes are present.
std::vector<std::string> Codici(const Archivio &archivio)
{
    std::vector<std::string> codici;
    for (const VoceArchivio &v : archivio.Voci())
        codici.emplace_back(v.Codice());
    return codici;
}

// Expected file bytes for a list: records back to back with nothing between them, which is the
// layout every content check here assumes.
std::string Cifrato(const std::vector<VoceArchivio> &voci)
{
    std::string testo;
    for (const VoceArchivio &v : voci)
        testo += RecordDaVoce(v);
    return testo;
}

// The archive sits in a subfolder that only Prepara creates, so a test that skips Prepara starts
// with neither the file nor its folder. Base is the path without the extension, from which the
// .BAK and .TMP names are formed.
class ArchivioFile : public ::testing::Test
{
protected:
    std::string Percorso() const { return m_cartella.File("Velmora/CFSTore.xde"); }
    std::string Base() const { return m_cartella.File("Velmora/CFSTore"); }
    void Prepara(const std::string &contenuto)
    {
        // The folder must exist first, since an ofstream on a path in a missing folder fails to
        // open and writes nothing.
        std::filesystem::create_directories(m_cartella.File("Velmora"));
        Scrivi(Percorso(), contenuto);
    }
    CartellaProva m_cartella;
};

// A missing file is a successful read of an empty, loaded list, and reading must not create the
// folder; the first Salva creates folder and file together, holding exactly one record.
TEST_F(ArchivioFile, MissingArchiveReadsEmptyAndTheFirstSaveCreatesItWithOneRecord)
{
    Archivio archivio(Percorso());
    EXPECT_FALSE(archivio.Esiste());
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_TRUE(archivio.Caricato());
    EXPECT_TRUE(archivio.Voci().empty());
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("Velmora")));

    const EsitoSalvataggio esito = archivio.Salva(Rossi);
    ASSERT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Salvato) << esito.errore->Messaggio();
    EXPECT_EQ(Contenuto(Percorso()), RecordDaVoce(Rossi));
    EXPECT_TRUE(archivio.Esiste());
    EXPECT_EQ(Codici(archivio), std::vector<std::string>{"RSSMRA80A01H501U"});
}

TEST_F(ArchivioFile, SavesAppendInSaveOrderAndReadBack)
{
    // Records go to the end of the file in save order, and a second Archivio that reads the file
    // afresh gets back entries equal to the ones saved.
    Archivio archivio(Percorso());
    for (const VoceArchivio &v : {Rossi, Bianchi, Verdi})
        ASSERT_EQ(archivio.Salva(v).tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Rossi, Bianchi, Verdi}));
    Archivio altro(Percorso());
    ASSERT_FALSE(altro.Leggi());
    EXPECT_EQ(altro.Voci(), (std::vector<VoceArchivio>{Rossi, Bianchi, Verdi}));
}

TEST_F(ArchivioFile, DuplicateCodeChangesNeitherListNorFile)
{
    // No Leggi is called: Salva loads the list itself, which is why the size is 2 afterwards even
    // though the only change was rejected.
    Prepara(Cifrato({Rossi, Bianchi}));
    Archivio archivio(Percorso());
    const EsitoSalvataggio esito = archivio.Salva(Persona("ALTRO", "RSSMRA80A01H501U"));
    EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Duplicato);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Rossi, Bianchi}));
    EXPECT_EQ(archivio.Voci().size(), 2u);
}

// The first Salva must read the file before it can detect the duplicate, so riletto is true; the
// second finds nothing changed since, so riletto is false.
TEST_F(ArchivioFile, SaveBeforeAnyReadSeesEveryStoredCode)
{
    Prepara(Cifrato({Rossi, Bianchi}));
    Archivio archivio(Percorso());
    const EsitoSalvataggio esito = archivio.Salva(Bianchi);
    EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Duplicato);
    EXPECT_TRUE(esito.riletto);
    const EsitoSalvataggio nuovo = archivio.Salva(Verdi);
    EXPECT_EQ(nuovo.tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_FALSE(nuovo.riletto);
    EXPECT_EQ(Codici(archivio), (std::vector<std::string>{"RSSMRA80A01H501U", "BNCMRA80A01H501Z",
                                                          "VRDMRA80A01H501Q"}));
}

// After secondo writes, primo reports Cambiato and its next Salva rereads, so it sees the
// duplicate. Its own save of Bianchi does not count as a change afterwards.
TEST_F(ArchivioFile, ASecondCopyRereadsWhatTheFirstSaved)
{
    Archivio primo(Percorso());
    Archivio secondo(Percorso());
    ASSERT_FALSE(primo.Leggi());
    ASSERT_FALSE(secondo.Leggi());
    ASSERT_EQ(secondo.Salva(Rossi).tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_TRUE(primo.Cambiato());
    EXPECT_EQ(primo.Salva(Rossi).tipo, EsitoSalvataggio::Tipo::Duplicato);
    const EsitoSalvataggio esito = primo.Salva(Bianchi);
    EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Rossi, Bianchi}));
    EXPECT_FALSE(primo.Cambiato());
    EXPECT_EQ(Codici(primo), (std::vector<std::string>{"RSSMRA80A01H501U", "BNCMRA80A01H501Z"}));

    // A deletion by the other copy is seen as well.
    ASSERT_FALSE(secondo.Elimina("RSSMRA80A01H501U").errore);
    EXPECT_TRUE(primo.Cambiato());
    ASSERT_EQ(primo.Salva(Verdi).tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Bianchi, Verdi}));
}

// 60 bytes are not a whole record: Leggi lists two entries and reports the 60 trailing bytes as
// Frammento. The next Salva removes them before appending, so the file ends up as three whole
// records.
TEST_F(ArchivioFile, TrailingFragmentIsNoPersonAndTheNextSaveCutsItOff)
{
    const std::string fragmento = RecordDaVoce(Verdi).substr(0, 60);
    Prepara(Cifrato({Rossi, Bianchi}) + fragmento);
    Archivio archivio(Percorso());
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_EQ(archivio.Voci().size(), 2u);
    EXPECT_EQ(archivio.Frammento(), 60u);

    ASSERT_EQ(archivio.Salva(Verdi).tipo, EsitoSalvataggio::Tipo::Salvato);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Rossi, Bianchi, Verdi}));
    EXPECT_EQ(archivio.Frammento(), 0u);
}

TEST_F(ArchivioFile, FragmentOfALineEndLessRecordIsNotListed)
{
    // A record missing its line end (only its DatiRecordArchivio bytes) is counted entirely as
    // fragment, not listed as a person.
    Prepara(Cifrato({Rossi}) + RecordDaVoce(Bianchi).substr(0, DatiRecordArchivio));
    Archivio archivio(Percorso());
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_EQ(Codici(archivio), std::vector<std::string>{"RSSMRA80A01H501U"});
    EXPECT_EQ(archivio.Frammento(), DatiRecordArchivio);
}

TEST_F(ArchivioFile, GarbledRecordIsStillListed)
{
    // 123 bytes plus CRLF fill one 125-byte record slot, so Bianchi stays aligned and decodes. The
    // garbled slot is still listed at index 1 and reported by Verifica as record number 2,
    // counting from 1.
    Prepara(Cifrato({Rossi}) + std::string(123, '\x01') + "\r\n" + Cifrato({Bianchi}));
    Archivio archivio(Percorso());
    ASSERT_FALSE(archivio.Leggi());
    ASSERT_EQ(archivio.Voci().size(), 3u);
    EXPECT_FALSE(archivio.Voci()[1].Leggibile());
    EXPECT_EQ(archivio.Voci()[2], Bianchi);
    StatoArchivio stato;
    ASSERT_FALSE(archivio.Verifica(stato));
    EXPECT_EQ(stato.record, 3u);
    EXPECT_EQ(stato.illeggibili, std::vector<std::size_t>{2});
}

TEST_F(ArchivioFile, DeletionRemovesEveryRecordOfTheCodeAndKeepsTheOldFileAsBackup)
{
    // Rossi is stored twice, and both copies must go (eliminati 2). The list is updated without a
    // reread, since it was read just before.
    const std::string vecchio = Cifrato({Rossi, Bianchi, Rossi, Verdi});
    Prepara(vecchio);
    Archivio archivio(Percorso());
    ASSERT_FALSE(archivio.Leggi());
    const EsitoEliminazione esito = archivio.Elimina("RSSMRA80A01H501U");
    ASSERT_FALSE(esito.errore);
    EXPECT_EQ(esito.eliminati, 2);
    EXPECT_FALSE(esito.riletto);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Bianchi, Verdi}));
    EXPECT_EQ(Contenuto(Base() + ".BAK"), vecchio);
    EXPECT_FALSE(std::filesystem::exists(Base() + ".TMP"));
    EXPECT_EQ(Codici(archivio), (std::vector<std::string>{"BNCMRA80A01H501Z", "VRDMRA80A01H501Q"}));
}

// The file stays in place with zero bytes, and Esiste reports false for it, so an empty file
// counts as no archive.
TEST_F(ArchivioFile, DeletingTheOnlyRecordLeavesAnEmptyFile)
{
    Prepara(Cifrato({Rossi}));
    Archivio archivio(Percorso());
    ASSERT_FALSE(archivio.Leggi());
    ASSERT_EQ(archivio.Elimina("RSSMRA80A01H501U").eliminati, 1);
    EXPECT_TRUE(std::filesystem::exists(Percorso()));
    EXPECT_EQ(Contenuto(Percorso()), "");
    EXPECT_FALSE(archivio.Esiste());
    EXPECT_EQ(Contenuto(Base() + ".BAK"), Cifrato({Rossi}));
    EXPECT_TRUE(archivio.Voci().empty());
}

TEST_F(ArchivioFile, TwoDeletionsKeepOnlyTheStateBeforeTheSecondInTheBackup)
{
    // Each deletion overwrites the backup: after removing Rossi and then Verdi, .BAK holds the
    // state just before the second deletion, {Bianchi, Verdi}.
    Prepara(Cifrato({Rossi, Bianchi, Verdi}));
    Archivio archivio(Percorso());
    ASSERT_EQ(archivio.Elimina("RSSMRA80A01H501U").eliminati, 1);
    ASSERT_EQ(archivio.Elimina("VRDMRA80A01H501Q").eliminati, 1);
    EXPECT_EQ(Contenuto(Base() + ".BAK"), Cifrato({Bianchi, Verdi}));
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Bianchi}));
}

TEST_F(ArchivioFile, ArchiveNamedLikeItsBackupIsNeverRemovedByADeletion)
{
    // The backup of vecchio.BAK is vecchio.BAK.BAK, so the name of the backup never coincides with
    // the name of the archive itself.
    const std::string copia = m_cartella.File("vecchio.BAK");
    Scrivi(copia, Cifrato({Rossi, Bianchi}));
    Archivio archivio(copia);
    ASSERT_EQ(archivio.Elimina("RSSMRA80A01H501U").eliminati, 1);
    EXPECT_EQ(Contenuto(copia), Cifrato({Bianchi}));
    EXPECT_EQ(Contenuto(copia + ".BAK"), Cifrato({Rossi, Bianchi}));
}

TEST_F(ArchivioFile, DeletingAnAbsentCodeLeavesTheFileAloneAndDropsAFragmentNowhere)
{
    // With nothing to delete no rewrite happens: the trailing "xyz" stays, no .BAK appears and no
    // error is reported.
    const std::string vecchio = Cifrato({Rossi, Bianchi}) + "xyz";
    Prepara(vecchio);
    Archivio archivio(Percorso());
    const EsitoEliminazione esito = archivio.Elimina("VRDMRA80A01H501Q");
    EXPECT_FALSE(esito.errore);
    EXPECT_EQ(esito.eliminati, 0);
    EXPECT_EQ(Contenuto(Percorso()), vecchio);
    EXPECT_FALSE(std::filesystem::exists(Base() + ".BAK"));
    EXPECT_EQ(archivio.Voci().size(), 2u);
}

TEST_F(ArchivioFile, DeletionWritesOnlyWholeRecordsAndKeepsTheFilesPermissions)
{
    // The rewritten file holds only the whole records that remain, dropping the trailing
    // "frammento", and carries over the old file's 0640 mode.
    Prepara(Cifrato({Rossi, Bianchi}) + "frammento");
    std::filesystem::permissions(Percorso(), std::filesystem::perms(0640));
    Archivio archivio(Percorso());
    ASSERT_EQ(archivio.Elimina("RSSMRA80A01H501U").eliminati, 1);
    EXPECT_EQ(Contenuto(Percorso()), Cifrato({Bianchi}));
    EXPECT_EQ(std::filesystem::status(Percorso()).permissions(), std::filesystem::perms(0640));
}

TEST_F(ArchivioFile, UnreadableArchiveIsReportedByNameAndNeverEmptied)
{
    // A directory in the archive's place cannot be read as a file by anyone, root included.
    std::filesystem::create_directories(Percorso());
    Scrivi(Percorso() + "/dentro", "dati");
    Archivio archivio(Percorso());
    // Leggi's result is false on success; on failure it dereferences to the error, which names the
    // file and builds the user message.
    const EsitoFile lettura = archivio.Leggi();
    ASSERT_TRUE(lettura);
    EXPECT_EQ(lettura->file, Percorso());
    EXPECT_EQ(lettura->Messaggio(), "Impossibile leggere il file \"" + Percorso() +
                                        "\": il percorso indica una cartella");
    EXPECT_FALSE(archivio.Caricato());

    // After a failed read, saving and deleting must both fail too rather than act on an empty
    // list; the directory's contents prove that nothing was removed or written.
    const EsitoSalvataggio salva = archivio.Salva(Rossi);
    EXPECT_EQ(salva.tipo, EsitoSalvataggio::Tipo::Errore);
    ASSERT_TRUE(salva.errore);
    EXPECT_EQ(salva.errore->file, Percorso());
    const EsitoEliminazione elimina = archivio.Elimina("RSSMRA80A01H501U");
    ASSERT_TRUE(elimina.errore);
    EXPECT_EQ(elimina.eliminati, 0);
    EXPECT_EQ(Contenuto(Percorso() + "/dentro"), "dati");
}

TEST_F(ArchivioFile, AFileInPlaceOfTheDirectoryFailsTheSave)
{
    // A regular file where the folder should be makes creating the folder fail: the error is a
    // write error naming the folder path, and that file keeps its bytes.
    Scrivi(m_cartella.File("Velmora"), "non una cartella");
    Archivio archivio(Percorso());
    const EsitoSalvataggio esito = archivio.Salva(Rossi);
    EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Errore);
    ASSERT_TRUE(esito.errore);
    EXPECT_EQ(esito.errore->file, m_cartella.File("Velmora"));
    EXPECT_TRUE(esito.errore->scrittura);
    EXPECT_EQ(Contenuto(m_cartella.File("Velmora")), "non una cartella");
}

TEST_F(ArchivioFile, ChangeIsNoticedAfterAnotherProgramRewroteTheFile)
{
    Prepara(Cifrato({Rossi}));
    Archivio archivio(Percorso());
    // Cambiato is true before any read, false right after one, and true again once another writer
    // changes the file; each later Leggi raises Generazione by exactly one.
    EXPECT_TRUE(archivio.Cambiato());
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_FALSE(archivio.Cambiato());
    const unsigned generazione = archivio.Generazione();
    Scrivi(Percorso(), Cifrato({Rossi, Bianchi}));
    EXPECT_TRUE(archivio.Cambiato());
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_EQ(archivio.Generazione(), generazione + 1);
    EXPECT_EQ(archivio.Voci().size(), 2u);
}

TEST_F(ArchivioFile, VerificationReportsWholeRecordsFragmentAndMisalignment)
{
    // A record cut short in the middle of the file shifts every later one.
    Prepara(Cifrato({Rossi}) + RecordDaVoce(Bianchi).substr(0, 50) + Cifrato({Verdi}));
    Archivio archivio(Percorso());
    StatoArchivio stato;
    ASSERT_FALSE(archivio.Verifica(stato));
    EXPECT_EQ(stato.record, 2u);
    EXPECT_EQ(stato.frammento, 50u);
    EXPECT_EQ(stato.illeggibili, std::vector<std::size_t>{2});

    // A missing archive verifies without error and with zero records and zero fragment.
    Archivio mancante(m_cartella.File("nessuno.xde"));
    ASSERT_FALSE(mancante.Verifica(stato));
    EXPECT_EQ(stato.record, 0u);
    EXPECT_EQ(stato.frammento, 0u);
}

} // namespace
