#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FileSistema.h"

// The scrambled data files of fixed-length records and their maintenance conversion.

// Names of the three locality files in the data directory.
inline constexpr std::string_view FileComuni = "WxDllclt0.xde";
inline constexpr std::string_view FileStorico = "WxDllclt1.xde";
inline constexpr std::string_view FileAggregazioni = "WxDllslap.xde";

// Record lengths: data characters, and data plus the stored line end.
inline constexpr std::size_t DatiComune = 41;
inline constexpr std::size_t RecordComune = 43;
inline constexpr std::size_t DatiStorico = 40;
inline constexpr std::size_t RecordStorico = 42;
inline constexpr std::size_t DatiAggregazione = 81;
inline constexpr std::size_t RecordAggregazione = 83;

// The most a data file may hold (the real ones hold well under a megabyte): a file beyond
// it is refused rather than read into memory.
inline constexpr std::uintmax_t MassimoFileDati = std::uintmax_t{64} << 20;

// A file that could not be opened, read or written: which one, and why. Unlike the data,
// these texts are UTF-8, as the file system names its paths.
struct ErroreFile
{
    std::string file;
    std::string motivo;

    // "Impossibile leggere il file \"<file>\": <motivo>" (or "scrivere" for a write).
    std::string Messaggio() const;
    bool scrittura = false;
};

using EsitoFile = std::optional<ErroreFile>; // empty: the operation succeeded

// The error of a failed system call on `file`, its reason in words from `errore` (errno).
ErroreFile ErroreSistema(const std::string &file, int errore, bool scrittura = false);

// The path of `nome` inside `cartella`, matching both without regard to letter case
// ("data" and "Data", "WxDllSlap.xde" and "WxDllslap.xde" name the same thing). When
// nothing matches, the path as written.
std::string TrovaFile(const std::string &cartella, std::string_view nome);

// Reads a table file in blocks of 100 records of `lunghezzaDati` + 2 bytes and hands on
// the decrypted data characters of every record with its row number (from 0, across
// blocks). A last record without its line end is read whole; a trailing fragment shorter
// than the data length is ignored. Anything but a regular file (a pipe, a device, a
// directory) and a file beyond MassimoFileDati are refused without being read.
EsitoFile LeggiFileTabella(const std::string &percorso, std::size_t lunghezzaDati,
                           const std::function<void(int riga, std::string_view dati)> &consegna);

// Reads the 40 data characters of history record `riga`. A record beyond the end of the
// file gives an empty text.
EsitoFile LeggiRecordStorico(const std::string &percorso, int riga, std::string &dati);

// Storage whose elements made without a value are left as they are: a loader writes every
// byte of a row at once, so clearing them first would only cost time.
template <typename T> struct SenzaAzzerare : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = SenzaAzzerare<U>;
    };
    SenzaAzzerare() = default;
    template <typename U> SenzaAzzerare(const SenzaAzzerare<U> &) noexcept {}
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... A> void construct(U *p, A &&...valori)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(valori)...);
    }
};

// The bytes of a file as a loader keeps them.
using ContenutoFile = std::vector<char, SenzaAzzerare<char>>;

// The whole content of a data-sized file (regular files only, at most MassimoFileDati).
EsitoFile LeggiFileIntero(const std::string &percorso, std::string &contenuto);
EsitoFile LeggiFileIntero(const std::string &percorso, ContenutoFile &contenuto);
// Reads the same kind of file in blocks of at most 64 KiB, handing each on in order, so that
// no more memory is touched than one block.
EsitoFile LeggiFileABlocchi(const std::string &percorso,
                            const std::function<void(std::string_view blocco)> &consegna);
// Replaces `percorso` with `contenuto` all at once: a new file, synced, renamed over it.
EsitoFile ScriviFileIntero(const std::string &percorso, std::string_view contenuto);
// The same with the content written piece by piece by `scrivi` into the new file; when
// `scrivi` fails (its error is returned as it is) the new file is dropped and `percorso` left
// as it was.
EsitoFile ScriviFileAFlusso(const std::string &percorso,
                            const std::function<EsitoFile(std::FILE *)> &scrivi);

enum class Direzione { Cripta, Decripta };

// The maintenance conversion: every block of `blocco` bytes of the source is encrypted
// or decrypted with the key position running from 0 to `blocco` - 1 and written to the
// target. A missing source, or one that is no regular file, fails before the target is
// touched; the target is written to a new file beside it and renamed only once whole, so a
// failure never leaves a half-written target nor a temporary file. A link as target is
// followed; a directory, device or pipe, a loop of links and a read-only file are refused
// and left untouched.
EsitoFile ConvertiFile(const std::string &sorgente, const std::string &destinazione,
                       std::size_t blocco, Direzione direzione);
