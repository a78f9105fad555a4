// The Italian reasons of failed system calls, and the file a chain of links stands for.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "FileSistema.h"

namespace {

// ENOSPC and EDQUOT share one text, so the mapping from numbers to reasons is not one-to-one.
TEST(MotivoErrore, TheReasonsTheUsersMetAreInItalian)
{
    struct Caso
    {
        int errore;
        const char *motivo;
    };
    // The reasons that reached users in English inside Italian sentences.
    const Caso casi[] = {
        {ESPIPE, "il file non consente spostamenti (è una pipe o un dispositivo)"},
        {EIO, "errore di lettura o scrittura sul dispositivo"},
        {EEXIST, "il file esiste già"},
        {ENOTDIR, "una parte del percorso non è una cartella"},
        {ELOOP, "ciclo di collegamenti simbolici"},
        {EXDEV, "collegamento tra dischi diversi non consentito"},
        {ENOENT, "file inesistente"},
        {EACCES, "accesso negato"},
        {ENOSPC, "spazio su disco esaurito"},
        {EDQUOT, "spazio su disco esaurito"},
        {EPIPE, "il lettore dell'uscita ha chiuso la pipe"},
        {EBADF, "descrittore di file non valido o chiuso"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.errore);
        EXPECT_EQ(MotivoErrore(caso.errore), caso.motivo);
    }
}

TEST(MotivoErrore, NoReasonIsTheSystemsEnglishText)
{
    // Whatever the number, the reason is ours: a text of the table or the plain number.
    for (int errore = 0; errore < 140; ++errore) {
        SCOPED_TRACE(errore);
        const std::string motivo = MotivoErrore(errore);
        EXPECT_NE(motivo, std::strerror(errore));
        EXPECT_FALSE(motivo.empty());
    }
    EXPECT_EQ(MotivoErrore(0), "errore di sistema 0");
    EXPECT_EQ(MotivoErrore(EHWPOISON), "errore di sistema " + std::to_string(EHWPOISON));
    EXPECT_EQ(MotivoErrore(4321), "errore di sistema 4321");
}

// Each test gets a fresh uniquely named folder, which is removed with everything inside at
// teardown.
class Collegamenti : public ::testing::Test
{
protected:
    Collegamenti()
    {
        std::string modello =
            (std::filesystem::temp_directory_path() / "collegamenti-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX of its template in place, which is why modello is a mutable
        // string passed through data().
        m_cartella = ::mkdtemp(modello.data());
    }
    ~Collegamenti() override { std::filesystem::remove_all(m_cartella); }
    std::string File(const std::string &nome) const { return (m_cartella / nome).string(); }
    std::filesystem::path m_cartella;
};

TEST_F(Collegamenti, AChainOfLinksLeadsToTheFileItself)
{
    std::filesystem::create_directories(File("vera"));
    // The first link holds a relative target resolved against the link's own folder. The second
    // holds the absolute path of the first. vera/file.xde itself is never created, so the target
    // need not exist.
    std::filesystem::create_symlink("vera/file.xde", File("primo"));
    std::filesystem::create_symlink(File("primo"), File("secondo"));
    struct Caso
    {
        std::string nome;
        std::string reale;
    };
    const Caso casi[] = {
        {File("vera/file.xde"), File("vera/file.xde")}, // no link: as given, existing or not
        {File("primo"), File("vera/file.xde")},         // relative to the link's folder
        {File("secondo"), File("vera/file.xde")},       // a link to a link
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        int errore = 0;
        const auto reale = FileReale(caso.nome, errore);
        ASSERT_TRUE(reale.has_value());
        EXPECT_EQ(*reale, caso.reale);
    }
}

TEST_F(Collegamenti, ALoopOfLinksIsReported)
{
    // a and b point at each other, so following them never ends. FileReale gives no value and sets
    // errore to ELOOP.
    std::filesystem::create_symlink("b", File("a"));
    std::filesystem::create_symlink("a", File("b"));
    int errore = 0;
    EXPECT_FALSE(FileReale(File("a"), errore).has_value());
    EXPECT_EQ(errore, ELOOP);
}

} // namespace
