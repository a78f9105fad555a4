/*
 * Turns errno values into Italian reason texts and finds the file that a write to a path really
 * reaches. MotivoErrore maps each errno value it lists to a fixed text; ENOSPC and EDQUOT share
 * one text, as do EMFILE and ENFILE. FileReale follows symbolic links one by one with lstat and
 * read_symlink, and gives up after a fixed number of steps. Neither function keeps any state
 * between calls.
 */
#include "FileSistema.h"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

std::string MotivoErrore(int errore)
{
    switch (errore) {
    case ENOENT:
        return "file inesistente";
    case EACCES:
        return "accesso negato";
    case EPERM:
        return "operazione non permessa";
    case EISDIR:
        return "il percorso indica una cartella";
    case ENOTDIR:
        return "una parte del percorso non è una cartella";
    case ENOSPC:
    // A full user quota is reported with the same text as a full disk.
    case EDQUOT:
        return "spazio su disco esaurito";
    case EFBIG:
        return "il file supera la dimensione consentita";
    case EROFS:
        return "il disco è in sola lettura";
    case EIO:
        return "errore di lettura o scrittura sul dispositivo";
    case ESPIPE:
        return "il file non consente spostamenti (è una pipe o un dispositivo)";
    case EEXIST:
        return "il file esiste già";
    case ELOOP:
        return "ciclo di collegamenti simbolici";
    case EXDEV:
        return "collegamento tra dischi diversi non consentito";
    case ENAMETOOLONG:
        return "nome del file troppo lungo";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    case ENOMEM:
        return "memoria insufficiente";
    case EBADF:
        return "descrittore di file non valido o chiuso";
    case EINVAL:
        return "argomento non valido";
    case EBUSY:
        return "risorsa occupata";
    case ETXTBSY:
        return "file in uso da un programma";
    case EAGAIN:
        return "risorsa temporaneamente non disponibile";
    case EINTR:
        return "operazione interrotta";
    case ENXIO:
        return "dispositivo o indirizzo inesistente";
    case ENODEV:
        return "dispositivo inesistente";
    case EOVERFLOW:
        return "valore troppo grande per il tipo di dato";
    case EPIPE:
        return "il lettore dell'uscita ha chiuso la pipe";
    case ENOTEMPTY:
        return "la cartella non è vuota";
    case EMLINK:
        return "troppi collegamenti al file";
    case ENOLCK:
        return "nessun blocco disponibile";
    case EOPNOTSUPP:
        return "operazione non supportata";
    case ESTALE:
        return "riferimento al file di rete non più valido";
    case EDEADLK:
        return "il blocco causerebbe uno stallo";
    case EFAULT:
        return "indirizzo non valido";
    case ENOTCONN:
        return "connessione assente";
    case ECONNRESET:
        return "connessione interrotta dall'altra parte";
    case ETIMEDOUT:
        return "tempo scaduto";
    case ENOTTY:
        return "operazione non adatta al dispositivo";
    case ENOLINK:
        return "collegamento di rete interrotto";
    case EREMOTEIO:
        return "errore di lettura o scrittura remota";
    case ENOMEDIUM:
        return "supporto assente";
    case ECANCELED:
        return "operazione annullata";
    // Any value not listed, 0 included, gives the number itself, for example "errore di sistema
    // 0".
    default:
        return "errore di sistema " + std::to_string(errore);
    }
}

std::optional<std::string> FileReale(const std::string &percorso, int &errore)
{
    fs::path p(percorso);
    // Each pass follows one link. After 40 passes the walk stops with ELOOP, so a cycle such as a
    // → b → a ends here instead of running forever.
    for (int i = 0; i < 40; ++i) {
        struct stat st;
        // A path that lstat cannot examine, such as one that does not exist yet, is returned as it
        // stands, like a path that is no link. The error from lstat is not reported, so a later
        // write can still create the file there.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p.string();
        std::error_code ec;
        const fs::path verso = fs::read_symlink(p, ec);
        if (ec) {
            // The error code's value goes out as an errno-style number for MotivoErrore.
            errore = ec.value();
            return std::nullopt;
        }
        // A relative link target is taken from the link's own folder, not from the working
        // directory: link "data/x" pointing to "y" becomes "data/y".
        p = verso.is_absolute() ? verso : p.parent_path() / verso;
    }
    errore = ELOOP;
    return std::nullopt;
}
