/*
 * Runs the built velmora-cli as a child process through posix_spawn and gathers what it produced.
 * Avvia writes the standard input to a file in a temporary Cartella and redirects the child's
 * descriptors 0 and 2 to files; a callback chooses where descriptor 1 goes. Attendi then reaps the
 * child and reads back its status and standard error. Esegui points standard output at a file, and
 * EseguiSuTerminale points it at a raw pseudo-terminal whose master side it drains before waiting.
 * PreparaDati converts line-per-record fixture sources into CR LF records and scrambles them into
 * the data folder the CLI reads.
 */
#include "Esecuzione.h"

#include "FileDati.h"
#include "PeriodiLocalita.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The child is given the test's own environment, so variables a test sets with setenv, such as
// XDG_DATA_HOME or LD_DEBUG, reach the program.
extern char **environ;

std::string PercorsoCli()
{
    // VELMORA_BIN_DIR is a string literal joined to the file name at compile time.
    return VELMORA_BIN_DIR "/velmora-cli";
}

Cartella::Cartella()
{
    std::string modello = (std::filesystem::temp_directory_path() / "velmora-cli-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a writable
    // std::string buffer.
    if (!mkdtemp(modello.data()))
        throw std::runtime_error("mkdtemp");
    m_percorso = modello;
}

Cartella::~Cartella()
{
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::error_code ec;
    std::filesystem::remove_all(m_percorso, ec);
}

std::string LeggiTutto(const std::string &percorso)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScriviTutto(const std::string &percorso, const std::string &contenuto)
{
    std::ofstream out(percorso, std::ios::binary);
    out.write(contenuto.data(), static_cast<std::streamsize>(contenuto.size()));
}

namespace {

// Starts `programma` with `argomenti`: standard input from `ingresso`, standard error into
// the file "stderr" of `flussi`, standard output as `uscita` arranges it. The process, or 0
// when it could not be started (the test then fails).
pid_t Avvia(const std::string &programma, const std::vector<std::string> &argomenti,
            const Cartella &flussi, const std::string &ingresso,
            const std::function<void(posix_spawn_file_actions_t &)> &uscita)
{
    const std::string fileIn = flussi.File("stdin");
    const std::string fileErr = flussi.File("stderr");
    // The input is written to a file before the spawn, so the parent never has to feed a pipe
    // while the child runs.
    ScriviTutto(fileIn, ingresso);
    std::vector<char *> argv;
    // argv points into programma and argomenti, which outlive the spawn call; the cast only fits
    // the char *const[] signature.
    argv.push_back(const_cast<char *>(programma.c_str()));
    for (const auto &a : argomenti)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    // File actions run in the child in the order they were added: standard input, then the
    // caller's standard output, then standard error.
    posix_spawn_file_actions_addopen(&azioni, 0, fileIn.c_str(), O_RDONLY, 0);
    uscita(azioni);
    posix_spawn_file_actions_addopen(&azioni, 2, fileErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, not through errno.
    const int errore = posix_spawn(&pid, programma.c_str(), &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    if (errore != 0) {
        ADD_FAILURE() << "cannot start " << programma << ": " << std::strerror(errore)
                      << " (build the velmora-cli target first)";
        // 0 is never a child's pid, so callers take it to mean that nothing was started.
        return 0;
    }
    return pid;
}

// Waits for the process and collects its exit status and standard error.
void Attendi(pid_t pid, const Cartella &flussi, Risultato &r)
{
    int stato = 0;
    waitpid(pid, &stato, 0);
    // A child killed by a signal, for example, leaves uscita at -1.
    if (WIFEXITED(stato))
        r.uscita = WEXITSTATUS(stato);
    r.err = LeggiTutto(flussi.File("stderr"));
}

} // namespace

Risultato Esegui(const std::string &programma, const std::vector<std::string> &argomenti,
                 const std::string &ingresso, const std::string &destinazione)
{
    Risultato r;
    Cartella flussi;
    // With no destination, standard output goes to a file in the same temporary folder and is read
    // back afterwards.
    const std::string fileOut = destinazione.empty() ? flussi.File("stdout") : destinazione;
    const pid_t pid =
        Avvia(programma, argomenti, flussi, ingresso, [&](posix_spawn_file_actions_t &azioni) {
            posix_spawn_file_actions_addopen(
                &azioni, 1, fileOut.c_str(),
                O_WRONLY | O_CREAT | (destinazione.empty() ? O_TRUNC : 0), 0600);
        });
    // The failure has already been recorded; the result keeps uscita at -1 and empty streams.
    if (pid == 0)
        return r;
    Attendi(pid, flussi, r);
    if (destinazione.empty())
        r.out = LeggiTutto(fileOut);
    return r;
}

Risultato EseguiSuTerminale(const std::string &programma, const std::vector<std::string> &argomenti,
                            const std::string &ingresso)
{
    Risultato r;
    // O_NOCTTY keeps the test from taking the terminal as its controlling one. O_CLOEXEC keeps the
    // master out of the child, since posix_spawn_file_actions_adddup2 gives the child only
    // descriptor 1 on the slave.
    const int principale = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (principale < 0 || grantpt(principale) != 0 || unlockpt(principale) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return r;
    }
    const int terminale = open(ptsname(principale), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modo{};
    tcgetattr(terminale, &modo);
    // Raw mode switches off output processing such as turning LF into CR LF.
    cfmakeraw(&modo);
    tcsetattr(terminale, TCSANOW, &modo);

    Cartella flussi;
    const pid_t pid =
        Avvia(programma, argomenti, flussi, ingresso, [&](posix_spawn_file_actions_t &azioni) {
            posix_spawn_file_actions_adddup2(&azioni, terminale, 1);
        });
    // Once the parent's copy of the slave is closed, only the child holds it, so reads on the
    // master fail once the child has exited and the loop below ends.
    close(terminale);
    if (pid == 0) {
        close(principale);
        return r;
    }
    // Read until the program's side is closed (EIO once it has exited).
    char buffer[4096];
    for (;;) {
        const ssize_t letti = read(principale, buffer, sizeof buffer);
        if (letti > 0)
            r.out.append(buffer, static_cast<std::size_t>(letti));
        else if (letti < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    close(principale);
    // The wait comes after the draining: a child that writes more than the terminal can buffer
    // would block, and so would a parent waiting for it.
    Attendi(pid, flussi, r);
    return r;
}

void PreparaDati(const std::string &cartella, const std::string &comuni, const std::string &storico,
                 const std::string &aggregazioni, const std::string &periodi)
{
    // One fixture source with the destination name it is converted to and the record size
    // ConvertiFile works in.
    struct Sorgente
    {
        const char *testo;
        const std::string &destinazione;
        std::size_t blocco;
    };
    const Sorgente sorgenti[] = {
        {"WxDllclt0.txt", comuni, RecordComune},
        {"WxDllclt1.txt", storico, RecordStorico},
        {"WxDllslap.txt", aggregazioni, RecordAggregazione},
        {"WxDllper.txt", periodi, RecordPeriodo},
    };
    // Holds the CR LF copies of the sources, which are removed when the function returns.
    Cartella lavoro;
    for (const auto &s : sorgenti) {
        // The sources keep one record a line; the data files end each record with CR LF.
        std::string testo;
        for (char c : LeggiTutto(std::string(VELMORA_TEST_DATA "/cli/") + s.testo)) {
            if (c == '\n')
                testo += '\r';
            testo += c;
        }
        const std::string chiaro = lavoro.File(s.testo);
        ScriviTutto(chiaro, testo);
        const EsitoFile esito =
            ConvertiFile(chiaro, cartella + "/" + s.destinazione, s.blocco, Direzione::Cripta);
        // gtest evaluates the streamed message only on failure, when the result holds an error and
        // Messaggio can be called; the ASSERT returns from PreparaDati only.
        ASSERT_FALSE(esito.has_value()) << esito->Messaggio();
    }
}
