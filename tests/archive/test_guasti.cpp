// Faults that must never lose or garble a record: a process killed at each step of the
// write sequence, a file-size limit that makes the write fail, two processes saving at
// once. Each fault runs in a child process; the parent reads what the file holds after it.

#include "CartellaProva.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Archivio.h"
#include "RecordArchivio.h"

namespace {

// Same layout as the other test file's helper, with other codes, so these fixtures never collide
// with it.
VoceArchivio Persona(const std::string &cognome, const std::string &codice)
{
    return VoceArchivio::DaPersona({cognome, "ANNA", codice, "F", "ROMA", "RM", "01/01/1980"});
}

// Vecchi is the archive before each fault, Nuovo the entry the faulted operation saves, and Dopo
// the entry saved after the fault to check where the next append lands.
const std::vector<VoceArchivio> Vecchi = {Persona("ROSSI", "RSSNNA80A41H501A"),
                                          Persona("BIANCHI", "BNCNNA80A41H501B"),
                                          Persona("VERDI", "VRDNNA80A41H501C")};
const VoceArchivio Nuovo = Persona("NERI", "NRENNA80A41H501D");
const VoceArchivio Dopo = Persona("GIALLI", "GLLNNA80A41H501E");

std::string Cifrato(const std::vector<VoceArchivio> &voci)
{
    std::string testo;
    for (const VoceArchivio &v : voci)
        testo += RecordDaVoce(v);
    return testo;
}

// Set in the parent before fork, so the child that installs Uccidi inherits the step to die at.
PassoScrittura g_bersaglio;

// SIGKILL cannot be caught, so the process dies at that step with no cleanup, like a crash.
// Returning 0 lets every other step proceed, as Guasta does below.
int Uccidi(PassoScrittura passo)
{
    if (passo == g_bersaglio)
        ::raise(SIGKILL);
    return 0;
}

// Runs `lavoro` in a child process and returns its wait status.
int InFiglio(const std::function<int()> &lavoro)
{
    // The child leaves with _exit, so no atexit handler or stdio flush of the copied parent state
    // runs; the parent waits and decodes the status with the W* macros.
    const pid_t figlio = ::fork();
    if (figlio == 0)
        ::_exit(lavoro());
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    return stato;
}

// After a fault: the file holds exactly `prima` or exactly `dopo`, every record legible, no
// fragment (unless one was there before the fault); and the next save lands right behind
// them.
void ControllaIntegro(const std::string &percorso, const std::vector<VoceArchivio> &prima,
                      const std::vector<VoceArchivio> &dopo, bool frammentoAmmesso = false)
{
    // A fresh Archivio sees only what reached the file.
    Archivio archivio(percorso);
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_TRUE(archivio.Voci() == prima || archivio.Voci() == dopo)
        << archivio.Voci().size() << " persons";
    if (!frammentoAmmesso) {
        EXPECT_EQ(archivio.Frammento(), 0u);
    }
    for (const VoceArchivio &v : archivio.Voci())
        EXPECT_TRUE(v.Leggibile());
    // After one more save, a third reader must see exactly the surviving entries plus Dopo, and
    // the bytes must be whole records only, so any fragment left by the fault was removed.
    std::vector<VoceArchivio> attesi = archivio.Voci();
    attesi.push_back(Dopo);
    ASSERT_EQ(archivio.Salva(Dopo).tipo, EsitoSalvataggio::Tipo::Salvato);
    Archivio riletto(percorso);
    ASSERT_FALSE(riletto.Leggi());
    EXPECT_EQ(riletto.Voci(), attesi);
    EXPECT_EQ(Contenuto(percorso), Cifrato(attesi));
}

class Uccisione : public ::testing::TestWithParam<PassoScrittura>
{
protected:
    std::string Percorso() const { return m_cartella.File("CFSTore.xde"); }

    // Runs `lavoro` in a child process killed at the step under test.
    void UccidiDurante(const std::function<void()> &lavoro)
    {
        // Taken before the fork, so the child kills itself at the step this instance is for.
        g_bersaglio = GetParam();
        const int stato = InFiglio([&] {
            // Installed only in the child, so the parent's later checks run with no probe.
            ImpostaSondaScrittura(Uccidi);
            lavoro();
            return 0;
        });
        // A normal exit means the save or deletion finished without passing the step, so the test
        // names the step it never reached.
        ASSERT_TRUE(WIFSIGNALED(stato)) << "the write never reached " << NomePasso(GetParam());
        EXPECT_EQ(WTERMSIG(stato), SIGKILL);
    }
    CartellaProva m_cartella;
};

// Runs twice, the second time over a 77-byte fragment of Nuovo's record. A fragment may survive
// only then, when the kill came before the save removed it.
TEST_P(Uccisione, KilledSaveLeavesTheOldOrTheNewSet)
{
    std::vector<VoceArchivio> nuovi = Vecchi;
    nuovi.push_back(Nuovo);
    // Also over the fragment of an earlier append cut short by a crash.
    for (const bool conFrammento : {false, true}) {
        SCOPED_TRACE(conFrammento ? "after a crash fragment" : "whole file");
        Scrivi(Percorso(),
               Cifrato(Vecchi) + (conFrammento ? RecordDaVoce(Nuovo).substr(0, 77) : ""));
        // A temporary Archivio per run, so no list is kept from earlier reads.
        UccidiDurante([&] { Archivio(Percorso()).Salva(Nuovo); });
        ControllaIntegro(Percorso(), Vecchi, nuovi, conFrammento);
    }
}

// One instance per save step, named after the step through NomePasso.
INSTANTIATE_TEST_SUITE_P(Salva, Uccisione,
                         ::testing::Values(PassoScrittura::Bloccato,
                                           PassoScrittura::FrammentoTagliato,
                                           PassoScrittura::RecordScritto,
                                           PassoScrittura::RecordSincronizzato,
                                           PassoScrittura::FileChiuso),
                         [](const auto &info) { return std::string(NomePasso(info.param)); });

// Same fixture, separate suite, so that the deletion steps get their own instances.
class UccisioneEliminazione : public Uccisione
{
};

TEST_P(UccisioneEliminazione, KilledDeletionLeavesTheOldOrTheNewSet)
{
    Scrivi(Percorso(), Cifrato(Vecchi));
    UccidiDurante([&] { Archivio(Percorso()).Elimina(Vecchi[1].Codice()); });
    // After a killed deletion the file holds either all three records or the two without
    // Vecchi[1], and never a fragment.
    ControllaIntegro(Percorso(), Vecchi, {Vecchi[0], Vecchi[2]});

    // A temporary file left behind does not stop the next deletion.
    Archivio archivio(Percorso());
    // A fresh deletion must succeed even when the killed run left a temporary file, and no
    // CFSTore.TMP may remain afterwards.
    const EsitoEliminazione esito = archivio.Elimina(Vecchi[0].Codice());
    EXPECT_FALSE(esito.errore);
    EXPECT_EQ(esito.eliminati, 1);
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.TMP")));
}

INSTANTIATE_TEST_SUITE_P(
    Elimina, UccisioneEliminazione,
    ::testing::Values(PassoScrittura::Bloccato, PassoScrittura::TemporaneoScritto,
                      PassoScrittura::TemporaneoSincronizzato, PassoScrittura::CopiaCollegata,
                      PassoScrittura::CopiaFatta, PassoScrittura::ArchivioSostituito,
                      PassoScrittura::CartellaSincronizzata),
    [](const auto &info) { return std::string(NomePasso(info.param)); });

class LimiteDimensione : public ::testing::Test
{
protected:
    std::string Percorso() const { return m_cartella.File("CFSTore.xde"); }

    // Runs `lavoro` in a child whose files cannot grow past `limite` bytes; the child's exit
    // code is what `lavoro` returns.
    int ConLimite(rlim_t limite, const std::function<int()> &lavoro)
    {
        const int stato = InFiglio([&] {
            // Soft and hard limit are equal, so the child cannot raise its limit again during the
            // save.
            const rlimit r{limite, limite};
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
                return 99;
            return lavoro();
        });
        // The child is expected to exit normally: going past the limit must come back as a write
        // error rather than kill the process.
        EXPECT_TRUE(WIFEXITED(stato)) << "the child died of signal " << WTERMSIG(stato);
        return WEXITSTATUS(stato);
    }
    CartellaProva m_cartella;
};

TEST_F(LimiteDimensione, SaveThatCannotBeWrittenWholeLeavesTheFileAsItWas)
{
    // Three records are 375 bytes, so a limit of 425 leaves room for 50 of the 125. The child
    // reports each failed check as a distinct exit code, because gtest failures in the child never
    // reach the parent.
    const std::string vecchio = Cifrato(Vecchi);
    Scrivi(Percorso(), vecchio);
    // Room for 50 of the record's 125 bytes: the write really is cut short.
    const int esito = ConLimite(vecchio.size() + 50, [&] {
        Archivio archivio(Percorso());
        const EsitoSalvataggio s = archivio.Salva(Nuovo);
        if (s.tipo != EsitoSalvataggio::Tipo::Errore || !s.errore)
            return 1;
        if (s.errore->Messaggio() != "Impossibile scrivere il file \"" + Percorso() +
                                         "\": il file supera la dimensione consentita")
            return 2;
        // The list has not taken the person that is not in the file.
        return archivio.Voci().size() == Vecchi.size() ? 0 : 3;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(Contenuto(Percorso()), vecchio);
    // The untouched file must also take the next save normally.
    ControllaIntegro(Percorso(), Vecchi, Vecchi);
}

TEST_F(LimiteDimensione, FailedSaveIntoAMissingArchiveLeavesNoFile)
{
    // 60 bytes is less than one record: the save into a missing archive fails and no file is left
    // behind, not even an empty one.
    const int esito = ConLimite(60, [&] {
        Archivio archivio(Percorso());
        return archivio.Salva(Nuovo).tipo == EsitoSalvataggio::Tipo::Errore ? 0 : 1;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_FALSE(std::filesystem::exists(Percorso()));
}

TEST_F(LimiteDimensione, DeletionThatCannotWriteItsTemporaryFileLeavesTheArchiveAsItWas)
{
    const std::string vecchio = Cifrato(Vecchi);
    Scrivi(Percorso(), vecchio);
    // 200 bytes cannot hold the 250 bytes of the two records left. The error must name
    // CFSTore.TMP, nothing is deleted, and the temporary file is gone.
    const int esito = ConLimite(200, [&] {
        Archivio archivio(Percorso());
        const EsitoEliminazione e = archivio.Elimina(Vecchi[0].Codice());
        if (!e.errore || e.eliminati != 0)
            return 1;
        return e.errore->file == m_cartella.File("CFSTore.TMP") ? 0 : 2;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(Contenuto(Percorso()), vecchio);
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.TMP")));
}

// Injected failures: the step named fails with EIO (or, at CopiaCollegata, the link cannot be
// made).
PassoScrittura g_guasto;
int g_erroreGuasto = EIO;

// Returns the error to inject at the chosen step and 0, which lets the step proceed, at every
// other step.
int Guasta(PassoScrittura passo)
{
    return passo == g_guasto ? g_erroreGuasto : 0;
}

class Guasto : public ::testing::Test
{
protected:
    std::string Percorso() const { return m_cartella.File("CFSTore.xde"); }
    // These tests run in the test process itself, so the probe and error code must be reset or
    // later tests would fail at the same step.
    void TearDown() override
    {
        ImpostaSondaScrittura(nullptr);
        g_erroreGuasto = EIO;
    }
    void GuastoA(PassoScrittura passo, int errore = EIO)
    {
        g_guasto = passo;
        g_erroreGuasto = errore;
        ImpostaSondaScrittura(Guasta);
    }
    CartellaProva m_cartella;
};

// Once the change is on disk, a later failure makes the result a success with a warning naming the
// failing path: the folder for CartellaSincronizzata and ArchivioSostituito, the archive for
// FileChiuso.
TEST_F(Guasto, AFailureAfterTheChangeIsAWarningNotAnError)
{
    struct Caso
    {
        PassoScrittura passo;
        bool nuovo; // a save into a missing archive, or a deletion
        std::string file;
    };
    const Caso casi[] = {
        {PassoScrittura::CartellaSincronizzata, true, m_cartella.Percorso()},
        {PassoScrittura::FileChiuso, true, Percorso()},
        {PassoScrittura::FileChiuso, false, Percorso()},
        {PassoScrittura::CartellaSincronizzata, false, m_cartella.Percorso()},
        {PassoScrittura::ArchivioSostituito, false, m_cartella.Percorso()},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(std::string(NomePasso(caso.passo)) + (caso.nuovo ? " new" : ""));
        // Each case starts without an archive; the branches that need one write it.
        std::filesystem::remove(Percorso());
        const std::string motivo = "\": errore di lettura o scrittura sul dispositivo";
        // Save cases are those of a new archive plus FileChiuso over an existing one; the rest go
        // through a deletion.
        if (caso.nuovo || caso.passo == PassoScrittura::FileChiuso) {
            if (!caso.nuovo)
                Scrivi(Percorso(), Cifrato(Vecchi));
            Archivio archivio(Percorso());
            GuastoA(caso.passo);
            const EsitoSalvataggio esito = archivio.Salva(Nuovo);
            // Removed right after the call, so the duplicate checks below are not faulted.
            ImpostaSondaScrittura(nullptr);
            EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Salvato);
            EXPECT_FALSE(esito.errore);
            ASSERT_TRUE(esito.avviso);
            EXPECT_EQ(esito.avviso->Messaggio(),
                      "Impossibile scrivere il file \"" + caso.file + motivo);
            EXPECT_EQ(archivio.Voci().back(), Nuovo);
            EXPECT_EQ(Contenuto(Percorso()),
                      (caso.nuovo ? "" : Cifrato(Vecchi)) + RecordDaVoce(Nuovo));
            // A second save of the same person is the duplicate, in this run and the next.
            EXPECT_EQ(archivio.Salva(Nuovo).tipo, EsitoSalvataggio::Tipo::Duplicato);
            EXPECT_EQ(Archivio(Percorso()).Salva(Nuovo).tipo, EsitoSalvataggio::Tipo::Duplicato);
        } else {
            Scrivi(Percorso(), Cifrato(Vecchi));
            Archivio archivio(Percorso());
            GuastoA(caso.passo);
            const EsitoEliminazione esito = archivio.Elimina(Vecchi[1].Codice());
            ImpostaSondaScrittura(nullptr);
            EXPECT_FALSE(esito.errore);
            EXPECT_EQ(esito.eliminati, 1);
            ASSERT_TRUE(esito.avviso);
            EXPECT_EQ(esito.avviso->Messaggio(),
                      "Impossibile scrivere il file \"" + caso.file + motivo);
            EXPECT_EQ(Contenuto(Percorso()), Cifrato({Vecchi[0], Vecchi[2]}));
            EXPECT_EQ(archivio.Voci(), (std::vector<VoceArchivio>{Vecchi[0], Vecchi[2]}));
        }
    }
}

// Up to RecordSincronizzato a failed save reports Errore and leaves both file and list as they
// were: even the bytes of a record already written are gone again.
TEST_F(Guasto, AFailureBeforeTheChangeLeavesEverythingAsItWas)
{
    const PassoScrittura salvataggio[] = {
        PassoScrittura::Bloccato, PassoScrittura::FrammentoTagliato, PassoScrittura::RecordScritto,
        PassoScrittura::RecordSincronizzato};
    for (const PassoScrittura passo : salvataggio) {
        SCOPED_TRACE(NomePasso(passo));
        Scrivi(Percorso(), Cifrato(Vecchi));
        Archivio archivio(Percorso());
        ASSERT_FALSE(archivio.Leggi());
        GuastoA(passo);
        const EsitoSalvataggio esito = archivio.Salva(Nuovo);
        ImpostaSondaScrittura(nullptr);
        EXPECT_EQ(esito.tipo, EsitoSalvataggio::Tipo::Errore);
        EXPECT_EQ(Contenuto(Percorso()), Cifrato(Vecchi));
        EXPECT_EQ(archivio.Voci(), Vecchi);
    }
    // Up to CopiaFatta a failed deletion is an error without warning, deletes nothing, leaves the
    // file unchanged and removes both temporary files.
    const PassoScrittura eliminazione[] = {
        PassoScrittura::Bloccato, PassoScrittura::TemporaneoScritto,
        PassoScrittura::TemporaneoSincronizzato, PassoScrittura::CopiaFatta};
    for (const PassoScrittura passo : eliminazione) {
        SCOPED_TRACE(NomePasso(passo));
        Scrivi(Percorso(), Cifrato(Vecchi));
        Archivio archivio(Percorso());
        GuastoA(passo);
        const EsitoEliminazione esito = archivio.Elimina(Vecchi[0].Codice());
        ImpostaSondaScrittura(nullptr);
        ASSERT_TRUE(esito.errore);
        EXPECT_EQ(esito.eliminati, 0);
        EXPECT_FALSE(esito.avviso);
        EXPECT_EQ(Contenuto(Percorso()), Cifrato(Vecchi));
        EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.TMP")));
        EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.BAK.TMP")));
    }
}

TEST_F(Guasto, WithoutLinksTheBackupIsACopyThatReplacesTheOldOneOnlyWhenWhole)
{
    // A backup of an earlier deletion, then a deletion on a file system without links.
    const std::string copia = m_cartella.File("CFSTore.BAK");
    const std::string vecchio = Cifrato(Vecchi);
    Scrivi(copia, "copia precedente");
    Scrivi(Percorso(), vecchio);
    // A failed link forces the fallback: the backup must be a regular file with one link, a copy
    // rather than a second name of the archive, holding the old bytes.
    GuastoA(PassoScrittura::CopiaCollegata, EPERM);
    {
        Archivio archivio(Percorso());
        const EsitoEliminazione esito = archivio.Elimina(Vecchi[2].Codice());
        EXPECT_FALSE(esito.errore);
        EXPECT_EQ(esito.eliminati, 1);
    }
    EXPECT_EQ(Contenuto(copia), vecchio);
    struct stat s;
    ASSERT_EQ(::lstat(copia.c_str(), &s), 0);
    EXPECT_TRUE(S_ISREG(s.st_mode));
    EXPECT_EQ(s.st_nlink, 1u);

    // The disk fills while the copy is written: the archive and the previous backup stay.
    Scrivi(copia, "copia precedente");
    Scrivi(Percorso(), vecchio);
    // Run in a child because of the size limit. 365 bytes fit the 250-byte new file but not the
    // 375-byte copy; the error names the copy's .TMP, and the previous backup and the archive both
    // survive.
    const int stato = InFiglio([&] {
        GuastoA(PassoScrittura::CopiaCollegata, EPERM);
        // Room for the shorter new file, not for the whole copy of the old one.
        const rlimit r{vecchio.size() - 10, vecchio.size() - 10};
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
            return 99;
        Archivio archivio(Percorso());
        const EsitoEliminazione esito = archivio.Elimina(Vecchi[2].Codice());
        if (!esito.errore || esito.eliminati != 0)
            return 1;
        return esito.errore->Messaggio() == "Impossibile scrivere il file \"" + copia +
                                                ".TMP\": il file supera la dimensione consentita"
                   ? 0
                   : 2;
    });
    ASSERT_TRUE(WIFEXITED(stato));
    EXPECT_EQ(WEXITSTATUS(stato), 0);
    EXPECT_EQ(Contenuto(copia), "copia precedente");
    EXPECT_EQ(Contenuto(Percorso()), vecchio);
    EXPECT_FALSE(std::filesystem::exists(copia + ".TMP"));
    EXPECT_FALSE(std::filesystem::exists(m_cartella.File("CFSTore.TMP")));
}

// Two processes append 200 distinct codes each through their own Archivio on one path, starting
// without even the folder. All 400 records must be present, readable, with no fragment and no
// repeated code, so concurrent appends never overlap.
TEST(Concorrenza, TwoProcessesSavingAtOnceLoseNoRecord)
{
    CartellaProva cartella;
    const std::string percorso = cartella.File("Velmora/CFSTore.xde");
    constexpr int PerProcesso = 200;
    auto salvaTutti = [&](char lettera) {
        return [&, lettera] {
            Archivio archivio(percorso);
            for (int i = 0; i < PerProcesso; ++i) {
                char codice[17];
                // One letter, eleven fixed characters and a four-digit index make 16 characters;
                // the buffer of 17 leaves room for the terminator.
                std::snprintf(codice, sizeof codice, "%cXXNNA80A41H%04d", lettera, i);
                const VoceArchivio v = Persona(std::string(1, lettera) + "COGNOME", codice);
                if (archivio.Salva(v).tipo != EsitoSalvataggio::Tipo::Salvato)
                    return 1;
            }
            return 0;
        };
    };
    // Both children are forked by the parent; each leaves through _exit, so neither runs the code
    // meant for the parent.
    const pid_t primo = ::fork();
    if (primo == 0)
        ::_exit(salvaTutti('A')());
    const pid_t secondo = ::fork();
    if (secondo == 0)
        ::_exit(salvaTutti('B')());
    int stato = 0;
    ::waitpid(primo, &stato, 0);
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    ::waitpid(secondo, &stato, 0);
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);

    Archivio archivio(percorso);
    ASSERT_FALSE(archivio.Leggi());
    EXPECT_EQ(archivio.Voci().size(), 2u * PerProcesso);
    EXPECT_EQ(archivio.Frammento(), 0u);
    std::set<std::string> codici;
    for (const VoceArchivio &v : archivio.Voci()) {
        EXPECT_TRUE(v.Leggibile()) << v.Dati();
        codici.emplace(v.Codice());
    }
    EXPECT_EQ(codici.size(), 2u * PerProcesso);
}

// Two names of one archive: a symbolic link beside it and a hard link in another folder. One
// process saves through the first name; the other saves through the second and deletes
// every other person it saved. Every record that should be there must be.
TEST(Concorrenza, TwoNamesOfOneArchiveLoseNoRecord)
{
    // Runs once through a symbolic link beside the archive and once through a hard link in another
    // folder.
    for (const bool fisso : {false, true}) {
        SCOPED_TRACE(fisso ? "hard link" : "symbolic link");
        CartellaProva cartella;
        const std::string percorso = cartella.File("CFSTore.xde");
        Scrivi(percorso, "");
        std::filesystem::create_directories(cartella.File("altra"));
        const std::string alias =
            fisso ? cartella.File("altra/Alias.xde") : cartella.File("Alias.xde");
        if (fisso)
            std::filesystem::create_hard_link(percorso, alias);
        else
            std::filesystem::create_symlink("CFSTore.xde", alias);
        constexpr int PerProcesso = 250;
        auto codice = [](char lettera, int i) {
            char testo[17];
            std::snprintf(testo, sizeof testo, "%cXXNNA80A41H%04d", lettera, i);
            return std::string(testo);
        };
        // Saves (and deletions) through a hard link last only while no deletion has split the
        // names: through a hard link both processes only save.
        auto lavoro = [&](const std::string &nome, char lettera, bool elimina) {
            return [&, nome, lettera, elimina] {
                Archivio archivio(nome);
                for (int i = 0; i < PerProcesso; ++i) {
                    const std::string c = codice(lettera, i);
                    if (archivio.Salva(Persona(std::string(1, lettera) + "COGNOME", c)).tipo !=
                        EsitoSalvataggio::Tipo::Salvato)
                        return 1;
                    // Only through the symbolic link: every even index saved is deleted again
                    // right away.
                    if (elimina && i % 2 == 0 && archivio.Elimina(c).eliminati != 1)
                        return 2;
                }
                return 0;
            };
        };
        const pid_t primo = ::fork();
        if (primo == 0)
            ::_exit(lavoro(percorso, 'A', false)());
        const pid_t secondo = ::fork();
        if (secondo == 0)
            ::_exit(lavoro(alias, 'B', !fisso)());
        int stato = 0;
        ::waitpid(primo, &stato, 0);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
        ::waitpid(secondo, &stato, 0);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);

        // Expected: every A code, and every B code through the hard link, but only the odd B codes
        // through the symbolic link.
        std::set<std::string> attesi;
        for (int i = 0; i < PerProcesso; ++i) {
            attesi.insert(codice('A', i));
            if (fisso || i % 2 == 1)
                attesi.insert(codice('B', i));
        }
        // Both names must read the same complete set.
        for (const std::string &nome : {percorso, alias}) {
            SCOPED_TRACE(nome);
            Archivio archivio(nome);
            ASSERT_FALSE(archivio.Leggi());
            EXPECT_EQ(archivio.Frammento(), 0u);
            std::set<std::string> codici;
            for (const VoceArchivio &v : archivio.Voci())
                codici.emplace(v.Codice());
            EXPECT_EQ(archivio.Voci().size(), attesi.size());
            EXPECT_EQ(codici, attesi);
        }
        // Through the symbolic link, the deletions must have left the alias a symbolic link rather
        // than replacing it with a file of its own.
        EXPECT_TRUE(fisso || std::filesystem::is_symlink(alias));
    }
}

} // namespace
