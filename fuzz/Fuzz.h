#pragma once

// What the fuzz targets share: the shipped municipality table, loaded once, a check that
// stops the run with a message, and a file descriptor holding a given text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

inline std::string PercorsoDescrittore(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}
