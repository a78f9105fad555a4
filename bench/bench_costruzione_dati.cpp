// Building the locality data from the whole public register (archive of municipalities, its
// supplement, the table of states and its supplement), as the shipped build and every update
// do: reading the CSV texts, the rows, their change flags and the plain texts of the files.
// The sources are read from data-src once; the files are not written.
#include "CostruzioneDati.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

const SorgentiDati &Sorgenti()
{
    static const SorgentiDati sorgenti = [] {
        SorgentiDati s;
        if (auto errore = LeggiSorgenti(VELMORA_SORGENTI_DATI, s))
            throw std::runtime_error(errore->messaggio);
        return s;
    }();
    return sorgenti;
}

void BM_CostruisciDati(benchmark::State &stato)
{
    const SorgentiDati &sorgenti = Sorgenti();
    for (auto _ : stato) {
        DatiCostruiti dati;
        if (auto errore = CostruisciDati(sorgenti, dati))
            stato.SkipWithError(errore->messaggio.c_str());
        benchmark::DoNotOptimize(dati.file.front().testo.data());
    }
    stato.SetLabel(std::to_string(sorgenti.comuni.testo.size() >> 10) + " KiB di archivio");
}
BENCHMARK(BM_CostruisciDati)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
