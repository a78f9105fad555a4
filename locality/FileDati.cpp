#include "FileDati.h"

#include "Cifrario.h"
#include "FileSistema.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *MotivoNonOrdinario = "il percorso non indica un file ordinario";
constexpr const char *MotivoTroppoGrande = "file troppo grande per un file di dati";

enum class Rifiuto { Nessuno, NonOrdinario, TroppoGrande };

mode_t UmaskAttuale()
{
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return maschera;
}

struct ChiudiFile
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, ChiudiFile>;

bool UgualiSenzaMaiuscole(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y))
            return false;
    }
    return true;
}

ErroreFile Errore(const std::string &file, int errore, bool scrittura = false)
{
    ErroreFile e{file, MotivoErrore(errore)};
    e.scrittura = scrittura;
    return e;
}

// Opens `percorso` for reading, refusing anything that is not a regular file: the open
// does not block (a pipe or a device would otherwise hold the reader for ever) and the
// type is taken from the opened descriptor, so that nothing can be swapped in between a
// look at the name and the open. `massimo`, when not zero, bounds the size accepted. On
// failure `rifiuto` says why, or errno for a failure of the system.
File Apri(const std::string &percorso, std::uintmax_t massimo, Rifiuto &rifiuto)
{
    rifiuto = Rifiuto::Nessuno;
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int errore = errno;
        ::close(fd);
        errno = errore;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
        } else {
            rifiuto = Rifiuto::NonOrdinario;
            errno = EINVAL;
        }
        return nullptr;
    }
    if (massimo != 0 && static_cast<std::uintmax_t>(st.st_size) > massimo) {
        ::close(fd);
        rifiuto = Rifiuto::TroppoGrande;
        errno = EFBIG;
        return nullptr;
    }
    // Reads of a regular file never block; the flag only guarded the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *f = ::fdopen(fd, "rb");
    if (!f) {
        const int errore = errno;
        ::close(fd);
        errno = errore;
    }
    return File(f);
}

ErroreFile ErroreApertura(const std::string &percorso, Rifiuto rifiuto)
{
    switch (rifiuto) {
    case Rifiuto::NonOrdinario:
        return ErroreFile{percorso, MotivoNonOrdinario};
    case Rifiuto::TroppoGrande:
        return ErroreFile{percorso, MotivoTroppoGrande};
    case Rifiuto::Nessuno:
        break;
    }
    return Errore(percorso, errno);
}

// The new content of a file, written where no reader sees it until it is whole. Where the
// file system allows it the file has no name at all while it is written, so that nothing
// stays behind even when the process is killed; elsewhere it is a new name beside the
// target, removed on every failure.
class FileNuovo
{
public:
    ~FileNuovo()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_nome.empty())
            ::unlink(m_nome.c_str());
    }

    // Creates the file in the folder of `destinazione` with permissions `modo`; errno on
    // failure.
    bool Crea(const fs::path &destinazione, mode_t modo)
    {
        m_destinazione = destinazione;
        const fs::path cartella =
            destinazione.has_parent_path() ? destinazione.parent_path() : fs::path(".");
        int fd = ::open(cartella.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, modo);
        if (fd < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false;
            fd = CreaConNome(modo);
            if (fd < 0)
                return false;
        }
        // The permissions asked for, whatever the umask made of them.
        ::fchmod(fd, modo);
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            const int errore = errno;
            ::close(fd);
            errno = errore;
            return false;
        }
        return true;
    }

    std::FILE *Flusso() const { return m_file; }

    // Makes the content durable and puts it in place of the target; errno on failure.
    bool Sostituisci()
    {
        if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
            return false;
        if (m_nome.empty() && !DaiNome())
            return false;
        const int errore = std::fclose(m_file) == 0 ? 0 : errno;
        m_file = nullptr;
        if (errore != 0) {
            errno = errore;
            return false;
        }
        if (::rename(m_nome.c_str(), m_destinazione.c_str()) != 0)
            return false;
        m_nome.clear();
        return true;
    }

private:
    std::string NomeTemporaneo(int i) const
    {
        return m_destinazione.string() + ".tmp" + (i == 0 ? std::string() : std::to_string(i));
    }

    // A name that did not exist before, so that no file of the user's is overwritten or
    // removed on the way.
    int CreaConNome(mode_t modo)
    {
        for (int i = 0; i < 1000; ++i) {
            const std::string nome = NomeTemporaneo(i);
            const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
            if (fd >= 0) {
                m_nome = nome;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
        }
        errno = EEXIST;
        return -1;
    }

    // The unnamed file gets its temporary name only now that it is whole.
    bool DaiNome()
    {
        const std::string descrittore = "/proc/self/fd/" + std::to_string(::fileno(m_file));
        for (int i = 0; i < 1000; ++i) {
            const std::string nome = NomeTemporaneo(i);
            if (::linkat(AT_FDCWD, descrittore.c_str(), AT_FDCWD, nome.c_str(),
                         AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(::fileno(m_file), "", AT_FDCWD, nome.c_str(), AT_EMPTY_PATH) == 0) {
                m_nome = nome;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        errno = EEXIST;
        return false;
    }

    fs::path m_destinazione;
    std::string m_nome; // the temporary name, while there is one
    std::FILE *m_file = nullptr;
};

} // namespace

ErroreFile ErroreSistema(const std::string &file, int errore, bool scrittura)
{
    return Errore(file, errore, scrittura);
}

std::string ErroreFile::Messaggio() const
{
    return std::string(scrittura ? "Impossibile scrivere il file \""
                                 : "Impossibile leggere il file \"") +
           file + "\": " + motivo;
}

std::string TrovaFile(const std::string &cartella, std::string_view nome)
{
    fs::path base(cartella);
    std::error_code ec;
    fs::path esatto = base / fs::path(std::string(nome));
    if (fs::exists(esatto, ec))
        return esatto.string();
    for (const auto &voce : fs::directory_iterator(base.empty() ? fs::path(".") : base, ec)) {
        if (UgualiSenzaMaiuscole(voce.path().filename().string(), nome))
            return voce.path().string();
    }
    return esatto.string();
}

EsitoFile LeggiFileTabella(const std::string &percorso, std::size_t lunghezzaDati,
                           const std::function<void(int riga, std::string_view dati)> &consegna)
{
    Rifiuto rifiuto;
    File f = Apri(percorso, MassimoFileDati, rifiuto);
    if (!f)
        return ErroreApertura(percorso, rifiuto);

    const std::size_t record = lunghezzaDati + 2;
    const std::size_t blocco = record * 100;
    std::vector<char> buffer(blocco);
    std::string dati(lunghezzaDati, ' ');
    int riga = 0;
    std::uintmax_t totale = 0;
    for (;;) {
        const std::size_t letti = std::fread(buffer.data(), 1, blocco, f.get());
        if (letti < blocco && std::ferror(f.get()))
            return Errore(percorso, errno ? errno : EIO);
        // A file that grows while it is read is still held to the bound.
        totale += letti;
        if (totale > MassimoFileDati)
            return ErroreFile{percorso, MotivoTroppoGrande};
        for (std::size_t s = 0; s + 1 < letti; s += record) {
            // A trailing fragment shorter than the data characters is not a record.
            if (s + lunghezzaDati > letti)
                break;
            dati.assign(buffer.data() + s, lunghezzaDati);
            DecriptaInPosto(dati.data(), lunghezzaDati);
            consegna(riga++, dati);
        }
        if (letti != blocco)
            break;
    }
    return std::nullopt;
}

EsitoFile LeggiRecordStorico(const std::string &percorso, int riga, std::string &dati)
{
    dati.clear();
    Rifiuto rifiuto;
    File f = Apri(percorso, MassimoFileDati, rifiuto);
    if (!f)
        return ErroreApertura(percorso, rifiuto);
    if (riga < 0)
        return std::nullopt;
    if (std::fseek(f.get(), static_cast<long>(riga) * static_cast<long>(RecordStorico), SEEK_SET) !=
        0)
        return Errore(percorso, errno);
    char buffer[RecordStorico];
    const std::size_t letti = std::fread(buffer, 1, RecordStorico, f.get());
    if (letti < RecordStorico && std::ferror(f.get()))
        return Errore(percorso, errno ? errno : EIO);
    if (letti < DatiStorico)
        return std::nullopt;
    dati.assign(buffer, DatiStorico);
    DecriptaInPosto(dati.data(), DatiStorico);
    return std::nullopt;
}

namespace {

template <typename Contenuto>
EsitoFile LeggiIntero(const std::string &percorso, Contenuto &contenuto)
{
    contenuto.clear();
    Rifiuto rifiuto;
    File f = Apri(percorso, MassimoFileDati, rifiuto);
    if (!f)
        return ErroreApertura(percorso, rifiuto);
    // Read in one go at the size the file has; a file that grows meanwhile is read on, up
    // to the bound.
    struct stat st;
    std::size_t pieno = 0;
    contenuto.resize(::fstat(::fileno(f.get()), &st) == 0 ? static_cast<std::size_t>(st.st_size) + 1
                                                          : std::size_t{1} << 16);
    for (;;) {
        const std::size_t letti =
            std::fread(contenuto.data() + pieno, 1, contenuto.size() - pieno, f.get());
        if (std::ferror(f.get()))
            return Errore(percorso, errno ? errno : EIO);
        pieno += letti;
        if (pieno > MassimoFileDati)
            return ErroreFile{percorso, MotivoTroppoGrande};
        if (pieno < contenuto.size())
            break;
        contenuto.resize(contenuto.size() * 2);
    }
    contenuto.resize(pieno);
    return std::nullopt;
}

} // namespace

EsitoFile LeggiFileIntero(const std::string &percorso, std::string &contenuto)
{
    return LeggiIntero(percorso, contenuto);
}

EsitoFile LeggiFileIntero(const std::string &percorso, ContenutoFile &contenuto)
{
    return LeggiIntero(percorso, contenuto);
}

EsitoFile LeggiFileABlocchi(const std::string &percorso,
                            const std::function<void(std::string_view blocco)> &consegna)
{
    Rifiuto rifiuto;
    File f = Apri(percorso, MassimoFileDati, rifiuto);
    if (!f)
        return ErroreApertura(percorso, rifiuto);
    char buffer[1 << 16];
    std::uintmax_t totale = 0;
    for (;;) {
        const std::size_t letti = std::fread(buffer, 1, sizeof buffer, f.get());
        if (std::ferror(f.get()))
            return Errore(percorso, errno ? errno : EIO);
        totale += letti;
        if (totale > MassimoFileDati)
            return ErroreFile{percorso, MotivoTroppoGrande};
        if (letti > 0)
            consegna({buffer, letti});
        if (letti < sizeof buffer)
            return std::nullopt;
    }
}

EsitoFile ScriviFileIntero(const std::string &percorso, std::string_view contenuto)
{
    return ScriviFileAFlusso(percorso, [&](std::FILE *f) -> EsitoFile {
        if (std::fwrite(contenuto.data(), 1, contenuto.size(), f) != contenuto.size())
            return Errore(percorso, errno ? errno : EIO, true);
        return std::nullopt;
    });
}

EsitoFile ScriviFileAFlusso(const std::string &percorso,
                            const std::function<EsitoFile(std::FILE *)> &scrivi)
{
    int errore = 0;
    const std::optional<std::string> reale = FileReale(percorso, errore);
    if (!reale)
        return Errore(percorso, errore, true);
    FileNuovo out;
    if (!out.Crea(*reale, 0666 & ~UmaskAttuale()))
        return Errore(percorso, errno, true);
    if (auto fallito = scrivi(out.Flusso()))
        return fallito;
    if (!out.Sostituisci())
        return Errore(percorso, errno ? errno : EIO, true);
    return std::nullopt;
}

EsitoFile ConvertiFile(const std::string &sorgente, const std::string &destinazione,
                       std::size_t blocco, Direzione direzione)
{
    if (blocco == 0)
        return ErroreFile{sorgente, "lunghezza di blocco nulla"};
    // The source too must be a regular file: a device or a pipe has no end.
    Rifiuto rifiuto;
    File in = Apri(sorgente, 0, rifiuto);
    if (!in)
        return ErroreApertura(sorgente, rifiuto);

    // Only a plain file is rewritten (through a new copy renamed over it); a directory,
    // device or pipe of that name, a loop of links and a read-only file are left as they are.
    int errore = 0;
    const std::optional<std::string> reale = FileReale(destinazione, errore);
    if (!reale) {
        if (errore == ELOOP)
            return ErroreFile{destinazione, "ciclo di collegamenti simbolici", true};
        return Errore(destinazione, errore, true);
    }
    struct stat st;
    const bool esiste = ::stat(reale->c_str(), &st) == 0;
    if (!esiste && errno != ENOENT)
        return Errore(destinazione, errno, true);
    mode_t modo = 0666 & ~UmaskAttuale();
    if (esiste) {
        if (S_ISDIR(st.st_mode))
            return Errore(destinazione, EISDIR, true);
        if (!S_ISREG(st.st_mode))
            return ErroreFile{destinazione, MotivoNonOrdinario, true};
        // Root may write anything: the permissions themselves say whether the file is meant
        // to be changed.
        if ((st.st_mode & 0222) == 0 || ::access(reale->c_str(), W_OK) != 0)
            return ErroreFile{destinazione, "file di sola lettura", true};
        // A file that is replaced keeps its permissions.
        modo = st.st_mode & 07777;
    }

    FileNuovo out;
    if (!out.Crea(*reale, modo))
        return Errore(destinazione, errno, true);

    std::vector<char> buffer(blocco);
    for (;;) {
        const std::size_t letti = std::fread(buffer.data(), 1, blocco, in.get());
        if (letti < blocco && std::ferror(in.get()))
            return Errore(sorgente, errno ? errno : EIO);
        if (letti == 0)
            break;
        if (direzione == Direzione::Cripta)
            CriptaInPosto(buffer.data(), letti);
        else
            DecriptaInPosto(buffer.data(), letti);
        if (std::fwrite(buffer.data(), 1, letti, out.Flusso()) != letti)
            return Errore(destinazione, errno ? errno : EIO, true);
    }
    if (!out.Sostituisci())
        return Errore(destinazione, errno ? errno : EIO, true);
    return std::nullopt;
}
