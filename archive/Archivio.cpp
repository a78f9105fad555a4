#include "Archivio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cifrario.h"

namespace {

SondaScrittura g_sonda = nullptr;

void Passo(PassoScrittura passo)
{
    if (g_sonda)
        g_sonda(passo);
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
    // Closes now, reporting the outcome (0 or an errno value).
    int Chiudi()
    {
        const int esito = ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
        return esito;
    }

private:
    int m_fd;
};

// The lock file beside the archive, held with `flock` until the end of its scope. Every
// writer creates it if need be and takes it exclusively; a reader takes it shared when it
// is there (a reader never creates files: without it, no save has ever run).
class Blocco
{
public:
    Blocco(const std::string &percorso, int modo)
    {
        int fd = modo == LOCK_EX ? ::open(percorso.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                 : ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_errore = errno;
            return;
        }
        m_fd = fd;
        while (::flock(m_fd, modo) != 0) {
            if (errno != EINTR) {
                m_errore = errno;
                ::close(std::exchange(m_fd, -1));
                return;
            }
        }
    }
    ~Blocco()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;
    int Errore() const { return m_errore; } // 0: held

private:
    int m_fd = -1;
    int m_errore = 0;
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

// Reads the whole file from its start; 0 or an errno value.
int LeggiTutto(int fd, std::string &contenuto)
{
    struct stat s;
    if (::fstat(fd, &s) != 0)
        return errno;
    if (S_ISDIR(s.st_mode))
        return EISDIR;
    contenuto.clear();
    contenuto.resize(static_cast<std::size_t>(std::max<off_t>(s.st_size, 0)) + 1);
    std::size_t letti = 0;
    for (;;) {
        if (letti == contenuto.size())
            contenuto.resize(contenuto.size() * 2);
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

// Decrypts the whole records of `contenuto` in place into `voci`; the bytes past the last
// whole record are a fragment, never a person.
void Decodifica(std::string &contenuto, bool cifrato, std::vector<VoceArchivio> &voci,
                std::size_t &frammento)
{
    const std::size_t record = contenuto.size() / RecordArchivio;
    frammento = contenuto.size() % RecordArchivio;
    voci.clear();
    voci.reserve(record);
    for (std::size_t i = 0; i < record; ++i) {
        char *dati = contenuto.data() + i * RecordArchivio;
        if (cifrato)
            SpostaIndietroInPosto(dati, DatiRecordArchivio);
        voci.push_back(VoceArchivio::DaDati({dati, DatiRecordArchivio}));
    }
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
    case PassoScrittura::TemporaneoScritto:
        return "TemporaneoScritto";
    case PassoScrittura::TemporaneoSincronizzato:
        return "TemporaneoSincronizzato";
    case PassoScrittura::CopiaRimossa:
        return "CopiaRimossa";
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
    : m_percorso(std::move(percorso)), m_base(BaseNomeArchivio(m_percorso)), m_cifrato(cifrato)
{
    // An archive named like its own temporary, backup or lock file ("copia.BAK") takes those
    // names after its whole name, so that no step of a deletion touches the archive itself.
    for (const char *estensione : {".TMP", ".BAK", ".LCK"}) {
        if (m_base + estensione == m_percorso)
            m_base = m_percorso;
    }
}

bool Archivio::Esiste() const
{
    const Firma f = FirmaAttuale();
    return f.esiste && f.dimensione > 0;
}

bool Archivio::Cambiato() const
{
    return !m_caricato || !(FirmaAttuale() == m_firma);
}

void Archivio::Adotta(std::string &contenuto, const Firma &firma)
{
    std::vector<VoceArchivio> voci;
    std::size_t frammento = 0;
    Decodifica(contenuto, m_cifrato, voci, frammento);
    Adotta(std::move(voci), frammento, firma);
}

void Archivio::Adotta(std::vector<VoceArchivio> voci, std::size_t frammento, const Firma &firma)
{
    m_voci = std::move(voci);
    m_frammento = frammento;
    m_firma = firma;
    m_caricato = true;
    ++m_generazione;
}

EsitoFile Archivio::Leggi()
{
    // Shared with other readers, never in the middle of another process's save.
    const Blocco blocco(m_base + ".LCK", LOCK_SH);
    Descrittore fd(::open(m_percorso.c_str(), O_RDONLY | O_CLOEXEC));
    std::string contenuto;
    if (!fd.Aperto()) {
        if (errno != ENOENT)
            return ErroreSistema(m_percorso, errno);
        Adotta(contenuto, {});
        return std::nullopt;
    }
    struct stat s;
    if (::fstat(fd.fd(), &s) != 0)
        return ErroreSistema(m_percorso, errno);
    if (const int errore = LeggiTutto(fd.fd(), contenuto))
        return ErroreSistema(m_percorso, errore);
    if (::fstat(fd.fd(), &s) != 0)
        return ErroreSistema(m_percorso, errno);
    Adotta(contenuto, FirmaDi(s));
    return std::nullopt;
}

EsitoSalvataggio Archivio::Salva(const VoceArchivio &voce)
{
    IgnoraLimiteDimensione();
    EsitoSalvataggio esito;
    auto errore = [&](const std::string &file, int codice, bool scrittura) {
        esito.tipo = EsitoSalvataggio::Tipo::Errore;
        esito.errore = ErroreSistema(file, codice, scrittura);
        return esito;
    };

    const std::string cartella = Cartella(m_percorso);
    if (const int e = CreaCartella(cartella))
        return errore(cartella, e, true);
    const Blocco blocco(m_base + ".LCK", LOCK_EX);
    if (blocco.Errore())
        return errore(m_base + ".LCK", blocco.Errore(), true);
    Passo(PassoScrittura::Bloccato);

    bool creato = false;
    int aperto = ::open(m_percorso.c_str(), O_RDWR | O_CLOEXEC);
    if (aperto < 0 && errno == ENOENT) {
        aperto = ::open(m_percorso.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        creato = aperto >= 0;
    }
    if (aperto < 0)
        return errore(m_percorso, errno, false);
    Descrittore fd(aperto);
    // A file the save created is taken away again when the save fails.
    auto annulla = [&](off_t lunghezza) {
        if (creato) {
            ::unlink(m_percorso.c_str());
            return;
        }
        if (::ftruncate(fd.fd(), lunghezza) == 0)
            Sincronizza(fd.fd());
    };

    struct stat s;
    if (::fstat(fd.fd(), &s) != 0)
        return errore(m_percorso, errno, false);
    if (S_ISDIR(s.st_mode))
        return errore(m_percorso, EISDIR, false);
    if (!m_caricato || !(FirmaDi(s) == m_firma) || creato) {
        // Another process (or a crash) changed the file since it was read: the duplicate
        // check and the list must see what the file holds now.
        std::string contenuto;
        if (const int e = LeggiTutto(fd.fd(), contenuto))
            return errore(m_percorso, e, false);
        Adotta(contenuto, FirmaDi(s));
        esito.riletto = true;
    }
    const std::string_view codice = voce.Codice();
    if (std::any_of(m_voci.begin(), m_voci.end(),
                    [&](const VoceArchivio &v) { return v.Codice() == codice; })) {
        esito.tipo = EsitoSalvataggio::Tipo::Duplicato;
        if (creato)
            ::unlink(m_percorso.c_str());
        return esito;
    }

    // A fragment left by an append cut short is no person: cut it off, so that this record
    // and every later one start at a multiple of the record length.
    const off_t frammento = s.st_size % static_cast<off_t>(RecordArchivio);
    const off_t inizio = s.st_size - frammento;
    if (frammento != 0) {
        if (::ftruncate(fd.fd(), inizio) != 0)
            return errore(m_percorso, errno, true);
    }
    Passo(PassoScrittura::FrammentoTagliato);

    if (const int e = ScriviTutto(fd.fd(), RecordDaVoce(voce, m_cifrato), inizio)) {
        annulla(inizio);
        return errore(m_percorso, e, true);
    }
    Passo(PassoScrittura::RecordScritto);
    if (const int e = Sincronizza(fd.fd())) {
        annulla(inizio);
        return errore(m_percorso, e, true);
    }
    Passo(PassoScrittura::RecordSincronizzato);
    if (creato) {
        if (const int e = SincronizzaCartella(cartella)) {
            annulla(inizio);
            return errore(cartella, e, true);
        }
    }
    if (::fstat(fd.fd(), &s) != 0)
        return errore(m_percorso, errno, false);
    if (const int e = fd.Chiudi())
        return errore(m_percorso, e, true);

    m_voci.push_back(voce);
    m_firma = FirmaDi(s);
    m_frammento = 0;
    esito.tipo = EsitoSalvataggio::Tipo::Salvato;
    return esito;
}

EsitoEliminazione Archivio::Elimina(std::string_view codice)
{
    IgnoraLimiteDimensione();
    EsitoEliminazione esito;
    auto errore = [&](const std::string &file, int codiceErrore, bool scrittura) {
        esito.errore = ErroreSistema(file, codiceErrore, scrittura);
        return esito;
    };

    const std::string cartella = Cartella(m_percorso);
    const bool perso = !m_caricato || !(FirmaAttuale() == m_firma);
    struct stat s;
    if (::stat(m_percorso.c_str(), &s) != 0) {
        if (errno != ENOENT)
            return errore(m_percorso, errno, false);
        // No file: nothing to remove, and the list is empty like the archive.
        Adotta({}, 0, {});
        esito.riletto = perso;
        return esito;
    }
    const Blocco blocco(m_base + ".LCK", LOCK_EX);
    if (blocco.Errore())
        return errore(m_base + ".LCK", blocco.Errore(), true);
    Passo(PassoScrittura::Bloccato);

    std::string contenuto;
    {
        Descrittore fd(::open(m_percorso.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.Aperto())
            return errore(m_percorso, errno, false);
        if (::fstat(fd.fd(), &s) != 0)
            return errore(m_percorso, errno, false);
        if (const int e = LeggiTutto(fd.fd(), contenuto))
            return errore(m_percorso, e, false);
    }
    esito.riletto = perso || !(FirmaDi(s) == m_firma);

    // Every record read once in plain text; the remaining ones are written on still
    // scrambled, each with its line end, and stay in the list.
    std::string chiaro = contenuto;
    std::vector<VoceArchivio> voci;
    std::size_t frammento = 0;
    Decodifica(chiaro, m_cifrato, voci, frammento);
    chiaro = {};
    std::string rimasti;
    rimasti.reserve(contenuto.size());
    std::vector<VoceArchivio> restano;
    restano.reserve(voci.size());
    for (std::size_t i = 0; i < voci.size(); ++i) {
        if (voci[i].Codice() == codice) {
            ++esito.eliminati;
            continue;
        }
        rimasti.append(contenuto, i * RecordArchivio, DatiRecordArchivio);
        rimasti += "\r\n";
        restano.push_back(voci[i]);
    }
    if (esito.eliminati == 0) {
        Adotta(std::move(voci), frammento, FirmaDi(s));
        return esito;
    }
    voci = {};

    const std::string temporaneo = m_base + ".TMP";
    const std::string copia = m_base + ".BAK";
    {
        Descrittore tmp(::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!tmp.Aperto()) {
            esito.eliminati = 0;
            return errore(temporaneo, errno, true);
        }
        ::fchmod(tmp.fd(), s.st_mode & 0777);
        int e = ScriviTutto(tmp.fd(), rimasti, 0);
        if (e == 0)
            Passo(PassoScrittura::TemporaneoScritto);
        if (e == 0)
            e = Sincronizza(tmp.fd());
        if (e == 0)
            Passo(PassoScrittura::TemporaneoSincronizzato);
        if (e == 0)
            e = tmp.Chiudi();
        if (e != 0) {
            ::unlink(temporaneo.c_str());
            esito.eliminati = 0;
            return errore(temporaneo, e, true);
        }
    }
    auto rinuncia = [&](const std::string &file, int e) {
        ::unlink(temporaneo.c_str());
        esito.eliminati = 0;
        return errore(file, e, true);
    };
    if (::unlink(copia.c_str()) != 0 && errno != ENOENT)
        return rinuncia(copia, errno);
    Passo(PassoScrittura::CopiaRimossa);
    // The backup is a second name of the old file, so the archive's own name never goes
    // missing; where links are not possible it is a synced copy of the old bytes.
    if (::link(m_percorso.c_str(), copia.c_str()) != 0) {
        Descrittore bak(::open(copia.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!bak.Aperto())
            return rinuncia(copia, errno);
        int e = ScriviTutto(bak.fd(), contenuto, 0);
        if (e == 0)
            e = Sincronizza(bak.fd());
        if (e == 0)
            e = bak.Chiudi();
        if (e != 0)
            return rinuncia(copia, e);
    }
    Passo(PassoScrittura::CopiaFatta);
    if (::rename(temporaneo.c_str(), m_percorso.c_str()) != 0)
        return rinuncia(m_percorso, errno);
    Passo(PassoScrittura::ArchivioSostituito);

    // From here the archive's name holds the new file: the list follows it.
    const int e = SincronizzaCartella(cartella);
    if (e == 0)
        Passo(PassoScrittura::CartellaSincronizzata);
    Adotta(std::move(restano), 0, FirmaAttuale());
    if (e != 0)
        esito.errore = ErroreSistema(cartella, e, true);
    return esito;
}

std::optional<ErroreFile> Archivio::Verifica(StatoArchivio &stato) const
{
    stato = {};
    const Blocco blocco(m_base + ".LCK", LOCK_SH);
    Descrittore fd(::open(m_percorso.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aperto())
        return errno == ENOENT ? std::nullopt : std::optional(ErroreSistema(m_percorso, errno));
    std::string contenuto;
    if (const int e = LeggiTutto(fd.fd(), contenuto))
        return ErroreSistema(m_percorso, e);
    std::vector<VoceArchivio> voci;
    Decodifica(contenuto, m_cifrato, voci, stato.frammento);
    stato.record = voci.size();
    for (std::size_t i = 0; i < voci.size(); ++i) {
        const std::string_view fine(contenuto.data() + i * RecordArchivio + DatiRecordArchivio, 2);
        if (!voci[i].Leggibile() || fine != "\r\n")
            stato.illeggibili.push_back(i + 1);
    }
    return std::nullopt;
}
