// `velmora-cli archivio`, run as a separate process on real archive files.

#include "Esecuzione.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "RecordArchivio.h"

namespace {

// Fixture data: the municipalities of tests/data/cli; each test gets its own archive folder.
class ArchivioCli : public ::testing::Test
{
protected:
    // Builds the scrambled data files once for the whole suite, while each test gets a fresh
    // m_cartella for its archive.
    static void SetUpTestSuite()
    {
        s_dati = std::make_unique<Cartella>();
        PreparaDati(s_dati->Percorso());
    }
    static void TearDownTestSuite() { s_dati.reset(); }

    // The backup, temporary and lock files the CLI uses (CFSTore.BAK, .TMP, .BAK.TMP, .LCK) are
    // named after this base and sit in the same folder.
    std::string File() const { return m_cartella.File("CFSTore.xde"); }

    // The arguments are taken by value so that ArchivioIn can put the prefix in front of them.
    Risultato Archivio(std::vector<std::string> argomenti) const
    {
        return ArchivioIn(File(), std::move(argomenti));
    }

    // The subcommand on the archive `file`, stopped after 20 seconds: a command that would
    // wait for ever (on a pipe, a device) fails the test instead of holding it.
    Risultato ArchivioIn(const std::string &file, std::vector<std::string> argomenti,
                         const std::string &destinazione = {}) const
    {
        argomenti.insert(argomenti.begin(), {"20", PercorsoCli(), "--data", s_dati->Percorso(),
                                             "--archivio", file, "archivio"});
        return Esegui("/usr/bin/timeout", argomenti, {}, destinazione);
    }

    // The sex and place are given in lower case; the listings show that they are stored in
    // capitals. The fixed female birth date makes every code differ only in its letters for the
    // names and its final check character.
    static std::vector<std::string> Salva(const std::string &cognome, const std::string &nome,
                                          const std::string &sesso = "f")
    {
        return {"salva", "--cognome", cognome,      "--nome",  nome,     "--sesso",
                sesso,   "--nascita", "02/05/1990", "--luogo", "abbadia"};
    }

    // A save and a deletion are both refused with `motivo`, the file left holding `contenuto`.
    void OgniModificaRifiutata(const std::string &motivo, const std::string &contenuto) const
    {
        // A save of a new person and a deletion of a code, so both writing paths are checked
        // against the same refusal.
        for (const auto &comando :
             {Salva("Bianchi", "Lucia"), std::vector<std::string>{"elimina", "RSSNNA90E42A000G"}}) {
            SCOPED_TRACE(comando[0]);
            const Risultato r = Archivio(comando);
            EXPECT_EQ(r.uscita, 2);
            EXPECT_EQ(r.err, "velmora-cli: Impossibile scrivere il file \"" + File() +
                                 "\": " + motivo + "\n");
            // The file must be untouched byte for byte, not just readable as the same persons.
            EXPECT_EQ(LeggiTutto(File()), contenuto);
        }
    }

    // A unique_ptr, so the folder is created in SetUpTestSuite and not during static
    // initialisation.
    static std::unique_ptr<Cartella> s_dati;
    Cartella m_cartella;
};

std::unique_ptr<Cartella> ArchivioCli::s_dati;

std::vector<std::string> Con(std::vector<std::string> base, std::vector<std::string> altro)
{
    base.insert(base.end(), altro.begin(), altro.end());
    return base;
}

// Entries built once at static initialisation and shared by the tests that write records by hand.
const VoceArchivio Rossi = VoceArchivio::DaPersona(
    {"ROSSI", "ANNA", "RSSNNA90E42A000G", "F", "ABBADIA", "AB", "02/05/1990"});
const VoceArchivio Verdi = VoceArchivio::DaPersona(
    {"VERDI", "ANNA", "VRDNNA90E42A000B", "F", "ABBADIA", "AB", "02/05/1990"});

mode_t Permessi(const std::string &percorso)
{
    struct stat s;
    // lstat does not follow a link, and the mask drops the file-type bits; a path that cannot be
    // examined gives 0.
    return ::lstat(percorso.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

bool Collegamento(const std::string &percorso)
{
    // symlink_status looks at the name itself, so a link to a missing file still counts as a link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(percorso));
}

// Each save prints the code it worked out and adds exactly one record. The list is in Italian
// order: D'ANGELO comes first because the apostrophe does not count, and ROSSI comes before
// ROSSINI because it is shorter. Input in lower case or UTF-8 comes back in capitals and UTF-8,
// with fields separated by tabs.
TEST_F(ArchivioCli, SaveAppendsOneRecordAndListShowsThePersonsInItalianOrder)
{
    const Risultato primo = Archivio(Salva("Rossini", "Anna"));
    EXPECT_EQ(primo.uscita, 0) << primo.err;
    EXPECT_EQ(primo.out, "RSSNNA90E42A000I\n");
    EXPECT_EQ(std::filesystem::file_size(File()), RecordArchivio);
    ASSERT_EQ(Archivio(Salva("D'Angelo", "Nicolò")).uscita, 0);
    ASSERT_EQ(Archivio(Salva("Rossi", "Zeno")).uscita, 0);
    EXPECT_EQ(std::filesystem::file_size(File()), 3 * RecordArchivio);

    const Risultato elenco = Archivio({"elenca"});
    EXPECT_EQ(elenco.uscita, 0) << elenco.err;
    EXPECT_EQ(elenco.out, "D'ANGELO  NICOLÒ\tDNGNCL90E42A000B\tF\tABBADIA\tAB\t02/05/1990\n"
                          "ROSSI  ZENO\tRSSZNE90E42A000Y\tF\tABBADIA\tAB\t02/05/1990\n"
                          "ROSSINI  ANNA\tRSSNNA90E42A000I\tF\tABBADIA\tAB\t02/05/1990\n");
}

TEST_F(ArchivioCli, ListAsJsonIsAnArrayOfPersons)
{
    // With --json the save answers with the code, its grouped display form and the birth date.
    ASSERT_EQ(Archivio(Con(Salva("Bianchi", "Lucia"), {"--json"})).out,
              "{\"codice\": \"BNCLCU90E42A000R\", \"visualizzato\": \"BNC LCU 90E42 A000R\", "
              "\"data\": \"02/05/1990\"}\n");
    const Risultato r = Archivio({"elenca", "--json"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "[{\"cognome\": \"BIANCHI\", \"nome\": \"LUCIA\", \"codice\": "
                     "\"BNCLCU90E42A000R\", \"sesso\": \"F\", \"luogo\": \"ABBADIA\", "
                     "\"provincia\": \"AB\", \"data\": \"02/05/1990\"}]\n");
}

// A duplicate code, a sex that is neither m nor f, and the deletion of an absent code all exit
// with 1. In text mode stdout is empty; in JSON mode an error object goes to stdout. After each
// attempt the file still holds the one saved record.
TEST_F(ArchivioCli, RefusalsLeaveTheFileAsItWas)
{
    ASSERT_EQ(Archivio(Salva("Bianchi", "Lucia")).uscita, 0);
    const std::string prima = LeggiTutto(File());
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string messaggio;
    };
    const Caso casi[] = {
        {Salva("Bianchi", "Lucia"), "Codice Fiscale già presente in archivio!"},
        {Salva("Verdi", "Lucia", "x"), "Indicare il sesso"},
        {{"elimina", "VRDLCU90E42A000X"}, "Codice Fiscale non presente in archivio."},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.argomenti[0] + " " + caso.argomenti[1]);
        const std::vector<std::string> &argomenti = caso.argomenti;
        const Risultato r = Archivio(argomenti);
        EXPECT_EQ(r.uscita, 1);
        EXPECT_EQ(r.out, "");
        // Only the start of the message is compared; whatever follows it is not checked.
        EXPECT_EQ(r.err.substr(0, caso.messaggio.size()), caso.messaggio);
        const Risultato j = Archivio(Con(argomenti, {"--json"}));
        EXPECT_EQ(j.uscita, 1);
        EXPECT_EQ(j.out.substr(0, 12), "{\"errore\": \"");
        EXPECT_EQ(LeggiTutto(File()), prima);
    }
}

// The code is matched whatever its letter case, and every record with it goes, including
// duplicates. The backup keeps the whole previous file. Deleting the last person leaves an empty
// file in place and prints nothing in text mode.
TEST_F(ArchivioCli, DeleteRemovesEveryRecordOfTheCodeAndKeepsABackup)
{
    const VoceArchivio rossi = VoceArchivio::DaPersona(
        {"ROSSI", "ANNA", "RSSNNA90E42A000G", "F", "ABBADIA", "AB", "02/05/1990"});
    const VoceArchivio verdi = VoceArchivio::DaPersona(
        {"VERDI", "ANNA", "VRDNNA90E42A000B", "F", "ABBADIA", "AB", "02/05/1990"});
    const std::string vecchio = RecordDaVoce(rossi) + RecordDaVoce(verdi) + RecordDaVoce(rossi);
    ScriviTutto(File(), vecchio);

    const Risultato r = Archivio({"elimina", "rssnna90e42a000g", "--json"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out, "{\"eliminati\": 2}\n");
    EXPECT_EQ(LeggiTutto(File()), RecordDaVoce(verdi));
    EXPECT_EQ(LeggiTutto(m_cartella.File("CFSTore.BAK")), vecchio);

    const Risultato testo = Archivio({"elimina", "VRDNNA90E42A000B"});
    EXPECT_EQ(testo.uscita, 0);
    EXPECT_EQ(testo.out, "");
    EXPECT_EQ(LeggiTutto(File()), "");
}

TEST_F(ArchivioCli, VerifyReportsRecordsFragmentAndIllegibleRecords)
{
    const VoceArchivio rossi = VoceArchivio::DaPersona(
        {"ROSSI", "ANNA", "RSSNNA90E42A000G", "F", "ABBADIA", "AB", "02/05/1990"});
    // Two copies of one person are both counted, with no complaint about the duplicate.
    ScriviTutto(File(), RecordDaVoce(rossi) + RecordDaVoce(rossi));
    Risultato r = Archivio({"verifica"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "record 2\n");

    // A record of 0x05 bytes is counted but flagged as illegible, and the 40 bytes after it are
    // reported as a fragment rather than a record, so verify exits with 1.
    ScriviTutto(File(), RecordDaVoce(rossi) + std::string(123, '\x05') + "\r\n" +
                            RecordDaVoce(rossi).substr(0, 40));
    r = Archivio({"verifica"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "record 2\nrecord 2: campi illeggibili\n"
                     "frammento finale di 40 byte dopo l'ultimo record\n");
    r = Archivio({"verifica", "--json"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "{\"record\": 2, \"frammento\": 40, \"problemi\": [\"record 2: campi "
                     "illeggibili\", \"frammento finale di 40 byte dopo l'ultimo record\"]}\n");
    // The garbled record is listed on a line of its own, never a crash.
    r = Archivio({"elenca"});
    EXPECT_EQ(r.uscita, 0);
    // One line for each of the two whole records; the fragment is not listed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

// Reading commands treat a missing file as an empty archive and do not create it.
TEST_F(ArchivioCli, MissingArchiveIsEmptyForListAndVerify)
{
    const Risultato elenco = Archivio({"elenca"});
    EXPECT_EQ(elenco.uscita, 0);
    EXPECT_EQ(elenco.out, "");
    EXPECT_EQ(Archivio({"elenca", "--json"}).out, "[]\n");
    const Risultato verifica = Archivio({"verifica"});
    EXPECT_EQ(verifica.uscita, 0);
    EXPECT_EQ(verifica.out, "record 0\n");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// A directory at the archive path stops every command, reading or writing, with status 2, and the
// save does not replace it.
TEST_F(ArchivioCli, UnreadableArchiveEndsWithStatusTwoNamingTheFile)
{
    std::filesystem::create_directories(File());
    const std::vector<std::vector<std::string>> comandi = {
        {"elenca"}, {"verifica"}, {"elimina", "RSSNNA90E42A000G"}, Salva("Rossi", "Anna")};
    for (const auto &comando : comandi) {
        SCOPED_TRACE(comando[0]);
        const Risultato r = Archivio(comando);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + File() +
                             "\": il percorso indica una cartella\n");
    }
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

// No subcommand, an unknown one, an extra argument, a deletion without a code, and an unknown
// option all exit with 2 and print the usage text.
TEST_F(ArchivioCli, UsageErrors)
{
    const std::vector<std::vector<std::string>> casi = {
        {}, {"sposta"}, {"elenca", "di", "troppo"}, {"elimina"}, {"verifica", "--forte", "si"}};
    for (const auto &caso : casi) {
        const Risultato r = Archivio(caso);
        EXPECT_EQ(r.uscita, 2) << (caso.empty() ? "(none)" : caso[0]);
        EXPECT_NE(r.err.find("uso: velmora-cli"), std::string::npos);
    }
}

TEST_F(ArchivioCli, AnEmptyOrRepeatedArchiveOptionIsAUsageError)
{
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string problema;
    };
    const Caso casi[] = {
        {{"--archivio", "", "archivio", "elenca"}, "valore vuoto per --archivio"},
        {{"--archivio=", "archivio", "elenca"}, "valore vuoto per --archivio"},
        {{"--data", "", "luogo", "H501"}, "valore vuoto per --data"},
        {{"--archivio", "a.xde", "--archivio", "b.xde", "archivio", "elenca"},
         "opzione --archivio ripetuta"},
        {{"--data", "x", "--data", "y", "luogo", "H501"}, "opzione --data ripetuta"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(testing::PrintToString(caso.argomenti));
        // Run without the timeout prefix, because the global options themselves are under test.
        const Risultato r = Esegui(PercorsoCli(), caso.argomenti);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 checks that stderr begins with the problem followed at once by the
        // usage text.
        EXPECT_EQ(r.err.rfind("velmora-cli: " + caso.problema + "\nuso: velmora-cli", 0), 0u)
            << r.err;
    }
}

TEST_F(ArchivioCli, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    // Beside a sound archive, a pipe where the old lock file was is not waited for.
    ScriviTutto(File(), RecordDaVoce(Rossi));
    // A FIFO named like the lock file would block a plain open; listing and verifying still
    // succeed, so they do not open it.
    ASSERT_EQ(::mkfifo(m_cartella.File("CFSTore.LCK").c_str(), 0600), 0);
    EXPECT_EQ(Archivio({"elenca"}).uscita, 0);
    EXPECT_EQ(Archivio({"verifica"}).uscita, 0);

    const std::string coda = m_cartella.File("coda.xde");
    ASSERT_EQ(::mkfifo(coda.c_str(), 0600), 0);
    const std::string zeri = m_cartella.File("zeri.xde");
    std::filesystem::create_symlink("/dev/zero", zeri);
    // Sparse files: they take no room, yet read whole they would fill the memory.
    const std::string enorme = m_cartella.File("enorme.xde");
    const std::string appenaOltre = m_cartella.File("oltre.xde");
    // The comma operator first creates the empty file and then passes its name to truncate, which
    // makes it 4 GiB long without using disk space.
    ASSERT_EQ(::truncate((ScriviTutto(enorme, ""), enorme.c_str()), off_t{4} << 30), 0);
    ASSERT_EQ(::truncate((ScriviTutto(appenaOltre, ""), appenaOltre.c_str()),
                         (off_t{64} << 20) + 1), // one byte past the 64 MiB of an archive
              0);
    struct Caso
    {
        std::string file;
        std::string motivo;
    };
    const Caso casi[] = {
        {coda, "il percorso non indica un file ordinario"},
        {"/dev/zero", "il percorso non indica un file ordinario"},
        {zeri, "il percorso non indica un file ordinario"},
        {enorme, "file troppo grande per un archivio"},
        {appenaOltre, "file troppo grande per un archivio"},
    };
    const std::vector<std::vector<std::string>> comandi = {
        {"elenca"}, {"verifica"}, {"elimina", "RSSNNA90E42A000G"}, Salva("Rossi", "Anna")};
    for (const Caso &caso : casi) {
        for (const auto &comando : comandi) {
            SCOPED_TRACE(caso.file + " " + comando[0]);
            const Risultato r = ArchivioIn(caso.file, comando);
            // Status 124 here would mean timeout had to kill a run that blocked on the FIFO or the
            // device.
            EXPECT_EQ(r.uscita, 2) << "124: it waited for ever";
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + caso.file +
                                 "\": " + caso.motivo + "\n");
        }
    }
    // The refused paths are left as they were: the FIFO is not replaced and the large file is not
    // shrunk.
    EXPECT_TRUE(std::filesystem::is_fifo(coda));
    EXPECT_EQ(std::filesystem::file_size(enorme), std::uintmax_t{4} << 30);
}

TEST_F(ArchivioCli, NamesPlantedBesideTheArchiveAreNeverWrittenThrough)
{
    // Another user's file (or a system file, for a deletion run as root) behind a name the
    // deletion uses.
    const std::string vittima = m_cartella.File("vittima.txt");
    const std::string nessuno = m_cartella.File("nessuno.txt");
    const std::string vecchio = RecordDaVoce(Rossi) + RecordDaVoce(Verdi);
    struct Caso
    {
        const char *traccia;
        const char *nome;
        bool fisso;  // a hard link rather than a symbolic one
        bool aVuoto; // a link to a file that does not exist
    };
    const Caso casi[] = {
        {"temporary as symbolic link", "CFSTore.TMP", false, false},
        {"temporary as hard link", "CFSTore.TMP", true, false},
        {"temporary as link to nothing", "CFSTore.TMP", false, true},
        {"backup as symbolic link", "CFSTore.BAK", false, false},
        {"backup as hard link", "CFSTore.BAK", true, false},
        {"backup as link to nothing", "CFSTore.BAK", false, true},
        {"new backup as symbolic link", "CFSTore.BAK.TMP", false, false},
        {"new backup as link to nothing", "CFSTore.BAK.TMP", false, true},
        {"old lock as link to nothing", "CFSTore.LCK", false, true},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.traccia);
        // Each case starts from an empty folder, so a backup left by the previous case cannot hide
        // a wrong result.
        std::filesystem::remove_all(m_cartella.Percorso());
        std::filesystem::create_directories(m_cartella.Percorso());
        ScriviTutto(File(), vecchio);
        ScriviTutto(vittima, "dati di un altro\n");
        ASSERT_EQ(::chmod(vittima.c_str(), 0600), 0);
        const std::string piantato = m_cartella.File(caso.nome);
        if (caso.fisso)
            std::filesystem::create_hard_link(vittima, piantato);
        else
            std::filesystem::create_symlink(caso.aVuoto ? nessuno : vittima, piantato);

        const Risultato salva = Archivio(Salva("Bianchi", "Lucia"));
        EXPECT_EQ(salva.uscita, 0) << salva.err;
        const Risultato r = Archivio({"elimina", "RSSNNA90E42A000G"});
        EXPECT_EQ(r.uscita, 0) << r.err;

        // The linked file keeps its content and its 0600 mode, and the missing target is not
        // created through the link.
        EXPECT_EQ(LeggiTutto(vittima), "dati di un altro\n");
        EXPECT_EQ(Permessi(vittima), 0600u);
        EXPECT_FALSE(std::filesystem::exists(nessuno));
        EXPECT_FALSE(Collegamento(File()));
        // Verdi remains, followed by the Bianchi record the save appended, and both the archive
        // and the backup are plain files.
        EXPECT_EQ(LeggiTutto(File()).size(), 2 * RecordArchivio);
        EXPECT_EQ(LeggiTutto(File()).substr(0, RecordArchivio), RecordDaVoce(Verdi));
        EXPECT_FALSE(Collegamento(m_cartella.File("CFSTore.BAK")));
        // Only the start of the backup is compared, since it may also hold the record the save
        // added.
        EXPECT_EQ(LeggiTutto(m_cartella.File("CFSTore.BAK")).substr(0, vecchio.size()), vecchio);
        EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.TMP")));
        EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.BAK.TMP")));
    }
}

// The archive path is a relative symbolic link. Changes land in the target, and the link itself
// keeps its text. The backup is written in the target's folder, and no Alias.* file appears beside
// the link.
TEST_F(ArchivioCli, AnArchiveThatIsALinkIsChangedBesideItsTarget)
{
    const std::string cartellaVera = m_cartella.File("vera");
    std::filesystem::create_directories(cartellaVera);
    const std::string vero = cartellaVera + "/CFSTore.xde";
    ScriviTutto(vero, RecordDaVoce(Rossi) + RecordDaVoce(Verdi));
    const std::string alias = m_cartella.File("Alias.xde");
    std::filesystem::create_symlink("vera/CFSTore.xde", alias);

    ASSERT_EQ(ArchivioIn(alias, Salva("Bianchi", "Lucia")).uscita, 0);
    const Risultato r = ArchivioIn(alias, {"elimina", "RSSNNA90E42A000G"});
    EXPECT_EQ(r.uscita, 0) << r.err;

    EXPECT_TRUE(Collegamento(alias));
    EXPECT_EQ(std::filesystem::read_symlink(alias), "vera/CFSTore.xde");
    const std::string ora = LeggiTutto(vero);
    EXPECT_EQ(ora.size(), 2 * RecordArchivio);
    EXPECT_EQ(ora.find(RecordDaVoce(Rossi)), std::string::npos);
    // The backup and the temporary file sit beside the file itself, and are files.
    EXPECT_FALSE(Collegamento(cartellaVera + "/CFSTore.BAK"));
    EXPECT_EQ(LeggiTutto(cartellaVera + "/CFSTore.BAK").substr(0, RecordArchivio),
              RecordDaVoce(Rossi));
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("Alias.BAK")));
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("Alias.TMP")));
    // Listing through the link and through the real file must give the same output.
    EXPECT_EQ(ArchivioIn(vero, {"elenca"}).out, ArchivioIn(alias, {"elenca"}).out);
}

// A link to a missing file is refused for writing with status 2, and its target is not created.
TEST_F(ArchivioCli, ALinkToNothingIsNoPlaceToCreateTheArchive)
{
    const std::string altrove = m_cartella.File("altrove/CFSTore.xde");
    std::filesystem::create_directories(m_cartella.File("altrove"));
    std::filesystem::create_symlink(altrove, File());
    const Risultato r = Archivio(Salva("Rossi", "Anna"));
    EXPECT_EQ(r.uscita, 2);
    EXPECT_EQ(r.err, "velmora-cli: Impossibile scrivere il file \"" + File() +
                         "\": il collegamento simbolico indica un file inesistente\n");
    EXPECT_FALSE(std::filesystem::exists(altrove));
    // For reading it is a missing archive, which is empty.
    const Risultato elenco = Archivio({"elenca"});
    EXPECT_EQ(elenco.uscita, 0);
    EXPECT_EQ(elenco.out, "");
}

// A 0444 archive refuses both changes with the read-only reason, keeps its mode, gets no backup,
// and can still be listed.
TEST_F(ArchivioCli, AReadOnlyArchiveIsRefusedByEveryChange)
{
    const std::string vecchio = RecordDaVoce(Rossi) + RecordDaVoce(Verdi);
    ScriviTutto(File(), vecchio);
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    OgniModificaRifiutata("file di sola lettura", vecchio);
    EXPECT_EQ(Permessi(File()), 0444u);
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.BAK")));
    EXPECT_EQ(Archivio({"elenca"}).uscita, 0);
}

TEST_F(ArchivioCli, AFileThatIsNoArchiveIsNeverWritten)
{
    std::string documento;
    for (int i = 0; i < 12; ++i)
        documento += "Verbale della riunione del condominio, punto " + std::to_string(i) + ".\n";
    // Each line is 123 letters plus CR LF, so these lines have a record's length without being
    // legible records.
    std::string righe; // whole 125-byte lines of text, ending in CR LF
    for (int i = 0; i < 3; ++i)
        righe += std::string(123, 'a' + i) + "\r\n";
    struct Caso
    {
        const char *traccia;
        std::string contenuto;
    };
    // The content ranges from plain text and records without line ends to a sound record followed
    // by a tail that no record can start with, or by the first 50 bytes of a record closed early
    // by CR LF.
    const Caso casi[] = {
        {"a text document", documento},
        {"a short note", "Promemoria: rinnovare la carta d'identita' entro marzo.\n"},
        {"records without their line end", std::string(2 * RecordArchivio, 'x')},
        {"lines of the record length, none legible", righe},
        {"a record and a tail that cannot begin one", RecordDaVoce(Rossi) + "ciao\n"},
        {"a record and a tail with a line end inside",
         RecordDaVoce(Rossi) + RecordDaVoce(Verdi).substr(0, 50) + "\r\n"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.traccia);
        ScriviTutto(File(), caso.contenuto);
        // The file is neither changed nor backed up, whichever command is tried.
        OgniModificaRifiutata("il file non è un archivio di Velmora", caso.contenuto);
        EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.BAK")));
    }
}

TEST_F(ArchivioCli, AFragmentThatCanBeginARecordIsKeptInTheBackupThenCut)
{
    // The tail is the start of a real record, 1, 77 or 124 bytes long. The save keeps the whole
    // old file in the backup and writes Rossi and Bianchi as two whole records, so verify finds no
    // fragment.
    for (const std::size_t lunghezza : {std::size_t{1}, std::size_t{77}, RecordArchivio - 1}) {
        SCOPED_TRACE(lunghezza);
        const std::string vecchio = RecordDaVoce(Rossi) + RecordDaVoce(Verdi).substr(0, lunghezza);
        ScriviTutto(File(), vecchio);
        const Risultato r = Archivio(Salva("Bianchi", "Lucia"));
        EXPECT_EQ(r.uscita, 0) << r.err;
        const std::string ora = LeggiTutto(File());
        ASSERT_EQ(ora.size(), 2 * RecordArchivio);
        EXPECT_EQ(ora.substr(0, RecordArchivio), RecordDaVoce(Rossi));
        EXPECT_EQ(LeggiTutto(m_cartella.File("CFSTore.BAK")), vecchio);
        EXPECT_EQ(Archivio({"verifica"}).out, "record 2\n");
    }
}

TEST_F(ArchivioCli, AChangeMadeIsASuccessEvenWhenItsAnswerIsLost)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full accepts the open but fails every write with "no space left", so the change is made
    // while its answer is lost.
    Risultato r = ArchivioIn(File(), Salva("Bianchi", "Lucia"), "/dev/full");
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.err, "velmora-cli: avviso: la modifica è stata fatta, ma impossibile scrivere su "
                     "stdout: spazio su disco esaurito\n");
    // The person is there: a second try is the duplicate.
    EXPECT_EQ(Archivio(Salva("Bianchi", "Lucia")).uscita, 1);
    r = ArchivioIn(File(), {"elimina", "BNCLCU90E42A000R", "--json"}, "/dev/full");
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(LeggiTutto(File()), "");
    // An answer that did not change anything still fails as before.
    EXPECT_EQ(ArchivioIn(File(), {"elenca", "--json"}, "/dev/full").uscita, 2);
}

TEST_F(ArchivioCli, DefaultArchiveLivesInTheUsersDataDirectory)
{
    const char *prima = std::getenv("XDG_DATA_HOME");
    const std::string vecchio = prima ? prima : "";
    // Without --archivio the CLI puts the archive at XDG_DATA_HOME/Velmora/CFSTore.xde, and the
    // child inherits this variable.
    setenv("XDG_DATA_HOME", m_cartella.Percorso().c_str(), 1);
    std::vector<std::string> argomenti = {"--data", s_dati->Percorso(), "archivio"};
    const Risultato r = Esegui(PercorsoCli(), Con(argomenti, Salva("Neri", "Eva")));
    const Risultato elenco = Esegui(PercorsoCli(), Con(argomenti, {"elenca"}));
    // The environment is restored before any expectation, so a failure cannot leave the variable
    // set for later tests.
    if (prima)
        setenv("XDG_DATA_HOME", vecchio.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(m_cartella.File("Velmora/CFSTore.xde")), RecordArchivio);
    EXPECT_EQ(elenco.out.substr(0, 10), "NERI  EVA\t");
}

// The collator of the list is opened only where the letters alone cannot order it: a run
// that lists captions of different letters, like every command that sorts nothing, never
// loads ICU (the loader names every library it opens when asked to).
TEST_F(ArchivioCli, OnlyAListThatNeedsTheCollationOpensIcu)
{
    ASSERT_EQ(Archivio(Salva("Rossi", "Anna")).uscita, 0);
    ASSERT_EQ(Archivio(Salva("Bianchi", "Anna")).uscita, 0);
    auto caricaIcu = [&](std::vector<std::string> argomenti) {
        // LD_DEBUG=files makes the dynamic loader write the name of every library it opens to
        // stderr; it is set only around this one run.
        setenv("LD_DEBUG", "files", 1);
        const Risultato r = Archivio(std::move(argomenti));
        unsetenv("LD_DEBUG");
        EXPECT_EQ(r.uscita, 0);
        return r.err.find("libicu") != std::string::npos;
    };
    // ROSSI and BIANCHI differ in their letters, so neither listing nor verifying needs the
    // collator.
    EXPECT_FALSE(caricaIcu({"elenca"}));
    EXPECT_FALSE(caricaIcu({"verifica"}));

    // The same letters but for an accent: only the collation can tell the order.
    ASSERT_EQ(Archivio(Salva("R\xC3\xB2ssi", "Anna", "m")).uscita, 0);
    EXPECT_TRUE(caricaIcu({"elenca"}));
    const Risultato r = Archivio({"elenca"});
    // ROSSI comes before RÒSSI: the accent only breaks the tie between otherwise equal letters.
    EXPECT_EQ(r.out, "BIANCHI  ANNA\tBNCNNA90E42A000O\tF\tABBADIA\tAB\t02/05/1990\n"
                     "ROSSI  ANNA\tRSSNNA90E42A000I\tF\tABBADIA\tAB\t02/05/1990\n"
                     "R\xC3\x92SSI  ANNA\tRSSNNA90E02A000E\tM\tABBADIA\tAB\t02/05/1990\n");
}

} // namespace
