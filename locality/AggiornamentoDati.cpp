/*
 * Decides which locality data set the program loads, and replaces or retires the per-user set on
 * disk. ScegliCartellaDati resolves the per-user link once and prefers that set only when its
 * manifest verifies and its date beats the installed one. AggiornaDati reads the sources, builds
 * the set and refuses one that lost too many active municipalities. It then writes the set into a
 * fresh folder under ".dati", syncs and verifies it, records the old set as "dati.precedenti" and
 * swaps the "dati" link by rename. RipristinaDati retires the link the same way. Both work under
 * an exclusive flock on "dati.lock" and end by pruning unreferenced sets with Riordina.
 */
#include "AggiornamentoDati.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Installazione.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

namespace fs = std::filesystem;

namespace {

// Names inside the per-user folder of the program.
constexpr const char *NomePrecedenti = "dati.precedenti";
// Link targets are stored relative to the base folder and start with this name, e.g.
// ".dati/insieme-ab12cd".
constexpr const char *NomeInsiemi = ".dati";
constexpr const char *NomeBlocco = "dati.lock";
// Rows whose province equals this code are counted as foreign states, not municipalities.
constexpr std::string_view ProvinciaEstero = "EE";

// lstat does not follow links, so a dangling "dati" link still counts as existing;
// ScegliCartellaDati then fails in realpath and records a warning.
bool Esiste(const std::string &percorso)
{
    struct stat st;
    return ::lstat(percorso.c_str(), &st) == 0;
}

// --- The folders of the per-user data ---

struct Cartelle
{
    fs::path base;       // …/Velmora
    fs::path dati;       // …/Velmora/dati (a link to the set in use)
    fs::path precedenti; // …/Velmora/dati.precedenti
    fs::path insiemi;    // …/Velmora/.dati, the sets themselves

    // `utente` is the path of the "dati" link itself: for "/x/Velmora/dati" the base is
    // "/x/Velmora" and the other two paths are built beside it.
    explicit Cartelle(const std::string &utente)
        : base(fs::path(utente).parent_path()), dati(utente), precedenti(base / NomePrecedenti),
          insiemi(base / NomeInsiemi)
    {
    }
};

// A random suffix for names made exclusively.
std::string Suffisso()
{
    // One device is shared by every call; "%08x" always yields 8 hex digits plus the terminator,
    // e.g. 255 becomes "000000ff".
    static std::random_device rd;
    char testo[16];
    std::snprintf(testo, sizeof testo, "%08x", static_cast<unsigned>(rd()));
    return testo;
}

// O_NOFOLLOW makes a link fail to open instead of syncing its target; errno is saved before close
// can overwrite it, and EINVAL is tolerated because some file types cannot be synced.
EsitoFile Sincronizza(const fs::path &percorso)
{
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return ErroreSistema(percorso.string(), errno, true);
    const int esito = ::fsync(fd);
    const int errore = errno;
    ::close(fd);
    if (esito != 0 && errore != EINVAL)
        return ErroreSistema(percorso.string(), errore, true);
    return std::nullopt;
}

// A new link `percorso` -> `destinazione` put in place of `percorso` in one rename.
EsitoFile SostituisciCollegamento(const fs::path &percorso, const std::string &destinazione,
                                  const fs::path &cartellaTemporanea)
{
    fs::path temporaneo;
    // The temporary link is made in the caller's folder so that the rename replaces `percorso`
    // within one file system; a name clash retries with a new suffix, up to 102 attempts in all.
    for (int tentativo = 0;; ++tentativo) {
        temporaneo = cartellaTemporanea / (".collegamento-" + Suffisso());
        if (::symlink(destinazione.c_str(), temporaneo.c_str()) == 0)
            break;
        if (errno != EEXIST || tentativo > 100)
            return ErroreSistema(temporaneo.string(), errno, true);
    }
    // rename over an existing link replaces it in one step; on failure the temporary link is
    // removed so it is not left behind.
    if (::rename(temporaneo.c_str(), percorso.c_str()) != 0) {
        const int errore = errno;
        ::unlink(temporaneo.c_str());
        return ErroreSistema(percorso.string(), errore, true);
    }
    return std::nullopt;
}

// The set a link of the per-user folder points to, relative to the base ("" for none).
std::string Destinazione(const fs::path &collegamento)
{
    std::error_code ec;
    // A missing path or one that is not a link sets `ec`, giving "".
    const fs::path d = fs::read_symlink(collegamento, ec);
    return ec ? std::string() : d.string();
}

// Whether `nome` is a set an update made ("insieme-…", "conservato-…").
bool NomeDiInsieme(const std::string &nome)
{
    // rfind with position 0 is a starts-with test.
    return nome.rfind("insieme-", 0) == 0 || nome.rfind("conservato-", 0) == 0;
}

// Removes the sets that neither "dati" nor "dati.precedenti" points to (left by an update
// that stopped half-way or by an older previous set). Nothing else there is touched.
void Riordina(const Cartelle &c)
{
    // Link targets are joined to the base and normalized so they compare equal to the paths the
    // directory iterator yields.
    std::set<fs::path> tenuti;
    for (const fs::path &collegamento : {c.dati, c.precedenti}) {
        const std::string d = Destinazione(collegamento);
        if (!d.empty())
            tenuti.insert((c.base / d).lexically_normal());
    }
    std::error_code ec;
    std::vector<fs::path> via;
    // Victims are collected first so the folder is not changed while it is being iterated;
    // iteration and removal errors are ignored, so pruning is best effort.
    for (const auto &voce : fs::directory_iterator(c.insiemi, ec)) {
        if (NomeDiInsieme(voce.path().filename().string()) &&
            !tenuti.count(voce.path().lexically_normal()))
            via.push_back(voce.path());
    }
    for (const fs::path &p : via)
        fs::remove_all(p, ec);
}

// The lock that keeps a second update or restore of the same per-user folder out.
class Blocco
{
public:
    // The flock lasts as long as the descriptor is open, so the lock is released when the object
    // is destroyed. LOCK_NB makes a second process fail at once instead of waiting. The
    // constructor never throws: callers must check Errore().
    explicit Blocco(const fs::path &base)
    {
        const fs::path percorso = base / NomeBlocco;
        m_fd = ::open(percorso.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_errore = ErroreSistema(percorso.string(), errno, true);
        } else if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK means another process holds the lock; any other failure is reported with
            // its system error.
            m_errore = errno == EWOULDBLOCK
                           ? ErroreFile{percorso.string(),
                                        "un altro aggiornamento dei dati è in corso", true}
                           : ErroreSistema(percorso.string(), errno, true);
        }
    }
    ~Blocco()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;
    const EsitoFile &Errore() const { return m_errore; }

private:
    int m_fd = -1;
    EsitoFile m_errore;
};

// mkdir is not recursive, so the parent of the base is created first (its errors are ignored and
// surface as mkdir failures). Both folders get mode 0700; an existing one is accepted as it is.
EsitoFile PreparaBase(const Cartelle &c)
{
    std::error_code ec;
    fs::create_directories(c.base.parent_path(), ec);
    for (const fs::path &p : {c.base, c.insiemi}) {
        if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST)
            return ErroreSistema(p.string(), errno, true);
    }
    // The sets are built, and old ones removed, only in a folder of our own: a link planted
    // in its place would lead both elsewhere.
    struct stat st;
    if (::lstat(c.insiemi.c_str(), &st) != 0)
        return ErroreSistema(c.insiemi.string(), errno, true);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return ErroreFile{c.insiemi.string(), "non è una cartella dell'utente", true};
    return std::nullopt;
}

// The per-user set as it stands: a link to a set, a folder put there by other means, or none.
enum class FormaDati { Nessuna, Collegamento, Cartella };

// Anything at the path that is not a link, even a regular file, is treated as a folder to
// preserve.
FormaDati Forma(const fs::path &dati)
{
    struct stat st;
    if (::lstat(dati.c_str(), &st) != 0)
        return FormaDati::Nessuna;
    return S_ISLNK(st.st_mode) ? FormaDati::Collegamento : FormaDati::Cartella;
}

// Moves a real folder named `dati` (not made by an update) among the sets, first pointing
// "dati.precedenti" at the name it will have, so that no crash can lose it.
EsitoFile ConservaCartella(const Cartelle &c, const std::function<void(int)> &passo, int numero)
{
    // The name is relative to the base. The order matters: a crash after the link is made but
    // before the rename leaves "dati" intact and "dati.precedenti" dangling, never the folder
    // unreferenced.
    const std::string nome = std::string(NomeInsiemi) + "/conservato-" + Suffisso();
    if (auto errore = SostituisciCollegamento(c.precedenti, nome, c.base))
        return errore;
    if (passo)
        passo(numero);
    // The rename stays inside the base folder, so the folder moves as a whole; on failure
    // "dati.precedenti" has already been repointed.
    if (::rename(c.dati.c_str(), (c.base / nome).c_str()) != 0)
        return ErroreSistema(c.dati.string(), errno, true);
    return std::nullopt;
}

// --- The changes of an update ---

std::string Chiave(std::string_view nome, std::string_view provincia, std::string_view sigla)
{
    // The name is padded or cut to 34 characters, then the province and code are appended. With a
    // two-letter province and a four-character code, "Roma","RM","A001" gives "Roma", 30 spaces
    // and "RMA001": 40 characters, the width ConfrontaDati takes from each old record.
    std::string k(nome);
    k.resize(34, ' ');
    k += provincia;
    k += sigla;
    return k;
}

// Ordered by date, then code, then name, so every list has a stable, chronological order.
void Ordina(std::vector<CambioLuogo> &cambi)
{
    std::sort(cambi.begin(), cambi.end(), [](const CambioLuogo &a, const CambioLuogo &b) {
        return std::tie(a.dal, a.codice, a.luogo) < std::tie(b.dal, b.codice, b.luogo);
    });
}

ErroreCostruzione ErroreDiFile(const ErroreFile &errore)
{
    return ErroreCostruzione{errore.Messaggio(), false};
}

// A source file read whole (regular files only).
std::optional<ErroreCostruzione> LeggiFonte(const std::string &percorso, FonteDati &fonte)
{
    // The name is set before reading, so a failed read still identifies the source.
    fonte.nome = percorso;
    if (auto errore = LeggiFileIntero(percorso, fonte.testo))
        return ErroreDiFile(*errore);
    return std::nullopt;
}

} // namespace

std::string CartellaDatiUtente()
{
    return CartellaUtente() + "/dati";
}

const char *NomeOrigine(OrigineDatiInUso origine)
{
    // No default case: every enumerator and any out-of-range value end at "installati".
    switch (origine) {
    case OrigineDatiInUso::Utente:
        return "utente";
    case OrigineDatiInUso::Opzione:
        return "opzione";
    case OrigineDatiInUso::Installati:
        break;
    }
    return "installati";
}

SceltaDati ScegliCartellaDati(const std::optional<std::string> &opzione,
                              const std::string &installata, const std::string &utente)
{
    // A folder given as an option is used as given, with no checks.
    if (opzione)
        return SceltaDati{*opzione, *opzione, OrigineDatiInUso::Opzione, std::nullopt};
    SceltaDati installati{installata, installata, OrigineDatiInUso::Installati, std::nullopt};
    if (!Esiste(utente))
        return installati;
    // The set itself, so that every file is read from one set even while an update switches.
    char *reale = ::realpath(utente.c_str(), nullptr);
    if (!reale) {
        installati.avviso = ErroreSistema(utente, errno);
        return installati;
    }
    const std::string cartella = reale;
    std::free(reale);
    const std::string manifesto = TrovaFile(cartella, FileManifesto);
    if (!Esiste(manifesto)) {
        installati.avviso = ErroreSistema(utente + "/" + std::string(FileManifesto), ENOENT);
        return installati;
    }
    if (auto errore = VerificaManifesto(cartella)) {
        installati.avviso = errore;
        return installati;
    }
    OrigineDati propria, installata_;
    LeggiOrigineDati(cartella, propria);
    LeggiOrigineDati(installata, installata_);
    // Equal-length ISO dates compare as strings in calendar order. An undated set, or one no newer
    // than the installed data, falls back to the installed data without a warning.
    if (propria.aggiornatiAl.empty() || propria.aggiornatiAl <= installata_.aggiornatiAl)
        return installati;
    // The resolved folder is loaded, while the link path is what is shown.
    return SceltaDati{cartella, utente, OrigineDatiInUso::Utente, std::nullopt};
}

StatoDati LeggiStatoDati(const std::string &cartella)
{
    StatoDati stato;
    OrigineDati origine;
    stato.errore = LeggiOrigineDati(cartella, origine);
    stato.aggiornatiAl = origine.aggiornatiAl;
    stato.comuniAttivi = origine.comuniAttivi;
    const bool conManifesto = Esiste(TrovaFile(cartella, FileManifesto));
    const EsitoFile verifica = VerificaManifesto(cartella);
    TabellaComuni comuni;
    const std::string fileComuni = TrovaFile(cartella, FileComuni);
    EsitoFile lettura = comuni.Carica(fileComuni);
    // As the loader judges it: a manifest decides; without one, only what is no record.
    if (!lettura && !conManifesto)
        lettura = ControllaIntegrita(comuni, fileComuni);
    // Rows are counted from whatever Carica loaded, even after a failed load.
    for (int riga = 0; riga < comuni.Righe(); ++riga) {
        if (comuni.Riga(riga).Provincia() == ProvinciaEstero)
            ++stato.stati;
        else
            ++stato.comuni;
    }
    // Error priority: a failure to read the origin first, then the manifest check, then the load
    // or integrity check.
    if (!stato.errore)
        stato.errore = verifica ? verifica : lettura;
    stato.integri = !stato.errore && conManifesto;
    return stato;
}

CambiDati ConfrontaDati(const std::vector<PeriodoLuogo> &periodi, const std::string &cartella)
{
    CambiDati cambi;
    TabellaComuni vecchia;
    vecchia.Carica(TrovaFile(cartella, FileComuni));
    std::set<std::string> righeVecchie;
    for (int riga = 0; riga < vecchia.Righe(); ++riga)
        righeVecchie.insert(std::string(vecchia.Riga(riga).Record().substr(0, 40)));
    OrigineDati origine;
    LeggiOrigineDati(cartella, origine);
    const std::string &data = origine.aggiornatiAl;

    // Pointers into `periodi` stay valid because the vector is not modified while they are used.
    std::unordered_map<std::string, std::vector<const PeriodoLuogo *>> perSigla;
    for (const PeriodoLuogo &p : periodi)
        perSigla[p.sigla].push_back(&p);
    // The period of the same place code that ends the day before `giorno`, or starts the day
    // after it.
    auto vicino = [&](const PeriodoLuogo &p, const std::string &giorno, int spostamento) {
        // With -1 it finds a period ending the day before `giorno`; with +1, one starting the day
        // after. Such a neighbour means the place continued under new attributes rather than
        // appearing or ceasing.
        const std::string cercato = IsoDaGiorni(GiorniDaIso(giorno) + spostamento);
        for (const PeriodoLuogo *q : perSigla[p.sigla]) {
            if ((spostamento < 0 ? q->fine : q->inizio) == cercato)
                return q;
        }
        return static_cast<const PeriodoLuogo *>(nullptr);
    };

    for (const PeriodoLuogo &p : periodi) {
        const CambioLuogo inizio{p.sigla, p.nome, p.provincia, p.inizio};
        const bool nota = righeVecchie.count(Chiave(p.nome, p.provincia, p.sigla)) != 0;
        // With a date, a period is reported when it starts after the date. Without one, it is
        // reported when its name, province and code are missing from the old set. A predecessor
        // may yield both a rename and a province change, or nothing if neither differs.
        if (!p.inizio.empty() && (data.empty() ? !nota : p.inizio > data)) {
            if (const PeriodoLuogo *prima = vicino(p, p.inizio, -1)) {
                if (prima->nome != p.nome)
                    cambi.rinominati.push_back(inizio);
                if (prima->provincia != p.provincia)
                    cambi.cambiProvincia.push_back(inizio);
            } else {
                cambi.nuovi.push_back(inizio);
            }
        }
        // Without the date of the set in use, a ceased place cannot be told from one that
        // ceased long ago.
        if (!p.fine.empty() && !data.empty() && p.fine > data && !vicino(p, p.fine, 1))
            cambi.cessati.push_back(CambioLuogo{p.sigla, p.nome, p.provincia, p.fine});
    }
    for (auto *lista : {&cambi.nuovi, &cambi.cessati, &cambi.rinominati, &cambi.cambiProvincia})
        Ordina(*lista);
    return cambi;
}

EsitoAggiornamento AggiornaDati(const RichiestaAggiornamento &richiesta)
{
    EsitoAggiornamento esito;
    esito.cartella = richiesta.cartellaUtente;
    auto avanza = [&](int percentuale) {
        if (richiesta.avanzamento)
            richiesta.avanzamento(percentuale);
    };
    auto passo = [&](int numero) {
        if (richiesta.passo)
            richiesta.passo(numero);
    };
    // The partially filled result (folder, figures) is returned with the error.
    auto fallisci = [&](ErroreCostruzione errore) {
        esito.errore = std::move(errore);
        return esito;
    };
    avanza(0);
    const Cartelle c(richiesta.cartellaUtente);
    // The base must exist before the lock file can be created in it.
    if (auto errore = PreparaBase(c))
        return fallisci(ErroreDiFile(*errore));
    // The lock is held until return, covering the switch and the pruning.
    const Blocco blocco(c.base);
    if (blocco.Errore())
        return fallisci(ErroreDiFile(*blocco.Errore()));

    // The sources; without a table of states, the states in use are kept.
    SorgentiDati sorgenti;
    if (auto errore = LeggiFonte(richiesta.fileComuni, sorgenti.comuni))
        return fallisci(*errore);
    if (richiesta.fileStati) {
        sorgenti.stati.emplace();
        if (auto errore = LeggiFonte(*richiesta.fileStati, *sorgenti.stati))
            return fallisci(*errore);
    } else {
        // Without a states file, the foreign rows of the set in use are carried over, names
        // trimmed.
        TabellaComuni inUso;
        const std::string file = TrovaFile(richiesta.cartellaInUso, FileComuni);
        if (auto errore = inUso.Carica(file))
            return fallisci(ErroreDiFile(*errore));
        for (int riga = 0; riga < inUso.Righe(); ++riga) {
            const RigaComune &r = inUso.Riga(riga);
            if (r.Provincia() == ProvinciaEstero)
                sorgenti.statiInUso.push_back(
                    StatoInUso{std::string(Rifila(r.Nome())), std::string(r.Sigla())});
        }
    }
    sorgenti.integrazioniStati = IntegrazioniStatiConsegnate();
    avanza(10);

    DatiCostruiti dati;
    if (auto errore = CostruisciDati(sorgenti, dati))
        return fallisci(*errore);
    esito.figure = dati.figure;
    esito.aggiornatiAl = dati.aggiornatiAl;
    avanza(50);

    // A register that lost a good part of the municipalities is no register to trust.
    OrigineDati inUso;
    LeggiOrigineDati(richiesta.cartellaInUso, inUso);
    // -1 means unknown; the installed data's count is used instead.
    if (inUso.comuniAttivi < 0) {
        OrigineDati installati;
        LeggiOrigineDati(richiesta.cartellaInstallata, installati);
        inUso.comuniAttivi = installati.comuniAttivi;
    }
    // Integer form of "below 90 %", widened to long: with 7900 active, 7110 passes (71100 is not
    // below 71100) and 7109 is refused. An unknown or zero count skips the check.
    if (inUso.comuniAttivi > 0 && static_cast<long>(dati.figure.comuniAttuali) * 10 <
                                      static_cast<long>(inUso.comuniAttivi) * 9)
        return fallisci(ErroreCostruzione{richiesta.fileComuni + ": " +
                                          std::to_string(dati.figure.comuniAttuali) +
                                          " comuni attivi, meno del 90 % dei " +
                                          std::to_string(inUso.comuniAttivi) + " dei dati in uso"});
    esito.cambi = ConfrontaDati(dati.periodi, richiesta.cartellaInUso);

    // The new set, whole and synced, in a folder of its own.
    std::string modello = (c.insiemi / "insieme-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer itself and creates the folder with mode 0700.
    if (!::mkdtemp(modello.data()))
        return fallisci(ErroreDiFile(ErroreSistema(c.insiemi.string(), errno, true)));
    const fs::path nuova = modello;
    // Removes the unfinished set; used only until the "dati" link points to it.
    auto scarta = [&](ErroreCostruzione errore) {
        std::error_code ec;
        fs::remove_all(nuova, ec);
        return fallisci(std::move(errore));
    };
    if (auto errore = ScriviDati(dati, nuova.string()))
        return scarta(*errore);
    avanza(80);
    passo(1);
    {
        std::error_code ec;
        // The iteration is not recursive: each top-level file is synced, then the folder itself,
        // so its entries are durable too.
        for (const auto &voce : fs::directory_iterator(nuova, ec)) {
            if (auto errore = Sincronizza(voce.path()))
                return scarta(ErroreDiFile(*errore));
        }
        if (ec)
            return scarta(ErroreDiFile(ErroreSistema(nuova.string(), ec.value())));
    }
    if (auto errore = Sincronizza(nuova))
        return scarta(ErroreDiFile(*errore));
    // The manifest is checked against what is on disk after syncing.
    if (auto errore = VerificaManifesto(nuova.string()))
        return scarta(ErroreDiFile(*errore));
    passo(2);

    // The set in use becomes the previous one, then the link is switched in one rename.
    const std::string relativa = (fs::path(NomeInsiemi) / nuova.filename()).string();
    // A previous link's target is recorded as "dati.precedenti". A real folder is moved among the
    // sets, which calls passo(3) a first time. With no "dati", "dati.precedenti" is left
    // untouched.
    switch (Forma(c.dati)) {
    case FormaDati::Collegamento:
        if (auto errore = SostituisciCollegamento(c.precedenti, Destinazione(c.dati), c.base))
            return scarta(ErroreDiFile(*errore));
        break;
    case FormaDati::Cartella:
        if (auto errore = ConservaCartella(c, passo, 3))
            return scarta(ErroreDiFile(*errore));
        break;
    case FormaDati::Nessuna:
        break;
    }
    passo(3);
    // From here on the new set is in use, so later failures use fallisci and leave it in place.
    if (auto errore = SostituisciCollegamento(c.dati, relativa, c.base))
        return scarta(ErroreDiFile(*errore));
    // Syncing the base makes the renames of both links durable.
    if (auto errore = Sincronizza(c.base))
        return fallisci(ErroreDiFile(*errore));
    passo(4);
    // This also deletes the set that "dati.precedenti" pointed to before this update.
    Riordina(c);
    passo(5);
    avanza(100);

    OrigineDati installati;
    LeggiOrigineDati(richiesta.cartellaInstallata, installati);
    // Compared as ISO strings; equal dates mean the installed data stay in use.
    esito.inUso = esito.aggiornatiAl > installati.aggiornatiAl;
    return esito;
}

EsitoFile RipristinaDati(const std::string &cartellaUtente, const std::function<void(int)> &passo)
{
    const Cartelle c(cartellaUtente);
    // Nothing to retire: success without taking the lock.
    if (Forma(c.dati) == FormaDati::Nessuna)
        return std::nullopt;
    // The base exists here because "dati" does, so the lock file can be created before
    // PreparaBase.
    const Blocco blocco(c.base);
    if (blocco.Errore())
        return blocco.Errore();
    if (auto errore = PreparaBase(c))
        return errore;
    // The form is read again under the lock, as another process may have changed it.
    if (Forma(c.dati) == FormaDati::Cartella) {
        if (auto errore = ConservaCartella(c, passo, 1))
            return errore;
    } else {
        if (auto errore = SostituisciCollegamento(c.precedenti, Destinazione(c.dati), c.base))
            return errore;
        if (passo)
            passo(1);
        // Once the link is gone, ScegliCartellaDati falls back to the installed data; ENOENT is
        // tolerated.
        if (::unlink(c.dati.c_str()) != 0 && errno != ENOENT)
            return ErroreSistema(c.dati.string(), errno, true);
    }
    if (auto errore = Sincronizza(c.base))
        return errore;
    if (passo)
        passo(2);
    // Only the set that "dati.precedenti" now points to is kept.
    Riordina(c);
    return std::nullopt;
}

std::string DataItaliana(const std::string &iso)
{
    // Only a 10-character string is rearranged, e.g. "AAAA-MM-GG" to "GG/MM/AAAA"; the separators
    // are not checked, and other strings come back unchanged.
    if (iso.size() != 10)
        return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}
