#include "Archivio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cifrario.h"
#include "FileSistema.h"

namespace {

SondaScrittura g_sonda = nullptr;

// 0, or the errno of a failure the test hook injects at this step.
int Passo(PassoScrittura passo)
{
    return g_sonda ? g_sonda(passo) : 0;
}

// A file descriptor closed at the end of its scope.
class Descrittore
{
public:
    explicit Descrittore(int fd = -1) : m_fd(fd) {}
    ~Descrittore()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descrittore(const Descrittore &) = delete;
    Descrittore &operator=(const Descrittore &) = delete;
    int fd() const { return m_fd; }
    bool Aperto() const { return m_fd >= 0; }
    // Takes `fd`, closing the one held before.
    void Prendi(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now, reporting the outcome (0 or an errno value).
    int Chiudi()
    {
        const int esito = ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
        return esito;
    }

private:
    int m_fd;
};

std::string Cartella(const std::string &percorso)
{
    const auto barra = percorso.rfind('/');
    if (barra == std::string::npos)
        return ".";
    return barra == 0 ? "/" : percorso.substr(0, barra);
}

// Creates the directory and its missing parents (private to the user).
int CreaCartella(const std::string &cartella)
{
    struct stat s;
    if (::stat(cartella.c_str(), &s) == 0)
        return S_ISDIR(s.st_mode) ? 0 : ENOTDIR;
    const std::string sopra = Cartella(cartella);
    if (sopra != cartella) {
        if (const int errore = CreaCartella(sopra))
            return errore;
    }
    if (::mkdir(cartella.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

int SincronizzaCartella(const std::string &cartella)
{
    Descrittore fd(::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Aperto())
        return errno;
    if (::fsync(fd.fd()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// The error code of a file past MassimoArchivio (unlike EFBIG, which a file-size limit gives).
constexpr int OltreIlLimite = -1;

// Reads the whole file from its start, refusing to go past MassimoArchivio bytes (a file
// that grows while it is read); 0, OltreIlLimite, or an errno value.
int LeggiTutto(int fd, std::string &contenuto)
{
    struct stat s;
    if (::fstat(fd, &s) != 0)
        return errno;
    if (S_ISDIR(s.st_mode))
        return EISDIR;
    if (s.st_size < 0 || static_cast<std::uintmax_t>(s.st_size) > MassimoArchivio)
        return OltreIlLimite;
    contenuto.clear();
    contenuto.resize(static_cast<std::size_t>(s.st_size) + 1);
    std::size_t letti = 0;
    for (;;) {
        if (letti == contenuto.size()) {
            if (letti > MassimoArchivio)
                return OltreIlLimite;
            contenuto.resize(std::min(contenuto.size() * 2, MassimoArchivio + 1));
        }
        const ssize_t n = ::pread(fd, contenuto.data() + letti, contenuto.size() - letti,
                                  static_cast<off_t>(letti));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        letti += static_cast<std::size_t>(n);
    }
    if (letti > MassimoArchivio)
        return OltreIlLimite;
    contenuto.resize(letti);
    return 0;
}

// Writes all of `dati` at `posizione`; 0 or an errno value (a short write that cannot go on).
int ScriviTutto(int fd, std::string_view dati, off_t posizione)
{
    while (!dati.empty()) {
        const ssize_t n = ::pwrite(fd, dati.data(), dati.size(), posizione);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        dati.remove_prefix(static_cast<std::size_t>(n));
        posizione += n;
    }
    return 0;
}

int Sincronizza(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The file-size limit must make a write fail with EFBIG, which the save reports, rather than
// end the whole program with SIGXFSZ.
void IgnoraLimiteDimensione()
{
    static const bool fatto = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)fatto;
}

constexpr const char *MotivoNonOrdinario = "il percorso non indica un file ordinario";
constexpr const char *MotivoTroppoGrande = "file troppo grande per un archivio";
constexpr const char *MotivoNonArchivio = "il file non è un archivio di Velmora";
constexpr const char *MotivoSolaLettura = "file di sola lettura";
constexpr const char *MotivoCollegamentoInterrotto =
    "il collegamento simbolico indica un file inesistente";
constexpr const char *MotivoSostituito = "il file è stato sostituito durante il lavoro";

ErroreFile Errore(const std::string &file, int codice, bool scrittura)
{
    if (codice == OltreIlLimite)
        return ErroreFile{file, MotivoTroppoGrande, scrittura};
    return ErroreSistema(file, codice, scrittura);
}

ErroreFile Rifiuto(const std::string &file, const char *motivo, bool scrittura)
{
    return ErroreFile{file, motivo, scrittura};
}

// The bytes stored for one record's data, decrypted, can begin a record: the characters a
// field holds, capitals and digits where the code stands, and the CR of its line end.
bool InizioDiRecord(std::string_view frammento, bool cifrato)
{
    std::string dati(frammento.substr(0, DatiRecordArchivio));
    if (cifrato)
        SpostaIndietroInPosto(dati.data(), dati.size());
    constexpr std::size_t InizioCodice = LarghezzaCognome + LarghezzaNome;
    for (std::size_t i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        if (b < 0x20 || b == 0x7F)
            return false;
        const bool codice = i >= InizioCodice && i < InizioCodice + LarghezzaCodice;
        if (codice && !((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')))
            return false;
    }
    return frammento.size() <= DatiRecordArchivio || frammento[DatiRecordArchivio] == '\r';
}

// What a whole read of the file holds: its persons, the fragment after them, which records
// are damaged, and whether the file is plainly something else than an archive.
struct Lettura
{
    std::vector<VoceArchivio> voci;
    std::size_t frammento = 0;
    std::vector<std::size_t> illeggibili; // positions from 1
    bool estraneo = false;
};

// Decrypts the whole records of `contenuto` in place; the bytes past the last whole record
// are a fragment, never a person. A file is no archive when a whole record does not end
// with CR LF (the line end is never scrambled), when not one of its records is legible, or
// when its fragment cannot be the beginning of a record.
Lettura Decodifica(std::string &contenuto, bool cifrato)
{
    Lettura l;
    const std::size_t record = contenuto.size() / RecordArchivio;
    l.frammento = contenuto.size() % RecordArchivio;
    l.voci.reserve(record);
    bool leggibile = false;
    for (std::size_t i = 0; i < record; ++i) {
        char *dati = contenuto.data() + i * RecordArchivio;
        if (cifrato)
            SpostaIndietroInPosto(dati, DatiRecordArchivio);
        l.voci.push_back(VoceArchivio::DaDati({dati, DatiRecordArchivio}));
        const bool fine = dati[DatiRecordArchivio] == '\r' && dati[DatiRecordArchivio + 1] == '\n';
        const bool sano = fine && l.voci.back().Leggibile();
        l.estraneo = l.estraneo || !fine;
        leggibile = leggibile || sano;
        if (!sano)
            l.illeggibili.push_back(i + 1);
    }
    if (record > 0 && !leggibile)
        l.estraneo = true;
    if (l.frammento != 0 &&
        !InizioDiRecord(std::string_view(contenuto).substr(record * RecordArchivio), cifrato))
        l.estraneo = true;
    return l;
}

// The file a name of the archive stands for, and the base name of its temporary and backup
// files beside it.
struct Bersaglio
{
    std::string reale;              // the path of the file itself (links followed)
    std::string base;               // "b"
    bool collegamentoRotto = false; // the name is a link to nothing
};

std::optional<Bersaglio> Risolvi(const std::string &percorso, int &errore)
{
    const std::optional<std::string> reale = FileReale(percorso, errore);
    if (!reale)
        return std::nullopt;
    Bersaglio b;
    b.reale = *reale;
    b.base = BaseNomeArchivio(b.reale);
    // An archive named like its own temporary or backup file ("copia.BAK") takes those names
    // after its whole name, so that no step of a deletion touches the archive itself.
    for (const char *estensione : {".TMP", ".BAK", ".BAK.TMP"}) {
        if (b.base + estensione == b.reale)
            b.base = b.reale;
    }
    struct stat s;
    b.collegamentoRotto =
        b.reale != percorso && ::lstat(b.reale.c_str(), &s) != 0 && errno == ENOENT;
    return b;
}

bool StessoFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The archive file opened and locked: shared to read, exclusive to change it. The lock is the
// file's own, so that any two names of it meet; a file that a deletion replaced while this
// waited for the lock is left for the new one. The open never blocks (a pipe, a device) and
// never follows a link; what is not a regular file, or is past MassimoArchivio bytes, is
// refused before a byte is read.
struct Aperto
{
    Descrittore fd;
    struct stat stato
    {
    };
    bool creato = false;  // made by this call (a save into a missing archive)
    bool assente = false; // no file and none made
};

std::optional<ErroreFile> ApriBloccato(const std::string &nome, const std::string &reale,
                                       bool scrittura, bool crea, Aperto &a)
{
    const int modo =
        (scrittura ? O_RDWR | O_APPEND : O_RDONLY) | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    for (int tentativo = 0; tentativo < 1000; ++tentativo) {
        a.creato = false;
        int fd = ::open(reale.c_str(), modo);
        if (fd < 0 && errno == ENOENT) {
            if (!crea) {
                a.assente = true;
                return std::nullopt;
            }
            // Exclusive: never a file that appeared meanwhile, never through a link.
            fd = ::open(reale.c_str(), modo | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            a.creato = fd >= 0;
        }
        if (fd < 0) {
            const int e = errno;
            struct stat s;
            if (e == ELOOP && ::lstat(reale.c_str(), &s) == 0 && S_ISLNK(s.st_mode))
                continue; // a link put in place of the file since it was looked up
            if (e == EACCES && scrittura && ::stat(reale.c_str(), &s) == 0 && S_ISREG(s.st_mode) &&
                (s.st_mode & 0222) == 0)
                return Rifiuto(nome, MotivoSolaLettura, true);
            // A folder under the archive's name is no file to read, whatever was meant.
            return Errore(nome, e, scrittura && e != EISDIR);
        }
        a.fd.Prendi(fd);
        if (::fstat(fd, &a.stato) != 0)
            return Errore(nome, errno, false);
        if (S_ISDIR(a.stato.st_mode))
            return Errore(nome, EISDIR, false);
        if (!S_ISREG(a.stato.st_mode))
            return Rifiuto(nome, MotivoNonOrdinario, false);
        // Root may write anything: the permissions say whether the file is meant to change.
        if (scrittura && !a.creato && (a.stato.st_mode & 0222) == 0)
            return Rifiuto(nome, MotivoSolaLettura, true);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        while (::flock(fd, scrittura ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR)
                return Errore(nome, errno, scrittura);
        }
        struct stat ora;
        if (::lstat(reale.c_str(), &ora) != 0 || !StessoFile(ora, a.stato))
            continue; // replaced or removed while this waited: the lock is on a dead file
        if (::fstat(fd, &a.stato) != 0)
            return Errore(nome, errno, false);
        if (static_cast<std::uintmax_t>(a.stato.st_size) > MassimoArchivio)
            return Errore(nome, OltreIlLimite, false);
        return std::nullopt;
    }
    return Rifiuto(nome, MotivoSostituito, scrittura);
}

// The whole file that `nome` stands for, read under a shared lock, never in the middle of
// another process's save; `assente` when there is no file (an empty archive). `stato`
// describes the file read.
std::optional<ErroreFile> LeggiPerIntero(const std::string &nome, std::string &contenuto,
                                         bool &assente, struct stat &stato)
{
    contenuto.clear();
    int e = 0;
    const std::optional<Bersaglio> b = Risolvi(nome, e);
    if (!b)
        return Errore(nome, e, false);
    Aperto a;
    if (auto errore = ApriBloccato(nome, b->reale, false, false, a))
        return errore;
    assente = a.assente;
    if (a.assente)
        return std::nullopt;
    if (const int e2 = LeggiTutto(a.fd.fd(), contenuto))
        return Errore(nome, e2, false);
    if (::fstat(a.fd.fd(), &stato) != 0)
        return Errore(nome, errno, false);
    return std::nullopt;
}

// A new file that this call created, under `nome`: a stale one of that name (a file or a
// link) is removed first, the creation is exclusive and does not follow a link, and the
// descriptor must show a regular file with one link. -1 with errno on failure.
int CreaNuovo(const std::string &nome, struct stat &stato)
{
    if (::unlink(nome.c_str()) != 0 && errno != ENOENT)
        return -1;
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &stato) != 0 || !S_ISREG(stato.st_mode) || stato.st_nlink != 1) {
        const int e = errno ? errno : EEXIST;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Writes `dati` whole to the new file `nome` and syncs it; 0 or an errno value (the file is
// then removed again). `stato` describes the file written.
int ScriviNuovo(const std::string &nome, std::string_view dati, mode_t modo, struct stat &stato,
                std::optional<PassoScrittura> scritto = {},
                std::optional<PassoScrittura> sincronizzato = {})
{
    Descrittore fd(CreaNuovo(nome, stato));
    if (!fd.Aperto())
        return errno;
    ::fchmod(fd.fd(), modo);
    int e = ScriviTutto(fd.fd(), dati, 0);
    if (e == 0 && scritto)
        e = Passo(*scritto);
    if (e == 0)
        e = Sincronizza(fd.fd());
    if (e == 0 && sincronizzato)
        e = Passo(*sincronizzato);
    if (e == 0)
        e = fd.Chiudi();
    if (e != 0)
        ::unlink(nome.c_str());
    return e;
}

// Keeps the file open on `fd` (whose bytes are `contenuto`) as "b.BAK": a second name of the
// same file where links can be made and the file is not to change any more (`collegabile`),
// else a synced copy; either first under "b.BAK.TMP", then renamed over the old backup, which
// stays whole until the new one is.
std::optional<ErroreFile> FaiCopia(int fd, const std::string &reale, std::string_view contenuto,
                                   const std::string &base, bool collegabile)
{
    const std::string copia = base + ".BAK";
    const std::string nuova = copia + ".TMP";
    if (::unlink(nuova.c_str()) != 0 && errno != ENOENT)
        return Errore(nuova, errno, true);
    // The very file read: its descriptor, not its name, is linked.
    const std::string proprio = "/proc/self/fd/" + std::to_string(fd);
    int e = EPERM;
    if (collegabile) {
        int collegato =
            ::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, nuova.c_str(), AT_SYMLINK_FOLLOW);
        if (collegato != 0 && errno == ENOENT)
            collegato = ::link(reale.c_str(), nuova.c_str());
        e = collegato == 0 ? Passo(PassoScrittura::CopiaCollegata) : errno;
    }
    if (e == EEXIST)
        return Errore(nuova, e, true); // a file put there meanwhile: leave it alone
    if (e != 0) {
        ::unlink(nuova.c_str());
        struct stat stato;
        if (const int e2 = ScriviNuovo(nuova, contenuto, 0600, stato))
            return Errore(nuova, e2, true);
    }
    if (::rename(nuova.c_str(), copia.c_str()) != 0) {
        const int e3 = errno;
        ::unlink(nuova.c_str());
        return Errore(copia, e3, true);
    }
    if (const int e4 = Passo(PassoScrittura::CopiaFatta))
        return Errore(copia, e4, true);
    return std::nullopt;
}

} // namespace

const char *NomePasso(PassoScrittura passo)
{
    switch (passo) {
    case PassoScrittura::Bloccato:
        return "Bloccato";
    case PassoScrittura::FrammentoTagliato:
        return "FrammentoTagliato";
    case PassoScrittura::RecordScritto:
        return "RecordScritto";
    case PassoScrittura::RecordSincronizzato:
        return "RecordSincronizzato";
    case PassoScrittura::FileChiuso:
        return "FileChiuso";
    case PassoScrittura::TemporaneoScritto:
        return "TemporaneoScritto";
    case PassoScrittura::TemporaneoSincronizzato:
        return "TemporaneoSincronizzato";
    case PassoScrittura::CopiaCollegata:
        return "CopiaCollegata";
    case PassoScrittura::CopiaFatta:
        return "CopiaFatta";
    case PassoScrittura::ArchivioSostituito:
        return "ArchivioSostituito";
    case PassoScrittura::CartellaSincronizzata:
        return "CartellaSincronizzata";
    }
    return "?";
}

void ImpostaSondaScrittura(SondaScrittura sonda)
{
    g_sonda = sonda;
}

bool Archivio::Firma::operator==(const Firma &a) const
{
    if (esiste != a.esiste)
        return false;
    return !esiste ||
           (dispositivo == a.dispositivo && inode == a.inode && dimensione == a.dimensione &&
            modifica.tv_sec == a.modifica.tv_sec && modifica.tv_nsec == a.modifica.tv_nsec);
}

Archivio::Firma Archivio::FirmaDi(const struct stat &s)
{
    Firma f;
    f.esiste = true;
    f.dispositivo = s.st_dev;
    f.inode = s.st_ino;
    f.dimensione = s.st_size;
    f.modifica = s.st_mtim;
    return f;
}

Archivio::Firma Archivio::FirmaAttuale() const
{
    struct stat s;
    if (::stat(m_percorso.c_str(), &s) != 0)
        return {};
    return FirmaDi(s);
}

Archivio::Archivio(std::string percorso, bool cifrato)
    : m_percorso(std::move(percorso)), m_cifrato(cifrato)
{
}

bool Archivio::Esiste() const
{
    struct stat s;
    if (::stat(m_percorso.c_str(), &s) != 0)
        return errno != ENOENT;
    return !S_ISREG(s.st_mode) || s.st_size > 0;
}

bool Archivio::Cambiato() const
{
    return !m_caricato || !(FirmaAttuale() == m_firma);
}

void Archivio::Adotta(std::string &contenuto, const Firma &firma)
{
    Lettura l = Decodifica(contenuto, m_cifrato);
    Adotta(std::move(l.voci), l.frammento, l.illeggibili.size(), firma);
    m_estraneo = l.estraneo;
}

void Archivio::Adotta(std::vector<VoceArchivio> voci, std::size_t frammento,
                      std::size_t illeggibili, const Firma &firma)
{
    m_voci = std::move(voci);
    m_frammento = frammento;
    m_illeggibili = illeggibili;
    m_estraneo = false;
    m_firma = firma;
    m_caricato = true;
    ++m_generazione;
}

EsitoFile Archivio::Leggi()
{
    std::string contenuto;
    bool assente = false;
    struct stat s
    {
    };
    if (auto errore = LeggiPerIntero(m_percorso, contenuto, assente, s))
        return errore;
    Adotta(contenuto, assente ? Firma{} : FirmaDi(s));
    return std::nullopt;
}

EsitoSalvataggio Archivio::Salva(const VoceArchivio &voce)
{
    IgnoraLimiteDimensione();
    EsitoSalvataggio esito;
    auto errore = [&](ErroreFile e) {
        esito.tipo = EsitoSalvataggio::Tipo::Errore;
        esito.errore = std::move(e);
        return esito;
    };

    int e = 0;
    const std::optional<Bersaglio> b = Risolvi(m_percorso, e);
    if (!b)
        return errore(Errore(m_percorso, e, true));
    // A link to nothing is no place to create the archive in: the file would appear wherever
    // the link points.
    if (b->collegamentoRotto)
        return errore(Rifiuto(m_percorso, MotivoCollegamentoInterrotto, true));
    const std::string cartella = Cartella(b->reale);
    if (const int e2 = CreaCartella(cartella))
        return errore(Errore(cartella, e2, true));
    Aperto a;
    if (auto e3 = ApriBloccato(m_percorso, b->reale, true, true, a))
        return errore(std::move(*e3));
    const int fd = a.fd.fd();
    // A file the save created is taken away again when the save fails.
    auto annulla = [&](off_t lunghezza) {
        if (a.creato) {
            ::unlink(b->reale.c_str());
            return;
        }
        if (::ftruncate(fd, lunghezza) == 0)
            Sincronizza(fd);
    };
    if (const int e4 = Passo(PassoScrittura::Bloccato)) {
        annulla(a.stato.st_size);
        return errore(Errore(m_percorso, e4, true));
    }

    std::string contenuto;
    bool letto = false;
    if (!m_caricato || !(FirmaDi(a.stato) == m_firma) || a.creato || m_frammento != 0) {
        // Another process (or a crash) changed the file since it was read: the duplicate
        // check and the list must see what the file holds now.
        if (const int e5 = LeggiTutto(fd, contenuto)) {
            annulla(a.stato.st_size);
            return errore(Errore(m_percorso, e5, false));
        }
        const bool cambiato = !m_caricato || !(FirmaDi(a.stato) == m_firma) || a.creato;
        std::string copia = contenuto;
        Adotta(copia, FirmaDi(a.stato));
        esito.riletto = cambiato;
        letto = true;
    }
    if (m_estraneo)
        return errore(Rifiuto(m_percorso, MotivoNonArchivio, true));
    const std::string_view codice = voce.Codice();
    if (std::any_of(m_voci.begin(), m_voci.end(),
                    [&](const VoceArchivio &v) { return v.Codice() == codice; })) {
        esito.tipo = EsitoSalvataggio::Tipo::Duplicato;
        if (a.creato)
            ::unlink(b->reale.c_str());
        return esito;
    }

    const off_t frammento = a.stato.st_size % static_cast<off_t>(RecordArchivio);
    const off_t inizio = a.stato.st_size - frammento;
    if (static_cast<std::uintmax_t>(inizio) + RecordArchivio > MassimoArchivio)
        return errore(Errore(m_percorso, OltreIlLimite, true));
    // A fragment left by an append cut short is no person, but its bytes are the user's: the
    // whole old file is kept as the backup, then the fragment is cut off, so that this record
    // and every later one start at a multiple of the record length.
    if (frammento != 0) {
        if (!letto) {
            if (const int e6 = LeggiTutto(fd, contenuto))
                return errore(Errore(m_percorso, e6, false));
        }
        if (auto e7 = FaiCopia(fd, b->reale, contenuto, b->base, false))
            return errore(std::move(*e7));
        if (::ftruncate(fd, inizio) != 0)
            return errore(Errore(m_percorso, errno, true));
    }
    if (const int e8 = Passo(PassoScrittura::FrammentoTagliato))
        return errore(Errore(m_percorso, e8, true));

    // The file is open for appending: the record lands at its end, never over another's.
    int e9 = ScriviTutto(fd, RecordDaVoce(voce, m_cifrato), inizio);
    if (e9 == 0)
        e9 = Passo(PassoScrittura::RecordScritto);
    if (e9 == 0)
        e9 = Sincronizza(fd);
    if (e9 != 0) {
        annulla(inizio);
        return errore(Errore(m_percorso, e9, true));
    }
    if (const int e10 = Passo(PassoScrittura::RecordSincronizzato)) {
        annulla(inizio);
        return errore(Errore(m_percorso, e10, true));
    }

    // The record is on the disk: the save has happened, whatever the last steps say.
    m_voci.push_back(voce);
    m_frammento = 0;
    esito.tipo = EsitoSalvataggio::Tipo::Salvato;
    auto avviso = [&](const std::string &file, int codiceErrore) {
        if (!esito.avviso)
            esito.avviso = Errore(file, codiceErrore, true);
    };
    if (a.creato) {
        int e11 = SincronizzaCartella(cartella);
        if (e11 == 0)
            e11 = Passo(PassoScrittura::CartellaSincronizzata);
        if (e11 != 0)
            avviso(cartella, e11);
    }
    struct stat s;
    const bool firmato = ::fstat(fd, &s) == 0;
    if (!firmato)
        avviso(m_percorso, errno);
    int e12 = a.fd.Chiudi();
    if (e12 == 0)
        e12 = Passo(PassoScrittura::FileChiuso);
    if (e12 != 0)
        avviso(m_percorso, e12);
    // Without the file's signature the next save reads the file again.
    m_firma = firmato ? FirmaDi(s) : Firma{};
    return esito;
}

EsitoEliminazione Archivio::Elimina(std::string_view codice)
{
    IgnoraLimiteDimensione();
    EsitoEliminazione esito;
    auto errore = [&](ErroreFile e) {
        esito.eliminati = 0;
        esito.errore = std::move(e);
        return esito;
    };

    int e = 0;
    const std::optional<Bersaglio> b = Risolvi(m_percorso, e);
    if (!b)
        return errore(Errore(m_percorso, e, true));
    const bool perso = !m_caricato || !(FirmaAttuale() == m_firma);
    Aperto a;
    if (auto e2 = ApriBloccato(m_percorso, b->reale, true, false, a))
        return errore(std::move(*e2));
    if (a.assente) {
        // No file: nothing to remove, and the list is empty like the archive.
        Adotta({}, 0, 0, {});
        esito.riletto = perso;
        return esito;
    }
    if (const int e3 = Passo(PassoScrittura::Bloccato))
        return errore(Errore(m_percorso, e3, true));

    std::string contenuto;
    if (const int e4 = LeggiTutto(a.fd.fd(), contenuto))
        return errore(Errore(m_percorso, e4, false));
    esito.riletto = perso || !(FirmaDi(a.stato) == m_firma);

    // Every record read once in plain text; the remaining ones are written on still
    // scrambled, each with its line end, and stay in the list.
    std::string chiaro = contenuto;
    Lettura l = Decodifica(chiaro, m_cifrato);
    chiaro = {};
    // Neither the file nor the list changes.
    if (l.estraneo)
        return errore(Rifiuto(m_percorso, MotivoNonArchivio, true));
    std::string rimasti;
    rimasti.reserve(contenuto.size());
    std::vector<VoceArchivio> restano;
    restano.reserve(l.voci.size());
    std::size_t illeggibili = 0;
    for (std::size_t i = 0, danno = 0; i < l.voci.size(); ++i) {
        const bool danneggiato = danno < l.illeggibili.size() && l.illeggibili[danno] == i + 1;
        danno += danneggiato;
        if (l.voci[i].Codice() == codice) {
            ++esito.eliminati;
            continue;
        }
        illeggibili += danneggiato;
        rimasti.append(contenuto, i * RecordArchivio, DatiRecordArchivio);
        rimasti += "\r\n";
        restano.push_back(l.voci[i]);
    }
    if (esito.eliminati == 0) {
        Adotta(std::move(l.voci), l.frammento, l.illeggibili.size(), FirmaDi(a.stato));
        return esito;
    }
    const int eliminati = esito.eliminati;
    l.voci = {};

    const std::string temporaneo = b->base + ".TMP";
    struct stat nuovo;
    if (const int e5 =
            ScriviNuovo(temporaneo, rimasti, a.stato.st_mode & 0777, nuovo,
                        PassoScrittura::TemporaneoScritto, PassoScrittura::TemporaneoSincronizzato))
        return errore(Errore(temporaneo, e5, true));
    auto rinuncia = [&](ErroreFile e6) {
        ::unlink(temporaneo.c_str());
        return errore(std::move(e6));
    };
    // The old file, fragment and all, stays as the backup.
    if (auto e7 = FaiCopia(a.fd.fd(), b->reale, contenuto, b->base, true))
        return rinuncia(std::move(*e7));
    // Only the file written here goes in place of the archive.
    struct stat ora;
    if (::lstat(temporaneo.c_str(), &ora) != 0 || !StessoFile(ora, nuovo))
        return rinuncia(Rifiuto(temporaneo, MotivoSostituito, true));
    if (::rename(temporaneo.c_str(), b->reale.c_str()) != 0)
        return rinuncia(Errore(m_percorso, errno, true));

    // From here the archive's name holds the new file: the deletion has happened and the
    // list follows it.
    esito.eliminati = eliminati;
    int e8 = Passo(PassoScrittura::ArchivioSostituito);
    const std::string cartella = Cartella(b->reale);
    if (e8 == 0)
        e8 = SincronizzaCartella(cartella);
    if (e8 == 0)
        e8 = Passo(PassoScrittura::CartellaSincronizzata);
    if (e8 != 0)
        esito.avviso = Errore(cartella, e8, true);
    Adotta(std::move(restano), 0, illeggibili, FirmaAttuale());
    return esito;
}

std::optional<ErroreFile> Archivio::Verifica(StatoArchivio &stato) const
{
    stato = {};
    std::string contenuto;
    bool assente = false;
    struct stat s
    {
    };
    if (auto errore = LeggiPerIntero(m_percorso, contenuto, assente, s))
        return errore;
    const Lettura l = Decodifica(contenuto, m_cifrato);
    stato.record = l.voci.size();
    stato.frammento = l.frammento;
    stato.illeggibili = l.illeggibili;
    return std::nullopt;
}
