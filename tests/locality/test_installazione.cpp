// Where the program finds its own files: beside the executable in a build folder, in the
// share folder once installed.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "Installazione.h"

namespace fs = std::filesystem;

namespace {

struct CasoRisorse
{
    const char *nome;
    std::vector<const char *> cartelle; // created under the temporary root
    const char *eseguibile;             // folder of the executable, under the root
    const char *atteso;                 // folder expected, under the root
    const char *file = nullptr;         // a plain file created under the root
};

const CasoRisorse CasiRisorse[] = {
    {"build folder", {"build/bin/data"}, "build/bin", "build/bin"},
    {"data folder in capitals", {"build/bin/Data"}, "build/bin", "build/bin"},
    {"installed", {"usr/bin", "usr/share/velmora/data"}, "usr/bin", "usr/share/velmora"},
    {"installed under a prefix of its own",
     {"opt/velmora/bin", "opt/velmora/share/velmora/data"},
     "opt/velmora/bin",
     "opt/velmora/share/velmora"},
    // A data folder beside the executable wins over an installed copy elsewhere.
    {"both", {"usr/bin/data", "usr/share/velmora/data"}, "usr/bin", "usr/bin"},
    // The share folder counts even without its data: the missing file is then reported there.
    {"installed without data", {"usr/bin", "usr/share/velmora"}, "usr/bin", "usr/share/velmora"},
    {"nothing anywhere", {"usr/bin"}, "usr/bin", "usr/bin"},
    // A file called data is not the data folder.
    {"data is a file", {"bin", "share/velmora"}, "bin", "share/velmora", "bin/data"},
};

} // namespace

TEST(Installazione, CartellaRisorse)
{
    for (const CasoRisorse &caso : CasiRisorse) {
        SCOPED_TRACE(caso.nome);
        CartellaTemporanea radice;
        for (const char *cartella : caso.cartelle)
            fs::create_directories(radice.Percorso() / cartella);
        if (caso.file)
            ScriviFile(radice.File(caso.file), "x");
        EXPECT_EQ(CartellaRisorse(radice.File(caso.eseguibile)), radice.File(caso.atteso));
    }
}

TEST(Installazione, CartellaEseguibile)
{
    // The test executable lies in the build's bin folder.
    EXPECT_EQ(fs::path(CartellaEseguibile()), fs::canonical(VELMORA_BIN_DIR));
}
