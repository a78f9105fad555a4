#include "Installazione.h"

#include <filesystem>
#include <system_error>

#include "FileDati.h"

namespace fs = std::filesystem;

// The share folder relative to the folder of the installed executables, fixed when the
// program is configured (normally "../share/velmora").
#ifndef VELMORA_RISORSE_INSTALLATE
#define VELMORA_RISORSE_INSTALLATE "../share/velmora"
#endif

namespace {

bool HaDati(const fs::path &cartella)
{
    std::error_code ec;
    return fs::is_directory(TrovaFile(cartella.string(), "data"), ec);
}

} // namespace

std::string CartellaEseguibile()
{
    std::error_code ec;
    const fs::path eseguibile = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : eseguibile.parent_path().string();
}

std::string CartellaRisorse(const std::string &cartellaEseguibile)
{
    const fs::path programma(cartellaEseguibile);
    if (HaDati(programma))
        return cartellaEseguibile;
    const fs::path installata = (programma / VELMORA_RISORSE_INSTALLATE).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(installata, ec))
        return installata.string();
    return cartellaEseguibile;
}
