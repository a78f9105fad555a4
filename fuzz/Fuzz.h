#pragma once

// What the fuzz targets share: the shipped municipality table, loaded once, a check that
// stops the run with a message, and a file descriptor holding a given text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "TabellaLocalita.h"

// A finding: the message, then abort() so that libFuzzer keeps the input.
#define VERIFICA(condizione)                                                                       \
    do {                                                                                           \
        if (!(condizione)) {                                                                       \
            std::fprintf(stderr, "%s:%d: verifica fallita: %s\n", __FILE__, __LINE__,              \
                         #condizione);                                                             \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The municipality table of the data folder shipped with the program.
inline const TabellaComuni &TabellaSpedita()
{
    static const TabellaComuni tabella = [] {
        TabellaComuni t;
        if (auto errore = t.Carica(TrovaFile(VELMORA_SOURCE_DIR "/data", FileComuni))) {
            std::fprintf(stderr, "%s\n", errore->Messaggio().c_str());
            std::abort();
        }
        return t;
    }();
    return tabella;
}

// A file in memory holding `contenuto`, open for reading from its start; its path is
// "/proc/self/fd/N". Closed by the caller.
inline int FileInMemoria(std::string_view contenuto)
{
    const int fd = memfd_create("velmora-fuzz", 0);
    VERIFICA(fd >= 0);
    std::size_t scritti = 0;
    while (scritti < contenuto.size()) {
        const ssize_t n = ::write(fd, contenuto.data() + scritti, contenuto.size() - scritti);
        VERIFICA(n > 0);
        scritti += static_cast<std::size_t>(n);
    }
    VERIFICA(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

// A new folder for the run's files, removed at the end of the run; in memory where the
// system has such a folder, so that writing the files costs no disk traffic.
class CartellaDiLavoro
{
public:
    CartellaDiLavoro()
    {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string modello = (base / "velmora-fuzz-XXXXXX").string();
        VERIFICA(mkdtemp(modello.data()) != nullptr);
        m_percorso = modello;
    }
    ~CartellaDiLavoro()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_percorso, ec);
    }
    CartellaDiLavoro(const CartellaDiLavoro &) = delete;
    CartellaDiLavoro &operator=(const CartellaDiLavoro &) = delete;

    std::string File(std::string_view nome) const { return m_percorso + "/" + std::string(nome); }
    const std::string &Percorso() const { return m_percorso; }

private:
    std::string m_percorso;
};

inline std::string PercorsoDescrittore(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}
