#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "FileDati.h"
#include "RecordArchivio.h"

// The personal archive file: reading it into the list of persons, saving a person with the
// duplicate check, deleting a code. The archive window and the command line both work
// through this class; it never shows anything.
//
// Nothing is ever lost or half-written: a save appends one whole record and syncs it to the
// disk, or cuts the file back to its old length and reports why; a deletion writes the
// remaining records to "b.TMP", syncs it, keeps the old file as "b.BAK" and renames the
// temporary file over the archive, so the archive's name always holds a whole file. Every
// save and deletion holds an exclusive `flock` on the archive file itself (readers a shared
// one), so that every name of the file meets the same lock, and first reads the file again
// when another process changed it since it was last read.
//
// A name that is a symbolic link stands for the file it leads to: the work happens beside
// that file ("b" is its base name), the link stays a link. Only a regular file of at most
// MassimoArchivio bytes is read; a file that is plainly no archive is never written. The
// temporary and backup files are always new files this process created, never a file or
// link found under their names.

// The largest archive accepted (about half a million persons): a bigger file is refused
// rather than read into memory.
inline constexpr std::size_t MassimoArchivio = std::size_t{64} << 20;

// The steps of the write sequence, in order, for the fault-injection tests.
enum class PassoScrittura {
    Bloccato,                // save or deletion: the lock is held, nothing written yet
    FrammentoTagliato,       // save: a trailing fragment cut off (also when there was none)
    RecordScritto,           // save: the record appended, not yet synced
    RecordSincronizzato,     // save: the record on the disk
    FileChiuso,              // save: the archive closed (the save has succeeded)
    TemporaneoScritto,       // deletion: "b.TMP" written, not yet synced
    TemporaneoSincronizzato, // deletion: "b.TMP" on the disk
    CopiaCollegata,          // deletion: the old file linked under the backup's temporary name
    CopiaFatta,              // deletion (or a save that cuts a fragment): "b.BAK" in place
    ArchivioSostituito,      // deletion: "b.TMP" renamed over the archive
    CartellaSincronizzata,   // deletion, or a save that created the file: the directory synced
};
const char *NomePasso(PassoScrittura passo);

// Test hook called after each step of the write sequence; nullptr (the default) for none.
// A value other than 0 is taken as the errno of that step's failure (at CopiaCollegata: the
// link could not be made, so the backup is copied instead).
using SondaScrittura = int (*)(PassoScrittura passo);
void ImpostaSondaScrittura(SondaScrittura sonda);

struct EsitoSalvataggio
{
    enum class Tipo { Salvato, Duplicato, Errore };
    Tipo tipo = Tipo::Errore;
    std::optional<ErroreFile> errore; // with Tipo::Errore
    // With Tipo::Salvato: the record is on the disk, but a step after it failed (the
    // directory sync of a new file, closing the file); the save stands.
    std::optional<ErroreFile> avviso;
    bool riletto = false; // the list was read anew from the file first
};

struct EsitoEliminazione
{
    std::optional<ErroreFile> errore; // the archive is as it was, and `eliminati` is 0
    // The new file has replaced the archive, but a step after it failed (the directory
    // sync); the deletion stands.
    std::optional<ErroreFile> avviso;
    int eliminati = 0;    // records removed from the file
    bool riletto = false; // the list was read anew from the file first
};

// What a whole read of the file found, for `velmora-cli archivio verifica`.
struct StatoArchivio
{
    std::size_t record = 0;    // whole records
    std::size_t frammento = 0; // bytes of a trailing fragment, 0 if none
    // Positions (from 1) of records that are not legible or do not end with CR LF.
    std::vector<std::size_t> illeggibili;
};

class Archivio
{
public:
    explicit Archivio(std::string percorso, bool cifrato = ArchivioCifrato);

    const std::string &Percorso() const { return m_percorso; }
    bool Cifrato() const { return m_cifrato; }

    // The archive-loaded flag: the list has been read from the file.
    bool Caricato() const { return m_caricato; }
    // The persons of the file, in file order (the order they were saved).
    const std::vector<VoceArchivio> &Voci() const { return m_voci; }
    // Grows by one every time the list is read anew from the file.
    unsigned Generazione() const { return m_generazione; }
    // Bytes of a trailing fragment found by the last read (not a person).
    std::size_t Frammento() const { return m_frammento; }
    // Records of the list that are not legible or do not end with CR LF.
    std::size_t Illeggibili() const { return m_illeggibili; }

    // True when something that is not an empty regular file has the archive's name (a
    // reading then says what it is).
    bool Esiste() const;
    // True when the list was never read, or the file changed since it was read or written here.
    bool Cambiato() const;

    // Reads the whole file into the list; a missing file is an empty archive. On failure the
    // list stays as it was and the file is untouched.
    EsitoFile Leggi();

    // Appends the person, unless a record with its code is there already (Duplicato). The
    // file's directory is created when missing. Success only once the record is on the disk.
    // A file that is plainly no archive (whole records without their CR LF, none legible, or
    // a trailing fragment that cannot begin a record) is refused untouched; a fragment that
    // can is first kept with the whole old file in "b.BAK", then cut off.
    EsitoSalvataggio Salva(const VoceArchivio &voce);

    // Removes every record whose code is `codice` through the safe replacement; the list
    // then holds what the file holds. A read-only file and a file that is no archive are
    // refused untouched.
    EsitoEliminazione Elimina(std::string_view codice);

    // Reads the whole file and reports its whole records, fragment and illegible records.
    std::optional<ErroreFile> Verifica(StatoArchivio &stato) const;

private:
    struct Firma
    {
        bool esiste = false;
        dev_t dispositivo = 0;
        ino_t inode = 0;
        off_t dimensione = 0;
        timespec modifica{};
        bool operator==(const Firma &altra) const;
    };
    static Firma FirmaDi(const struct stat &s);
    Firma FirmaAttuale() const;
    // The list becomes what the file holds: its bytes (decrypted here in place), or its
    // persons already read.
    void Adotta(std::string &contenuto, const Firma &firma);
    void Adotta(std::vector<VoceArchivio> voci, std::size_t frammento, std::size_t illeggibili,
                const Firma &firma);

    std::string m_percorso;
    bool m_cifrato;
    bool m_caricato = false;
    bool m_estraneo = false; // the file read is plainly no archive
    unsigned m_generazione = 0;
    std::size_t m_frammento = 0;
    std::size_t m_illeggibili = 0;
    Firma m_firma;
    std::vector<VoceArchivio> m_voci;
};
