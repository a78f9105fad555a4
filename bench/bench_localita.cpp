// Loading the locality tables, one completion step and one lookup by place code, on the
// real data files beside the executable, or on a generated table of 20,000 rows when
// those are not there.
#include "Cifrario.h"
#include "Completamento.h"
#include "FileDati.h"
#include "TabellaLocalita.h"
#include "VerificaDati.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string CartellaEseguibile()
{
    char percorso[4096];
    const ssize_t n = readlink("/proc/self/exe", percorso, sizeof percorso - 1);
    if (n <= 0)
        return ".";
    percorso[n] = '\0';
    return fs::path(percorso).parent_path().string();
}

// The data directory: the real one if it holds a municipality file, else a generated one.
const std::string &CartellaDati()
{
    static const std::string cartella = [] {
        const std::string reale = CartellaEseguibile() + "/data";
        std::error_code ec;
        if (fs::file_size(TrovaFile(reale, FileComuni), ec) > 0 && !ec)
            return reale;
        const std::string generata =
            (fs::temp_directory_path() / "velmora-bench-localita").string();
        fs::create_directories(generata);
        std::mt19937 caso(20000);
        std::vector<std::string> nomi;
        for (int i = 0; i < 20000; ++i) {
            std::string nome;
            const int lunghezza = 4 + static_cast<int>(caso() % 20);
            for (int k = 0; k < lunghezza; ++k)
                nome += static_cast<char>('A' + caso() % 26);
            nomi.push_back(nome);
        }
        std::sort(nomi.begin(), nomi.end());
        std::ofstream comuni(generata + "/WxDllclt0.xde", std::ios::binary);
        for (std::size_t i = 0; i < nomi.size(); ++i) {
            std::string r = nomi[i];
            r.resize(34, ' ');
            char sigla[5];
            std::snprintf(sigla, sizeof sigla, "%c%03d", static_cast<char>('A' + i % 26),
                          static_cast<int>(i % 1000));
            r += "PR";
            r += sigla;
            r += ' ';
            comuni << CriptaRecord(r + "\r\n");
        }
        std::ofstream(generata + "/WxDllslap.xde", std::ios::binary);
        std::fprintf(stderr, "dati generati: %s\n", generata.c_str());
        return generata;
    }();
    return cartella;
}

const TabelleLocalita &Tabelle()
{
    static const TabelleLocalita tabelle = [] {
        TabelleLocalita t;
        if (auto errore = t.Carica(CartellaDati()))
            std::fprintf(stderr, "%s\n", errore->Messaggio().c_str());
        return t;
    }();
    return tabelle;
}

void BM_CaricaTabelle(benchmark::State &state)
{
    for (auto _ : state) {
        TabelleLocalita t;
        benchmark::DoNotOptimize(t.Carica(CartellaDati()));
        benchmark::DoNotOptimize(t.comuni.Righe());
    }
    state.counters["righe"] = Tabelle().comuni.Righe();
}
BENCHMARK(BM_CaricaTabelle)->Unit(benchmark::kMillisecond);

// The check of the three data files against the manifest that the load makes first (the
// generated folder has no manifest: one is written for it).
void BM_VerificaManifesto(benchmark::State &state)
{
    if (!fs::exists(TrovaFile(CartellaDati(), FileManifesto)))
        ScriviManifesto(CartellaDati());
    for (auto _ : state)
        benchmark::DoNotOptimize(VerificaManifesto(CartellaDati()));
}
BENCHMARK(BM_VerificaManifesto)->Unit(benchmark::kMicrosecond);

// One letter typed into the place field: the text of a real name cut at every length in
// turn, each step starting from the state the previous prefix left.
void BM_PassoCompletamento(benchmark::State &state)
{
    const TabellaComuni &comuni = Tabelle().comuni;
    std::vector<std::pair<std::string, StatoLuogo>> passi;
    std::mt19937 caso(7);
    for (int n = 0; n < 200; ++n) {
        const RigaComune &riga =
            comuni.Riga(static_cast<int>(caso() % static_cast<unsigned>(comuni.Righe())));
        const std::string nome(Rifila(riga.Nome()));
        StatoLuogo stato;
        for (std::size_t k = 1; k <= nome.size(); ++k) {
            passi.emplace_back(nome.substr(0, k), stato);
            stato = Completa(comuni, nome.substr(0, k), stato);
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &[testo, prima] = passi[i];
        benchmark::DoNotOptimize(Completa(comuni, testo, prima));
        i = (i + 1) % passi.size();
    }
}
BENCHMARK(BM_PassoCompletamento);

void BM_CercaPerSigla(benchmark::State &state)
{
    const TabellaComuni &comuni = Tabelle().comuni;
    std::vector<std::string> sigle;
    std::mt19937 caso(11);
    for (int n = 0; n < 4096; ++n)
        sigle.emplace_back(
            comuni.Riga(static_cast<int>(caso() % static_cast<unsigned>(comuni.Righe()))).Sigla());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(comuni.CercaPerSigla(sigle[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_CercaPerSigla);

} // namespace

BENCHMARK_MAIN();
