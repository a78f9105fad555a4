// Speed of the code check: the batch answer (form checks and examination), the examination
// alone and the full analysis with its report. The codes are generated with real place codes
// from the municipality file beside the executable (data/WxDllclt0.xde) when it is there,
// otherwise from a table built in memory.

#include "Analisi.h"
#include "Calcolo.h"
#include "FileDati.h"
#include "TabellaLocalita.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Anno = 2026;
constexpr std::size_t NumeroCodici = 4096;

std::string CartellaDati()
{
    std::error_code errore;
    const auto eseguibile = std::filesystem::read_symlink("/proc/self/exe", errore);
    if (errore)
        return "data";
    return (eseguibile.parent_path() / "data").string();
}

// A table like the real one: every letter, numbers spread over 000..999, a few change flags.
void TabellaSintetica(TabellaComuni &tabella)
{
    std::mt19937 caso(7);
    const char flag[] = {' ', ' ', ' ', ' ', ' ', ' ', 'O', 'P', 'A', 'V'};
    for (int i = 0; i < 12000; ++i) {
        std::string nome = "COMUNE " + std::to_string(i);
        nome.resize(34, ' ');
        const char lettera = static_cast<char>('A' + i % 26);
        std::string sigla(1, lettera);
        const int numero = static_cast<int>(caso() % 1000);
        sigla += static_cast<char>('0' + numero / 100);
        sigla += static_cast<char>('0' + numero / 10 % 10);
        sigla += static_cast<char>('0' + numero % 10);
        tabella.Aggiungi(nome + "XX" + sigla + flag[caso() % 10]);
    }
    tabella.Completa();
}

const TabellaComuni &Tabella()
{
    static const TabellaComuni tabella = [] {
        TabellaComuni t;
        const std::string file = TrovaFile(CartellaDati(), FileComuni);
        if (t.Carica(file) || t.Righe() < 100) {
            t.Svuota();
            TabellaSintetica(t);
        }
        return t;
    }();
    return tabella;
}

// Mostly correct codes, some differentiated, some with a wrong check character, a few with
// other errors: the mix a batch of real codes shows.
const std::vector<std::string> &Codici()
{
    static const std::vector<std::string> codici = [] {
        const TabellaComuni &tabella = Tabella();
        std::mt19937 caso(42);
        std::vector<std::string> v;
        v.reserve(NumeroCodici);
        for (std::size_t i = 0; i < NumeroCodici; ++i) {
            std::string corpo;
            for (int k = 0; k < 6; ++k)
                corpo += static_cast<char>('A' + caso() % 26);
            const int anno = static_cast<int>(caso() % 100);
            const int mese = static_cast<int>(caso() % 12);
            const int giorno = 1 + static_cast<int>(caso() % 28) + (caso() % 2 ? 40 : 0);
            corpo += static_cast<char>('0' + anno / 10);
            corpo += static_cast<char>('0' + anno % 10);
            corpo += TabellaMesi[static_cast<std::size_t>(mese)];
            corpo += static_cast<char>('0' + giorno / 10);
            corpo += static_cast<char>('0' + giorno % 10);
            const int riga = static_cast<int>(caso() % static_cast<unsigned>(tabella.Righe()));
            corpo += std::string(tabella.Riga(riga).Sigla());
            const unsigned tipo = caso() % 100;
            if (tipo < 10) // differentiated in the place number
                corpo[14] = "LMNPQRSTUV"[corpo[14] - '0'];
            if (tipo >= 95) // a month letter that is no month
                corpo[8] = 'F';
            std::string codice = corpo + CarattereDiControllo(corpo);
            if (tipo >= 85 && tipo < 95) // wrong check character
                codice[15] = codice[15] == 'Z' ? 'A' : static_cast<char>(codice[15] + 1);
            v.push_back(codice);
        }
        return v;
    }();
    return codici;
}

// One iteration is one code, so the time per iteration is the time per code.
void BM_Verifica(benchmark::State &stato)
{
    const AnalizzatoreCF analizzatore(Tabella(), Anno);
    const auto &codici = Codici();
    std::size_t i = 0;
    for (auto _ : stato) {
        const EsitoRapido esito = analizzatore.Verifica(codici[i]);
        benchmark::DoNotOptimize(esito);
        i = (i + 1) % codici.size();
    }
    stato.SetItemsProcessed(static_cast<std::int64_t>(stato.iterations()));
}
BENCHMARK(BM_Verifica);

void BM_Esamina(benchmark::State &stato)
{
    const AnalizzatoreCF analizzatore(Tabella(), Anno);
    const auto &codici = Codici();
    std::size_t i = 0;
    for (auto _ : stato) {
        const VerdettoCF verdetto = analizzatore.Esamina(codici[i]);
        benchmark::DoNotOptimize(verdetto);
        i = (i + 1) % codici.size();
    }
    stato.SetItemsProcessed(static_cast<std::int64_t>(stato.iterations()));
}
BENCHMARK(BM_Esamina);

// The window's path: lookup through the code index of the table, report text built.
void BM_AnalizzaCF(benchmark::State &stato)
{
    const TabellaComuni &tabella = Tabella();
    const auto &codici = Codici();
    std::size_t i = 0;
    for (auto _ : stato) {
        const RisultatoAnalisi r = AnalizzaCF(codici[i], codici[i], false, tabella, Anno);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % codici.size();
    }
    stato.SetItemsProcessed(static_cast<std::int64_t>(stato.iterations()));
}
BENCHMARK(BM_AnalizzaCF);

// Preparing the batch index once per run.
void BM_PreparaAnalizzatore(benchmark::State &stato)
{
    const TabellaComuni &tabella = Tabella();
    for (auto _ : stato) {
        const AnalizzatoreCF analizzatore(tabella, Anno);
        benchmark::DoNotOptimize(analizzatore);
    }
}
BENCHMARK(BM_PreparaAnalizzatore)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
