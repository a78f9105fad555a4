/*
 * Finds the program's folders. The executable's folder comes from /proc/self/exe. The resource
 * folder is either that folder or the installed share folder, depending on whether a "data" folder
 * is present. The per-user folder comes from XDG_DATA_HOME, then HOME, then the password database.
 */
#include "Installazione.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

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
    // TrovaFile ignores letter case, so a folder named "Data" also counts; any error from
    // is_directory counts as no data folder.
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
    // lexically_normal folds "bin/../share/velmora" to "share/velmora" by text alone, without
    // touching the disk.
    const fs::path installata = (programma / VELMORA_RISORSE_INSTALLATE).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(installata, ec))
        return installata.string();
    return cartellaEseguibile;
}

std::string CartellaUtente()
{
    std::string cartella;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        cartella = xdg;
    } else {
        const char *casa = std::getenv("HOME");
        // A relative HOME is ignored like a missing one; "/tmp" is used only when the password
        // database has no entry either.
        if (!casa || casa[0] != '/') {
            const passwd *utente = getpwuid(getuid());
            casa = utente ? utente->pw_dir : "/tmp";
        }
        cartella = std::string(casa) + "/.local/share";
    }
    return cartella + "/Velmora";
}
