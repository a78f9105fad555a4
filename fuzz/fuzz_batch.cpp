// The batch reader on any input stream. The answers of two workers must be byte for byte
// those of the single-threaded reader, one line for every input line. The first byte
// chooses the shape: 0 takes the rest as it is (a small input, answered in one block);
// anything else repeats the rest past a few blocks, so that block boundaries fall all over
// its lines (a rest without any line feed becomes one line longer than a block).

#include "Fuzz.h"

#include <algorithm>

#include <fcntl.h>

#include "Analisi.h"
#include "Argomenti.h"
#include "Batch.h"

namespace {

// The answers written by EseguiBatch with `lavoratori` workers for `ingresso`.
std::string Risposte(const AnalizzatoreCF &analizzatore, const std::string &ingresso,
                     unsigned lavoratori)
{
    const int in = FileInMemoria(ingresso);
    const int out = memfd_create("velmora-fuzz-out", 0);
    VERIFICA(out >= 0);
    const int vecchioIn = ::dup(STDIN_FILENO);
    const int vecchioOut = ::dup(STDOUT_FILENO);
    VERIFICA(::dup2(in, STDIN_FILENO) == STDIN_FILENO);
    VERIFICA(::dup2(out, STDOUT_FILENO) == STDOUT_FILENO);
    const Argomenti argomenti;
    const int uscita = EseguiBatch(analizzatore, argomenti, lavoratori);
    VERIFICA(::dup2(vecchioIn, STDIN_FILENO) == STDIN_FILENO);
    VERIFICA(::dup2(vecchioOut, STDOUT_FILENO) == STDOUT_FILENO);
    ::close(vecchioIn);
    ::close(vecchioOut);
    VERIFICA(uscita == 0);

    std::string risposte(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
    VERIFICA(::pread(out, risposte.data(), risposte.size(), 0) ==
             static_cast<ssize_t>(risposte.size()));
    ::close(in);
    ::close(out);
    return risposte;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    if (n == 0)
        return 0;
    static const AnalizzatoreCF analizzatore(TabellaSpedita(), 2026);
    const std::string resto(reinterpret_cast<const char *>(dati) + 1, n - 1);
    std::string ingresso = resto;
    if (dati[0] != 0 && !resto.empty()) {
        const std::size_t obiettivo = 530000 + static_cast<std::size_t>(dati[0]) * 256;
        ingresso.reserve(obiettivo + resto.size());
        while (ingresso.size() < obiettivo)
            ingresso += resto;
    }

    const std::string uno = Risposte(analizzatore, ingresso, 1);
    const std::size_t righe =
        static_cast<std::size_t>(std::count(ingresso.begin(), ingresso.end(), '\n') +
                                 (!ingresso.empty() && ingresso.back() != '\n' ? 1 : 0));
    VERIFICA(static_cast<std::size_t>(std::count(uno.begin(), uno.end(), '\n')) == righe);
    if (dati[0] != 0)
        VERIFICA(Risposte(analizzatore, ingresso, 2) == uno);
    return 0;
}
