// The personal archive at 100,000 persons: reading, decrypting and sorting it into the
// window's model, opening the archive window over it, one save (with its fsync), one
// deletion (rewriting 12.5 MB), and the disk's own fsync time for comparison. The window
// benchmark also reports the program's resident memory with the archive open (run it alone
// for that figure: --benchmark_filter=FinestraArchivio).
#include "Archivio.h"
#include "OrdineArchivio.h"
#include "RecordArchivio.h"
#include "UMain.h"
#include "UStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <QApplication>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Persone = 100000;

const fs::path &Cartella()
{
    static const fs::path cartella = fs::temp_directory_path() / "velmora-bench-archivio";
    return cartella;
}

std::string Codice(char prima, int n)
{
    char codice[17];
    std::snprintf(codice, sizeof codice, "%cXXNNA80A41H%04d", prima, n % 10000);
    codice[1] = static_cast<char>('A' + (n / 10000) % 26);
    codice[2] = static_cast<char>('A' + (n / 260000) % 26);
    return codice;
}

// A file of `Persone` persons with varied surnames (apostrophes, accents, blanks), as the
// archive of a busy office.
std::string PreparaArchivio(const std::string &nome)
{
    const fs::path percorso = Cartella() / nome;
    fs::create_directories(Cartella());
    static const char *const Radici[] = {"ROSSI",   "D'ANGELO",   "DE LUCA", "NICOL\xD2",
                                         "BIANCHI", "DELL'ACQUA", "PER\xD9", "ESPOSITO",
                                         "RUSSO",   "ROMANO"};
    static const char *const Nomi[] = {"MARIO", "ANNA", "LUCIA", "GIUSEPPE", "FRANCESCA", "LUCA"};
    std::mt19937 caso(Persone);
    std::string contenuto;
    contenuto.reserve(static_cast<std::size_t>(Persone) * RecordArchivio);
    for (int i = 0; i < Persone; ++i) {
        std::string cognome = Radici[caso() % 10];
        cognome += static_cast<char>('A' + caso() % 26);
        cognome += static_cast<char>('A' + caso() % 26);
        const PersonaArchivio p{cognome, Nomi[caso() % 6], Codice('A', i), "F", "ROMA",
                                "RM",    "01/01/1980"};
        contenuto += RecordDaVoce(VoceArchivio::DaPersona(p));
    }
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << contenuto;
    fs::remove(Cartella() / (BaseNomeArchivio(percorso.string()) + ".BAK"));
    return percorso.string();
}

void LetturaEOrdinamento(benchmark::State &state)
{
    const std::string percorso = PreparaArchivio("lettura.xde");
    for (auto _ : state) {
        Archivio archivio(percorso);
        if (archivio.Leggi())
            state.SkipWithError("read failed");
        const OrdineArchivio ordine;
        benchmark::DoNotOptimize(ordine.Ordina(archivio.Voci()));
    }
}
BENCHMARK(LetturaEOrdinamento)->Unit(benchmark::kMillisecond)->Iterations(5);

void Salvataggio(benchmark::State &state)
{
    const std::string percorso = PreparaArchivio("salva.xde");
    Archivio archivio(percorso);
    if (archivio.Leggi())
        state.SkipWithError("read failed");
    int n = 0;
    for (auto _ : state) {
        const PersonaArchivio p{"NUOVO", "NOME", Codice('B', n++), "M", "ROMA", "RM", "01/01/1980"};
        if (archivio.Salva(VoceArchivio::DaPersona(p)).tipo != EsitoSalvataggio::Tipo::Salvato)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(Salvataggio)->Unit(benchmark::kMillisecond)->Iterations(50);

// The disk's own share of a save: 125 bytes appended and synced.
void FsyncDelDisco(benchmark::State &state)
{
    fs::create_directories(Cartella());
    const std::string percorso = (Cartella() / "fsync.bin").string();
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    const std::string record(RecordArchivio, 'x');
    for (auto _ : state) {
        if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
    }
    ::close(fd);
}
BENCHMARK(FsyncDelDisco)->Unit(benchmark::kMillisecond)->Iterations(50);

void Eliminazione(benchmark::State &state)
{
    const std::string percorso = PreparaArchivio("elimina.xde");
    Archivio archivio(percorso);
    if (archivio.Leggi())
        state.SkipWithError("read failed");
    int n = 0;
    for (auto _ : state) {
        const EsitoEliminazione esito = archivio.Elimina(Codice('A', n));
        n += 997;
        if (esito.errore || esito.eliminati != 1)
            state.SkipWithError("deletion failed");
    }
}
BENCHMARK(Eliminazione)->Unit(benchmark::kMillisecond)->Iterations(10);

// The disk's own share of a deletion: 12.5 MB written to a new file and synced.
void RiscritturaDelDisco(benchmark::State &state)
{
    fs::create_directories(Cartella());
    const std::string percorso = (Cartella() / "riscrittura.bin").string();
    const std::string dati(static_cast<std::size_t>(Persone) * RecordArchivio, 'x');
    for (auto _ : state) {
        const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::write(fd, dati.data(), dati.size()) != static_cast<ssize_t>(dati.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
    }
}
BENCHMARK(RiscritturaDelDisco)->Unit(benchmark::kMillisecond)->Iterations(10);

double MemoriaResidenteMB()
{
    std::ifstream stato("/proc/self/status");
    for (std::string riga; std::getline(stato, riga);) {
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stod(riga.substr(6)) / 1024.0;
    }
    return 0;
}

// The program's main window and its archive window opened over the archive: from the
// command until the list is drawn and usable.
void FinestraArchivio(benchmark::State &state)
{
    // The program finds the archive in the per-user data directory.
    const std::string cartellaUtente = (Cartella() / "utente").string();
    fs::create_directories(fs::path(cartellaUtente) / "Velmora");
    fs::rename(PreparaArchivio("finestra.xde"),
               fs::path(cartellaUtente) / "Velmora" / std::string(NomeArchivio));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(cartellaUtente));
    for (auto _ : state) {
        state.PauseTiming();
        auto principale = std::make_unique<TfrmMain>();
        principale->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        TfrmStore *finestra = principale->Store();
        finestra->show();
        while (!finestra->Attivata())
            QCoreApplication::processEvents();
        finestra->ListView1->viewport()->repaint();
        state.PauseTiming();
        if (finestra->ConteggioArchivio() != Persone)
            state.SkipWithError("the list is not the archive");
        state.counters["MB"] = MemoriaResidenteMB();
        finestra->hide();
        principale.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FinestraArchivio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication applicazione(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Cartella(), ec);
    return 0;
}
